// The start-up road on a real database (SQLite and PostgreSQL): connection,
// date check, base codes and the registration form.
#include "UiTestSupport.h"

#include "db/testing/DbTest.h"
#include "receiving/forms/uIpHa000.h"
#include "receiving/forms/uIpHa001.h"
#include "platform/Utf8.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using recvtest::ProgramFolder;
using recvtest::RecordedBoxes;

namespace {

using vln::u;

// Runs once for each database the suite is registered with, each run with its own program folder
// and recorded message boxes.
class StartUp : public vln::dbtest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skipped database leaves dm and window null; TearDown resets them without harm.
        if (IsSkipped())
            return;
        dm = folder.makeDataModule();
        dm->ConnStr = connectionString();
        // Read once, so the tests can make the PC date match it exactly.
        serverDate = db().serverDate();
        window = std::make_unique<TfrmSelectKind>(*dm);
        // In place of the modal run, records what held at the moment the form would run: whether
        // the global frmIpHa was this form, whether the choice window was hidden, the work date
        // and how many items were loaded.
        window->runRegistration = [this](TfrmIpHa& form) {
            ++formsRun;
            formWasGlobal = frmIpHa == &form;
            windowHiddenMeanwhile = window->isHidden();
            workDateAtForm = dm->WorkDate;
            itemsLoaded = dm->RS_ITEM.count();
        };
    }
    void TearDown() override
    {
        // The window goes first because it was built on *dm.
        window.reset();
        dm.reset();
        DbTest::TearDown();
    }

    ProgramFolder folder;
    RecordedBoxes boxes;
    std::unique_ptr<TdmIpHa> dm;
    std::unique_ptr<TfrmSelectKind> window;
    QString serverDate;
    int formsRun = 0;
    bool formWasGlobal = false;
    bool windowHiddenMeanwhile = false;
    QString workDateAtForm;
    int itemsLoaded = 0;
};

TEST_P(StartUp, MatchingDatesGoStraightToTheRegistrationForm)
{
    window->pcDate = [this] { return serverDate; };
    window->show();
    window->SpeedButton2->click();
    // No box at all when the PC date matches the server date.
    EXPECT_EQ(boxes.texts(), QStringList{});
    EXPECT_EQ(formsRun, 1);
    EXPECT_TRUE(formWasGlobal);
    EXPECT_TRUE(windowHiddenMeanwhile);
    EXPECT_EQ(workDateAtForm, serverDate);
    EXPECT_GT(itemsLoaded, 0);
    // Starting through SpeedButton2 leaves PlaceNo at 1.
    EXPECT_EQ(dm->PlaceNo, 1);
    EXPECT_EQ(frmIpHa, nullptr); // freed when it closed
}

TEST_P(StartUp, DateMismatchAnsweredYesTakesThePcDateOfThatMoment)
{
    const QString marker = folder.dir.filePath(QStringLiteral("date-panel-opened"));
    // The date command touches a marker file, so its existence proves the command was started.
    folder.writeIni(QByteArray("[DATESETTING]\r\nCOMMAND=touch ") + QFile::encodeName(marker) + "\r\n");
    int asked = 0;
    // Dates after the demo items' registration, so that every cache loads.
    window->pcDate = [&] { return ++asked == 1 ? QStringLiteral("20990101") : QStringLiteral("20990102"); };
    boxes.answers = {vln::MsgYes};
    window->SpeedButton1->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const vln::MsgRequest& q = boxes.boxes[0];
    EXPECT_EQ(q.caption, u("날짜오류"));
    EXPECT_EQ(q.icon, vln::MsgIcon::Warning);
    EXPECT_EQ(q.buttons, vln::MsgYes | vln::MsgNo);
    EXPECT_EQ(q.text, u("컴퓨터의 날짜를 ") + FormatDateDigitsDash(serverDate) + u("로 설정하시오.\r계속하시겠습니까?"));
    EXPECT_EQ(formsRun, 1);
    EXPECT_EQ(workDateAtForm, QStringLiteral("20990102"));
    // The configured date command was started (not waited for).
    QElapsedTimer t;
    t.start();
    // Polled for up to 5 s, because the command runs on its own.
    while (!QFile::exists(marker) && t.elapsed() < 5000)
        QTest::qWait(20);
    EXPECT_TRUE(QFile::exists(marker));
}

TEST_P(StartUp, DateMismatchAnsweredNoEndsTheProgram)
{
    window->pcDate = [] { return QStringLiteral("20000101"); };
    boxes.answers = {vln::MsgNo};
    window->SpeedButton1->click();
    // The date question comes first, then the notice that the program ends.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text, u("프로그램을 종료합니다."));
    EXPECT_EQ(boxes.boxes[1].caption, u("오류"));
    EXPECT_EQ(boxes.boxes[1].icon, vln::MsgIcon::Error);
    EXPECT_EQ(formsRun, 0);
    EXPECT_FALSE(window->isVisible());
}

TEST_P(StartUp, RegistrationFormRunsModallyAndClosesBackToTheEnd)
{
    // The real modal run, closed by F12 from inside.
    window->runRegistration = [](TfrmIpHa& form) { form.exec(); };
    window->pcDate = [this] { return serverDate; };
    bool shown = false;
    QElapsedTimer waited;
    waited.start();
    // Starting at -1000 makes the first F12 go out as soon as the form is seen.
    qint64 lastF12 = -1000;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (waited.elapsed() > 10000) { // never hang the test
            poll.stop();
            if (modal)
                modal->close();
            return;
        }
        auto* form = qobject_cast<TfrmIpHa*>(modal);
        // Waits until the modal widget is the visible registration form and half a second has
        // passed since the last F12.
        if (!form || !form->isVisible() || waited.elapsed() - lastF12 < 500)
            return;
        // F12 again every half second until the form has gone.
        shown = true;
        lastF12 = waited.elapsed();
        QWidget* focus = QApplication::focusWidget();
        // The key goes to the focused widget when it lies inside the form, otherwise to the form
        // itself.
        QTest::keyClick(focus && focus->window() == form ? focus : form, Qt::Key_F12);
    });
    // The click below blocks in the form's exec; the timer keeps firing inside that nested event
    // loop.
    poll.start(10);
    window->SpeedButton1->click();
    poll.stop();
    EXPECT_TRUE(shown);
    EXPECT_LT(waited.elapsed(), 10000) << "F12 did not close the registration form";
    EXPECT_EQ(frmIpHa, nullptr);
    EXPECT_EQ(boxes.texts(), QStringList{});
}

TEST_P(StartUp, EmptyCodeTableIsReportedAndTheFormStillOpens)
{
    // Emptying SAAPACGT makes the package-code load fail with one box, after which the form still
    // runs.
    exec(QStringLiteral("DELETE FROM SAAPACGT"));
    window->pcDate = [this] { return serverDate; };
    window->SpeedButton1->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, u("기초자료 : 포장코드 로드 오류"));
    EXPECT_EQ(formsRun, 1);
    EXPECT_GT(itemsLoaded, 0);
}

TEST_P(StartUp, DatabaseErrorWhileLoadingKeepsTheChoiceWindowOpen)
{
    QSignalSpy ended(window.get(), &TfrmSelectKind::applicationEndRequested);
    // Without SAAQUALT the loading fails with an error box that names the table; the case of its
    // name is ignored because each database spells it its own way.
    exec(QStringLiteral("DROP TABLE SAAQUALT"));
    window->pcDate = [this] { return serverDate; };
    window->show();
    window->SpeedButton2->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].icon, vln::MsgIcon::Error);
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("saaqualt"), Qt::CaseInsensitive));
    EXPECT_EQ(formsRun, 0);
    EXPECT_EQ(ended.count(), 0);
    EXPECT_TRUE(window->isVisible()); // its "x" ends the program
    // Escape leaves the window up; a click on StaticText1 closes it.
    QTest::keyClick(window.get(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible()); // the start-up panel is still up
    QTest::mouseClick(window->StaticText1, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
}

TEST_P(StartUp, LineNumberFieldTakesTheNextNumberAndPassesTheFocusOn)
{
    // Connects directly, without the choice window, so the form opens on its own.
    ASSERT_TRUE(dm->ConnectDatabase(dm->ConnStr));
    dm->WorkDate = serverDate;
    TfrmIpHa form(*dm);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.txtChul->setText(QStringLiteral("100001"));
    form.txtCHCD->setText(u("홍길동"));
    form.ItemInputPanel->mskQnty->setText(QStringLiteral("5"));
    form.cbxSingle->setChecked(true); // one-line mode: the line number field is next
    QElapsedTimer t;
    t.start();
    // Polled for up to 5 s until the focus reaches the item field.
    while (QApplication::focusWidget() != form.ItemInputPanel->txtITEM && t.elapsed() < 5000)
        QTest::qWait(10);
    EXPECT_EQ(QApplication::focusWidget(), form.ItemInputPanel->txtITEM);
    EXPECT_EQ(form.ItemInputPanel->txtSerl->text(), QStringLiteral("1")); // a new sheet starts at 1
    // After the line number is taken, the quantity field reads "0", not the 5 typed above.
    EXPECT_EQ(form.ItemInputPanel->mskQnty->text(), QStringLiteral("0"));
    EXPECT_EQ(boxes.texts(), QStringList{});
}

// Registers StartUp once for each database the suite covers.
VLN_DB_TEST_SUITE(StartUp);

} // namespace
