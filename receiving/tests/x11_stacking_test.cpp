// Which window stands in front, under a real X server with a window manager
// (Xvfb and openbox in the test command): every box of the start-up road must
// stand in front of the market-choice window, which stays on top. Offscreen
// tests cannot see stacking. Also where the cursor stands after a lookup
// closes, and the middle button's paste of the X selection; the pastes of
// arriving_text_test.cpp come from another program's clipboard and selection
// (PutOnClipboard below). Skipped without a display.
#include "ArrivingText.h"
#include "FormKeys.h"
#include "FormPasteTable.h"
#include "UiTestSupport.h"

#include "db/Query.h"
#include "db/testing/DbTest.h"
#include "receiving/forms/uConnEdit.h"
#include "receiving/forms/uIpHa000.h"
#include "receiving/forms/uIpHa001.h"
#include "receiving/forms/uIpHa002.h"
#include "receiving/forms/CEdit.h"
#include "receiving/forms/EntryGrid.h"
#include "platform/Utf8.h"
#include "platform/testing/ConfigHome.h"
#include "platform/testing/RecordedBoxes.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QPushButton>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cstdio>
#include <iostream>
#include <string>
#include <gtest/gtest.h>

using recvtest::ProgramFolder;

namespace {

using vln::u;

// The output of xprop on the root window for the given properties; a line
// that says so when xprop cannot be run.
QString RootProperties(const QStringList& names)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), QStringList{QStringLiteral("-root")} + names);
    if (!xprop.waitForFinished(10000))
        return QStringLiteral("(xprop could not be run: %1)").arg(xprop.errorString());
    return QString::fromLatin1(xprop.readAllStandardOutput() + xprop.readAllStandardError()).trimmed();
}

QList<quint64> WindowIds(const QString& text)
{
    QList<quint64> ids;
    static const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(text); it.hasNext();)
        ids << it.next().captured(0).toULongLong(nullptr, 16);
    return ids;
}

// The window manager's stacking order of the managed windows, bottom to top.
QList<quint64> StackingOrder()
{
    return WindowIds(RootProperties({QStringLiteral("_NET_CLIENT_LIST_STACKING")}));
}

// What the display showed, for a failure message: the window's id, the
// stacking list and whether a window manager runs (and which).
std::string WhatWasSeen(QWidget* w)
{
    QString wm = QStringLiteral("no window manager announced itself (no _NET_SUPPORTING_WM_CHECK on the root window)");
    const QList<quint64> check = WindowIds(RootProperties({QStringLiteral("_NET_SUPPORTING_WM_CHECK")}));
    if (!check.isEmpty()) {
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(check.first()),
                                             QStringLiteral("_NET_WM_NAME")});
        xprop.waitForFinished(10000);
        wm = QStringLiteral("window manager running: ") + QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    }
    return QStringLiteral("DISPLAY=%1, window 0x%2 (\"%3\"), %4, root: %5")
        .arg(qEnvironmentVariable("DISPLAY"), QString::number(quint64(w->winId()), 16), w->windowTitle(), wm,
             RootProperties({QStringLiteral("_NET_CLIENT_LIST"), QStringLiteral("_NET_CLIENT_LIST_STACKING")}))
        .toStdString();
}

// Waits (at most 30 s: the window manager works asynchronously, and a busy
// machine may be slow) until the window is managed; then its place in the
// stacking order, -1 when never.
qsizetype WaitUntilManaged(QWidget* w)
{
    qsizetype at = -1;
    // Not managed in time: at stays -1.
    (void)QTest::qWaitFor([&] {
        at = StackingOrder().indexOf(quint64(w->winId()));
        return at >= 0;
    }, 30000);
    return at;
}

// Where the window stands on the screen, with the window manager's frame, as
// the X server says (xwininfo); an empty rectangle when it cannot be read.
QRect ScreenRect(QWidget* w)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-frame"), QStringLiteral("-id"),
                                                QString::number(quint64(w->winId()))});
    if (!xwininfo.waitForFinished(10000))
        return {};
    const QString out = QString::fromLatin1(xwininfo.readAllStandardOutput());
    auto number = [&out](const char* label) {
        const QRegularExpression re(QLatin1String(label) + QStringLiteral(":\\s*(-?\\d+)"));
        return re.match(out).captured(1).toInt();
    };
    return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"), number("Height"));
}

struct SeenBox {
    QString text;
    bool inFront = false;
    bool overMarket = false;  // its centre on the market-choice window
    std::string seen;         // the display's state when the box was not in front or elsewhere
};

// Answers every box and dialog the start-up road opens, after noting whether
// the window manager stacks it above the market-choice window and where it
// stands. The date question is answered No; every other box with its default
// button; a dialog is cancelled.
class BoxWatcher {
public:
    explicit BoxWatcher(QWidget* market) : m_market(market)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { check(); });
        m_poll.start(20);
    }
    std::vector<SeenBox> boxes;

private:
    void check()
    {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || m_busy)
            return;
        m_busy = true;
        auto* box = qobject_cast<QMessageBox*>(dialog);
        SeenBox seen{box ? box->text() : dialog->windowTitle(), false, false, {}};
        const qsizetype boxAt = WaitUntilManaged(dialog);
        const qsizetype marketAt = StackingOrder().indexOf(quint64(m_market->winId()));
        seen.inFront = boxAt >= 0 && marketAt >= 0 && boxAt > marketAt;
        // The window manager places a window when it maps it.
        QTest::qWait(200);
        const QRect at = ScreenRect(dialog), market = ScreenRect(m_market);
        seen.overMarket = market.contains(at.center());
        if (!seen.inFront || !seen.overMarket)
            seen.seen = WhatWasSeen(dialog) + "; market-choice window 0x"
                + QString::number(quint64(m_market->winId()), 16).toStdString()
                + QStringLiteral("; at (%1,%2 %3x%4), the market-choice window at (%5,%6 %7x%8)")
                      .arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())
                      .arg(market.x()).arg(market.y()).arg(market.width()).arg(market.height())
                      .toStdString();
        boxes.push_back(seen);
        if (!box) {
            dialog->reject();
            m_busy = false;
            return;
        }
        QAbstractButton* answer = box->button(QMessageBox::No);
        if (!answer)
            answer = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
        answer->click();
        m_busy = false;
    }

    QWidget* m_market;
    QTimer m_poll;
    bool m_busy = false;
};

// The market-choice window shown and managed, with a data module of its own.
struct MarketChoice {
    explicit MarketChoice(const QString& connection)
    {
        dm = folder.makeDataModule();
        dm->ConnStr = connection;
        window = std::make_unique<TfrmSelectKind>(*dm);
        window->runRegistration = [](TfrmIpHa&) {};
        window->winId();  // the window as the X server first has it
        createdAt = ScreenRect(window.get()).topLeft();
        window->show();
        // As the program's message loop does: events handled as they come
        // while the window manager takes the window on.
        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < 500)
            QCoreApplication::processEvents();
        managed = WaitUntilManaged(window.get()) >= 0;
        if (!managed)
            seen = WhatWasSeen(window.get());
    }
    ProgramFolder folder;
    std::unique_ptr<TdmIpHa> dm;
    std::unique_ptr<TfrmSelectKind> window;
    bool managed = false;
    std::string seen;  // what the display showed when the window was never managed
    QPoint createdAt;  // where the window stood before it was shown
};

void ExpectAllInFront(const std::vector<SeenBox>& boxes, const QStringList& expectedStarts)
{
    ASSERT_EQ(boxes.size(), size_t(expectedStarts.size()));
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_TRUE(boxes[i].text.startsWith(expectedStarts[int(i)])) << boxes[i].text.toStdString();
        EXPECT_TRUE(boxes[i].inFront) << "behind the market-choice window: " << boxes[i].text.toStdString() << "\n"
                                      << boxes[i].seen;
        EXPECT_TRUE(boxes[i].overMarket) << "not over the market-choice window: " << boxes[i].text.toStdString()
                                         << "\n" << boxes[i].seen;
    }
}

const QString kUnreachable = QStringLiteral("Provider=SQLite;Data Source=/nonexistent-folder/x/velan.db");

TEST(BoxesInFront, FailedConnection)
{
    MarketChoice m(kUnreachable);
    ASSERT_TRUE(m.managed) << m.seen;
    BoxWatcher watcher(m.window.get());
    m.window->SpeedButton2->click();
    ExpectAllInFront(watcher.boxes, {u("DB에 접속할 수 없습니다."), u("데이타베이스 서버 접속 오류 !!!")});
}

TEST(BoxesInFront, FailedTestInTheConnectionEditor)
{
    MarketChoice m(QString{});
    ASSERT_TRUE(m.managed) << m.seen;
    auto previous = setConnectionEditor([](QString& s, QWidget*) {
        s = kUnreachable;
        return true;
    });
    BoxWatcher watcher(m.window.get());
    QTest::keyClick(m.window.get(), Qt::Key_F12, Qt::AltModifier);
    setConnectionEditor(previous);
    ExpectAllInFront(watcher.boxes, {u("네트워크 오류발생")});
}

// The connection editor itself (Alt+F12) opens over the market-choice window.
TEST(BoxesInFront, TheConnectionEditor)
{
    MarketChoice m(QString{});
    ASSERT_TRUE(m.managed) << m.seen;
    BoxWatcher watcher(m.window.get());
    QTest::keyClick(m.window.get(), Qt::Key_F12, Qt::AltModifier);
    ExpectAllInFront(watcher.boxes, {u("DATABASE 서버 설정")});
}

// The market-choice window is created where it then stands. Moved only once
// it was being shown, the window manager could take it on before the toolkit
// learnt where it stood: the toolkit then took it for standing at the
// screen's corner, and centred its boxes and dialogs there (every other start).
TEST(BoxesInFront, TheMarketChoiceIsCreatedWhereItStands)
{
    MarketChoice m(QString{});
    ASSERT_TRUE(m.managed) << m.seen;
    const QRect at = ScreenRect(m.window.get());
    EXPECT_EQ(m.createdAt, at.topLeft());
    EXPECT_EQ(m.window->mapToGlobal(QPoint()), at.topLeft());
    const QRect screen = m.window->screen()->geometry();
    EXPECT_LE(std::abs(at.center().x() - screen.center().x()), 1);
}

class BoxesInFrontOnDb : public vln::dbtest::DbTest {};

TEST_P(BoxesInFrontOnDb, DateQuestionAnsweredNo)
{
    MarketChoice m(connectionString());
    ASSERT_TRUE(m.managed) << m.seen;
    m.window->pcDate = [] { return QStringLiteral("20000101"); };
    BoxWatcher watcher(m.window.get());
    m.window->SpeedButton1->click();
    ExpectAllInFront(watcher.boxes, {u("컴퓨터의 날짜를 "), u("프로그램을 종료합니다.")});
}

TEST_P(BoxesInFrontOnDb, EmptyCodeTable)
{
    exec(QStringLiteral("DELETE FROM SAAPACGT"));
    MarketChoice m(connectionString());
    ASSERT_TRUE(m.managed) << m.seen;
    const QString serverDate = db().serverDate();
    m.window->pcDate = [serverDate] { return serverDate; };
    BoxWatcher watcher(m.window.get());
    m.window->SpeedButton1->click();
    ExpectAllInFront(watcher.boxes, {u("기초자료 : 포장코드 로드 오류")});
}

VLN_DB_TEST_SUITE(BoxesInFrontOnDb);

// The registration form of the vegetable market on this test's database,
// shown and active.
class FormOnDb : public vln::dbtest::DbTest {
protected:
    void openForm()
    {
        dm = folder.makeDataModule();
        dm->ConnStr = connectionString();
        dm->PlaceNo = 2;
        dm->PlaceCode = QStringLiteral("2");
        ASSERT_TRUE(dm->ConnectDatabase(dm->ConnStr));
        dm->WorkDate = QStringLiteral("20240105");
        ASSERT_TRUE(dm->LoadBaseCodes());
        form = std::make_unique<TfrmIpHa>(*dm);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get(), 30000)) << WhatWasSeen(form.get());
    }
    void TearDown() override
    {
        form.reset();
        dm.reset();
        DbTest::TearDown();
    }
    ProgramFolder folder;
    std::unique_ptr<TdmIpHa> dm;
    std::unique_ptr<TfrmIpHa> form;
};

// Where the clerk's keys go once a shipper is chosen in the lookup (F9 in the
// shipper field): into 총하차비, on a real display with its window manager.
class FocusOnDb : public FormOnDb {};

TEST_P(FocusOnDb, AShipperChosenInTheLookupLeavesTheCursorInTheTotalUnloadingFee)
{
    openForm();
    if (HasFatalFailure())
        return;
    TfrmIpHa& form = *this->form;
    bool chosen = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (chosen || !frmShipCd || QApplication::activeWindow() != frmShipCd)
            return;
        chosen = true;
        frmShipCd->edtNm->setText(u("김영수"));
        QTest::keyClick(frmShipCd->edtNm, Qt::Key_Return);
        QTest::keyClick(frmShipCd->DBGrid1, Qt::Key_Return);
    });
    poll.start(50);
    form.txtChul->setFocus();
    QTest::keyClick(form.txtChul, Qt::Key_F9);
    poll.stop();
    ASSERT_TRUE(chosen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 30000)) << WhatWasSeen(&form);
    QTest::qWait(100);
    ASSERT_EQ(QApplication::focusWidget(), form.mskTotHaca);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("1500"));
    EXPECT_EQ(form.mskTotHaca->text(), QStringLiteral("1,500"));
}

VLN_DB_TEST_SUITE(FocusOnDb);

// The form takes text pasted from another program (ArrivingText.h) as it does
// offscreen: a spreadsheet's row refused whole by a number field with one
// notice, one cell taken, a large text cut where the field is full; by
// Ctrl+V, Shift+Insert and the middle button.
class PasteOnDb : public FormOnDb {
protected:
    // The form with every message box answered with OK and recorded, and a
    // lookup that opens (a code not found) cancelled.
    void openAnswered()
    {
        boxes = std::make_unique<vln::testing::RecordedBoxes>(vln::MsgOk);
        openForm();
        unanswered = CancelUnansweredDialogs();
    }
    void TearDown() override
    {
        unanswered.reset();
        FormOnDb::TearDown();
        boxes.reset();
    }
    std::unique_ptr<vln::testing::RecordedBoxes> boxes;
    std::unique_ptr<QTimer> unanswered;
};

TEST_P(PasteOnDb, ARowIsRefusedByANumberAndALargeTextCutWhereTheFieldIsFull)
{
    openForm();
    if (HasFatalFailure())
        return;
    TfrmIpHa& form = *this->form;
    form.txtChul->setFocus();
    QTest::keyClicks(form.txtChul, QStringLiteral("100001"));
    QTest::keyClick(form.txtChul, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), form.mskTotHaca);
    QStringList notices;
    WatchNotices([&](QWidget*, const QString& why) { notices << why; });
    struct Case {
        QLineEdit* field;
        const char* how;
        QString text;
        QString shown; // null: refused, the field as it was
        QStringList notices;
    };
    const QString hangul = u("가나다라마바사아자차카타파하").repeated(100000 / 14);
    const QStringList oneCell{OneCellRefusalText()};
    const Case cases[] = {
        {form.mskEtc, "Ctrl+V", QStringLiteral("1,500\t2,000"), QString(), oneCell},
        {form.mskEtc, "Shift+Insert", QStringLiteral("1,500\r\n2,000\r\n"), QString(), oneCell},
        {form.mskEtc, "middle button", QStringLiteral("1,500\r\n"), QStringLiteral("1,500"), {}},
        {form.txtCarNo, "middle button", hangul, hangul.left(20), {}},
        {form.txtCHCD, "Ctrl+V", hangul, hangul.left(5), {u("10 바이트(한글 5자)까지 입력할 수 있습니다.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field->objectName().toStdString() + " by " + c.how);
        notices.clear();
        c.field->setFocus();
        c.field->selectAll();
        const QString before = c.field->text();
        if (qstrcmp(c.how, "middle button") == 0) {
            PutOnClipboard(c.text, QClipboard::Selection);
            QTest::mouseClick(c.field, Qt::MiddleButton, {}, QPoint(c.field->width() - 5, c.field->height() / 2));
        } else {
            PutOnClipboard(c.text);
            QTest::keyClick(c.field, qstrcmp(c.how, "Ctrl+V") == 0 ? Qt::Key_V : Qt::Key_Insert,
                            qstrcmp(c.how, "Ctrl+V") == 0 ? Qt::ControlModifier : Qt::ShiftModifier);
        }
        EXPECT_EQ(c.field->text(), c.shown.isNull() ? before : c.shown);
        EXPECT_EQ(notices, c.notices);
    }
    WatchNotices(nullptr);
}

// 기타공제액 holding 1,500, all selected: "-300" from another program's
// clipboard replaces it, sign and all (not -3,001,500), and F5 stores -300; a
// sign that would go in behind the digits is refused whole.
TEST_P(PasteOnDb, ANegativeAmountPastedOverTheSelectedAmountIsStoredAsPasted)
{
    openAnswered();
    if (HasFatalFailure())
        return;
    TfrmIpHa& form = *this->form;
    // Each key to the control that has the focus then (a grid cell's editor
    // opens with the first key), and Enter.
    auto typeInto = [](const char* text) {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(QApplication::focusWidget(), *c);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    form.txtChul->setFocus();
    typeInto("100001");
    ASSERT_EQ(QApplication::focusWidget(), form.mskTotHaca);
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), form.txtCHCD);
    QTest::keyClick(form.txtCHCD, Qt::Key_Return); // the shipper's name is the producer
    for (const char* t : {"110101", "10", "2", "1", "2", "1", "5", "", "", ""})
        typeInto(t);
    ASSERT_EQ(form.SS->cellText(0, colQty), QStringLiteral("5"));

    QStringList notices;
    WatchNotices([&](QWidget*, const QString& why) { notices << why; });
    form.mskEtc->setFocus();
    QTest::keyClicks(form.mskEtc, QStringLiteral("1500"));
    form.mskEtc->selectAll();
    PutOnClipboard(QStringLiteral("-300"));
    QTest::keyClick(form.mskEtc, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form.mskEtc->text().toStdString(), "-300");
    EXPECT_EQ(notices.join(u'|').toStdString(), "");
    PutOnClipboard(QStringLiteral("-2"), QClipboard::Selection); // at the end, behind the digits
    QTest::mouseClick(form.mskEtc, Qt::MiddleButton, {}, QPoint(form.mskEtc->width() - 5, form.mskEtc->height() / 2));
    EXPECT_EQ(form.mskEtc->text().toStdString(), "-300");
    EXPECT_EQ(notices.join(u'|').toStdString(), MisplacedSignText().toStdString());
    WatchNotices(nullptr);

    QTest::keyClick(form.mskEtc, Qt::Key_F5);
    ASSERT_FALSE(boxes->texts().isEmpty());
    ASSERT_EQ(boxes->texts().last(), u("저장하였습니다."));
    vln::db::Query q(db(), QStringLiteral("SELECT ETC_DED FROM SBBSHEET WHERE SHEET_NO = :P1"));
    q.bindText(QStringLiteral(":P1"), form.txtWon_No->text());
    EXPECT_EQ(q.scalar().toDouble(), -300);
}

// The paste table on the form (FormPasteTable.h), each text from another
// program's clipboard: taken whole or refused whole, and stored as shown.
TEST_P(PasteOnDb, APasteFromAnotherProgramIsTakenWholeOrRefusedWhole)
{
    openAnswered();
    if (HasFatalFailure())
        return;
    RunFormPasteTable(*form, {[](const QString& text) { PutOnClipboard(text); },
                              [this](const QString& statement, const QString& sheet) {
                                  vln::db::Query q(db(), statement);
                                  q.bindText(QStringLiteral(":P1"), sheet);
                                  return q.scalar();
                              }});
}

VLN_DB_TEST_SUITE(PasteOnDb);

// The X selection pasted with the middle button meets the field's rules: the
// amount refuses a number with a point whole, the text field takes no line
// break.
TEST(MiddleButton, TheSelectionMeetsTheFieldsRules)
{
    ASSERT_TRUE(QGuiApplication::clipboard()->supportsSelection());
    TCEdit amount;
    amount.setCurrencyComma(true);
    amount.setCurrMaxLength(14);
    QLineEdit car;
    car.setMaxLength(20);
    TypeInArrivingText(&car);
    const std::pair<QLineEdit*, const char*> cases[] = {{&amount, "1.5"}, {&amount, " 300 "}, {&car, "12가\n3456"}};
    for (const auto& [field, text] : cases) {
        field->resize(200, 30);
        field->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(field, 30000));
        QGuiApplication::clipboard()->setText(u(text), QClipboard::Selection);
        QTest::mouseClick(field, Qt::MiddleButton, {}, QPoint(195, 15));
    }
    EXPECT_EQ(amount.text(), QStringLiteral("300"));
    EXPECT_EQ(car.text(), u("12가3456"));
}

// ---------------------------------------------------------------------------
// Another program's clipboard and selection

// This test program started again with --hold-clipboard owns the clipboard or
// the selection, as a spreadsheet does after a copy, and hands the text over
// through the X server when a field pastes it. Each line it reads is "c"
// (clipboard) or "s" (selection), a blank and the Base64 of a UTF-8 text; it
// answers "ok" once it owns that text, and ends with its input.
int HoldClipboard(int argc, char** argv)
{
    QApplication app(argc, argv);
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        std::string line;
        if (!std::getline(std::cin, line) || line.size() < 2) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        const QString text = QString::fromUtf8(QByteArray::fromBase64(QByteArray::fromStdString(line.substr(2))));
        QGuiApplication::clipboard()->setText(text, line[0] == 's' ? QClipboard::Selection : QClipboard::Clipboard);
        std::cout << "ok" << std::endl;
    });
    return app.exec();
}

QPointer<QProcess> clipboardHolder;

void ReleaseClipboard()
{
    if (!clipboardHolder)
        return;
    clipboardHolder->closeWriteChannel();
    if (!clipboardHolder->waitForFinished(10000))
        std::fprintf(stderr, "the clipboard holder did not end with its input\n");
    delete clipboardHolder;
}

} // namespace

void PutOnClipboard(const QString& text, QClipboard::Mode mode)
{
    if (!clipboardHolder) {
        clipboardHolder = new QProcess;
        clipboardHolder->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        clipboardHolder->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-clipboard")});
        if (!clipboardHolder->waitForStarted(30000)) {
            ADD_FAILURE() << "the clipboard holder did not start: " << clipboardHolder->errorString().toStdString();
            return;
        }
    }
    QProcess& holder = *clipboardHolder;
    holder.write((mode == QClipboard::Selection ? "s " : "c ") + text.toUtf8().toBase64() + '\n');
    while (holder.bytesToWrite() > 0 && holder.waitForBytesWritten(30000)) {
    }
    while (!holder.canReadLine() && holder.waitForReadyRead(30000)) {
    }
    const QByteArray answer = holder.readLine();
    if (answer != "ok\n") {
        ADD_FAILURE() << "the clipboard holder answered \"" << answer.toStdString() << "\"";
        return;
    }
    // A paste asks the owner for the text with this program's last X time, which
    // the clerk's own key or click brings up to date; the tests' keys do not come
    // through the X server, and the owner refuses a request older than its
    // ownership. Until the X events that follow bring the time, the text is not
    // there yet.
    if (!QTest::qWaitFor([&] { return QGuiApplication::clipboard()->text(mode) == text; }, 10000))
        ADD_FAILURE() << "the pasted text did not come through the X server";
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::puts("No X display: the stacking tests need Xvfb and a window manager (scripts/test.sh).");
        return 77;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (argc > 1 && qstrcmp(argv[1], "--hold-clipboard") == 0)
        return HoldClipboard(argc, argv);
    const auto configHome = vln::testing::useOwnConfigHome();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    ReleaseClipboard();
    return result;
}
