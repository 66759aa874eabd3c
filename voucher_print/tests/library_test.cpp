// VLN501.so through a real dlopen from the test program's folder, as the
// program loads it: MK_REPORT opens the printing window, which the tests drive
// offscreen through its controls. The library's boxes are recorded through
// VLN_DIALOG_LOG (they answer with their default button) unless a test answers
// a real box itself. gp.ini beside the test program points at the test's
// database; KW70RT is a recording stand-in.
#include "voucher_print/testing/LedgerSeed.h"

#include "common/DbSettings.h"
#include "common/GpLib.h"
#include "common/uDLLib.h"
#include "common/uTypes.h"
#include "db/Query.h"
#include "db/testing/DbTest.h"
#include "db/testing/Faults.h"
#include "platform/Cp949.h"
#include "platform/Dialogs.h"
#include "platform/testing/LibraryBoxes.h"
#include "platform/testing/LibraryMetaTypes.h"
#include "platform/testing/QueuedInput.h"
#include "platform/testing/Widgets.h"
#include "receiving/forms/calldll.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlDatabase>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <dlfcn.h>
#include <functional>

// Failures show texts readably.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

using ledgerseed::Line;
using ledgerseed::Sheet;

namespace {

using MkReport = void (*)(std::uint16_t, const char*);

const QString kLibrary = HostFolder() + QStringLiteral("VLN501.so");
const QString kKw70rt = HostFolder() + QLatin1String(KW70RT_FILE);

QWidget* printWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmWPPrint") && w->isVisible())
            return w;
    return nullptr;
}

using vln::testing::child;

// What a script saw of the window.
struct Seen {
    QString title, status0, version, start, end, focus;
    QStringList sectors;
    bool startEnabled = true;
};

class Vln501Library : public vln::dbtest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        QFile::remove(kLibrary);
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("VLN_BIN_DIR") + "/VLN501.so", kLibrary));
        QFile::remove(kKw70rt);
        ASSERT_TRUE(WriteConnectionString(HostFolder() + "gp.ini", connectionString()));
        record = tmp.filePath("kw70rt.bin");
        qputenv("VLN_STUB_RECORD", QFile::encodeName(record));
    }
    void TearDown() override
    {
        qunsetenv("VLN_STUB_RECORD");
        QFile::remove(kKw70rt);
        QFile::remove(HostFolder() + "gp.ini");
        QFile::remove(kLibrary);
        DbTest::TearDown();
    }

    // Loads the library, calls MK_REPORT while the script drives the window,
    // closes the window (unless the script did) and unloads the library.
    void run(std::uint16_t placeNo, const char* placeCode, const std::function<void(QWidget*)>& script)
    {
        void* h = dlopen(QFile::encodeName(kLibrary).constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(h, nullptr) << dlerror();
        auto entry = reinterpret_cast<MkReport>(dlsym(h, "MK_REPORT"));
        ASSERT_NE(entry, nullptr);
        bool ran = false;
        QTimer::singleShot(0, [&] {
            QWidget* w = printWindow();
            ran = w != nullptr;
            if (!w)
                return;
            QApplication::setActiveWindow(w);
            script(w);
            if (printWindow())
                w->close();
        });
        entry(placeNo, placeCode);
        EXPECT_TRUE(ran) << "the window did not open";
        EXPECT_EQ(printWindow(), nullptr);
        EXPECT_EQ(vln::testing::metaTypesKeptFrom(reinterpret_cast<const void*>(entry)), "");
        dlclose(h);
        // Nothing of the library stays loaded, nor registered (nor of KW70RT,
        // which it loads).
        EXPECT_EQ(dlopen(QFile::encodeName(kLibrary).constData(), RTLD_NOW | RTLD_NOLOAD), nullptr);
        EXPECT_EQ(vln::testing::metaTypesOfUnloadedCode(), "");
    }

    static Seen look(QWidget* w)
    {
        Seen s;
        s.title = child<QLabel>(w, "Panel1")->text();
        s.status0 = child<QLabel>(w, "StatusPanel0")->text();
        s.version = child<QLabel>(w, "StatusPanel2")->text();
        s.start = child<QLineEdit>(w, "txtSNumsk")->text();
        s.end = child<QLineEdit>(w, "txtENumsk")->text();
        s.startEnabled = child<QLineEdit>(w, "txtSNumsk")->isEnabled();
        if (QWidget* f = QApplication::focusWidget())
            s.focus = f->objectName();
        auto* sect = child<QComboBox>(w, "cbSector");
        for (int i = 0; i < sect->count(); ++i)
            s.sectors << sect->itemText(i);
        return s;
    }

    static void type(QWidget* w, const char* edit, const QString& text)
    {
        auto* e = child<QLineEdit>(w, edit);
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }

    std::vector<vln::MsgRequest> boxes() const { return libraryBoxes.boxes(); }
    QStringList boxTexts() const { return libraryBoxes.texts(); }

    void seed(int n, const Sheet& s, const QString& date = today(), const QString& placeCode = "1")
    {
        ledgerseed::Seeder(db()).add(date, placeCode, n, s);
    }
    static QString today() { return QDate::currentDate().toString("yyyyMMdd"); }
    static Sheet sheetOf(const QString& ship, int lines, std::vector<std::pair<QString, QString>> rec = {{"K1", "R1"}})
    {
        Sheet s;
        s.ship = ship;
        s.recorders = std::move(rec);
        s.lines.resize(size_t(lines));
        return s;
    }
    int ledgerRows() { return scalar("SELECT COUNT(*) FROM SBJANGNM").toInt(); }

    // With sheet 1 of the day seeded: a run from the typed start 2 numbers it
    // 2; two late sheets, and a run from the typed start 1 numbers them 1 and
    // 3, skipping the earlier run's 2.
    void runsAroundAnEarlierNumber(QWidget* w)
    {
        type(w, "txtSNumsk", "2");
        child<QPushButton>(w, "cmdMakeNum")->click();
        seed(2, sheetOf("100002", 1));
        seed(3, sheetOf("100003", 1));
        type(w, "txtSNumsk", "1");
        child<QPushButton>(w, "cmdMakeNum")->click();
    }

    QTemporaryDir tmp;
    QString record;
    vln::testing::LibraryBoxes libraryBoxes;
};

const QString kConfirmAutoSplit = QString::fromUtf8(
    "시작번호가 자동 부여됩니다!\r\r또한, 원장번호부여시 기록사/경매사를 구분하여 처리합니다.\r\r계속하시겠습니까?");

const QString kConfirmTypedSplit = QString::fromUtf8(
    "번호가 부여됩니다!\r전 원장부여와 겹쳐질 수 있습니다\r\r또한, 원장번호부여시 기록사/경매사를 구분하여 처리합니다.\r\r"
    "계속하시겠습니까?");

// ---------------------------------------------------------------------------

TEST_P(Vln501Library, WindowSetUpTextsAndNormalisation)
{
    Seen seen, fruit;
    QString ledger1, ledger11, blanks, sheet4, sheet2, sheet11, ledgerVeg;
    bool disabled = false, enabledAgain = false, escClosed = false;
    run(1, "1", [&](QWidget* w) {
        fruit = look(w);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8("판매원표출력"));
        EXPECT_TRUE(child<QCheckBox>(w, "ckbPrintAuctioneer")->isChecked());
        EXPECT_FALSE(child<QWidget>(w, "ProgressBar1")->isVisible());
        EXPECT_FALSE(child<QWidget>(w, "pnlModified_Sheet_nos")->isVisible());
        EXPECT_EQ(child<QDateEdit>(w, "mskDat1")->date(), QDate::currentDate());
        EXPECT_EQ(child<QLineEdit>(w, "txtSNumsk")->maxLength(), 12);
        auto* sangi = child<QComboBox>(w, "cbSangi");
        EXPECT_EQ(sangi->count(), 1);
        EXPECT_EQ(sangi->currentText(), QString::fromUtf8("전체"));
        EXPECT_EQ(child<QComboBox>(w, "cbJob")->currentText(), QString::fromUtf8("수기경매"));

        type(w, "txtSNumsk", "7");
        ledger1 = child<QLineEdit>(w, "txtSNumsk")->text();
        EXPECT_EQ(QApplication::focusWidget()->objectName(), "txtENumsk"); // Enter moved on
        type(w, "txtSNumsk", "00000000042");
        ledger11 = child<QLineEdit>(w, "txtSNumsk")->text();
        type(w, "txtENumsk", "   ");
        blanks = child<QLineEdit>(w, "txtENumsk")->text();
        type(w, "txtSShtNoMSK", " 1005 ");
        sheet4 = child<QLineEdit>(w, "txtSShtNoMSK")->text();
        type(w, "txtEShtNoMSK", "12");
        sheet2 = child<QLineEdit>(w, "txtEShtNoMSK")->text();
        type(w, "txtEShtNoMSK", "20261210100");
        sheet11 = child<QLineEdit>(w, "txtEShtNoMSK")->text();

        auto* job = child<QComboBox>(w, "cbJob");
        job->setCurrentIndex(2);
        disabled = !child<QLineEdit>(w, "txtSNumsk")->isEnabled() && !child<QLineEdit>(w, "txtENumsk")->isEnabled();
        job->setCurrentIndex(3);
        enabledAgain = child<QLineEdit>(w, "txtSNumsk")->isEnabled() && child<QLineEdit>(w, "txtENumsk")->isEnabled();

        // Esc in an edit closes the window.
        auto* e = child<QLineEdit>(w, "txtSShtNoMSK");
        e->setFocus();
        QTest::keyClick(e, Qt::Key_Escape);
        escClosed = printWindow() == nullptr;
    });
    EXPECT_EQ(fruit.title, QString::fromUtf8("판매원표출력(과일)"));
    EXPECT_EQ(fruit.status0, QString::fromUtf8("메시지"));
    EXPECT_EQ(fruit.version, QStringLiteral("Ver ") + GetFileVersionText(kLibrary));
    EXPECT_TRUE(fruit.version.startsWith("Ver 3.1.0."));
    ASSERT_EQ(fruit.sectors.size(), 21);
    EXPECT_EQ(fruit.sectors.first(), QString::fromUtf8("전체"));
    EXPECT_EQ(fruit.sectors[1], "01");
    EXPECT_EQ(fruit.sectors.last(), "20");
    EXPECT_EQ(ledger1, "100000000007");
    EXPECT_EQ(ledger11, "100000000042");
    EXPECT_EQ(blanks, "");
    EXPECT_EQ(sheet4, today() + "1005");
    EXPECT_EQ(sheet2, "12");
    EXPECT_EQ(sheet11, "20261210100");
    EXPECT_TRUE(disabled);
    EXPECT_TRUE(enabledAgain);
    EXPECT_TRUE(escClosed);
    EXPECT_TRUE(boxes().empty());

    // Any other place digit is the vegetable market; a missing text as well.
    for (const char* code : {"2", "9", "", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(code ? code : "(null)");
        run(2, code, [&](QWidget* w) {
            seen = look(w);
            type(w, "txtSNumsk", "7");
            ledgerVeg = child<QLineEdit>(w, "txtSNumsk")->text();
        });
        EXPECT_EQ(seen.title, QString::fromUtf8("판매원표출력(야채)"));
        EXPECT_EQ(ledgerVeg, QString::fromLatin1(code ? code : "") + "00000000007");
    }
    EXPECT_TRUE(boxes().empty());
}

TEST_P(Vln501Library, AssignmentThroughTheWindow)
{
    seed(1, sheetOf("100003", 1));
    seed(2, sheetOf("100001", 1));
    seed(3, sheetOf("100002", 16));
    Seen after, again;
    run(1, "1", [&](QWidget* w) {
        child<QPushButton>(w, "cmdMakeNum")->click();
        after = look(w);
        child<QPushButton>(w, "cmdMakeNum")->click(); // nothing left
        again = look(w);
    });
    // The second click starts from the number the first one left in the edit.
    EXPECT_EQ(boxTexts(), QStringList({kConfirmAutoSplit, QString::fromUtf8(" 4 건의 원장번호가 부여되었습니다."),
                                       kConfirmTypedSplit, QString::fromUtf8(" 0 건의 원장번호가 부여되었습니다.")}));
    const auto b = boxes();
    EXPECT_EQ(b[0].caption, QString::fromUtf8("판매원표출력"));
    EXPECT_EQ(b[0].icon, vln::MsgIcon::Question);
    EXPECT_EQ(b[1].icon, vln::MsgIcon::Information);
    EXPECT_EQ(after.start, "00000000001");
    EXPECT_EQ(after.end, "00000000004");
    EXPECT_EQ(again.start, "");
    EXPECT_EQ(ledgerRows(), 18);
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT NEWSHEET_NO) FROM SBJANGNM").toInt(), 4);
}

TEST_P(Vln501Library, ASecondClickAfterALateSheetStartsPastTheFirstRun)
{
    seed(1, sheetOf("100001", 14));
    Seen first, second, refused;
    QString focus;
    run(1, "1", [&](QWidget* w) {
        child<QPushButton>(w, "cmdMakeNum")->click();
        first = look(w);
        // A late sheet of the same shipper; the edit still holds the first
        // run's start, so the click warns of an overlap.
        seed(2, sheetOf("100001", 2));
        child<QPushButton>(w, "cmdMakeNum")->click();
        second = look(w);
        // A start whose numbers would run into the vegetable market's digit.
        seed(3, sheetOf("100002", 1));
        seed(4, sheetOf("100003", 1));
        seed(5, sheetOf("100004", 1));
        type(w, "txtSNumsk", "99999999998");
        child<QPushButton>(w, "cmdMakeNum")->click();
        refused = look(w);
        focus = refused.focus;
    });
    const QStringList texts = boxTexts();
    ASSERT_EQ(texts.size(), 6);
    EXPECT_EQ(texts[2], kConfirmTypedSplit);
    EXPECT_EQ(texts[3], QString::fromUtf8(" 1 건의 원장번호가 부여되었습니다."));
    EXPECT_EQ(texts[5], QString::fromUtf8("부여할 원장번호 200000000000 은(는) 과일 매장의 번호(100000000000 ~ "
                                          "199999999999)가 아닙니다.\r시작원장번호를 확인 하십시오."));
    EXPECT_EQ(boxes()[5].icon, vln::MsgIcon::Warning);
    EXPECT_EQ(first.start, "00000000001");
    // The edits name exactly the second run's vouchers.
    EXPECT_EQ(second.start, "00000000002");
    EXPECT_EQ(second.end, "00000000002");
    EXPECT_EQ(focus, "txtSNumsk");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SBJANGNM WHERE NEWSHEET_NO = '100000000001'").toInt(), 14);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SBJANGNM WHERE NEWSHEET_NO = '100000000002'").toInt(), 2);
    EXPECT_EQ(ledgerRows(), 16);
}

// The clerk clicks again while the numbers are written (the click waits in
// the queue): the window is busy, so it starts nothing, neither inside the
// run when the progress bar paints nor after it.
TEST_P(Vln501Library, ClicksWhileNumberingStartNothing)
{
    seed(1, sheetOf("100001", 3));
    seed(2, sheetOf("100002", 2));
    run(1, "1", [&](QWidget* w) {
        auto* make = child<QPushButton>(w, "cmdMakeNum");
        vln::testing::queueClick(make);
        make->click();
        QCoreApplication::processEvents();
    });
    EXPECT_EQ(boxTexts(), QStringList({kConfirmAutoSplit, QString::fromUtf8(" 2 건의 원장번호가 부여되었습니다.")}));
    EXPECT_EQ(ledgerRows(), 5);
}

TEST_P(Vln501Library, TypedStartWithoutSplitAndSector)
{
    Sheet s = sheetOf("100001", 2);
    s.lines[1].sect = "02";
    seed(1, s);
    run(1, "1", [&](QWidget* w) {
        type(w, "txtSNumsk", "500");
        child<QCheckBox>(w, "ckbPrintAuctioneer")->setChecked(false);
        child<QComboBox>(w, "cbSector")->setCurrentIndex(2); // "02"
        child<QPushButton>(w, "cmdMakeNum")->click();
        EXPECT_EQ(look(w).start, "100000000500");
        EXPECT_EQ(look(w).end, "00000000500");
    });
    EXPECT_EQ(boxTexts(), QStringList({QString::fromUtf8("번호가 부여됩니다!\r전 원장부여와 겹쳐질 수 있습니다\r\r계속하시겠습니까?"),
                                       QString::fromUtf8(" 1 건의 원장번호가 부여되었습니다.")}));
    EXPECT_EQ(scalar("SELECT NEWSHEET_NO FROM SBJANGNM").toString(), "100000000500");
}

TEST_P(Vln501Library, RefusalsAndChecksWriteNothing)
{
    seed(1, sheetOf("100001", 1));
    seed(2, sheetOf("100002", 1, {}));  // auctioned, no recorder row
    QString focusAfterBadEdit;
    run(1, "1", [&](QWidget* w) {
        // Job 2 is refused with its own name.
        child<QComboBox>(w, "cbJob")->setCurrentIndex(2);
        child<QPushButton>(w, "cmdMakeNum")->click();
        EXPECT_EQ(QApplication::focusWidget()->objectName(), "cbJob");
        child<QComboBox>(w, "cbJob")->setCurrentIndex(0);
        // A text that is no number, or a negative one, takes the focus silently.
        for (const char* edit : {"txtENumsk", "txtSShtNoMSK"}) {
            child<QLineEdit>(w, edit)->setText("-1");
            child<QPushButton>(w, "cmdMakeNum")->click();
            focusAfterBadEdit += QApplication::focusWidget()->objectName() + ";";
            child<QLineEdit>(w, edit)->setText("x1");
            child<QPushButton>(w, "cmdMakeNum")->click();
            focusAfterBadEdit += QApplication::focusWidget()->objectName() + ";";
            child<QLineEdit>(w, edit)->clear();
        }
        // A sheet without recorder: the warning, then the missing-record library
        // (absent here, then a recording stand-in).
        child<QPushButton>(w, "cmdMakeNum")->click();
        ASSERT_TRUE(QFile::copy(QStringLiteral(VLN_STUB_DIR "/stub_kw70rt.so"), kKw70rt));
        child<QPushButton>(w, "cmdMakeNum")->click();
    });
    EXPECT_EQ(focusAfterBadEdit, "txtENumsk;txtENumsk;txtSShtNoMSK;txtSShtNoMSK;");
    const auto b = boxes();
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0].text, QString::fromUtf8("미경매(미부여)은 원장번호를 부여할수 없습니다!"));
    EXPECT_EQ(b[0].icon, vln::MsgIcon::Warning);
    EXPECT_EQ(b[0].caption, QString::fromUtf8("판매원표출력"));
    EXPECT_EQ(b[1].text, QString::fromUtf8("기록사를 확인 하십시오."));
    EXPECT_EQ(b[2].text, "File Not Found.\r\rFile Name: " + kKw70rt);
    EXPECT_EQ(b[3].text, QString::fromUtf8("기록사를 확인 하십시오."));
    EXPECT_EQ(ledgerRows(), 0);

    // The stand-in got the library's connection string and the block.
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray got = f.readAll();
    const QByteArray conn = vln::toCp949(connectionString());
    ASSERT_EQ(got.size(), conn.size() + 1 + 140);
    EXPECT_EQ(got.left(conn.size()), conn);
    TCallParams block;
    std::memcpy(block.Bytes, got.constData() + conn.size() + 1, 140);
    EXPECT_EQ(block.get(TCallParams::PlaceCd), "01");
    EXPECT_EQ(vln::fromCp949(block.get(TCallParams::PlaceName)), QString::fromUtf8("과일"));
    EXPECT_EQ(block.get(TCallParams::PlaceName).size(), 4);
    EXPECT_EQ(block.get(TCallParams::CallerId), "EIPHA");
    EXPECT_EQ(block.get(TCallParams::ScreenTitle), "");
    EXPECT_EQ(block.get(TCallParams::WorkDate), today().toLatin1());
    for (int i : {0, 29, 33, 53, 58, 74, 75, 82, 114, 115, 127, 137, 138, 139})
        EXPECT_EQ(block.Bytes[i], 0) << i;
}

TEST_P(Vln501Library, PreviousBusinessDayMustBeComplete)
{
    const QString yesterday = QDate::currentDate().addDays(-1).toString("yyyyMMdd");
    ledgerseed::Seeder seeder(db());
    seeder.businessDay(yesterday);
    Sheet sold = sheetOf("100001", 1);
    sold.lines[0].contrPr = 1000;
    sold.lines[0].broCd = "B01";
    seeder.add(yesterday, "1", 1, sold);
    seed(1, sheetOf("100001", 1));
    QString focus;
    run(1, "1", [&](QWidget* w) {
        child<QPushButton>(w, "cmdMakeNum")->click();
        focus = QApplication::focusWidget()->objectName();
    });
    EXPECT_EQ(boxTexts(), QStringList({QString::fromUtf8("이전 영업일자의 판매자료 중\r\n원장번호부여가 완료되지 않은 자료가 "
                                                         "존재합니다.\r\n\r\n이전 영업일자의 판매원표를 확인 하십시오.\r\n")}));
    EXPECT_EQ(focus, "mskDat1");
    EXPECT_EQ(ledgerRows(), 0);
}

TEST_P(Vln501Library, NoAnswerStopsAndFailureRollsBack)
{
    seed(1, sheetOf("100001", 3));
    seed(2, sheetOf("100002", 3));
    libraryBoxes.show(); // real boxes, answered here
    QStringList shown;
    auto answer = [&](QMessageBox::StandardButton button) {
        QTimer::singleShot(0, [&shown, button] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown << box->text();
                box->button(button)->click();
            }
        });
    };
    bool barHidden = false;
    run(1, "1", [&](QWidget* w) {
        answer(QMessageBox::No);
        child<QPushButton>(w, "cmdMakeNum")->click();
        barHidden = !child<QWidget>(w, "ProgressBar1")->isVisible();
        EXPECT_EQ(look(w).start, "");
    });
    EXPECT_TRUE(barHidden);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], vln::displayText(kConfirmAutoSplit));
    EXPECT_EQ(ledgerRows(), 0);

    // The database refuses a line in the middle: nothing of the click remains.
    libraryBoxes.record();
    if (backend() == vln::db::Backend::SQLite) {
        exec("CREATE TRIGGER FAIL_LEDGER BEFORE INSERT ON SBJANGNM WHEN NEW.SHEET_NO LIKE '%1002' "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    } else {
        exec("CREATE FUNCTION vln_fail_ledger() RETURNS trigger LANGUAGE plpgsql AS "
             "'BEGIN RAISE EXCEPTION ''refused''; END'");
        exec("CREATE TRIGGER FAIL_LEDGER BEFORE INSERT ON SBJANGNM FOR EACH ROW "
             "WHEN (NEW.SHEET_NO LIKE '%1002') EXECUTE FUNCTION vln_fail_ledger()");
    }
    run(1, "1", [&](QWidget* w) {
        child<QPushButton>(w, "cmdMakeNum")->click();
        barHidden = !child<QWidget>(w, "ProgressBar1")->isVisible();
    });
    EXPECT_TRUE(barHidden);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[1].icon, vln::MsgIcon::Error);
    const QString head = QString::fromUtf8("처리 중 장애가 발생하였습니다.\r") + QString(50, '-') + "\r";
    EXPECT_TRUE(b[1].text.startsWith(head)) << b[1].text.toStdString();
    EXPECT_TRUE(b[1].text.contains("refused"));
    EXPECT_EQ(ledgerRows(), 0);
}

TEST_P(Vln501Library, ConnectionThatCannotConnect)
{
    ASSERT_TRUE(WriteConnectionString(HostFolder() + "gp.ini",
                                      "Provider=PostgreSQL;Data Source=127.0.0.1:1/none;User ID=x;Password=secret"));
    Seen seen;
    run(1, "1", [&](QWidget* w) {
        seen = look(w);
        child<QPushButton>(w, "cmdMakeNum")->click();
        child<QPushButton>(w, "cmdMakeNum")->click();
    });
    EXPECT_TRUE(seen.sectors.isEmpty());
    const auto b = boxes();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[0].caption, QString::fromUtf8("FAX전송"));
    EXPECT_TRUE(b[0].text.startsWith(QString::fromUtf8("DB에 접속할 수 없습니다.\r\n") + QString(50, '-') + "\r\n"));
    for (const vln::MsgRequest& x : b) {
        EXPECT_FALSE(x.text.contains("secret"));
        EXPECT_FALSE(x.text.isEmpty());
    }
    EXPECT_EQ(b[1].caption, QString::fromUtf8("판매원표출력"));
    EXPECT_EQ(b[1].icon, vln::MsgIcon::Error);

    // An undecodable setting: the Base64 box, then the failed connection.
    QFile ini(HostFolder() + "gp.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[DBCONNECTION]\r\nCONNSTRING=abcde\r\n");
    ini.close();
    libraryBoxes.clear();
    run(1, "1", [](QWidget*) {});
    ASSERT_EQ(boxes().size(), 2u);
    EXPECT_EQ(boxes()[0].text, "Base64: Incorrect string format");
    EXPECT_EQ(boxes()[1].caption, QString::fromUtf8("FAX전송"));
}

// Runs the script on the next modal window once it is up.
void onModal(std::function<void(QWidget*)> script)
{
    QTimer::singleShot(0, [script = std::move(script)] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        script(w);
    });
}

// The preview's visible buttons as shown: "caption|hint|side", the side being
// where the button's picture (its navy pixels) stands beside the caption.
QStringList pictureSides(QWidget* preview)
{
    QStringList seen;
    const char* names[] = {"BB_FirstPG", "BB_PriorPG", "BB_NextPG", "BB_LastPG", "BB_ZoomIn", "BB_ZoomOut",
                           "frSpeedButton10", "frSpeedButton11"};
    for (const char* name : names) {
        auto* b = child<QToolButton>(preview, name);
        const QImage shot = b->grab().toImage();
        qint64 sumX = 0, n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixelColor(x, y) == QColor(0, 0, 128)) {
                    sumX += x;
                    ++n;
                }
        const QString side = n == 0 ? QStringLiteral("none")
                             : sumX / n < shot.width() / 2 ? QStringLiteral("left") : QStringLiteral("right");
        const QString entry = b->text() + QLatin1Char('|') + b->toolTip() + QLatin1Char('|') + side;
        seen << QString(entry.constData(), entry.size()); // a deep copy: the library's literals go with it
    }
    return seen;
}

TEST_P(Vln501Library, PrintPreviewsNumberedVouchers)
{
    ledgerseed::Seeder seeder(db());
    for (int i = 0; i < 3; ++i) {
        Sheet s = sheetOf(QStringLiteral("10000%1").arg(i % 2 + 1), i == 0 ? 25 : 2);
        seeder.add(today(), "1", i + 1, s);
    }
    const QString pdf = tmp.filePath("vouchers.pdf");
    QString caption;
    int pages = 0, lastPage = -1, afterPrior = -1, afterFirst = -1;
    QList<double> zooms;
    QStringList buttons;
    run(1, "1", [&](QWidget* w) {
        child<QPushButton>(w, "cmdMakeNum")->click();
        onModal([&](QWidget* preview) {
            // A deep copy: the library's literals go with it.
            caption = QString(preview->windowTitle().constData(), preview->windowTitle().size());
            QObject* page = preview->findChild<QObject*>("frPreview1");
            pages = page->property("pageCount").toInt();
            zooms << page->property("zoom").toDouble();
            buttons = pictureSides(preview);
            for (int i = 0; i < 7; ++i)
                child<QToolButton>(preview, "BB_ZoomOut")->click();
            zooms << page->property("zoom").toDouble();
            for (int i = 0; i < 20; ++i)
                child<QToolButton>(preview, "BB_ZoomIn")->click();
            zooms << page->property("zoom").toDouble();
            // Becoming active again (after the print dialog) resets the zoom.
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(preview, &activate);
            zooms << page->property("zoom").toDouble();
            child<QToolButton>(preview, "BB_LastPG")->click();
            lastPage = page->property("page").toInt();
            child<QToolButton>(preview, "BB_NextPG")->click();
            child<QToolButton>(preview, "BB_PriorPG")->click();
            afterPrior = page->property("page").toInt();
            child<QToolButton>(preview, "BB_FirstPG")->click();
            afterFirst = page->property("page").toInt();
            // The hidden "Save report" writes the pages as a PDF file.
            onModal([&](QWidget* dialog) {
                auto* fd = qobject_cast<QFileDialog*>(dialog);
                ASSERT_NE(fd, nullptr);
                fd->selectFile(pdf);
                QMetaObject::invokeMethod(fd, "accept");
            });
            child<QToolButton>(preview, "frSpeedButton9")->click();
            child<QToolButton>(preview, "frSpeedButton11")->click();
        });
        child<QPushButton>(w, "cmdPrint")->click();
    });
    EXPECT_EQ(caption, "Custom preview");
    // 100001: 25 + 2 lines, numbers 1 (15 lines) and 2 (12); 100002: number 3.
    // One page per voucher.
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(zooms, QList<double>({100, 55, 295, 100}));
    EXPECT_EQ(buttons, QStringList({"첫장||left", "전장||left", "다음장||right", "끝장||right", "확대||left",
                                    "축소||left", "출력|Print report|left", "닫기|Close preview|left"}));
    EXPECT_EQ(lastPage, 2);
    EXPECT_EQ(afterPrior, 1);
    EXPECT_EQ(afterFirst, 0);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.read(5) == "%PDF-");
    EXPECT_EQ(boxTexts().size(), 2); // the assignment's confirmation and result only
}

// Prints the window's current choice into a PDF through the preview's hidden
// "Save report"; returns the file name the save dialog proposed and the pages.
std::pair<QString, int> printToPdf(QWidget* w, const QString& pdf)
{
    std::pair<QString, int> seen;
    onModal([&seen, pdf](QWidget* preview) {
        seen.second = preview->findChild<QObject*>("frPreview1")->property("pageCount").toInt();
        onModal([&seen, pdf](QWidget* dialog) {
            auto* fd = qobject_cast<QFileDialog*>(dialog);
            ASSERT_NE(fd, nullptr);
            const QStringList chosen = fd->selectedFiles();
            const QString name = chosen.isEmpty() ? QString() : QFileInfo(chosen.first()).fileName();
            seen.first = QString(name.constData(), name.size());
            fd->selectFile(pdf);
            QMetaObject::invokeMethod(fd, "accept");
        });
        child<QToolButton>(preview, "frSpeedButton9")->click();
        preview->close();
    });
    child<QPushButton>(w, "cmdPrint")->click();
    return seen;
}

QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_P(Vln501Library, UnnumberedAndFixedPriceVouchers)
{
    const QString d = today();
    ledgerseed::Seeder seeder(db());
    for (int i = 1; i <= 2; ++i) {
        Sheet s = sheetOf("100001", 2);
        seeder.add(d, "1", i, s);
    }
    Sheet fixed = sheetOf("100002", 1);
    fixed.dsAuct = "2";
    seeder.add(d, "1", 3, fixed);
    exec("UPDATE SBBSHETT SET CONTR_PR = 98765, SA_AMT = 197530, DT_SALE = SYSDATE()");
    exec(QStringLiteral("UPDATE SBBSHETT SET DT_SALE = TO_DATE('%1', 'YYYYMMDD')").arg(d));
    const QString pdf2 = tmp.filePath("job2.pdf"), pdf3 = tmp.filePath("job3.pdf");
    std::pair<QString, int> job2, job3;
    run(1, "1", [&](QWidget* w) {
        child<QComboBox>(w, "cbJob")->setCurrentIndex(2);
        job2 = printToPdf(w, pdf2);
        child<QComboBox>(w, "cbJob")->setCurrentIndex(3);
        child<QPushButton>(w, "cmdMakeNum")->click();
        job3 = printToPdf(w, pdf3);
    });
    const QString yymmdd = d.mid(2);
    // Job 2: the lines without a ledger number (sheets 1 and 2; the fixed-price
    // sheet 3 too), one voucher per sheet, on the template without prices.
    EXPECT_EQ(job2.second, 3);
    EXPECT_EQ(job2.first, QString::fromUtf8("SRF_%1_미경매(미부여).pdf").arg(yymmdd));
    EXPECT_EQ(job3.second, 1);
    EXPECT_EQ(job3.first, QString::fromUtf8("SRF_%1_정가수의매매.pdf").arg(yymmdd));
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        return;
    const QString t2 = pdfText(pdf2), t3 = pdfText(pdf3);
    EXPECT_TRUE(t2.contains("1-1001") && t2.contains("1-1002") && t2.contains("1-1003")) << t2.toStdString();
    EXPECT_FALSE(t2.contains("98,765"));
    EXPECT_FALSE(t2.contains(QString::fromUtf8("정가수의")));
    // Blanks of some substitute fonts come back from the text layer as U+0001.
    EXPECT_TRUE(QString(t3).remove(QLatin1Char(' ')).remove(QChar(1)).contains("1-No.1")) << t3.toStdString();
    EXPECT_TRUE(t3.contains("98,765"));
    EXPECT_TRUE(t3.contains(QString::fromUtf8("정가수의 매매"))) << t3.toStdString();
}

// A typed start among the numbers of an earlier run of the day: the run skips
// the number that holds the earlier lines, and "출력" right afterwards prints
// exactly the numbers it gave, not the earlier run's voucher between them.
// Once the clerk types a range, the range is printed as typed.
TEST_P(Vln501Library, PrintAfterAnAssignmentPrintsExactlyItsNumbers)
{
    seed(1, sheetOf("100001", 1));
    const QString pdf = tmp.filePath("run.pdf"), typed = tmp.filePath("typed.pdf");
    Seen after;
    int pages = 0, typedPages = 0;
    run(1, "1", [&](QWidget* w) {
        runsAroundAnEarlierNumber(w);
        after = look(w);
        pages = printToPdf(w, pdf).second;
        type(w, "txtENumsk", "3");
        typedPages = printToPdf(w, typed).second;
    });
    EXPECT_EQ(after.start, "100000000001");
    EXPECT_EQ(after.end, "00000000003");
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT NEWSHEET_NO) FROM SBJANGNM").toInt(), 3);
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(typedPages, 3);
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        return;
    const QString text = pdfText(pdf).remove(QLatin1Char(' ')).remove(QChar(1));
    EXPECT_TRUE(text.contains("1-No.1") && text.contains("1-No.3")) << text.toStdString();
    EXPECT_FALSE(text.contains("1-No.2")) << text.toStdString();
}

// The same run, then the keys of a keyboard clerk who leaves the edits: Enter
// or Tab rewrites the 11 digits the run left as the 12-digit number they
// name. The edits still name the run's numbers, so "출력" still prints exactly
// them, whatever form their texts take.
TEST_P(Vln501Library, LeavingTheLedgerEditsAfterARunKeepsItsNumbers)
{
    seed(1, sheetOf("100001", 1));
    struct Keys {
        const char* name;
        std::function<void(QWidget*)> press;
    } const cases[] = {
        {"EnterInTheEndEdit",
         [](QWidget* w) {
             auto* e = child<QLineEdit>(w, "txtENumsk");
             e->setFocus();
             QTest::keyClick(e, Qt::Key_Return);
         }},
        {"EnterInTheStartEdit",
         [](QWidget* w) {
             auto* e = child<QLineEdit>(w, "txtSNumsk");
             e->setFocus();
             QTest::keyClick(e, Qt::Key_Enter, Qt::KeypadModifier);
         }},
        {"TabThroughBothEdits",
         [](QWidget* w) {
             auto* e = child<QLineEdit>(w, "txtSNumsk");
             e->setFocus();
             QTest::keyClick(e, Qt::Key_Tab);
             QTest::keyClick(child<QLineEdit>(w, "txtENumsk"), Qt::Key_Tab);
         }},
        {"EnterInTheDateField",
         [](QWidget* w) {
             auto* d = child<QDateEdit>(w, "mskDat1");
             d->setFocus();
             QTest::keyClick(d, Qt::Key_Return);
         }},
    };
    struct Printed {
        QString name, end, text;
        int pages = 0;
    };
    std::vector<Printed> printed;
    int rangePages = 0;
    run(1, "1", [&](QWidget* w) {
        runsAroundAnEarlierNumber(w);
        for (const Keys& k : cases) {
            QApplication::setActiveWindow(w); // back from the preview
            k.press(w);
            const QString pdf = tmp.filePath(QString::fromLatin1(k.name) + ".pdf");
            Printed p{QString::fromLatin1(k.name), child<QLineEdit>(w, "txtENumsk")->text(), {}, 0};
            p.pages = printToPdf(w, pdf).second;
            if (!QStandardPaths::findExecutable("pdftotext").isEmpty())
                p.text = pdfText(pdf).remove(QLatin1Char(' ')).remove(QChar(1));
            printed.push_back(p);
        }
        // Another date, and back: the range is printed as it stands.
        auto* date = child<QDateEdit>(w, "mskDat1");
        date->setDate(date->date().addDays(1));
        date->setDate(date->date().addDays(-1));
        rangePages = printToPdf(w, tmp.filePath("range.pdf")).second;
    });
    EXPECT_EQ(rangePages, 3);
    ASSERT_EQ(printed.size(), std::size(cases));
    for (const Printed& p : printed) {
        SCOPED_TRACE(p.name.toStdString());
        EXPECT_EQ(p.end, "100000000003"); // the edit's exit handling ran
        EXPECT_EQ(p.pages, 2);
        if (p.text.isEmpty())
            continue;
        EXPECT_TRUE(p.text.contains("1-No.1") && p.text.contains("1-No.3")) << p.text.toStdString();
        EXPECT_FALSE(p.text.contains("1-No.2")) << p.text.toStdString();
    }
}

TEST_P(Vln501Library, NothingToPrint)
{
    run(2, "2", [&](QWidget* w) { child<QPushButton>(w, "cmdPrint")->click(); });
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].text, QString::fromUtf8("출력할 데이타가 없습니다."));
    EXPECT_EQ(b[0].icon, vln::MsgIcon::Warning);
    EXPECT_EQ(b[0].caption, QString::fromUtf8("판매원표출력"));
}

// The report query fails for real - the server goes away (PostgreSQL, through
// the fault proxy: the connection closed, new ones refused), the tables it
// reads are damaged on disk (SQLite) - and "출력" tells the failure with the
// library's failure text and the database's own, not that there is nothing to
// print.
TEST_P(Vln501Library, AFailedReportQueryIsToldAsAFailure)
{
    std::unique_ptr<vln::dbtest::PgFaultProxy> proxy;
    if (backend() == vln::db::Backend::PostgreSQL) {
        proxy = std::make_unique<vln::dbtest::PgFaultProxy>(connectionString());
        ASSERT_TRUE(WriteConnectionString(HostFolder() + "gp.ini", proxy->connectionString(connectionString())));
    }
    seed(1, sheetOf("100001", 2));
    bool numbered = false;
    run(1, "1", [&](QWidget* w) {
        child<QPushButton>(w, "cmdMakeNum")->click();
        numbered = ledgerRows() > 0;
        libraryBoxes.clear();
        try {
            if (proxy)
                proxy->setDown(true);
            else
                vln::dbtest::damageTables(db(), {"SBJANGNM", "SBBSHEET", "SBBSHETT", "SBBSALEFLAG"});
        } catch (const std::exception& e) {
            ADD_FAILURE() << vln::db::errorText(e).toStdString();
            return;
        }
        child<QPushButton>(w, "cmdPrint")->click();
    });
    ASSERT_TRUE(numbered);
    const auto b = boxes();
    ASSERT_EQ(b.size(), 1u) << boxTexts().join("\n").toStdString();
    EXPECT_EQ(b[0].caption, QString::fromUtf8("판매원표출력"));
    EXPECT_EQ(b[0].icon, vln::MsgIcon::Error);
    const QString head = QString::fromUtf8("처리 중 장애가 발생하였습니다.\r") + QString(50, '-') + "\r";
    EXPECT_TRUE(b[0].text.startsWith(head)) << b[0].text.toStdString();
    EXPECT_GT(b[0].text.size(), head.size()) << "the database's own text follows";
    if (backend() == vln::db::Backend::SQLite) {
        EXPECT_TRUE(b[0].text.endsWith("database disk image is malformed")) << b[0].text.toStdString();
    }
}

// The window's connection is lost while it stands open: its server session
// ended (a server restart, an administrator, the server's own limits), on
// SQLite the connection closed under it. The first click of each button that
// reads connects again and answers as before - the checks and the numbering,
// the print, the corrected-sheet list - and no box tells the server's text.
TEST_P(Vln501Library, ClicksAfterALostConnectionConnectAgain)
{
    seed(1, sheetOf("100001", 2));
    const auto lose = [this] {
        QSqlDatabase library;
        for (const QString& name : QSqlDatabase::connectionNames())
            if (name.startsWith(QLatin1String("dmVLN501")))
                library = QSqlDatabase::database(name, false);
        ASSERT_TRUE(library.isOpen()) << "the library's connection";
        if (backend() == vln::db::Backend::PostgreSQL)
            endServerSession(library);
        else
            library.close();
    };
    int pages = 0;
    run(1, "1", [&](QWidget* w) {
        lose();
        child<QPushButton>(w, "cmdMakeNum")->click();
        lose();
        onModal([&](QWidget* preview) {
            if (QObject* page = preview->findChild<QObject*>("frPreview1"))
                pages = page->property("pageCount").toInt();
            preview->close();
        });
        child<QPushButton>(w, "cmdPrint")->click();
        lose();
        child<QToolButton>(w, "btnM")->click();
    });
    EXPECT_EQ(boxTexts(), QStringList({kConfirmAutoSplit, QString::fromUtf8(" 1 건의 원장번호가 부여되었습니다."),
                                       QString::fromUtf8("정리되어 저장된 정정내역이 없습니다.")}));
    EXPECT_EQ(ledgerRows(), 2);
    EXPECT_EQ(pages, 1);
}

TEST_P(Vln501Library, CorrectedSheetPanel)
{
    const QString d = today();
    seed(1, sheetOf("100001", 2));
    seed(2, sheetOf("100002", 1));
    exec("DELETE FROM SAASHIPT WHERE SHIP_CD IN ('100001', '100002')");
    exec("INSERT INTO SAASHIPT (SHIP_CD, SHIP_NM) VALUES ('100001', '가나상회')");
    exec("INSERT INTO SAASHIPT (SHIP_CD, SHIP_NM) VALUES ('100002', '다라농원')");
    bool hiddenAfterDateChange = false, emptyAfterNone = false;
    QStringList items, itemsNoCorrection;
    QString hint, edits;
    int heightClosed = 0, heightOpen = 0;
    run(1, "1", [&](QWidget* w) {
        child<QPushButton>(w, "cmdMakeNum")->click();
        // Nothing corrected yet: the warning, the panel stays open and empty.
        heightClosed = w->height();
        child<QToolButton>(w, "btnM")->click();
        heightOpen = w->height();
        itemsNoCorrection << QString::number(child<QListWidget>(w, "clModified_Sheet_nos")->count());
        child<QToolButton>(w, "btnM")->click();

        // A corrected line of sheet 1: its earlier version in the history.
        exec(QStringLiteral("INSERT INTO SBBSHETT_HIS (SHEET_NO, ORDER_SEQ, CRT_TIME, SEQ) VALUES ('%1', 1, "
                            "TO_TIMESTAMP('20260101120000', 'YYYYMMDDHH24MISS'), 0)").arg(d + "1001"));
        exec(QStringLiteral("INSERT INTO SBBREAUCT (SHEET_NO, O_ORDER_SEQ, C_ORDER_SEQ, CRT_TIME, J_SAUE) VALUES ('%1', "
                            "1, 2, TO_TIMESTAMP('20260101120000', 'YYYYMMDDHH24MISS'), 'price')").arg(d + "1001"));
        child<QToolButton>(w, "btnM")->click();
        auto* list = child<QListWidget>(w, "clModified_Sheet_nos");
        for (int i = 0; i < list->count(); ++i)
            items << list->item(i)->text() + (list->item(i)->checkState() == Qt::Checked ? "+" : "-");
        const QString tip = child<QToolButton>(w, "btnM")->toolTip();
        hint = QString(tip.constData(), tip.size());
        // Printing with a ticked sheet empties the sheet-number edits.
        child<QLineEdit>(w, "txtSShtNoMSK")->setText(d + "1002");
        child<QLineEdit>(w, "txtEShtNoMSK")->setText(d + "1002");
        onModal([](QWidget* preview) { preview->close(); });
        child<QPushButton>(w, "cmdPrint")->click();
        edits = child<QLineEdit>(w, "txtSShtNoMSK")->text() + "|" + child<QLineEdit>(w, "txtEShtNoMSK")->text();
        child<QToolButton>(w, "btnNone_Modified_Sheet_nos")->click();
        emptyAfterNone = list->item(0)->checkState() == Qt::Unchecked;
        child<QDateEdit>(w, "mskDat1")->setDate(QDate::currentDate().addDays(-3));
        hiddenAfterDateChange = !child<QWidget>(w, "pnlModified_Sheet_nos")->isVisible() && w->height() == heightClosed;
    });
    EXPECT_EQ(heightOpen - heightClosed, 139);
    EXPECT_EQ(itemsNoCorrection, QStringList({"0"}));
    EXPECT_EQ(items, QStringList({d + "1001 - " + QString::fromUtf8("가나상회") + "+"}));
    EXPECT_EQ(hint, QString::fromUtf8("정정된 원표내역(출력용) 숨기기"));
    EXPECT_EQ(edits, "|");
    EXPECT_TRUE(emptyAfterNone);
    EXPECT_TRUE(hiddenAfterDateChange);
    EXPECT_TRUE(boxTexts().contains(QString::fromUtf8("정리되어 저장된 정정내역이 없습니다.")));
}

TEST_P(Vln501Library, MissingRecorderOpensTheMissingRecordWindow)
{
    // The real missing-record library and its image library beside the host.
    const QString bin = qEnvironmentVariable("VLN_BIN_DIR");
    if (!QFile::exists(bin + "/KW70RT.so"))
        GTEST_SKIP() << "KW70RT.so is not built";
    const QString qelimgs = HostFolder() + "QELIMGS.so";
    QFile::remove(qelimgs);
    ASSERT_TRUE(QFile::copy(bin + "/KW70RT.so", kKw70rt));
    ASSERT_TRUE(QFile::copy(bin + "/QELIMGS.so", qelimgs));
    seed(1, sheetOf("100001", 1, {}));
    QString title, yearMonth;
    run(1, "1", [&](QWidget* w) {
        onModal([&](QWidget* kw) {
            const QString t = kw->windowTitle(), ym = child<QLineEdit>(kw, "edtYM")->text();
            title = QString(t.constData(), t.size());
            yearMonth = QString(ym.constData(), ym.size());
            kw->close();
        });
        child<QPushButton>(w, "cmdMakeNum")->click();
    });
    QFile::remove(qelimgs);
    EXPECT_EQ(title, QString::fromUtf8("경매사기록사누락분정리"));
    EXPECT_EQ(yearMonth.remove('-'), today().left(6));
    EXPECT_EQ(boxTexts(), QStringList({QString::fromUtf8("기록사를 확인 하십시오.")}));
    EXPECT_EQ(ledgerRows(), 0);
}

TEST_P(Vln501Library, ProgramsF10BindingOpensTheWindow)
{
    // The program's binding, as F10 calls it, twice in a row.
    for (int call = 0; call < 2; ++call) {
        QString title;
        QTimer::singleShot(0, [&] {
            if (QWidget* w = printWindow()) {
                title = child<QLabel>(w, "Panel1")->text();
                w->close();
            }
        });
        CallMkReport(2, QStringLiteral("2"));
        EXPECT_EQ(title, QString::fromUtf8("판매원표출력(야채)"));
    }
    EXPECT_TRUE(boxes().empty());
}

} // namespace

VLN_DB_TEST_SUITE(Vln501Library);
