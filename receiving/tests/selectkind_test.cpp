// Market-choice window and the start-up road without a reachable database:
// version strip, launcher warning, keys, failed connections, damaged gp.ini.
#include "UiTestSupport.h"

#include "receiving/forms/ProgramStart.h"
#include "receiving/forms/uConnEdit.h"
#include "receiving/forms/uIpHa000.h"
#include "receiving/forms/uIpHa001.h"
#include "platform/Utf8.h"
#include "platform/testing/LibraryBoxes.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using recvtest::ProgramFolder;
using recvtest::RecordedBoxes;

namespace {

using vln::u;

TEST(VersionStrip, ColourFollowsTheLastNumberOfTheVersion)
{
    const struct { const char* version; int entry; } cases[] = {
        {"3.1.0.12", 5}, {"3.1.0.7", 0}, {"3.1.0.1", 1}, {"3.1.0.13", 6}, {"3.1.0.x", 6},
        {"", 6}, {".5", 6}, {"12", 6}, {"3.1.0.-3", 6}, {"3.1.0.", 6}, {"3.1.0. 5", 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VersionStripIndex(QString::fromLatin1(c.version)), c.entry) << c.version;
    EXPECT_EQ(VersionStripColors[5], QColor(0, 0, 128));
    EXPECT_EQ(VersionStripColors[6], QColor(128, 0, 255));
}

TEST(LauncherWarning, OnlyUnderTheShippedNameWithoutArguments)
{
    EXPECT_TRUE(NeedsLauncherWarning(QStringLiteral("/opt/vln/velanIPHA"), 0));
    EXPECT_TRUE(NeedsLauncherWarning(QStringLiteral("/opt/vln/VELANIPHA"), 0));
    EXPECT_FALSE(NeedsLauncherWarning(QStringLiteral("/opt/vln/velanIPHA"), 1));
    EXPECT_FALSE(NeedsLauncherWarning(QStringLiteral("/opt/vln/velanIPHA2"), 0));
    EXPECT_FALSE(NeedsLauncherWarning(QStringLiteral("/opt/vln/VLNeIPHA"), 0));
    EXPECT_EQ(LauncherWarningText(),
              u("최신 버전 사용을 위해\r\n\r\nVLNeIPHA.exe 로 실행하십시오!\r\n"));
}

// The built program, run from a folder of its own with the given arguments (or
// through the launcher script, which finds it there): the boxes it shows (one
// line each: caption|icon|buttons|default|text). Its gp.ini
// holds a damaged connection setting, whose box marks that the start-up has gone
// past the launcher warning; then the run is ended.
QStringList ProgramStartBoxes(const QStringList& arguments, bool throughLauncher = false)
{
    QTemporaryDir dir;
    const QString exe = dir.filePath(QStringLiteral("velanIPHA"));
    if (!QFile::copy(qEnvironmentVariable("VLN_BIN_DIR") + QStringLiteral("/velanIPHA"), exe))
        return {QStringLiteral("<no program>")};
    QFile ini(dir.filePath(QStringLiteral("gp.ini")));
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[DBCONNECTION]\r\nCONNSTRING=abcde\r\n") < 0)
        return {QStringLiteral("<no gp.ini>")};
    ini.close();
    const QString log = dir.filePath(QStringLiteral("boxes.log"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VLN_DIALOG_LOG"), log);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VLN_BIN_DIR"), dir.path());
    QProcess program;
    program.setProcessEnvironment(env);
    if (throughLauncher)
        program.start(qEnvironmentVariable("VLN_SOURCE_DIR") + QStringLiteral("/scripts/launch.sh"), arguments);
    else
        program.start(exe, arguments);
    std::vector<vln::MsgRequest> boxes;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000 && program.state() != QProcess::NotRunning) {
        boxes = vln::testing::readBoxLog(log);
        if (!boxes.empty() && boxes.back().text.contains(QStringLiteral("Base64")))
            break;
        QTest::qWait(20);
    }
    program.kill();
    program.waitForFinished();
    QStringList lines;
    for (const vln::MsgRequest& b : boxes)
        lines << QStringList{b.caption, QString::number(int(b.icon)), QString::number(b.buttons),
                             QString::number(b.defaultButton), b.text}
                     .join(QLatin1Char('|'));
    return lines;
}

TEST(LauncherWarning, TheProgramCountsEveryArgument)
{
    // The program installs the Korean desktop's translations: the standard boxes
    // carry its captions.
    const QString warning = u("경고|2|1|1|최신 버전 사용을 위해\r\n\r\nVLNeIPHA.exe 로 실행하십시오!\r\n");
    const QString damaged = u("오류|3|1|1|Base64: Incorrect string format");
    EXPECT_EQ(ProgramStartBoxes({}), (QStringList{warning, damaged}));
    // Arguments that the toolkit takes for itself are arguments as well.
    EXPECT_EQ(ProgramStartBoxes({QStringLiteral("-platform"), QStringLiteral("offscreen")}), QStringList{damaged});
    EXPECT_EQ(ProgramStartBoxes({QStringLiteral("x")}), QStringList{damaged});
    // The run command's launcher passes one.
    EXPECT_EQ(ProgramStartBoxes({}, true), QStringList{damaged});
}

TEST(ApplicationTitle, IsReadAsDisplayNameWithoutJoiningTheCaptions)
{
    const QString previous = QCoreApplication::applicationName();
    SetApplicationTitle(u("입하내역등록"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), u("입하내역등록"));
    // A display name of its own would be appended to every window caption on
    // the desktop ("날짜오류 — 입하내역등록"): it must follow the name.
    QCoreApplication::setApplicationName(QStringLiteral("other"));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("other"));
    QCoreApplication::setApplicationName(previous);
}

class SelectKind : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.dir.isValid());
    }
    std::unique_ptr<TfrmSelectKind> makeWindow(TdmIpHa& dm)
    {
        auto w = std::make_unique<TfrmSelectKind>(dm);
        w->runRegistration = [this](TfrmIpHa&) { ++formsRun; };
        return w;
    }
    ProgramFolder folder;
    RecordedBoxes boxes;
    int formsRun = 0;
};

TEST_F(SelectKind, CreationSetsTheVegetableDefaultsAndTheControls)
{
    auto dm = folder.makeDataModule();
    dm->PlaceNo = 1;
    dm->PlaceCode = QStringLiteral("1");
    auto w = makeWindow(*dm);
    EXPECT_EQ(dm->PlaceNo, 2);
    EXPECT_EQ(dm->PlaceCode, QStringLiteral("2"));
    EXPECT_EQ(w->size(), QSize(592, 292));
    EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->SpeedButton1->text(), u("채소매장"));
    EXPECT_EQ(w->SpeedButton2->text(), u("과일매장"));
    EXPECT_EQ(w->SpeedButton1->size(), QSize(200, 100));
    EXPECT_EQ(w->StaticText2->text(), u("벨란농산 입하 프로그램 Ver 3.1"));
    EXPECT_TRUE(w->pnlMsg->isHidden());
    ASSERT_FALSE(w->Image1->pixmap().isNull()); // the JPEG logo, decoded
    EXPECT_EQ(w->Image1->pixmap().size(), QSize(380, 98));
    // The test program carries no version: violet.
    EXPECT_EQ(w->stripColour(), VersionStripColors[6]);
}

TEST_F(SelectKind, EscClosesUnlessTheStartUpIsWorking)
{
    auto dm = folder.makeDataModule();
    auto w = makeWindow(*dm);
    w->show();
    w->pnlMsg->show();
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_TRUE(w->isVisible());
    w->pnlMsg->hide();
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(SelectKind, AltF12OpensTheConnectionEditorAndF12AloneDoesNot)
{
    auto dm = folder.makeDataModule();
    auto w = makeWindow(*dm);
    int opened = 0;
    auto previous = setConnectionEditor([&](QString&, QWidget*) {
        ++opened;
        return false; // cancelled
    });
    QTest::keyClick(w.get(), Qt::Key_F12);
    EXPECT_EQ(opened, 0);
    QTest::keyClick(w.get(), Qt::Key_F12, Qt::AltModifier);
    EXPECT_EQ(opened, 1);
    setConnectionEditor(previous);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(SelectKind, FailedConnectionShowsBothBoxesAndEndsTheProgram)
{
    // The Oracle provider of older installations, and a SQLite file in a
    // folder that does not exist.
    const QString wrongStrings[] = {
        QStringLiteral("Provider=MSDAORA.1;User ID=someone;Data Source=orcl"),
        QStringLiteral("Provider=SQLite;Data Source=/nonexistent-folder/x/velan.db"),
    };
    for (const QString& conn : wrongStrings) {
        boxes.boxes.clear();
        auto dm = folder.makeDataModule();
        dm->ConnStr = conn;
        auto w = makeWindow(*dm);
        QSignalSpy ended(w.get(), &TfrmSelectKind::applicationEndRequested);
        w->show();
        w->SpeedButton2->click(); // fruit
        EXPECT_EQ(dm->PlaceNo, 1);
        EXPECT_EQ(dm->PlaceCode, QStringLiteral("1"));
        ASSERT_EQ(boxes.boxes.size(), 2u) << conn.toStdString();
        EXPECT_TRUE(boxes.boxes[0].text.startsWith(u("DB에 접속할 수 없습니다.\r\n") + QString(50, QLatin1Char('-'))));
        EXPECT_EQ(boxes.boxes[1].text, u("데이타베이스 서버 접속 오류 !!!"));
        EXPECT_EQ(boxes.boxes[1].caption, u("입하내역등록"));
        EXPECT_EQ(boxes.boxes[1].icon, vln::MsgIcon::Error);
        EXPECT_EQ(w->messageText(), u("데이타베이스 서버 접속 오류 !!!"));
        EXPECT_EQ(w->pnlMsg->palette().color(QPalette::Window), QColor(Qt::red));
        EXPECT_EQ(formsRun, 0);
        EXPECT_EQ(ended.count(), 1);
        EXPECT_FALSE(w->isVisible());
    }
}

TEST_F(SelectKind, DamagedConnectionSettingIsReportedThenTheConnectionFails)
{
    // A CONNSTRING that is no Base64 text (length not a multiple of 4).
    folder.writeIni("[DBCONNECTION]\r\nCONNSTRING=abcde\r\n\x01\x02 garbage line\r\n[IPHAREGMODE\r\n");
    auto dm = folder.makeDataModule();
    ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("Base64: Incorrect string format")});
    auto w = makeWindow(*dm);
    w->SpeedButton1->click(); // vegetables
    EXPECT_EQ(dm->PlaceNo, 2);
    ASSERT_EQ(boxes.boxes.size(), 3u);
    EXPECT_TRUE(boxes.boxes[1].text.startsWith(u("DB에 접속할 수 없습니다.")));
    EXPECT_EQ(boxes.boxes[2].text, u("데이타베이스 서버 접속 오류 !!!"));
    EXPECT_EQ(formsRun, 0);
}

} // namespace
