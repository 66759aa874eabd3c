// The registration form's commands around the sheet, driven by keys and buttons
// on a seeded database (SQLite and PostgreSQL): navigation and its ends, the
// line and sheet deletes with the database before and after, the dialog
// libraries through stand-ins, the number repair and the sheet lookups.
#include "SheetFixture.h"
#include "FormProbe.h"

#include "common/GpLib.h"
#include "db/testing/Faults.h"
#include "platform/Cp949.h"
#include "receiving/forms/EntryGrid.h"
#include "receiving/forms/calldll.h"
#include "receiving/forms/uIpHa001.h"
#include "receiving/sheet/SheetDelete.h"
#include "receiving/forms/uIpHa005.h"
#include "receiving/forms/uIpHa008.h"
#include "receiving/forms/uIpHa009.h"
#include "receiving/forms/uIpHa006.h"
#include "receiving/forms/uIpHa010.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTableView>
#include <QTableWidget>
#include <QAbstractItemModel>
#include <QToolButton>

using namespace sheettest;

namespace {

const QString kStubDir = QStringLiteral(VLN_STUB_DIR);
const QString kDashes = QString(50, QLatin1Char('-'));
const char* const kLibraries[] = {VLN550_FILE, VLN501_FILE, VLN008_FILE};

// The box of a save or delete refused because another desk changed the sheet.
QString refusedBox(const char* headline)
{
    return u(headline) + QStringLiteral("\r\n") + kDashes +
           u("\r\n☞\r다른 자리에서 이 원장을 먼저 저장하였습니다.\r원장을 다시 조회(F2)하여 바뀐 내용을 확인한 뒤 "
             "고쳐서 저장하십시오.\r\n");
}

// A header value that every line carries, changed on the form with the keys:
// the columns of the lines that hold it, with their values before and after.
struct HeaderChange {
    enum Kind { Sector, Payment, Producer } kind;
    const char* name;
    struct Column {
        const char* column; // of the lines t, or f.SECT of their sale flags
        const char* before; // as saveSheet stores it
        const char* after;
    };
    std::vector<Column> columns;
};
const HeaderChange kHeaderChanges[] = {
    {HeaderChange::Sector, "sector", {{"f.SECT", "01", "07"}}},
    {HeaderChange::Payment, "payment method", {{"t.DS_SEND", "5", "3"}}},
    // A producer not in the shipper's list has no declaration number.
    {HeaderChange::Producer, "producer", {{"t.PROD_NM", "김영수", "홍길동"}, {"t.CHULHAJA_ID", "110510000001", "0"}}},
};

// A COMMIT whose answer is lost, stored or not, and the key pressed after it.
struct LostThenKey {
    vln::dbtest::CommitFault fault;
    int key;
    bool committed() const { return fault == vln::dbtest::CommitFault::AnswerLost; }
    std::string trace() const
    {
        return std::string(committed() ? "committed" : "not committed") + (key == Qt::Key_F5 ? ", F5" : ", F1");
    }
};
const LostThenKey kLostThenKeys[] = {{vln::dbtest::CommitFault::AnswerLost, Qt::Key_F5},
                                     {vln::dbtest::CommitFault::AnswerLost, Qt::Key_F1},
                                     {vln::dbtest::CommitFault::CommitLost, Qt::Key_F5},
                                     {vln::dbtest::CommitFault::CommitLost, Qt::Key_F1}};

class FrmOps : public SheetTest {
protected:
    void SetUp() override
    {
        SheetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        vln::setInputHandler([this](const QString& caption, const QString& prompt, QString& value) {
            inputs << caption + QLatin1Char('|') + prompt + QLatin1Char('|') + value;
            if (inputAnswers.isEmpty())
                return false;
            const QString a = inputAnswers.takeFirst();
            if (a == QLatin1String("<cancel>"))
                return false;
            value = a;
            return true;
        });
        ASSERT_TRUE(tmp.isValid());
        record = tmp.filePath(QStringLiteral("record.txt"));
        qputenv("VLN_DIALOG_STUB_RECORD", QFile::encodeName(record));
        removeLibraries();
    }
    void TearDown() override
    {
        form.reset();
        whileHeld.reset();
        proxied.reset();
        proxy.reset();
        vln::setInputHandler(nullptr);
        qunsetenv("VLN_DIALOG_STUB_RECORD");
        removeLibraries();
        SheetTest::TearDown();
    }
    static void removeLibraries()
    {
        for (const char* f : kLibraries)
            QFile::remove(HostFolder() + QLatin1String(f));
    }
    QStringList recordLines() const
    {
        QFile f(record);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return vln::fromCp949(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    void open()
    {
        form = std::make_unique<TfrmIpHa>(*dm);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        boxes.clear();
    }
    QWidget* focus() const { return QApplication::focusWidget(); }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        QWidget* target = focus() && focus()->window() == form.get() ? focus() : form.get();
        QTest::keyClick(target, Qt::Key(k), m);
    }

    // A further header of the day under another number (no lines).
    void copyHeader(const QString& from, const QString& to, int inWareNo)
    {
        run(QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO, PLACE_CD, DT_IN_WARE, IN_WARE_NO, SHIP_NO, CAR_NO, UPT_CNT) "
                           "SELECT :P1, PLACE_CD, DT_IN_WARE, ") +
                QString::number(inWareNo) + QStringLiteral(", SHIP_NO, CAR_NO, 0 FROM SBBSHEET WHERE SHEET_NO = :P2"),
            {to, from});
    }
    void load(const QString& sheet)
    {
        TfrmIpHaProbe::handOverSheet(*form, sheet);
        form->cmdSearchClick();
        ASSERT_EQ(form->txtWon_No->text(), sheet);
        boxes.clear();
    }
    qint64 lines(const QString& s) { return count(QStringLiteral("SBBSHETT"), QStringLiteral("SHEET_NO = :P1"), {s}); }
    qint64 flags(const QString& s) { return count(QStringLiteral("SBBSALEFLAG"), QStringLiteral("SHEET_NO = :P1"), {s}); }
    qint64 headers(const QString& s) { return count(QStringLiteral("SBBSHEET"), QStringLiteral("SHEET_NO = :P1"), {s}); }
    // An item of a combo box chosen with the arrow keys, as the clerk does.
    void choose(QComboBox* combo, int target)
    {
        ASSERT_GE(target, 0);
        combo->setFocus();
        while (combo->currentIndex() != target)
            key(combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }
    // A producer typed into the producer field and taken with Enter.
    void typeProducer(const QString& name)
    {
        form->txtCHCD->setFocus();
        form->txtCHCD->selectAll();
        for (const QChar ch : name) // syllables as the input method commits them
            QTest::sendKeyEvent(QTest::Click, form->txtCHCD, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        key(Qt::Key_Return);
    }
    // One-line mode: a new line typed into the panel (quantity qty) and committed.
    void commitNewPanelLine(const QString& qty)
    {
        form->ItemInputPanel->txtSerl->setFocus(); // the next number, then the item field
        QApplication::processEvents();
        ASSERT_EQ(focus(), form->ItemInputPanel->txtITEM);
        // The codes of the line before stay in the panel: Enter through them.
        QStringList keys{QStringLiteral("110101"), QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("1"),
                         QStringLiteral("2"), QStringLiteral("1")};
        if (!form->ItemInputPanel->txtITEM->text().isEmpty())
            keys.fill(QString());
        keys << qty << QString() << QString() << QString();
        for (const QString& t : keys) {
            QTest::keyClicks(focus(), t);
            key(Qt::Key_Return);
        }
        QApplication::processEvents();
    }
    // The distinct values a column of the sheet's lines holds (SECT: of their sale flags).
    QStringList lineValues(const QString& s, const QString& column)
    {
        vln::db::Query q(db(), QStringLiteral("SELECT DISTINCT %1 FROM SBBSHETT t LEFT JOIN SBBSALEFLAG f "
                                              "ON f.SHEET_NO = t.SHEET_NO AND f.ORDER_SEQ = t.ORDER_SEQ "
                                              "WHERE t.SHEET_NO = :S ORDER BY 1").arg(column));
        q.bindText(QStringLiteral(":S"), s);
        q.exec();
        QStringList values;
        while (q.next())
            values << q.text(0).trimmed();
        return values;
    }
    // The header value changed on the form, with the keys.
    void change(const HeaderChange& c)
    {
        switch (c.kind) {
        case HeaderChange::Sector: choose(form->cmbSect, form->cmbSect->findText(u(c.columns[0].after))); break;
        case HeaderChange::Payment: choose(form->cmbJIBU, form->cmbJIBU->findData(u(c.columns[0].after))); break;
        case HeaderChange::Producer: typeProducer(u(c.columns[0].after)); break;
        }
    }
    // Every line of the sheet holds the value as before or after the change.
    void expectLineValues(const QString& s, const HeaderChange& c, bool after)
    {
        for (const HeaderChange::Column& col : c.columns)
            EXPECT_EQ(lineValues(s, QLatin1String(col.column)), QStringList{u(after ? col.after : col.before)})
                << col.column;
    }
    // Another desk on this database.
    std::unique_ptr<TdmIpHa> secondDesk()
    {
        auto d = makeDm();
        EXPECT_TRUE(d->ConnectDatabase(d->ConnStr));
        d->WorkDate = kDate;
        EXPECT_TRUE(d->LoadBaseCodes());
        return d;
    }

    // The desk the form works on when its COMMITs meet faults: PostgreSQL, a
    // desk connected through the fault proxy (waiting at most 2 s for an
    // answer); SQLite, the fixture's desk (its commit hooks).
    TdmIpHa& faultyDesk(int commitCheckMs = 5000)
    {
        if (backend() == vln::db::Backend::SQLite)
            return *dm;
        proxy = std::make_unique<vln::dbtest::PgFaultProxy>(connectionString());
        proxied = faultyDeskOn(proxy.get(), commitCheckMs);
        return *proxied;
    }
    void openOn(TdmIpHa& desk)
    {
        form = std::make_unique<TfrmIpHa>(desk);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        boxes.clear();
    }
    // A saved sheet of one line (quantity 5), loaded in one-line mode on the
    // desk whose COMMITs meet faults (waiting 1.5 s for the database): its number.
    QString oneLineSheetOnFaultyDesk()
    {
        const QString s = saveSheet({QStringLiteral("5")});
        openOn(faultyDesk(1500));
        load(s);
        form->cbxSingle->setChecked(true);
        QApplication::processEvents();
        return s;
    }
    // The desk's next COMMIT is committed, and its answer reaches the desk
    // only after desk B has written.
    void answerHeldWhile(TdmIpHa& desk, const std::function<void()>& deskB)
    {
        whileHeld = std::make_unique<vln::dbtest::AnswerHeldWhile>(desk.Db(), proxy.get(), deskB);
    }
    // Desk B, in a process of its own (vln_save_desk), straight to the
    // database; what it prints.
    QString deskB(const QString& mode, const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral(VLN_SAVE_DESK), QStringList{mode, connectionString(), tmp.path()} + args);
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    qint64 quantityOf(const QString& s, int lineNo)
    {
        return value(QStringLiteral("SELECT CART FROM SBBSHETT WHERE SHEET_NO = :P1 AND ORDER_SEQ = :P2"),
                     {s, QString::number(lineNo)})
            .toLongLong();
    }

    std::unique_ptr<TfrmIpHa> form;
    QStringList inputs, inputAnswers;
    QString record;
    std::unique_ptr<vln::dbtest::PgFaultProxy> proxy;
    std::unique_ptr<TdmIpHa> proxied;
    std::unique_ptr<vln::dbtest::AnswerHeldWhile> whileHeld;
};

TEST_P(FrmOps, NavigationButtonsWalkTheDayAndStopAtItsEnds)
{
    const QString a = saveSheet({QStringLiteral("5")});
    const QString b = saveSheet({QStringLiteral("6")});
    const QString far = kDate + QStringLiteral("5001"); // arrival number 2001
    copyHeader(b, far, 2001);
    open();
    auto click = [&](QToolButton* button) {
        boxes.clear();
        QTest::mouseClick(button, Qt::LeftButton);
    };
    // From a new sheet: previous and next find nothing.
    click(form->cmdPre);
    EXPECT_EQ(boxTexts(), QStringList{u("첫번째 원장 입니다.")});
    EXPECT_EQ(boxes.front().icon, vln::MsgIcon::Information);
    click(form->cmdNext);
    EXPECT_EQ(boxTexts(), QStringList{u("마지막 원장 입니다.")});

    click(form->cmdFirst);
    EXPECT_EQ(form->txtWon_No->text(), a);
    EXPECT_EQ(form->SS->cellText(0, colQty).trimmed(), QStringLiteral("5"));
    click(form->cmdPre);
    EXPECT_EQ(boxTexts(), QStringList{u("첫번째 원장 입니다.")});
    EXPECT_EQ(form->txtWon_No->text(), a);
    click(form->cmdNext);
    EXPECT_EQ(form->txtWon_No->text(), b);
    click(form->cmdNext);
    EXPECT_EQ(form->txtWon_No->text(), far);
    click(form->cmdNext);
    EXPECT_EQ(boxTexts(), QStringList{u("마지막 원장 입니다.")});
    EXPECT_EQ(form->txtWon_No->text(), far);
    click(form->cmdPre);
    EXPECT_EQ(form->txtWon_No->text(), b);
    click(form->cmdLast);
    EXPECT_EQ(form->txtWon_No->text(), far);

    // The hints under the buttons follow the mouse.
    QTest::mouseMove(form->cmdNext);
    QApplication::processEvents();
    EXPECT_EQ(form->lblAllowHint->text(), u("다음번호"));
    QTest::mouseMove(form->GroupBox2, QPoint(2, 2));
    QApplication::processEvents();
    EXPECT_EQ(form->lblAllowHint->text(), QString());

    // A day without sheets: first and last show an empty new sheet.
    form->mskDate->setDate(QDate(2024, 1, 9));
    click(form->cmdFirst);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(form->txtWon_No->text(), QString());
    EXPECT_EQ(form->txtChul->text(), QString());
}

TEST_P(FrmOps, F8DeletesTheCurrentLineThenTheLastLineTakesTheSheet)
{
    const QString s = saveSheet({QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("9")});
    open();
    load(s);
    ASSERT_EQ(form->SS->rowCount(), 3);
    form->SS->setFocus();
    form->SS->goTo(1, colQty);
    const QString question = u("2024-01-05에 입력한\r원장번호 ") + s + u(" 의 내용 중\r순번이 2 인 내역을 삭제하시겠습니까?");

    answers = {vln::MsgNo};
    key(Qt::Key_F8);
    ASSERT_EQ(boxTexts(), QStringList{question});
    EXPECT_EQ(boxes.front().icon, vln::MsgIcon::Question);
    EXPECT_EQ(boxes.front().buttons, vln::MsgYes | vln::MsgNo);
    EXPECT_EQ(boxes.front().defaultButton, int(vln::MsgNo));
    EXPECT_EQ(lines(s), 3);

    boxes.clear();
    answers = {vln::MsgYes};
    key(Qt::Key_F8);
    EXPECT_EQ(boxTexts(), QStringList{question});
    EXPECT_EQ(lines(s), 2);
    EXPECT_EQ(flags(s), 2);
    EXPECT_EQ(count(QStringLiteral("SBBINWTT")), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT TOT_IN_QTY FROM SBBSHEET WHERE SHEET_NO = :P1"), {s}).toInt(), 14);
    ASSERT_EQ(form->SS->rowCount(), 2);
    EXPECT_EQ(form->SS->cellText(1, colOrderSeq).trimmed(), QStringLiteral("3"));
    EXPECT_EQ(form->mskTotQnty->Value(), 14);
    EXPECT_EQ(form->txtWon_No->text(), s);

    // The change detection sees the stored state: F5 finds nothing to save.
    boxes.clear();
    key(Qt::Key_F5);
    EXPECT_EQ(boxTexts(), QStringList{u("변경된 내역이 없습니다.")});

    // An unsaved line of the grid has no line number.
    form->SS->setFocus();
    form->SS->goTo(0, colQty);
    for (int seq : {1, 3}) {
        boxes.clear();
        answers = {vln::MsgYes};
        form->SS->goTo(0, colQty);
        key(Qt::Key_F8);
        EXPECT_EQ(boxes.size(), 1u) << seq;
    }
    // The last line took the header, the deduction row and the grid along.
    EXPECT_EQ(headers(s), 0);
    EXPECT_EQ(lines(s), 0);
    EXPECT_EQ(flags(s), 0);
    EXPECT_EQ(count(QStringLiteral("SHEET_GONGJE")), 0);
    EXPECT_EQ(form->txtWon_No->text(), QString());
    EXPECT_EQ(form->txtChul->text(), QString());
    EXPECT_TRUE(form->SS->cellText(0, colGoodS).trimmed().isEmpty());
    // F1 afterwards writes nothing back.
    boxes.clear();
    key(Qt::Key_F1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(count(QStringLiteral("SBBSHEET")), 0);
}

TEST_P(FrmOps, F8RefusalsAndTheUnsavedLine)
{
    const QString s = saveSheet({QStringLiteral("5")});
    open();
    // A new sheet: nothing at all.
    key(Qt::Key_F8);
    key(Qt::Key_F7);
    EXPECT_TRUE(boxes.empty());

    load(s);
    // A line typed but not saved has no line number yet.
    form->SS->gridModel()->change([](TSheetRows& rows) {
        const int r = rows.append();
        InitGridLine(rows, r, defaults());
        rows.setText(r, colGoodS, QStringLiteral("110101"));
    });
    form->SS->setFocus();
    form->SS->goTo(1, colQty);
    key(Qt::Key_F8);
    EXPECT_EQ(boxTexts(), QStringList{u("원하는 순번을 선택하시오.")});
    EXPECT_EQ(boxes.back().icon, vln::MsgIcon::Warning);

    // Another desk deleted the line: not saved (any more).
    boxes.clear();
    run(QStringLiteral("DELETE FROM SBBSHETT WHERE SHEET_NO = :P1"), {s});
    form->SS->goTo(0, colQty);
    key(Qt::Key_F8);
    EXPECT_EQ(boxTexts(), QStringList{u("아직 저장되지 않은 데이터이거나\r존재하지 않는 데이터 입니다.")});
    EXPECT_EQ(headers(s), 1);
}

TEST_P(FrmOps, F7DeletesTheSheetAndF1WritesNothingBack)
{
    const QString s = saveSheet({QStringLiteral("5"), QStringLiteral("7")});
    const QString other = saveSheet({QStringLiteral("3")});
    open();
    load(s);
    const QString question = u("2024-01-05 에 입력한 원장번호 ") + s + u(" 를 삭제하시겠습니까?\r\r원장 정보도 함께 삭제됩니다.");
    answers = {vln::MsgNo};
    key(Qt::Key_F7);
    ASSERT_EQ(boxTexts(), QStringList{question});
    EXPECT_EQ(boxes.front().defaultButton, int(vln::MsgNo));
    EXPECT_EQ(headers(s), 1);

    // Lines edited on the screen would make F1 save them: the delete clears the form first.
    form->SS->setCellText(0, colQty, QStringLiteral("8"));
    boxes.clear();
    answers = {vln::MsgYes};
    key(Qt::Key_F7);
    EXPECT_EQ(boxTexts(), QStringList{question});
    EXPECT_EQ(headers(s), 0);
    EXPECT_EQ(lines(s), 0);
    EXPECT_EQ(flags(s), 0);
    EXPECT_EQ(count(QStringLiteral("SBBINWTT")), 1);
    EXPECT_EQ(count(QStringLiteral("SHEET_GONGJE"), QStringLiteral("SHEET_NO = :P1"), {s}), 0);
    EXPECT_EQ(headers(other), 1);
    EXPECT_EQ(form->txtWon_No->text(), QString());
    EXPECT_EQ(focus(), form->txtChul);
    boxes.clear();
    key(Qt::Key_F1);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(headers(s), 0);
}

TEST_P(FrmOps, AuctionOnAnotherDeskLockedSheetAndClosedDay)
{
    const QString s = saveSheet({QStringLiteral("5"), QStringLiteral("7")});
    open();
    load(s);
    // The auction begins after the sheet was loaded: nothing goes, the sheet comes back locked.
    run(QStringLiteral("UPDATE SBBSALEFLAG SET NOTS = '1' WHERE SHEET_NO = :P1 AND ORDER_SEQ = 2"), {s});
    answers = {vln::MsgYes};
    key(Qt::Key_F7);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, u("삭제 중 장애가 발생하였습니다.\r") + kDashes + u("\r경매가 진행된 원장번호 입니다."));
    EXPECT_EQ(boxes[1].icon, vln::MsgIcon::Error);
    EXPECT_EQ(headers(s), 1);
    EXPECT_EQ(lines(s), 2);
    EXPECT_TRUE(TfrmIpHaProbe::locked(*form));
    EXPECT_EQ(form->txtWon_No->text(), s);
    // Locked now: refused before any question.
    for (int k : {Qt::Key_F7, Qt::Key_F8}) {
        boxes.clear();
        key(k);
        EXPECT_EQ(boxTexts(), QStringList{u("경매 진행된 원장번호 입니다.")});
        EXPECT_EQ(boxes.front().icon, vln::MsgIcon::Warning);
    }

    // F8 meets the auction inside its transaction.
    run(QStringLiteral("UPDATE SBBSALEFLAG SET NOTS = '0' WHERE SHEET_NO = :P1"), {s});
    load(s);
    ASSERT_FALSE(TfrmIpHaProbe::locked(*form));
    run(QStringLiteral("UPDATE SBBSALEFLAG SET NOTS = '1' WHERE SHEET_NO = :P1 AND ORDER_SEQ = 2"), {s});
    form->SS->setFocus();
    form->SS->goTo(0, colQty);
    answers = {vln::MsgYes};
    key(Qt::Key_F8);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, u("원장 내용을 삭제하는 중 오류가 발생했습니다.\r") + kDashes + u("\r경매가 진행된 원장번호 입니다."));
    EXPECT_EQ(lines(s), 2);
    EXPECT_TRUE(TfrmIpHaProbe::locked(*form));

    // A closed day shows only its own message.
    run(QStringLiteral("UPDATE SBBSALEFLAG SET NOTS = '0' WHERE SHEET_NO = :P1"), {s});
    load(s);
    {
        vln::db::Query q(db(), QStringLiteral("INSERT INTO SAACLOST (DT_WORK, PLACE_CD, DS_PLACE_C) VALUES (:D, '01', 'Y')"));
        q.bindDate(QStringLiteral(":D"), kDate);
        q.exec();
    }
    for (int k : {Qt::Key_F7, Qt::Key_F8}) {
        boxes.clear();
        form->SS->setFocus();
        key(k);
        EXPECT_EQ(boxTexts(), QStringList{u("마감된 일자입니다.")});
    }
    EXPECT_EQ(lines(s), 2);
}

TEST_P(FrmOps, LibraryCallsMissingFileMissingEntryAndTheirArguments)
{
    open();
    // No libraries beside the program.
    key(Qt::Key_F10);
    ASSERT_EQ(boxTexts(), QStringList{u("해당 파일이 존재하지 않습니다\r\r파일명 : ") + DialogLibraryPath(VLN501_FILE)});
    // F11 wants a resolved shipper first.
    boxes.clear();
    form->txtChul->setText(QStringLiteral("100001"));
    key(Qt::Key_F11);
    EXPECT_EQ(boxTexts(), QStringList{u("먼저, 화면상에 \r출하처코드가 입력되어 있어야 합니다.")});
    EXPECT_EQ(focus(), form->txtChul);

    for (const char* f : kLibraries)
        ASSERT_TRUE(QFile::copy(kStubDir + QStringLiteral("/stub_noentry.so"), HostFolder() + QLatin1String(f)));
    boxes.clear();
    key(Qt::Key_F10);
    inputAnswers = {QStringLiteral("7")};
    key(Qt::Key_F2, Qt::ControlModifier);
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(recordLines().isEmpty());

    removeLibraries();
    for (const char* f : kLibraries)
        ASSERT_TRUE(QFile::copy(kStubDir + QStringLiteral("/stub_dialogs.so"), HostFolder() + QLatin1String(f)));
    key(Qt::Key_F10);
    // Ctrl+F2: the answer becomes two digits; "00" and cancel call nothing.
    form->cmbSect->setCurrentText(QStringLiteral("03"));
    inputs.clear();
    inputAnswers = {QStringLiteral("7"), QStringLiteral(" 123 "), QStringLiteral("-3"), QStringLiteral("25"),
                    QStringLiteral("abc"), QString(), QStringLiteral("<cancel>")};
    for (int i = 0; i < 7; ++i)
        key(Qt::Key_F2, Qt::ControlModifier);
    EXPECT_EQ(inputs.size(), 7);
    EXPECT_EQ(inputs.value(0), u("경매순서조정|섹터?|03"));
    // F11 with the shipper loaded: the library, then the shipper's producers.
    form->txtChul->setFocus();
    key(Qt::Key_Return);
    ASSERT_EQ(form->txtChul_V->text(), u("김영수"));
    key(Qt::Key_F11);
    EXPECT_EQ(focus(), form->txtCHCD);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(recordLines(), (QStringList{
                                 QStringLiteral("MK_REPORT\t1\t1\t1"),
                                 QStringLiteral("CHANGE_ORDER\t1\t1\t1\t07\t20240105"),
                                 QStringLiteral("CHANGE_ORDER\t1\t1\t1\t23\t20240105"),
                                 QStringLiteral("CHANGE_ORDER\t1\t1\t1\t03\t20240105"),
                                 QStringLiteral("CHANGE_ORDER\t1\t1\t1\t25\t20240105"),
                                 u("vbVLN008\t1\t100001\t김영수"),
                             }));
}

TEST_P(FrmOps, NumberRepairHidesItsButtonAfterSuccess)
{
    open();
    form->btnFixNo->show();
    QTest::mouseClick(form->btnFixNo, Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{u("처리 하였습니다.\r\n다시 저장해 보십시오.")});
    EXPECT_FALSE(form->btnFixNo->isVisible());
}

TEST_P(FrmOps, ADateChangedByKeyStartsANewSheetAndLeavesTheDateFieldUnmarked)
{
    open();
    form->mskDate->setFocus();
    QApplication::processEvents();
    const QDate before = form->mskDate->date();
    key(Qt::Key_Down);
    EXPECT_LT(form->mskDate->date(), before);
    QApplication::processEvents();
    EXPECT_EQ(focus(), form->txtChul);
    // The stepped section must not stay highlighted once the shipper field has the cursor,
    // or the clerk sees two fields marked as active.
    auto* dateText = form->mskDate->findChild<QLineEdit*>();
    ASSERT_NE(dateText, nullptr);
    EXPECT_FALSE(dateText->hasSelectedText());
}

// Runs a command; once its dialog's loop runs the script drives the dialog.
void whileModal(const std::function<void()>& command, std::function<void()> script)
{
    QTimer::singleShot(0, [script] {
        script();
        if (auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dlg->reject();
    });
    command();
}

TEST_P(FrmOps, SheetLookupsOfF2F3F4LoadTheChosenSheet)
{
    const QString a = saveSheet({QStringLiteral("5")});
    const QString b = saveSheet({QStringLiteral("6")});
    open();
    whileModal([&] { key(Qt::Key_F2); }, [] {
        ASSERT_TRUE(frmMaster);
        QTest::keyClicks(frmMaster->edtNo, QStringLiteral("2"));
        QTest::keyClick(frmMaster->edtNo, Qt::Key_Return);
        QTest::keyClick(frmMaster->DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(form->txtWon_No->text(), b);
    EXPECT_EQ(form->SS->cellText(0, colQty).trimmed(), QStringLiteral("6"));

    whileModal([&] { key(Qt::Key_F3); }, [] {
        ASSERT_TRUE(frmDetail);
        QTest::keyClick(frmDetail->edtName, Qt::Key_Return);
        QTest::keyClick(frmDetail->DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(form->txtWon_No->text(), a);

    whileModal([&] { form->txtChul->setFocus(); key(Qt::Key_F4); }, [] {
        ASSERT_TRUE(frmSavedShip);
        QTest::keyClick(frmSavedShip->DBGrid1, Qt::Key_Down);
        QTest::keyClick(frmSavedShip->DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(form->txtWon_No->text(), b);

    // Cancelled: the sheet stays.
    whileModal([&] { key(Qt::Key_F3); }, [] {});
    EXPECT_EQ(form->txtWon_No->text(), b);
}

TEST_P(FrmOps, OneLineModeSavesEachLineFromTypingToTheStoredRow)
{
    open();
    auto type = [&](const QString& text) {
        for (const QChar ch : text)
            QTest::keyClick(focus(), char(ch.unicode()));
    };
    auto enter = [&](const QString& text = QString()) {
        if (!text.isEmpty())
            type(text);
        key(Qt::Key_Return);
    };
    // The quantity typed, then Enter through the fees and the standard: committed and saved.
    auto commitQuantity = [&](const QString& qty) {
        enter(qty);
        for (int i = 0; i < 3; ++i)
            enter();
        QApplication::processEvents();
        ASSERT_TRUE(boxes.empty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    };
    form->txtChul->setFocus();
    enter(QStringLiteral("100001"));
    for (int i = 0; i < 6; ++i)
        key(Qt::Key_Return);
    ASSERT_FALSE(form->txtCHCD->text().isEmpty());
    form->cbxSingle->setChecked(true);
    QApplication::processEvents();
    ASSERT_TRUE(form->ItemInputPanel->isVisible());
    ASSERT_EQ(focus(), form->ItemInputPanel->txtITEM);
    EXPECT_EQ(form->ItemInputPanel->txtSerl->Value(), 1);

    // An item whose unloading is calculated colours the whole line.
    run(QStringLiteral("UPDATE SAAGOOST SET GOOD_S_UN = '1' WHERE GOOD_S = '110102'"));
    ASSERT_TRUE(dm->LoadGoods(kDate));
    enter(QStringLiteral("110102"));
    EXPECT_EQ(form->ItemInputPanel->mskQnty->palette().color(QPalette::Base), QColor(255, 230, 230));
    form->ItemInputPanel->txtITEM->setFocus();
    form->ItemInputPanel->txtITEM->clear();
    enter(QStringLiteral("110101"));
    EXPECT_EQ(form->ItemInputPanel->mskQnty->palette().color(QPalette::Base), QColor(255, 255, 255));
    EXPECT_EQ(form->ItemInputPanel->txtITEM_V->text(), u("사과(부사)"));
    ASSERT_EQ(focus(), form->ItemInputPanel->mskWeit);
    for (const char* t : {"10", "2", "1", "2", "1"})
        enter(QString::fromLatin1(t));
    ASSERT_EQ(focus(), form->ItemInputPanel->mskQnty);
    key(Qt::Key_Return); // quantity 0: stays
    ASSERT_EQ(focus(), form->ItemInputPanel->mskQnty);
    enter(QStringLiteral("5"));
    enter(); // unloading fee
    enter(); // freight
    ASSERT_EQ(focus(), form->ItemInputPanel->txtNorm);
    enter(); // standard: commits and saves
    QApplication::processEvents();
    ASSERT_TRUE(boxes.empty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    const QString s = kDate + QStringLiteral("1001");
    EXPECT_EQ(form->txtWon_No->text(), s);
    EXPECT_EQ(form->txtIpNo->text(), QStringLiteral("001"));
    EXPECT_EQ(value("SELECT CART FROM SBBSHETT WHERE SHEET_NO = :P1 AND ORDER_SEQ = 1", {s}).toInt(), 5);
    EXPECT_EQ(value("SELECT KYU_CHECK FROM SBBSHETT WHERE SHEET_NO = :P1 AND ORDER_SEQ = 1", {s}).toString(), QStringLiteral("1"));
    EXPECT_EQ(flags(s), 1);
    EXPECT_EQ(count(QStringLiteral("SBBINWTT")), 1);
    EXPECT_EQ(form->ItemInputPanel->txtNorm->text(), u("규격"));
    ASSERT_EQ(focus(), form->ItemInputPanel->txtITEM);
    EXPECT_EQ(form->ItemInputPanel->txtSerl->Value(), 2);

    // The next line keeps the codes: Enter through them, a new quantity.
    for (int i = 0; i < 6; ++i)
        enter();
    ASSERT_EQ(focus(), form->ItemInputPanel->mskQnty);
    commitQuantity(QStringLiteral("7"));
    EXPECT_EQ(lines(s), 2);
    EXPECT_EQ(count(QStringLiteral("SBBINWAT")), 1);
    EXPECT_EQ(value("SELECT CART FROM SBBSHETT WHERE SHEET_NO = :P1 AND ORDER_SEQ = 2", {s}).toInt(), 7);
    EXPECT_EQ(value("SELECT TOT_IN_QTY FROM SBBSHEET WHERE SHEET_NO = :P1", {s}).toInt(), 12);
    EXPECT_EQ(form->SS->rowCount(), 2);

    // A click on the first line takes it into the panel; its commit changes it in place.
    const QRect cellRect = form->SS->visualRect(form->SS->gridModel()->index(0, colQty));
    QTest::mouseClick(form->SS->viewport(), Qt::LeftButton, {}, cellRect.center());
    EXPECT_EQ(form->ItemInputPanel->txtSerl->Value(), 1);
    EXPECT_EQ(form->ItemInputPanel->mskQnty->text().trimmed(), QStringLiteral("5"));
    form->ItemInputPanel->mskQnty->setFocus();
    form->ItemInputPanel->mskQnty->selectAll();
    commitQuantity(QStringLiteral("6"));
    EXPECT_EQ(lines(s), 2);
    EXPECT_EQ(value("SELECT CART FROM SBBSHETT WHERE SHEET_NO = :P1 AND ORDER_SEQ = 1", {s}).toInt(), 6);
    EXPECT_EQ(value("SELECT TOT_IN_QTY FROM SBBSHEET WHERE SHEET_NO = :P1", {s}).toInt(), 13);
    EXPECT_EQ(form->SS->rowCount(), 2);

    // A line that fails its checks: the "입력오류" box and the field.
    form->ItemInputPanel->txtITEM->clear();
    form->ItemInputPanel->txtNorm->setFocus();
    enter();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u("입력오류"));
    EXPECT_EQ(boxes[0].text, u("품목이 입력되지 않았거나 유효하지 않은 값입니다.\r품종코드(6): "));
    EXPECT_EQ(focus(), form->ItemInputPanel->txtITEM);
    EXPECT_EQ(lines(s), 2);
    // The pick list drops under the code fields: Enter on an empty field enters it,
    // Enter there takes the row.
    boxes.clear();
    form->ItemInputPanel->txtDanWi->setFocus();
    EXPECT_TRUE(form->ItemInputPanel->SS_SEARCH->isVisible());
    EXPECT_EQ(form->ItemInputPanel->SS_SEARCH->model()->headerData(0, Qt::Horizontal).toString(), u("단위코드"));
    form->ItemInputPanel->txtDanWi->clear();
    enter();
    ASSERT_EQ(focus(), form->ItemInputPanel->SS_SEARCH);
    const QString code = form->ItemInputPanel->SS_SEARCH->model()->index(1, 0).data().toString();
    const QString name = form->ItemInputPanel->SS_SEARCH->model()->index(1, 1).data().toString();
    key(Qt::Key_Down);
    enter();
    EXPECT_EQ(form->ItemInputPanel->FUnitCode, code);
    EXPECT_EQ(form->ItemInputPanel->txtDanWi->text(), name);
    EXPECT_EQ(focus(), form->ItemInputPanel->txtPoJa);
    EXPECT_TRUE(form->ItemInputPanel->SS_SEARCH->isVisible()); // now the packages
    EXPECT_EQ(form->ItemInputPanel->SS_SEARCH->model()->headerData(1, Qt::Horizontal).toString(), u("포장코드명"));
    key(Qt::Key_Escape);
    EXPECT_EQ(focus(), form->ItemInputPanel->txtDanWi);
    form->ItemInputPanel->mskQnty->setFocus();
    EXPECT_FALSE(form->ItemInputPanel->SS_SEARCH->isVisible());
    EXPECT_TRUE(boxes.empty());
    // A weight keeps one decimal once the field is left; entering it again shows it bare.
    form->ItemInputPanel->mskWeit->setFocus();
    type(QStringLiteral("1234.35"));
    form->ItemInputPanel->txtDanWi->setFocus();
    EXPECT_EQ(form->ItemInputPanel->mskWeit->text(), QStringLiteral("1,234.4"));
    form->ItemInputPanel->mskWeit->setFocus();
    EXPECT_EQ(form->ItemInputPanel->mskWeit->text(), QStringLiteral("1234.4"));
    // An unknown unit keeps the focus with its message.
    boxes.clear();
    form->ItemInputPanel->txtDanWi->setFocus();
    form->ItemInputPanel->txtDanWi->clear();
    enter(QStringLiteral("zz"));
    EXPECT_EQ(boxTexts(), QStringList{u("찾는 단위코드가 없습니다.")});
    EXPECT_EQ(focus(), form->ItemInputPanel->txtDanWi);
}

// The item-input panel's numbers are the grid's: the quantity takes a whole
// number (a point is refused with the digits after it), a weight typed is
// rounded once to one decimal, and the weight of a stored line taken into the
// panel, which the clerk did not type, is shown and written back exactly as
// stored: saving the line again with only its quantity changed, or the next
// line that keeps it, stores what the panel showed.
TEST_P(FrmOps, ThePanelsNumbersAreTheNumbersStored)
{
    const QString s = saveSheet({QStringLiteral("5")});
    run(QStringLiteral("UPDATE SBBSHETT SET WEIGHT = 2.68 WHERE SHEET_NO = :P1"), {s});
    open();
    // The quantity typed, then Enter through it, the fees and the standard: committed and saved.
    auto commitQuantity = [&](const QString& qty) {
        ASSERT_EQ(focus(), form->ItemInputPanel->mskQnty);
        QTest::keyClicks(focus(), qty);
        for (int i = 0; i < 4; ++i)
            key(Qt::Key_Return);
        QApplication::processEvents();
        ASSERT_TRUE(boxes.empty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    };
    load(s);
    form->cbxSingle->setChecked(true);
    QApplication::processEvents();
    ASSERT_TRUE(form->ItemInputPanel->isVisible());
    const QRect cellRect = form->SS->visualRect(form->SS->gridModel()->index(0, colQty));
    QTest::mouseClick(form->SS->viewport(), Qt::LeftButton, {}, cellRect.center());
    ASSERT_EQ(form->ItemInputPanel->txtSerl->Value(), 1);
    EXPECT_EQ(form->ItemInputPanel->mskWeit->text(), QStringLiteral("2.68"));
    form->ItemInputPanel->mskQnty->setFocus();
    form->ItemInputPanel->mskQnty->selectAll();
    QTest::keyClicks(focus(), QStringLiteral("2.5"));
    EXPECT_EQ(form->ItemInputPanel->mskQnty->text(), QStringLiteral("2"));
    commitQuantity(QString());
    EXPECT_EQ(value("SELECT CART FROM SBBSHETT WHERE SHEET_NO = :P1 AND ORDER_SEQ = 1", {s}).toInt(), 2);
    EXPECT_EQ(value("SELECT WEIGHT FROM SBBSHETT WHERE SHEET_NO = :P1 AND ORDER_SEQ = 1", {s}).toDouble(), 2.68);
    EXPECT_EQ(value("SELECT WEIGHT FROM SBBINWTT WHERE SEQ = 1").toDouble(), 2.68);
    EXPECT_EQ(form->SS->cellText(0, colWeight), QStringLiteral("2.68"));
    EXPECT_EQ(form->ItemInputPanel->mskWeit->text(), QStringLiteral("2.68"));
    EXPECT_EQ(form->SS->cellText(0, colQty), QStringLiteral("2"));

    // The next line keeps the weight the panel shows.
    ASSERT_EQ(focus(), form->ItemInputPanel->txtITEM);
    key(Qt::Key_Return); // the item stays from the line before
    ASSERT_EQ(focus(), form->ItemInputPanel->mskWeit);
    EXPECT_EQ(form->ItemInputPanel->mskWeit->text(), QStringLiteral("2.68")); // the number itself while it is edited
    for (int i = 0; i < 5; ++i)
        key(Qt::Key_Return);
    commitQuantity(QStringLiteral("4"));
    EXPECT_EQ(value("SELECT WEIGHT FROM SBBSHETT WHERE SHEET_NO = :P1 AND ORDER_SEQ = 2", {s}).toDouble(), 2.68);
    EXPECT_EQ(form->SS->cellText(1, colWeight), QStringLiteral("2.68"));

    // A new line: the weight typed is rounded once, to one decimal, and stored so.
    ASSERT_EQ(focus(), form->ItemInputPanel->txtITEM);
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), form->ItemInputPanel->mskWeit);
    form->ItemInputPanel->mskWeit->selectAll();
    QTest::keyClicks(focus(), QStringLiteral("12.35"));
    key(Qt::Key_Return);
    EXPECT_EQ(form->ItemInputPanel->mskWeit->text(), QStringLiteral("12.4"));
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Return);
    commitQuantity(QStringLiteral("3"));
    EXPECT_EQ(value("SELECT WEIGHT FROM SBBSHETT WHERE SHEET_NO = :P1 AND ORDER_SEQ = 3", {s}).toDouble(), 12.4);
    EXPECT_EQ(form->SS->cellText(2, colWeight), QStringLiteral("12.4"));
}

// One-line mode while another desk writes the same sheet: a new line is
// numbered inside the save's locked transaction and never takes the number of
// a line stored meanwhile; an update writes only the line the panel took, and
// writes nothing when that line is gone.
TEST_P(FrmOps, OneLineNewLineIsNumberedInTheSaveAndAnUpdateTouchesOnlyItsLine)
{
    const QString s = saveSheet({QStringLiteral("5")});
    open();
    load(s);
    form->cbxSingle->setChecked(true);
    QApplication::processEvents();
    ASSERT_EQ(focus(), form->ItemInputPanel->txtITEM);
    ASSERT_EQ(form->ItemInputPanel->txtSerl->Value(), 2); // proposed on entering the panel
    // Another desk stores line 2 meanwhile (another item, the sheet's producer and payment method).
    run(QStringLiteral("INSERT INTO SBBSHETT (SHEET_NO, SEQ, ORDER_SEQ, PROD_NM, GOOD_S, WEIGHT, CART, DS_SEND, CHULHAJA_ID) "
                       "VALUES (:P1, 0, 2, :P2, '110201', 7, 9, '5', '110510000001')"), {s, u("김영수")});
    run(QStringLiteral("INSERT INTO SBBSALEFLAG (SHEET_NO, ORDER_SEQ, SECT, NOTS) VALUES (:P1, 2, '01', '0')"), {s});
    for (const char* t : {"110101", "10", "2", "1", "2", "1", "4", "", "", ""}) {
        QTest::keyClicks(focus(), QString::fromLatin1(t));
        key(Qt::Key_Return);
    }
    QApplication::processEvents();
    ASSERT_TRUE(boxes.empty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(value("SELECT CART FROM SBBSHETT WHERE SHEET_NO = :P1 AND ORDER_SEQ = 2", {s}).toInt(), 9);
    EXPECT_EQ(value("SELECT GOOD_S FROM SBBSHETT WHERE SHEET_NO = :P1 AND ORDER_SEQ = 2", {s}).toString(),
              QStringLiteral("110201"));
    EXPECT_EQ(value("SELECT CART FROM SBBSHETT WHERE SHEET_NO = :P1 AND ORDER_SEQ = 3", {s}).toInt(), 4);
    ASSERT_EQ(form->SS->rowCount(), 2);
    EXPECT_EQ(form->SS->cellText(1, colOrderSeq), QStringLiteral("3"));
    EXPECT_EQ(form->SS->cellText(1, colSaved), QStringLiteral("1"));

    // Line 1 taken into the panel; the other desk deletes it; the commit writes nothing.
    const QRect cellRect = form->SS->visualRect(form->SS->gridModel()->index(0, colQty));
    QTest::mouseClick(form->SS->viewport(), Qt::LeftButton, {}, cellRect.center());
    ASSERT_EQ(form->ItemInputPanel->txtSerl->Value(), 1);
    run(QStringLiteral("DELETE FROM SBBSALEFLAG WHERE SHEET_NO = :P1 AND ORDER_SEQ = 1"), {s});
    run(QStringLiteral("DELETE FROM SBBSHETT WHERE SHEET_NO = :P1 AND ORDER_SEQ = 1"), {s});
    form->ItemInputPanel->mskQnty->setFocus();
    form->ItemInputPanel->mskQnty->selectAll();
    QTest::keyClicks(focus(), QStringLiteral("6"));
    for (int i = 0; i < 4; ++i)
        key(Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.contains(u("존재하지 않는 데이터 입니다."))) << boxes[0].text.toStdString();
    EXPECT_EQ(lines(s), 2);
    EXPECT_EQ(count(QStringLiteral("SBBSHETT"), QStringLiteral("SHEET_NO = :P1 AND ORDER_SEQ = 1"), {s}), 0);
    EXPECT_EQ(form->SS->cellText(0, colQty), QStringLiteral("5")); // the line as it was
}

// A sheet deleted on another desk: F5 refuses to save it; F1 says that its
// lines were not saved and starts a new sheet instead of trapping the clerk.
TEST_P(FrmOps, F1LeavesASheetDeletedOnAnotherDesk)
{
    const QString s = saveSheet({QStringLiteral("5")});
    open();
    load(s);
    form->SS->setFocus();
    form->SS->goTo(0, colQty);
    QTest::keyClicks(focus(), QStringLiteral("7"));
    key(Qt::Key_Return);
    for (const char* table : {"SBBSALEFLAG", "SBBSHETT", "SHEET_GONGJE", "SBBSHEET"})
        run(QStringLiteral("DELETE FROM %1 WHERE SHEET_NO = :P1").arg(QLatin1String(table)), {s});
    key(Qt::Key_F5);
    ASSERT_FALSE(boxes.empty());
    EXPECT_TRUE(boxes.back().text.contains(u("☞\r찾는 입하번호가 없습니다."))) << boxes.back().text.toStdString();
    EXPECT_EQ(form->txtWon_No->text(), s);
    boxes.clear();
    key(Qt::Key_F1);
    ASSERT_EQ(boxTexts(), QStringList{u("찾는 입하번호가 없습니다.\r입력한 내역은 저장되지 않았습니다.")});
    EXPECT_EQ(boxes.front().icon, vln::MsgIcon::Warning);
    EXPECT_TRUE(form->txtWon_No->text().isEmpty());
    EXPECT_TRUE(form->txtChul->text().isEmpty());
    EXPECT_EQ(form->SS->rowCount(), 1);
    EXPECT_EQ(focus(), form->txtChul);
    EXPECT_EQ(headers(s), 0);
    EXPECT_EQ(count(QStringLiteral("SBBSHETT")), 0);
}

// Desk B (the form) loaded the sheet before desk A changed it: F8 of a line
// that is now A's new line under the same number, F8 of a line A edited and F7
// of the sheet are refused with the save's box, and nothing is deleted; after
// F2 the delete goes through.
TEST_P(FrmOps, F8AndF7OnAStaleScreenDeleteNothingTheDeskHasNotSeen)
{
    const QString s = saveSheet({QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("9")});
    open();
    load(s);
    auto a = secondDesk();
    desksheet::Sheet onA;
    ASSERT_TRUE(desksheet::load(*a, s, kDate, onA));
    // A deletes line 3, adds a line and saves: it takes number 3 again.
    TSheetDelete delA(*a);
    delA.loadedStamp = onA.stamp;
    const TDeleteOutcome d = delA.DeleteLine(kDate, s, 3);
    ASSERT_EQ(d.result.Code, CM_OK);
    onA.rows.remove(2);
    onA.stamp = d.stamp;
    desksheet::addLine(onA.rows, 4);
    ASSERT_EQ(desksheet::save(*a, onA).result.Code, CM_OK);
    ASSERT_EQ(count(QStringLiteral("SBBSHETT"), QStringLiteral("SHEET_NO = :P1 AND ORDER_SEQ = 3 AND CART = 4"), {s}), 1);
    const QString refusal = refusedBox("원장을 삭제하지 않았습니다.");
    auto refused = [&](int row, int k) {
        boxes.clear();
        answers = {vln::MsgYes};
        form->SS->setFocus();
        form->SS->goTo(row, colQty);
        key(k);
        ASSERT_EQ(boxes.size(), 2u) << boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(boxes[1].text, refusal);
        EXPECT_EQ(boxes[1].icon, vln::MsgIcon::Warning);
        EXPECT_EQ(lines(s), 3);
        EXPECT_EQ(headers(s), 1);
        EXPECT_EQ(form->SS->rowCount(), 3);
    };
    refused(2, Qt::Key_F8);
    EXPECT_EQ(count(QStringLiteral("SBBSHETT"), QStringLiteral("SHEET_NO = :P1 AND ORDER_SEQ = 3 AND CART = 4"), {s}), 1);
    // A edits line 2.
    onA.rows.setText(1, colQty, QStringLiteral("8"));
    onA.rows.setEdited(1, true);
    ASSERT_EQ(desksheet::save(*a, onA).result.Code, CM_OK);
    refused(1, Qt::Key_F8);
    refused(0, Qt::Key_F7);
    EXPECT_EQ(value(QStringLiteral("SELECT TOT_IN_QTY FROM SBBSHEET WHERE SHEET_NO = :P1"), {s}).toInt(), 17);

    // Line 1, as B saw it, still goes; after F2 so does line 3 as it now is.
    boxes.clear();
    answers = {vln::MsgYes};
    form->SS->goTo(0, colQty);
    key(Qt::Key_F8);
    EXPECT_EQ(boxes.size(), 1u) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines(s), 2);
    load(s);
    answers = {vln::MsgYes};
    form->SS->setFocus();
    form->SS->goTo(1, colQty);
    key(Qt::Key_F8);
    EXPECT_EQ(boxes.size(), 1u) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines(s), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT ORDER_SEQ FROM SBBSHETT WHERE SHEET_NO = :P1"), {s}).toInt(), 2);
}

// A save beside another desk's change (a line deleted, a line added) shows the
// sheet as stored afterwards, and says that the other change was kept; the
// next F5 finds the screen current.
TEST_P(FrmOps, ASaveBesideAnotherDesksChangeShowsTheSheetAsStored)
{
    const QString s = saveSheet({QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("20")});
    open();
    load(s);
    auto b = secondDesk();
    desksheet::Sheet onB;
    ASSERT_TRUE(desksheet::load(*b, s, kDate, onB));
    TSheetDelete del(*b);
    del.loadedStamp = onB.stamp;
    ASSERT_EQ(del.DeleteLine(kDate, s, 2).result.Code, CM_OK);

    const QString kept = u("저장하였습니다.\r다른 자리에서 바꾼 내용은 그대로 두었습니다.");
    auto editAndSave = [&](int row, const char* qty) {
        boxes.clear();
        form->SS->setFocus();
        form->SS->goTo(row, colQty);
        QTest::keyClicks(focus(), QString::fromLatin1(qty));
        key(Qt::Key_Return);
        key(Qt::Key_F5);
    };
    editAndSave(2, "13");
    ASSERT_EQ(boxTexts(), QStringList{kept});
    EXPECT_EQ(value(QStringLiteral("SELECT TOT_IN_QTY FROM SBBSHEET WHERE SHEET_NO = :P1"), {s}).toInt(), 18);
    ASSERT_EQ(form->SS->rowCount(), 2);
    EXPECT_EQ(form->SS->cellText(1, colOrderSeq).trimmed(), QStringLiteral("3"));
    EXPECT_EQ(form->SS->cellText(1, colQty), QStringLiteral("13"));
    EXPECT_EQ(form->mskTotQnty->Value(), 18);
    boxes.clear();
    key(Qt::Key_F5);
    EXPECT_EQ(boxTexts(), QStringList{u("변경된 내역이 없습니다.")});

    // B adds a line; A edits line 1.
    ASSERT_TRUE(desksheet::load(*b, s, kDate, onB));
    desksheet::addLine(onB.rows, 11);
    ASSERT_EQ(desksheet::save(*b, onB).result.Code, CM_OK);
    editAndSave(0, "6");
    ASSERT_EQ(boxTexts(), QStringList{kept});
    EXPECT_EQ(value(QStringLiteral("SELECT TOT_IN_QTY FROM SBBSHEET WHERE SHEET_NO = :P1"), {s}).toInt(), 30);
    ASSERT_EQ(form->SS->rowCount(), 3);
    EXPECT_EQ(form->SS->cellText(2, colQty), QStringLiteral("11"));
    EXPECT_EQ(form->mskTotQnty->Value(), 30);
    // The line added on the other desk is edited here like any other.
    editAndSave(2, "12");
    EXPECT_EQ(boxTexts(), QStringList{u("저장하였습니다.")});
    EXPECT_EQ(value(QStringLiteral("SELECT TOT_IN_QTY FROM SBBSHEET WHERE SHEET_NO = :P1"), {s}).toInt(), 31);
}

// F8 on the sheet's only saved line takes the sheet and the form along: the
// question says that the lines typed and not saved go too.
TEST_P(FrmOps, F8OfTheOnlySavedLineSaysThatTheTypedLinesGoToo)
{
    const QString s = saveSheet({QStringLiteral("5")});
    open();
    load(s);
    form->SS->gridModel()->change([](TSheetRows& rows) {
        Line l;
        l.qty = QStringLiteral("9");
        addLine(rows, l);
    });
    form->SS->setFocus();
    form->SS->goTo(0, colQty);
    answers = {vln::MsgNo};
    key(Qt::Key_F8);
    EXPECT_EQ(boxTexts(), QStringList{u("2024-01-05에 입력한\r원장번호 ") + s +
                                      u(" 의 내용 중\r순번이 1 인 내역을 삭제하시겠습니까?\r\r저장하지 않은 행도 함께 지워집니다.")});
    EXPECT_EQ(lines(s), 1);
    EXPECT_EQ(form->SS->rowCount(), 2);
}

// Another desk saved the sheet first: F5 is refused with a box that is no
// error; F1 then leaves the sheet, saying that its changes were not saved.
TEST_P(FrmOps, AfterTheTwoDeskRefusalF1LeavesTheSheet)
{
    const QString s = saveSheet({QStringLiteral("5"), QStringLiteral("7")});
    open();
    load(s);
    auto b = secondDesk();
    desksheet::Sheet onB;
    ASSERT_TRUE(desksheet::load(*b, s, kDate, onB));
    onB.rows.setText(0, colQty, QStringLiteral("6"));
    onB.rows.setEdited(0, true);
    ASSERT_EQ(desksheet::save(*b, onB).result.Code, CM_OK);

    form->SS->setFocus();
    form->SS->goTo(0, colQty);
    QTest::keyClicks(focus(), QStringLiteral("8"));
    key(Qt::Key_Return);
    const QString refusal = refusedBox("원장을 저장하지 않았습니다.");
    for (int press = 0; press < 2; ++press) {
        boxes.clear();
        key(Qt::Key_F5);
        ASSERT_EQ(boxTexts(), QStringList{refusal});
        EXPECT_EQ(boxes[0].icon, vln::MsgIcon::Warning);
    }
    boxes.clear();
    key(Qt::Key_F1);
    ASSERT_EQ(boxTexts(), QStringList{u("다른 자리에서 이 원장을 먼저 저장하였습니다.\r입력한 내역은 저장되지 않았습니다.")});
    EXPECT_EQ(boxes[0].icon, vln::MsgIcon::Warning);
    EXPECT_TRUE(form->txtWon_No->text().isEmpty());
    EXPECT_EQ(focus(), form->txtChul);
    EXPECT_EQ(value(QStringLiteral("SELECT CART FROM SBBSHETT WHERE SHEET_NO = :P1 AND ORDER_SEQ = 1"), {s}).toInt(), 6);
}

// The payment method, chosen with the keys, is stored in every line, with or
// without a line changed as well; a sheet never carries two of them.
TEST_P(FrmOps, APaymentMethodChangeIsStoredInEveryLine)
{
    const QString s = saveSheet({QStringLiteral("5"), QStringLiteral("7")});
    open();
    load(s);
    auto choosePay = [&](const char* code) { choose(form->cmbJIBU, form->cmbJIBU->findData(QString::fromLatin1(code))); };
    auto sends = [&](const char* code) {
        return count(QStringLiteral("SBBSHETT"), QStringLiteral("SHEET_NO = :P1 AND DS_SEND = :P2"),
                     {s, QString::fromLatin1(code)});
    };
    choosePay("3"); // 현금
    key(Qt::Key_F5);
    ASSERT_EQ(boxTexts(), QStringList{u("저장하였습니다.")});
    EXPECT_EQ(sends("3"), 2);
    load(s);
    EXPECT_EQ(form->cmbJIBU->currentText(), u("현금"));

    choosePay("1");
    form->SS->setFocus();
    form->SS->goTo(0, colQty);
    QTest::keyClicks(focus(), QStringLiteral("6"));
    key(Qt::Key_Return);
    key(Qt::Key_F5);
    ASSERT_EQ(boxTexts(), QStringList{u("저장하였습니다.")});
    EXPECT_EQ(sends("1"), 2);

    // Another desk changes the method; a line added here under the old one is refused.
    auto b = secondDesk();
    desksheet::Sheet onB;
    ASSERT_TRUE(desksheet::load(*b, s, kDate, onB));
    onB.h.payIndex = 1;
    onB.h.payCode = QStringLiteral("2");
    ASSERT_EQ(desksheet::save(*b, onB).result.Code, CM_OK);
    EXPECT_EQ(sends("2"), 2);
    boxes.clear();
    form->SS->gridModel()->change([](TSheetRows& rows) { addLine(rows, Line{}); });
    key(Qt::Key_F5);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(u("원장을 저장하지 않았습니다."))) << boxes[0].text.toStdString();
    EXPECT_EQ(lines(s), 2);
    EXPECT_EQ(sends("2"), 2);
}

// One-line mode: a sector, payment method or producer changed before a line
// is committed reaches every stored line in that commit, as F5 does in grid
// mode; the sheet never carries two of them, and the next commit writes only
// its own line again.
TEST_P(FrmOps, OneLineModeAHeaderValueReachesEveryLine)
{
    open();
    form->cbxSingle->setChecked(true);
    QApplication::processEvents();
    for (const HeaderChange& c : kHeaderChanges) {
        SCOPED_TRACE(c.name);
        const QString s = saveSheet({QStringLiteral("5")});
        load(s);
        ASSERT_TRUE(form->ItemInputPanel->isVisible());
        expectLineValues(s, c, false);
        change(c);
        commitNewPanelLine(QStringLiteral("4"));
        ASSERT_TRUE(boxes.empty()) << boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(lines(s), 2);
        expectLineValues(s, c, true);
        // The next line: the value is stored already, only the line is written.
        run(QStringLiteral("UPDATE SBBSHETT SET CART = 50 WHERE SHEET_NO = :P1 AND ORDER_SEQ = 1"), {s});
        commitNewPanelLine(QStringLiteral("6"));
        EXPECT_TRUE(boxes.empty()) << boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(lines(s), 3);
        expectLineValues(s, c, true);
        EXPECT_EQ(value(QStringLiteral("SELECT CART FROM SBBSHETT WHERE SHEET_NO = :P1 AND ORDER_SEQ = 1"), {s}).toInt(), 50);
        boxes.clear();
    }
}

// One-line mode on a screen that does not show the stored lines as stored: a
// stored line's quantity changed in grid mode and a line typed there, neither
// saved because the switch's save was refused. A committed line writes the
// header's totals of the lines stored, not of the screen.
TEST_P(FrmOps, OneLineModeWritesTheTotalsOfTheStoredLines)
{
    const QString s = saveSheet({QStringLiteral("5"), QStringLiteral("7")});
    open();
    load(s);
    form->SS->setFocus();
    form->SS->goTo(0, colQty);
    QTest::keyClicks(focus(), QStringLiteral("0"));
    key(Qt::Key_Return);
    form->SS->gridModel()->change([](TSheetRows& rows) {
        Line l;
        l.qty = QStringLiteral("9");
        addLine(rows, l);
    });
    form->cbxSingle->setChecked(true);
    QApplication::processEvents();
    ASSERT_EQ(boxes.size(), 1u); // the switch's save refused by the verification
    boxes.clear();
    commitNewPanelLine(QStringLiteral("4"));
    ASSERT_TRUE(boxes.empty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines(s), 3);
    EXPECT_EQ(value(QStringLiteral("SELECT TOT_IN_QTY FROM SBBSHEET WHERE SHEET_NO = :P1"), {s}).toInt(), 16);
    EXPECT_EQ(value(QStringLiteral("SELECT TOT_UNLOAD_AMT FROM SBBSHEET WHERE SHEET_NO = :P1"), {s}).toInt(), 300);
    EXPECT_EQ(value(desksheet::inconsistentSheetsSql()).toLongLong(), 0);
}

// Another desk adds a line; this desk changes a sector, payment method or
// producer and saves: the other desk's line would keep the old value, so the
// save is refused and writes nothing, as the screen does not show that line;
// after F2 the change reaches all three lines.
TEST_P(FrmOps, AHeaderValueChangedBesideAnotherDesksNewLineIsRefused)
{
    open();
    auto b = secondDesk();
    const QString refusal = refusedBox("원장을 저장하지 않았습니다.");
    for (const HeaderChange& c : kHeaderChanges) {
        SCOPED_TRACE(c.name);
        const QString s = saveSheet({QStringLiteral("5"), QStringLiteral("7")});
        load(s);
        desksheet::Sheet onB;
        ASSERT_TRUE(desksheet::load(*b, s, kDate, onB));
        desksheet::addLine(onB.rows, 11);
        ASSERT_EQ(desksheet::save(*b, onB).result.Code, CM_OK);
        auto changeAndSave = [&] {
            change(c);
            boxes.clear();
            key(Qt::Key_F5);
        };
        changeAndSave();
        ASSERT_EQ(boxTexts(), QStringList{refusal});
        expectLineValues(s, c, false);
        EXPECT_EQ(lines(s), 3);
        load(s);
        ASSERT_EQ(form->SS->rowCount(), 3);
        changeAndSave();
        ASSERT_EQ(boxTexts(), QStringList{u("저장하였습니다.")});
        expectLineValues(s, c, true);
        EXPECT_EQ(lines(s), 3);
    }
}

// Another desk deleted line 2 while this desk still shows lines 1 and 2 saved
// and a line typed: F8 of line 1 now takes the sheet along, so the question
// says that the typed line goes too; the delete, which would take a sheet this
// desk has not seen as it is, is refused, and the sheet and the typed line
// stay. Lines deleted on the other desk while the question is open: the
// delete, asked about a line alone, does not take the sheet either.
TEST_P(FrmOps, F8OnAStaleScreenNeverTakesTheSheetOrTheTypedLineUnasked)
{
    open();
    auto b = secondDesk();
    const QString refusal = refusedBox("원장을 삭제하지 않았습니다.");
    auto deleteOnB = [&](const QString& s, int n) {
        TSheetDelete del(*b);
        del.loadedStamp = ReadSheetStamp(b->Db(), s).stamp;
        ASSERT_EQ(del.DeleteLine(kDate, s, n).result.Code, CM_OK);
    };
    for (const bool meanwhile : {false, true}) {
        SCOPED_TRACE(meanwhile ? "while the question is open" : "before F8");
        const QString s = saveSheet({QStringLiteral("5"), QStringLiteral("7")});
        load(s);
        form->SS->gridModel()->change([](TSheetRows& rows) {
            Line l;
            l.qty = QStringLiteral("9");
            addLine(rows, l);
        });
        if (!meanwhile)
            deleteOnB(s, 2);
        const QString question = u("2024-01-05에 입력한\r원장번호 ") + s + u(" 의 내용 중\r순번이 1 인 내역을 삭제하시겠습니까?") +
                                 (meanwhile ? QString() : u("\r\r저장하지 않은 행도 함께 지워집니다."));
        recorded.otherwise = [&](const vln::MsgRequest& r) {
            if (r.icon != vln::MsgIcon::Question)
                return int(vln::MsgOk);
            if (meanwhile)
                deleteOnB(s, 2);
            return int(vln::MsgYes);
        };
        form->SS->setFocus();
        form->SS->goTo(0, colQty);
        key(Qt::Key_F8);
        recorded.otherwise = [](const vln::MsgRequest&) { return int(vln::MsgOk); };
        ASSERT_EQ(boxTexts(), (QStringList{question, refusal}));
        EXPECT_EQ(headers(s), 1);
        EXPECT_EQ(lines(s), 1);
        EXPECT_EQ(form->txtWon_No->text(), s);
        ASSERT_EQ(form->SS->rowCount(), 3);
        EXPECT_EQ(form->SS->cellText(2, colQty), QStringLiteral("9"));
        boxes.clear();
    }
}

// The grid adds the next row as a line is finished, before the producer
// changes; the line then typed into that row stores the producer the header
// shows, name and declaration number, as every other line of the sheet does.
TEST_P(FrmOps, EveryLineStoresTheProducerTheHeaderShows)
{
    open();
    auto enter = [&](const QString& t) {
        QTest::keyClicks(focus(), t);
        key(Qt::Key_Return);
    };
    form->txtChul->setFocus();
    enter(QStringLiteral("100001"));
    typeProducer(u("홍길동")); // not in the shipper's list: no declaration number
    ASSERT_EQ(form->txtChulaja_ID->text(), QStringLiteral("0"));
    auto line = [&](int row, const char* qty) {
        form->SS->setFocus();
        form->SS->goTo(row, colGoodS);
        for (const char* t : {"110101", "10", "2", "1", "2", "1", qty, "", "", ""})
            enter(QString::fromLatin1(t));
    };
    line(0, "5");
    ASSERT_EQ(form->SS->rowCount(), 2); // the next row, under the producer of then
    typeProducer(u("김영수"));
    ASSERT_EQ(form->txtChulaja_ID->text(), QStringLiteral("110510000001"));
    line(1, "7");
    key(Qt::Key_F5);
    ASSERT_EQ(boxTexts(), QStringList{u("저장하였습니다.")});
    const QString s = form->txtWon_No->text();
    EXPECT_EQ(lines(s), 2);
    EXPECT_EQ(lineValues(s, QStringLiteral("t.PROD_NM")), QStringList{u("김영수")});
    EXPECT_EQ(lineValues(s, QStringLiteral("t.CHULHAJA_ID")), QStringList{QStringLiteral("110510000001")});
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(form->SS->cellText(r, colDeclNo), QStringLiteral("110510000001")) << r;
}

// The answer to F5's COMMIT is lost and the server stays away: the outcome is
// told as unknown. Once the server answers, the next F5 settles it: a save that
// went through is taken over by the screen; one that did not is saved now.
TEST_P(FrmOps, TheNextF5SettlesAnUnknownOutcome)
{
    if (backend() == vln::db::Backend::SQLite)
        GTEST_SKIP() << "an SQLite file is never out of reach once open";
    for (const auto fault : {vln::dbtest::CommitFault::AnswerLost, vln::dbtest::CommitFault::CommitLost}) {
        const bool committed = fault == vln::dbtest::CommitFault::AnswerLost;
        SCOPED_TRACE(committed ? "committed" : "not committed");
        vln::dbtest::PgFaultProxy proxy(connectionString());
        TdmIpHa::Options o;
        o.iniPath = tmp.filePath(QStringLiteral("gp.ini"));
        o.programDir = tmp.path();
        o.commitCheckMs = 1500;
        TdmIpHa desk(o);
        desk.ConnStr = proxy.connectionString(connectionString());
        desk.PlaceNo = 1;
        desk.PlaceCode = QStringLiteral("1");
        desk.WorkDate = kDate;
        ASSERT_TRUE(desk.ConnectDatabase(desk.ConnStr));
        ASSERT_TRUE(desk.LoadBaseCodes());
        const QString s = saveSheet({QStringLiteral("5"), QStringLiteral("7")});
        form = std::make_unique<TfrmIpHa>(desk);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        load(s);
        form->SS->setFocus();
        form->SS->goTo(1, colQty);
        QTest::keyClicks(focus(), QStringLiteral("9"));
        key(Qt::Key_Return);
        proxy.cutNextCommit(fault, 0, true);
        key(Qt::Key_F5);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.startsWith(u("원장 저장 결과를 확인하지 못했습니다.\r\n"))) << boxes[0].text.toStdString();
        proxy.setDown(false);
        boxes.clear();
        key(Qt::Key_F5);
        EXPECT_EQ(boxTexts(), QStringList{u("저장하였습니다.")});
        EXPECT_EQ(value(QStringLiteral("SELECT TOT_IN_QTY FROM SBBSHEET WHERE SHEET_NO = :P1"), {s}).toInt(), 14);
        EXPECT_EQ(form->SS->cellText(1, colQty), QStringLiteral("9"));
        EXPECT_EQ(form->txtWon_No->text(), s);
        boxes.clear();
        key(Qt::Key_F5);
        EXPECT_EQ(boxTexts(), QStringList{u("변경된 내역이 없습니다.")});
        form.reset();
    }
}

// F5 (and the one-line mode's commit) stores a change of line 1, but before
// the desk hears so desk B, in a process of its own, saves its change of
// line 2: the clerk is told stored, and the screen keeps what was stored -
// not the refusal "원장을 저장하지 않았습니다." with the line put back.
TEST_P(FrmOps, ASaveThatCommittedIsToldStoredWhileASecondDeskWritesTheSheet)
{
    for (const bool oneLine : {false, true}) {
        SCOPED_TRACE(oneLine ? "one-line" : "grid");
        const QString s = saveSheet({QStringLiteral("10"), QStringLiteral("20")});
        TdmIpHa& desk = faultyDesk();
        openOn(desk);
        load(s);
        QString bSaid;
        if (oneLine) {
            form->cbxSingle->setChecked(true);
            QApplication::processEvents();
            const QRect cellRect = form->SS->visualRect(form->SS->gridModel()->index(0, colQty));
            QTest::mouseClick(form->SS->viewport(), Qt::LeftButton, {}, cellRect.center());
            ASSERT_EQ(form->ItemInputPanel->txtSerl->Value(), 1);
            form->ItemInputPanel->mskQnty->setFocus();
            form->ItemInputPanel->mskQnty->selectAll();
            QTest::keyClicks(focus(), QStringLiteral("11"));
            answerHeldWhile(desk, [&] { bSaid = deskB(QStringLiteral("change"), {s, "2", "21"}); });
            for (int i = 0; i < 4; ++i)
                key(Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_TRUE(boxes.empty()) << boxTexts().join(QLatin1Char('|')).toStdString();
        } else {
            form->SS->setFocus();
            form->SS->goTo(0, colQty);
            QTest::keyClicks(focus(), QStringLiteral("11"));
            key(Qt::Key_Return);
            answerHeldWhile(desk, [&] { bSaid = deskB(QStringLiteral("change"), {s, "2", "21"}); });
            key(Qt::Key_F5);
            EXPECT_EQ(boxTexts(), QStringList{u("저장하였습니다.")});
        }
        EXPECT_EQ(bSaid, QString::number(CM_OK));
        EXPECT_EQ(quantityOf(s, 1), 11);
        EXPECT_EQ(quantityOf(s, 2), 21);
        EXPECT_EQ(form->SS->cellText(0, colQty).trimmed(), QStringLiteral("11"));
        EXPECT_EQ(form->SS->cellText(0, colSaved).trimmed(), QStringLiteral("1"));
        form.reset();
    }
}

// F8 of line 3 is stored, but before the desk hears so desk B, in a process
// of its own, saves the sheet with a new line, which takes the number 3: the
// clerk is told nothing went wrong and the grid shows the line gone.
TEST_P(FrmOps, AnF8ThatCommittedShowsTheLineGoneWhileASecondDeskWritesTheSheet)
{
    const QString s = saveSheet({QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    TdmIpHa& desk = faultyDesk();
    openOn(desk);
    load(s);
    form->SS->setFocus();
    form->SS->goTo(2, colQty);
    QString bSaid;
    answerHeldWhile(desk, [&] { bSaid = deskB(QStringLiteral("addline"), {s, "9"}); });
    answers = {vln::MsgYes};
    key(Qt::Key_F8);
    EXPECT_EQ(bSaid, QStringLiteral("%1 3").arg(CM_OK));
    ASSERT_EQ(boxes.size(), 1u) << boxTexts().join(QLatin1Char('|')).toStdString(); // the question alone
    EXPECT_EQ(boxes[0].icon, vln::MsgIcon::Question);
    ASSERT_EQ(form->SS->rowCount(), 2);
    EXPECT_EQ(form->SS->cellText(0, colOrderSeq).trimmed(), QStringLiteral("1"));
    EXPECT_EQ(form->SS->cellText(1, colOrderSeq).trimmed(), QStringLiteral("2"));
    EXPECT_EQ(quantityOf(s, 3), 9); // B's new line
    EXPECT_EQ(lines(s), 3);
}

// After "원장 저장 결과를 확인하지 못했습니다." the clerk changes a quantity from
// 5 to 6; once the server answers, F5 (or F1) settles the earlier save and
// stores the 6 with it: over the stored sheet when that save went through,
// together with it when it did not. The screen keeps the 6.
TEST_P(FrmOps, AChangeTypedAfterAnUnknownOutcomeIsSavedByTheNextF5OrF1)
{
    if (backend() == vln::db::Backend::SQLite)
        GTEST_SKIP() << "an SQLite file is never out of reach once open";
    for (const auto fault : {vln::dbtest::CommitFault::AnswerLost, vln::dbtest::CommitFault::CommitLost}) {
        for (const int press : {Qt::Key_F5, Qt::Key_F1}) {
            const bool committed = fault == vln::dbtest::CommitFault::AnswerLost;
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(committed ? "committed" : "not committed",
                                                       press == Qt::Key_F5 ? "F5" : "F1")
                             .toStdString());
            const QString s = saveSheet({QStringLiteral("5"), QStringLiteral("7")});
            TdmIpHa& desk = faultyDesk(1500);
            openOn(desk);
            load(s);
            form->SS->setFocus();
            form->SS->goTo(1, colQty);
            QTest::keyClicks(focus(), QStringLiteral("9"));
            key(Qt::Key_Return);
            proxy->cutNextCommit(fault, 0, true);
            key(Qt::Key_F5);
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_TRUE(boxes[0].text.startsWith(u("원장 저장 결과를 확인하지 못했습니다.\r\n")));
            boxes.clear();
            form->SS->setFocus();
            form->SS->goTo(0, colQty);
            QTest::keyClicks(focus(), QStringLiteral("6"));
            key(Qt::Key_Return);
            proxy->setDown(false);
            key(press);
            EXPECT_EQ(quantityOf(s, 1), 6);
            EXPECT_EQ(quantityOf(s, 2), 9);
            EXPECT_EQ(lines(s), 2);
            EXPECT_EQ(value(QStringLiteral("SELECT TOT_IN_QTY FROM SBBSHEET WHERE SHEET_NO = :P1"), {s}).toInt(), 15);
            if (press == Qt::Key_F5) {
                EXPECT_EQ(boxTexts(), QStringList{u("저장하였습니다.")});
                EXPECT_EQ(form->SS->cellText(0, colQty), QStringLiteral("6"));
                EXPECT_EQ(form->SS->cellText(1, colQty), QStringLiteral("9"));
                boxes.clear();
                key(Qt::Key_F5);
                EXPECT_EQ(boxTexts(), QStringList{u("변경된 내역이 없습니다.")});
            } else {
                EXPECT_TRUE(boxes.empty()) << boxTexts().join(QLatin1Char('|')).toStdString();
                EXPECT_TRUE(form->txtWon_No->text().isEmpty()); // a new sheet
            }
            form.reset();
        }
    }
}

// One-line mode: the commit of a new line whose outcome stays unknown keeps
// the line on the grid; once the server answers, the next line's commit
// settles it first: stored, the grid takes its number; not stored, it is
// stored with the next line. Either way each line is stored once, in the
// grid's order.
TEST_P(FrmOps, OneLineModeKeepsALineOfUnknownOutcomeAndTheNextCommitSettlesIt)
{
    if (backend() == vln::db::Backend::SQLite)
        GTEST_SKIP() << "an SQLite file is never out of reach once open";
    for (const auto fault : {vln::dbtest::CommitFault::AnswerLost, vln::dbtest::CommitFault::CommitLost}) {
        SCOPED_TRACE(fault == vln::dbtest::CommitFault::AnswerLost ? "committed" : "not committed");
        const QString s = oneLineSheetOnFaultyDesk();
        ASSERT_EQ(focus(), form->ItemInputPanel->txtITEM);
        auto typeLine = [&](const char* qty) {
            for (const char* t : {"110101", "10", "2", "1", "2", "1", qty, "", "", ""}) {
                QTest::keyClicks(focus(), QString::fromLatin1(t));
                key(Qt::Key_Return);
            }
            QApplication::processEvents();
        };
        proxy->cutNextCommit(fault, 0, true);
        typeLine("4");
        ASSERT_EQ(boxes.size(), 1u) << boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(boxes[0].text.startsWith(u("원장 저장 결과를 확인하지 못했습니다.\r\n"))) << boxes[0].text.toStdString();
        ASSERT_EQ(form->SS->rowCount(), 2);
        EXPECT_EQ(form->SS->cellText(1, colQty), QStringLiteral("4"));
        EXPECT_EQ(form->txtWon_No->text(), s);
        proxy->setDown(false);
        boxes.clear();
        typeLine("8");
        EXPECT_TRUE(boxes.empty()) << boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(lines(s), 3);
        EXPECT_EQ(quantityOf(s, 2), 4);
        EXPECT_EQ(quantityOf(s, 3), 8);
        ASSERT_EQ(form->SS->rowCount(), 3);
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(form->SS->cellText(r, colOrderSeq).trimmed(), QString::number(r + 1));
            EXPECT_EQ(form->SS->cellText(r, colSaved).trimmed(), QStringLiteral("1"));
        }
        form.reset();
    }
}

// One-line mode: line 2's COMMIT, stored or not, goes unanswered and the
// database stays out of reach: the line stays on the grid, and F1 (or F5)
// tells that the database cannot be reached and keeps it (F1 does not empty
// the screen). Once the database answers, F1 (F5) settles that commit first:
// stored, the grid takes it over; not stored, the line is saved now. Either
// way line 2 is stored once, and only then does F1 empty the screen. SQLite
// settles the lost answer at the COMMIT itself (its file is never out of
// reach once open): line 2 is stored or taken out there, and F1 (F5) adds
// nothing.
TEST_P(FrmOps, OneLineModeF1AndF5SettleAndSaveALineOfUnknownOutcome)
{
    const bool pg = backend() == vln::db::Backend::PostgreSQL;
    for (const LostThenKey& c : kLostThenKeys) {
        SCOPED_TRACE(c.trace());
        const auto fault = c.fault;
        const int press = c.key;
        const bool committed = c.committed();
        const QString s = oneLineSheetOnFaultyDesk();
        if (pg)
            proxy->cutNextCommit(fault, 0, true);
        else
            vln::dbtest::failNextCommit(dm->Db(), fault); // the fixture's desk
        commitNewPanelLine(QStringLiteral("4"));
        const bool kept = pg || committed;
        ASSERT_EQ(form->SS->rowCount(), kept ? 2 : 1);
        if (pg) {
            ASSERT_EQ(boxes.size(), 1u) << boxTexts().join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(boxes[0].text.startsWith(u("원장 저장 결과를 확인하지 못했습니다.\r\n")));
            EXPECT_EQ(form->SS->cellText(1, colQty), QStringLiteral("4"));
            // Still out of reach: told so (the closed-day check comes
            // first and cannot be made), the line kept.
            boxes.clear();
            key(press);
            EXPECT_FALSE(boxes.empty());
            EXPECT_TRUE(boxTexts().join(QLatin1Char('|')).contains(u("DB에 접속할 수 없습니다.")))
                << boxTexts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(form->txtWon_No->text(), s);
            ASSERT_EQ(form->SS->rowCount(), 2);
            EXPECT_EQ(form->SS->cellText(1, colQty), QStringLiteral("4"));
            proxy->setDown(false);
        } else if (!committed) {
            EXPECT_EQ(boxes.size(), 1u) << boxTexts().join(QLatin1Char('|')).toStdString(); // told not stored
        }
        boxes.clear();
        key(press);
        EXPECT_EQ(lines(s), kept ? 2 : 1);
        if (kept) {
            EXPECT_EQ(quantityOf(s, 2), 4);
        }
        EXPECT_EQ(value(QStringLiteral("SELECT TOT_IN_QTY FROM SBBSHEET WHERE SHEET_NO = :P1"), {s}).toInt(),
                  kept ? 9 : 5);
        if (press == Qt::Key_F5) {
            EXPECT_EQ(boxTexts(), pg ? QStringList{u("저장하였습니다.")} : QStringList{});
            EXPECT_EQ(form->txtWon_No->text(), s);
            ASSERT_EQ(form->SS->rowCount(), kept ? 2 : 1);
            for (int r = 0; r < form->SS->rowCount(); ++r) {
                EXPECT_EQ(form->SS->cellText(r, colOrderSeq).trimmed(), QString::number(r + 1));
                EXPECT_EQ(form->SS->cellText(r, colSaved).trimmed(), QStringLiteral("1"));
            }
            boxes.clear();
            key(Qt::Key_F1); // nothing left to save
            EXPECT_EQ(lines(s), kept ? 2 : 1);
        }
        EXPECT_TRUE(boxes.empty()) << boxTexts().join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(form->txtWon_No->text().isEmpty()); // the screen emptied
        EXPECT_TRUE(form->SS->cellText(0, colGoodS).trimmed().isEmpty());
        form.reset();
    }
}

// One-line mode: line 2's COMMIT goes unanswered and is not stored; F1 settles
// it and saves the line, but that COMMIT is lost too (not stored): told, the
// line stays on the grid and the screen is not emptied. The next F1 saves it
// once and then empties the screen.
TEST_P(FrmOps, OneLineModeALineWhoseSaveFailsAgainStaysForTheNextF1)
{
    if (backend() == vln::db::Backend::SQLite)
        GTEST_SKIP() << "an SQLite file is never out of reach once open";
    const QString s = oneLineSheetOnFaultyDesk();
    proxy->cutNextCommit(vln::dbtest::CommitFault::CommitLost, 0, true);
    commitNewPanelLine(QStringLiteral("4"));
    ASSERT_EQ(form->SS->rowCount(), 2);
    proxy->setDown(false);
    proxy->cutNextCommit(vln::dbtest::CommitFault::CommitLost);
    boxes.clear();
    key(Qt::Key_F1);
    ASSERT_EQ(boxes.size(), 1u) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes[0].text.startsWith(u("원장 디테일 저장 중 에러가 발생했습니다.\r\n저장이 취소 되었습니다.\r\n")))
        << boxes[0].text.toStdString();
    EXPECT_EQ(lines(s), 1);
    EXPECT_EQ(form->txtWon_No->text(), s);
    ASSERT_EQ(form->SS->rowCount(), 2);
    EXPECT_EQ(form->SS->cellText(1, colQty), QStringLiteral("4"));
    boxes.clear();
    key(Qt::Key_F1);
    EXPECT_TRUE(boxes.empty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(lines(s), 2);
    EXPECT_EQ(quantityOf(s, 2), 4);
    EXPECT_TRUE(form->txtWon_No->text().isEmpty());
}

// One-line mode: moving to another line of the grid with the keyboard takes
// that line into the panel, as a click does.
TEST_P(FrmOps, OneLineModeAKeyboardMoveTakesTheLineIntoThePanel)
{
    const QString s = saveSheet({QStringLiteral("5"), QStringLiteral("7")});
    open();
    load(s);
    form->cbxSingle->setChecked(true);
    QApplication::processEvents();
    form->SS->setFocus();
    form->SS->setCurrentIndex(form->SS->gridModel()->index(0, colGoodS));
    ASSERT_EQ(form->ItemInputPanel->txtSerl->Value(), 1);
    key(Qt::Key_Down);
    EXPECT_EQ(form->SS->currentRow(), 1);
    EXPECT_EQ(form->ItemInputPanel->txtSerl->Value(), 2);
    EXPECT_EQ(form->ItemInputPanel->mskQnty->text(), QStringLiteral("7"));
    key(Qt::Key_Up);
    EXPECT_EQ(form->ItemInputPanel->txtSerl->Value(), 1);
    EXPECT_EQ(form->ItemInputPanel->mskQnty->text(), QStringLiteral("5"));
}

// A sheet whose auction has begun tells so in the status bar when the grid
// takes the cursor.
TEST_P(FrmOps, ALockedSheetSaysSoWhenTheGridHasTheCursor)
{
    const QString s = saveSheet({QStringLiteral("5"), QStringLiteral("7")});
    run(QStringLiteral("UPDATE SBBSALEFLAG SET NOTS = '1' WHERE SHEET_NO = :P1"), {s});
    open();
    load(s);
    ASSERT_TRUE(TfrmIpHaProbe::locked(*form));
    ASSERT_EQ(focus(), form->txtCHCD);
    key(Qt::Key_Return);
    ASSERT_TRUE(form->SS->isAncestorOf(focus()) || focus() == form->SS);
    EXPECT_EQ(form->StatusBar1->panelText(1), u("경매 진행된 자료임."));
    key(Qt::Key_Down);
    EXPECT_EQ(form->StatusBar1->panelText(1), u("경매 진행된 자료임."));
}

// The pick lists show their selected row in black on the light selection
// colour, as the grid does.
TEST_P(FrmOps, PickListsShowTheSelectedRowInBlackAndATotalIsShownWhole)
{
    open();
    form->ItemInputPanel->SS_SEARCH->ensurePolished();
    EXPECT_EQ(form->ItemInputPanel->SS_SEARCH->palette().color(QPalette::Active, QPalette::HighlightedText), QColor(Qt::black));
    EXPECT_EQ(form->ItemInputPanel->SS_SEARCH->palette().color(QPalette::Active, QPalette::Highlight), QColor(192, 192, 255));
    TfrmCodeHelp help(*dm);
    help.SS_SEARCH->ensurePolished();
    EXPECT_EQ(help.SS_SEARCH->palette().color(QPalette::Active, QPalette::HighlightedText), QColor(Qt::black));
    // A total as long as the field takes is shown whole.
    form->mskTotHaca->setValue(12345678901234.0);
    const QString t = form->mskTotHaca->text();
    EXPECT_EQ(t, QStringLiteral("12,345,678,901,234"));
    EXPECT_LE(QFontMetrics(form->mskTotHaca->font()).horizontalAdvance(t),
              form->mskTotHaca->contentsRect().width() - 4);
}

TEST_P(FrmOps, OneLineSaveFailureTakesTheLineOutAndShowsTheText)
{
    open();
    form->txtChul->setFocus();
    QTest::keyClicks(focus(), QStringLiteral("100001"));
    for (int i = 0; i < 7; ++i)
        key(Qt::Key_Return);
    form->cbxSingle->setChecked(true);
    QApplication::processEvents();
    ASSERT_EQ(focus(), form->ItemInputPanel->txtITEM);
    for (const char* t : {"110101", "10", "2", "1", "2", "1", "5", "", ""}) {
        QTest::keyClicks(focus(), QString::fromLatin1(t));
        key(Qt::Key_Return);
    }
    ASSERT_EQ(focus(), form->ItemInputPanel->txtNorm);
    // No arrival number can be taken: the reservation's failure is shown.
    db().exec(QStringLiteral("DROP TABLE SBBINWAT"));
    key(Qt::Key_Return);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(u("원장 마스터 저장 중 에러가 발생했습니다.\r\n저장이 취소 되었습니다.\r\n")))
        << boxes[0].text.toStdString();
    EXPECT_TRUE(form->btnFixNo->isVisibleTo(form.get()));
    EXPECT_EQ(form->txtWon_No->text(), QString());
    EXPECT_EQ(form->ItemInputPanel->txtSerl->Value(), 1); // given on entering the panel, not by the commit
    EXPECT_TRUE(form->SS->cellText(0, colGoodS).trimmed().isEmpty());
    EXPECT_EQ(focus(), form->ItemInputPanel->txtNorm);
    EXPECT_EQ(count(QStringLiteral("SBBSHEET")), 0);
}

TEST_P(FrmOps, F6TakesAHistoryEntryIntoTheGridRowOrThePanel)
{
    const QString s = saveSheet({QStringLiteral("5")});
    open();
    load(s); // the loaded lines go into the history
    TfrmItemHistory* history = form->findChild<TfrmItemHistory*>();
    ASSERT_TRUE(history);
    ASSERT_TRUE(history->HasEntries());
    load(s);
    EXPECT_EQ(history->Entries().size(), 1u); // the same line twice: one entry

    // A new sheet: shipper and producer, then F6 on the empty grid row.
    key(Qt::Key_F1);
    form->txtChul->setFocus();
    QTest::keyClicks(focus(), QStringLiteral("100001"));
    for (int i = 0; i < 7; ++i)
        key(Qt::Key_Return);
    ASSERT_TRUE(form->SS->isAncestorOf(focus()) || focus() == form->SS);
    whileModal([&] { key(Qt::Key_F6); }, [history] {
        ASSERT_TRUE(history->isVisible());
        QTest::keyClick(history->grdHistory, Qt::Key_Return);
    });
    EXPECT_EQ(form->SS->cellText(0, colGoodS), QStringLiteral("110101"));
    EXPECT_EQ(form->SS->cellText(0, colUnitCd), QStringLiteral("2"));
    EXPECT_EQ(form->SS->cellText(0, colQty).trimmed(), QStringLiteral("5"));
    EXPECT_EQ(form->SS->cellText(0, colOrderSeq).trimmed(), QStringLiteral("0"));
    EXPECT_EQ(form->SS->currentColumn(), int(colPackage)); // fruit
    form->activateWindow(); // the offscreen platform does not hand the activation back
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    // Closed without a pick: nothing changes; on a row that is not empty F6 does nothing.
    form->SS->setFocus();
    form->SS->goTo(0, colQty);
    key(Qt::Key_F6);
    EXPECT_FALSE(history->isVisible());

    // One-line mode: the entry goes into the panel.
    form->cbxSingle->setChecked(true);
    QApplication::processEvents();
    boxes.clear();
    form->ItemInputPanel->txtITEM->setFocus();
    ASSERT_EQ(focus(), form->ItemInputPanel->txtITEM);
    bool shown = false;
    whileModal([&] { key(Qt::Key_F6); }, [&] {
        shown = history->isVisible();
        QTest::keyClick(history->grdHistory, Qt::Key_Return);
    });
    EXPECT_TRUE(shown) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->ItemInputPanel->txtITEM->text(), QStringLiteral("110101"));
    EXPECT_EQ(form->ItemInputPanel->txtDanWi->text(), QStringLiteral("kg"));
    EXPECT_EQ(form->ItemInputPanel->FPackCode, QStringLiteral("01"));
    EXPECT_EQ(form->ItemInputPanel->mskQnty->text(), QStringLiteral("0"));
    EXPECT_EQ(form->focusWidget(), form->ItemInputPanel->txtPoJa);
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // After "내역삭제" there is nothing to pick and F6 in the panel shows nothing.
    history->ClearHistory();
    form->ItemInputPanel->txtITEM->setFocus();
    form->ItemInputPanel->txtITEM->clear();
    key(Qt::Key_F6);
    EXPECT_FALSE(history->isVisible());
    EXPECT_TRUE(form->ItemInputPanel->txtITEM->text().isEmpty());
}

} // namespace

VLN_DB_TEST_SUITE(FrmOps);
