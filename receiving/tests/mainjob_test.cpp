// The registration form's main job typed with key events, as a clerk would, on a
// seeded database (SQLite and PostgreSQL): shipper, producer, grid lines, F5,
// the next sheet with F1, a sheet brought back by its number and saved again.
#include "DmFixture.h"
#include "FormKeys.h"
#include "FormPasteTable.h"
#include "FormProbe.h"

#include "receiving/forms/EntryGrid.h"
#include "receiving/forms/ItemInputPanel.h"
#include "receiving/forms/NumberEdit.h"
#include "receiving/testing/PasteWatch.h"
#include "receiving/forms/uIpHa001.h"
#include "receiving/forms/uIpHa002.h"
#include "receiving/forms/uIpHa005.h"
#include "platform/Utf8.h"

#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QStyle>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QToolTip>
#include <QHelpEvent>

namespace {

using vln::u;
const QString kDate = QStringLiteral("20240105");

} // namespace

class MainJob : public DmTest {
protected:
    // F2 opens the sheet lookup: the number typed there, the first row taken.
    void pickSheetWithF2(const QString& typed)
    {
        QTimer::singleShot(0, [typed] {
            if (!frmMaster)
                return;
            QTest::keyClicks(frmMaster->edtNo, typed);
            QTest::keyClick(frmMaster->edtNo, Qt::Key_Return);
            QTest::keyClick(frmMaster->DBGrid1, Qt::Key_Return);
            if (frmMaster && frmMaster->isVisible())
                frmMaster->reject();
        });
        key(Qt::Key_F2);
    }
    void open(quint16 placeNo)
    {
        dm = makeDm(placeNo);
        ASSERT_TRUE(dm->ConnectDatabase(dm->ConnStr));
        dm->WorkDate = kDate;
        ASSERT_TRUE(dm->LoadBaseCodes());
        vln::setInputHandler([this](const QString&, const QString&, QString& value) {
            if (answers.isEmpty())
                return false;
            value = answers.takeFirst();
            return true;
        });
        form = std::make_unique<TfrmIpHa>(*dm);
        keys.form = form.get();
        unanswered = CancelUnansweredDialogs();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override
    {
        unanswered.reset();
        form.reset();
        vln::setInputHandler(nullptr);
        DmTest::TearDown();
    }

    QWidget* focus() const { return QApplication::focusWidget(); }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { keys.key(k, m); }
    void type(const QString& text) { keys.type(text); }
    // Types a cell's text and presses Enter (an empty text: Enter only).
    void cell(const QString& text) { keys.enter(text); }
    // The grid's current cell.
    std::pair<int, int> at() const { return {form->SS->currentRow(), form->SS->currentColumn()}; }

    // Shipper, then Enter through the header to the producer field and on into the grid.
    void header(const QString& shipper)
    {
        form->txtChul->setFocus();
        type(shipper);
        key(Qt::Key_Return);
        ASSERT_EQ(focus(), form->mskTotHaca);
        for (int i = 0; i < 5; ++i)
            key(Qt::Key_Return);
        ASSERT_EQ(focus(), form->txtCHCD);
        key(Qt::Key_Return); // the shipper's name is the producer
        ASSERT_TRUE(form->SS->isAncestorOf(focus()) || focus() == form->SS);
        ASSERT_EQ(at(), std::make_pair(0, int(colGoodS)));
    }
    // What a grid cell shows: its editor's text while the editor is open.
    QString shownInCell(int r, int c) const
    {
        auto* editor = qobject_cast<QLineEdit*>(focus());
        if (editor && form->SS->isAncestorOf(editor) && at() == std::make_pair(r, c))
            return editor->text();
        return form->SS->cellText(r, c);
    }
    // What a field shows; for the grid, its current cell.
    QString shownInCellOr(QWidget* field) const
    {
        if (field == form->SS)
            return shownInCell(at().first, at().second);
        return static_cast<QLineEdit*>(field)->text();
    }
    // Text pasted with Ctrl+V into the focused control.
    void paste(const QString& text) { keys.paste(text); }
    // A whole first line: item, weight, unit, package, size, grade, quantity, fees, standard.
    void firstLine(const QString& qty, const QString& unload = QString())
    {
        for (const char* t : {"110101", "10", "2", "1", "2", "1"})
            cell(u(t));
        cell(qty);
        cell(unload);
        cell(QString());
        cell(QString()); // standard: "규격", then the next line
    }

    std::unique_ptr<TfrmIpHa> form;
    TFormKeys keys;
    std::unique_ptr<QTimer> unanswered;
    QStringList answers;
};

TEST_P(MainJob, FruitSheetOfTwoLinesSavedAgainReloadedAndTheNextSheet)
{
    open(1);
    header(QStringLiteral("100001"));
    EXPECT_EQ(form->txtChul_V->text(), u("김영수"));
    EXPECT_EQ(form->txtChulaja_ID->text(), QStringLiteral("110510000001"));
    firstLine(QStringLiteral("5"), QStringLiteral("3000"));
    // Fruit: the second line starts at the package; the codes come from the first.
    ASSERT_EQ(at(), std::make_pair(1, int(colPackage)));
    EXPECT_EQ(form->StatusBar1->panelText(1), u(" F8: 라인삭제"));
    for (const char* t : {"", "", "", "7", "", "", ""})
        cell(u(t));
    EXPECT_EQ(form->SS->footerText(colQty), QStringLiteral("12"));
    EXPECT_EQ(form->cmdSave->caption(), SaveCaptions[0]);

    key(Qt::Key_F5);
    ASSERT_EQ(boxTexts(), QStringList{u("저장하였습니다.")});
    const QString sheet = kDate + QStringLiteral("1001");
    EXPECT_EQ(form->txtWon_No->text(), sheet);
    EXPECT_EQ(form->txtIpNo->text(), QStringLiteral("001"));
    EXPECT_EQ(form->SS->rowCount(), 2); // the empty third row went
    EXPECT_EQ(value("SELECT COUNT(*) FROM SBBSHETT WHERE SHEET_NO = :P1 AND GOOD_S = '110101' AND SPEC_CD = '2' "
                    "AND PACG_CD = '01' AND SIZE_CD = '02' AND QUAL_CD = '01' AND WEIGHT = 10", {sheet}).toInt(), 2);
    EXPECT_EQ(value("SELECT CART FROM SBBSHETT WHERE SHEET_NO = :P1 AND ORDER_SEQ = 2", {sheet}).toInt(), 7);
    EXPECT_EQ(value("SELECT TOT_IN_QTY FROM SBBSHEET WHERE SHEET_NO = :P1", {sheet}).toInt(), 12);
    EXPECT_EQ(value("SELECT COUNT(*) FROM SHEET_GONGJE WHERE SHEET_NO = :P1 AND UNL_VAL = 3000", {sheet}).toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM SBBINWTT").toInt(), 2);

    key(Qt::Key_F5);
    EXPECT_EQ(boxTexts().last(), u("변경된 내역이 없습니다."));

    // F1: nothing changed, the form clears silently; the next sheet gets the next numbers.
    const size_t shown = boxes.size();
    key(Qt::Key_F1);
    EXPECT_EQ(boxes.size(), shown);
    EXPECT_TRUE(form->txtWon_No->text().isEmpty());
    EXPECT_EQ(focus(), form->txtChul);
    header(QStringLiteral("200001"));
    firstLine(QStringLiteral("3"));
    key(Qt::Key_F5);
    EXPECT_EQ(boxTexts().last(), u("저장하였습니다."));
    EXPECT_EQ(form->txtWon_No->text(), kDate + QStringLiteral("1002"));
    EXPECT_EQ(form->txtIpNo->text(), QStringLiteral("002"));

    // F2: the first sheet again, by its number; a quantity corrected and saved.
    pickSheetWithF2(sheet.right(4));
    EXPECT_EQ(form->txtWon_No->text(), sheet);
    EXPECT_EQ(form->txtIpNo->text(), QStringLiteral("0001"));
    EXPECT_EQ(form->txtCHCD->text(), u("김영수"));
    ASSERT_EQ(form->SS->rowCount(), 2);
    EXPECT_EQ(form->SS->cellText(1, colQty), QStringLiteral("7"));
    EXPECT_EQ(form->mskTotQnty->text(), QStringLiteral("12"));
    form->SS->setFocus(); // the clerk goes back into the grid
    form->SS->goTo(1, colQty);
    cell(QStringLiteral("9"));
    EXPECT_EQ(form->mskTotQnty->text(), QStringLiteral("14"));
    key(Qt::Key_F5);
    EXPECT_EQ(boxTexts().last(), u("저장하였습니다."));
    EXPECT_EQ(value("SELECT CART FROM SBBSHETT WHERE SHEET_NO = :P1 AND ORDER_SEQ = 2", {sheet}).toInt(), 9);
    EXPECT_EQ(value("SELECT TOT_IN_QTY FROM SBBSHEET WHERE SHEET_NO = :P1", {sheet}).toInt(), 14);
    EXPECT_EQ(value("SELECT COUNT(*) FROM SBBSHETT").toInt(), 3);
}

// The producer's declaration number stays with the sheet: after a save and
// after F8 of one of its lines, a key in the producer field refreshes it with
// the same number, and the next save finds nothing changed.
TEST_P(MainJob, TheDeclarationNumberSurvivesSavesAndALineDelete)
{
    open(2);
    header(QStringLiteral("100001"));
    const QString decl = QStringLiteral("110510000001");
    ASSERT_EQ(form->txtChulaja_ID->text(), decl);
    firstLine(QStringLiteral("5"));
    for (const char* t : {"", "", "", "", "", "", "", "7", "", "", ""})
        cell(u(t));
    key(Qt::Key_F5);
    ASSERT_EQ(boxTexts().last(), u("저장하였습니다."));
    const QString sheet = form->txtWon_No->text();
    auto storedDecl = [&] {
        return value("SELECT MIN(CHULHAJA_ID) || '/' || MAX(CHULHAJA_ID) FROM SBBSHETT WHERE SHEET_NO = :P1", {sheet})
            .toString();
    };
    ASSERT_EQ(storedDecl(), decl + QLatin1Char('/') + decl);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        form->txtCHCD->setFocus();
        key(Qt::Key_End);
        key(Qt::Key_Tab);
        EXPECT_EQ(form->txtChulaja_ID->text(), decl);
        for (int r = 0; r < form->SS->rowCount(); ++r)
            EXPECT_EQ(form->SS->cellText(r, colDeclNo), decl) << r;
        key(Qt::Key_F5);
        EXPECT_EQ(boxTexts().last(), u("변경된 내역이 없습니다."));
        EXPECT_EQ(storedDecl(), decl + QLatin1Char('/') + decl);
        if (round == 1)
            break;
        // F8 on the second line, answered Yes.
        recorded.otherwise = [](const vln::MsgRequest& r) {
            return r.buttons & vln::MsgYes ? int(vln::MsgYes) : int(vln::MsgOk);
        };
        form->SS->setFocus();
        form->SS->goTo(1, colQty);
        key(Qt::Key_F8);
        ASSERT_EQ(value("SELECT COUNT(*) FROM SBBSHETT WHERE SHEET_NO = :P1", {sheet}).toInt(), 1);
        ASSERT_EQ(form->SS->rowCount(), 1);
    }
}

// Quantity, unloading fee and freight hold whole numbers: their cells take
// digits only, within 32 bits. A point is refused with a note to the clerk and
// so are the digits typed after it; letters and signs are refused. What the
// grid shows is what the header sums and what is stored.
TEST_P(MainJob, WholeNumberCellsTakeOnlyWhatTheColumnHolds)
{
    open(2);
    header(QStringLiteral("100001"));
    for (const char* t : {"110101", "10", "2", "1", "2", "1"})
        cell(u(t));
    ASSERT_EQ(at(), std::make_pair(0, int(colQty)));
    type(QStringLiteral("2."));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), u("소수점 이하는 입력할 수 없습니다."));
    cell(QStringLiteral("5"));
    EXPECT_EQ(form->SS->cellText(0, colQty), QStringLiteral("2"));
    cell(QStringLiteral("10.6"));
    EXPECT_EQ(form->SS->cellText(0, colUnload), QStringLiteral("10"));
    cell(QStringLiteral("1e3"));
    EXPECT_EQ(form->SS->cellText(0, colFreight), QStringLiteral("13"));
    cell(QString());
    ASSERT_EQ(at(), std::make_pair(1, int(colGoodS)));
    form->SS->goTo(1, colQty);
    cell(QStringLiteral("-99999999999"));
    EXPECT_EQ(form->SS->cellText(1, colQty), QStringLiteral("999999999"));
    form->SS->goTo(1, colUnload);
    cell(QStringLiteral("-0.5"));
    EXPECT_EQ(form->SS->cellText(1, colUnload), QStringLiteral("0"));
    auto shown = [&](int r, int c) {
        return form->SS->gridModel()->data(form->SS->gridModel()->index(r, c), Qt::DisplayRole).toString();
    };
    EXPECT_EQ(shown(0, colQty), QStringLiteral("2"));
    EXPECT_EQ(shown(1, colQty), QStringLiteral("999,999,999"));
    EXPECT_EQ(form->mskTotQnty->text(), QStringLiteral("1,000,000,001"));
    EXPECT_EQ(form->mskTotHaca->text(), QStringLiteral("10"));
    EXPECT_EQ(form->mskTotUnim->text(), QStringLiteral("13"));
    EXPECT_EQ(form->SS->footerText(colQty), QStringLiteral("1,000,000,001"));
    key(Qt::Key_F5);
    ASSERT_EQ(boxTexts().last(), u("저장하였습니다."));
    const QString sheet = form->txtWon_No->text();
    EXPECT_EQ(value("SELECT CART FROM SBBSHETT WHERE SHEET_NO = :P1 AND ORDER_SEQ = 1", {sheet}).toInt(), 2);
    EXPECT_EQ(value("SELECT CART FROM SBBSHETT WHERE SHEET_NO = :P1 AND ORDER_SEQ = 2", {sheet}).toInt(), 999999999);
    EXPECT_EQ(value("SELECT UNLOAD_AMT FROM SBBSHETT WHERE SHEET_NO = :P1 AND ORDER_SEQ = 1", {sheet}).toDouble(), 10);
    EXPECT_EQ(value("SELECT DSTR_AMT FROM SBBSHETT WHERE SHEET_NO = :P1 AND ORDER_SEQ = 1", {sheet}).toDouble(), 13);
    EXPECT_EQ(value("SELECT TOT_IN_QTY FROM SBBSHEET WHERE SHEET_NO = :P1", {sheet}).toDouble(), 1000000001.0);
    EXPECT_EQ(value("SELECT TOT_UNLOAD_AMT FROM SBBSHEET WHERE SHEET_NO = :P1", {sheet}).toDouble(), 10);
}

// A weight is rounded once, half-up on the digits typed: the cell shows the
// number that is stored and that comes back with the sheet.
TEST_P(MainJob, TheWeightShownIsTheWeightStored)
{
    open(2);
    header(QStringLiteral("100001"));
    cell(QStringLiteral("110101"));
    cell(QStringLiteral("2.675"));
    EXPECT_EQ(form->SS->gridModel()->data(form->SS->gridModel()->index(0, colWeight), Qt::DisplayRole).toString(),
              QStringLiteral("2.68"));
    for (const char* t : {"2", "1", "2", "1", "5", "", "", ""})
        cell(u(t));
    key(Qt::Key_F5);
    ASSERT_EQ(boxTexts().last(), u("저장하였습니다."));
    const QString sheet = form->txtWon_No->text();
    EXPECT_EQ(value("SELECT WEIGHT FROM SBBSHETT WHERE SHEET_NO = :P1", {sheet}).toDouble(), 2.68);
    EXPECT_EQ(value("SELECT WEIGHT FROM SBBINWTT").toDouble(), 2.68);
    key(Qt::Key_F1);
    pickSheetWithF2(sheet.right(4));
    ASSERT_EQ(form->txtWon_No->text(), sheet);
    EXPECT_EQ(form->SS->gridModel()->data(form->SS->gridModel()->index(0, colWeight), Qt::DisplayRole).toString(),
              QStringLiteral("2.68"));
}

// A point typed into an amount without decimals is refused where the clerk
// sees it, with the digits after it: "1.5" never becomes 15.
TEST_P(MainJob, APointInAnAmountNeverChangesItsMagnitude)
{
    open(2);
    header(QStringLiteral("100001"));
    firstLine(QStringLiteral("5"));
    form->mskEtc->setFocus();
    type(QStringLiteral("1.5"));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), u("소수점 이하는 입력할 수 없습니다."));
    EXPECT_EQ(form->mskEtc->text(), QStringLiteral("1"));
    type(QStringLiteral("\b2000")); // another key ends the refused decimals
    EXPECT_EQ(form->mskEtc->text(), QStringLiteral("2,000"));
    key(Qt::Key_F5);
    ASSERT_EQ(boxTexts().last(), u("저장하였습니다."));
    EXPECT_EQ(value("SELECT ETC_DED FROM SBBSHEET WHERE SHEET_NO = :P1", {form->txtWon_No->text()}).toDouble(), 2000);
}

// Every field takes at most what its column holds (the producer 10 bytes of
// code page 949), so that no save meets a database length error.
TEST_P(MainJob, FieldsTakeNoMoreThanTheirColumnsHold)
{
    open(2);
    header(QStringLiteral("100001"));
    cell(QStringLiteral("11010199")); // six characters: 110101
    EXPECT_EQ(form->SS->cellText(0, colGoodS), QStringLiteral("110101"));
    for (const char* t : {"10", "2", "1", "2", "1", "5", "", "", ""})
        cell(u(t));
    form->txtCarNo->setFocus();
    form->txtCarNo->selectAll();
    type(u("12가3456789012345678901"));
    EXPECT_EQ(form->txtCarNo->text(), u("12가34567890123456789"));
    form->mskEtc->setFocus();
    type(QStringLiteral("1234567890123456"));
    EXPECT_EQ(form->mskEtc->Value(), 12345678901234.0);
    form->txtCHCD->setFocus();
    form->txtCHCD->selectAll();
    type(u("가나다라마바"));
    EXPECT_EQ(form->txtCHCD->text(), u("가나다라마"));
    key(Qt::Key_Return);
    key(Qt::Key_F5);
    ASSERT_EQ(boxTexts().last(), u("저장하였습니다."));
    const QString sheet = form->txtWon_No->text();
    EXPECT_EQ(value("SELECT CAR_NO FROM SBBSHEET WHERE SHEET_NO = :P1", {sheet}).toString(), u("12가34567890123456789"));
    EXPECT_EQ(value("SELECT ETC_DED FROM SBBSHEET WHERE SHEET_NO = :P1", {sheet}).toDouble(), 12345678901234.0);
    EXPECT_EQ(value("SELECT PROD_NM FROM SBBSHETT WHERE SHEET_NO = :P1", {sheet}).toString(), u("가나다라마"));
}

// A paste meets the rules of the field, in the header and in the grid's
// cells: a number field refuses a number it cannot hold whole (the amount's
// 18 digits, a point in a whole number) and takes one it holds, no line break
// reaches a text field; the sheet is stored as shown.
TEST_P(MainJob, APasteMeetsTheFieldsRulesAndIsStoredAsShown)
{
    open(2);
    form->txtChul->setFocus();
    type(QStringLiteral("100001"));
    key(Qt::Key_Return);
    ASSERT_EQ(focus(), form->mskTotHaca);
    form->mskEtc->setFocus();
    // Pastes into the focused field: what it then shows, and the one notice
    // when it refuses the text.
    auto pasteExpecting = [&](QWidget* field, const QString& text, const QString& shown, const QString& notice) {
        SCOPED_TRACE(text.toStdString());
        TPasteWatch watch(field);
        paste(text);
        EXPECT_EQ(shownInCellOr(field), shown);
        EXPECT_EQ(watch.notices, notice.isEmpty() ? QStringList() : QStringList{notice});
    };
    const QString before = form->mskEtc->text();
    pasteExpecting(form->mskEtc, QStringLiteral("123456789012345678"), before,
                   PasteRefusalText(TPasteTarget::currency(0, true, 14), TPasteRefusal::TooLarge));
    pasteExpecting(form->mskEtc, QStringLiteral("12345678901234"), QStringLiteral("12,345,678,901,234"), {});
    form->txtCarNo->setFocus();
    paste(u("12가\n3456"));
    EXPECT_EQ(form->txtCarNo->text(), u("12가3456"));
    form->txtCHCD->setFocus(); // the shipper's name, selected
    paste(u("김\n영수"));
    EXPECT_EQ(form->txtCHCD->text(), u("김영수"));
    key(Qt::Key_Return);
    EXPECT_EQ(form->txtChulaja_ID->text(), QStringLiteral("110510000001")); // the producer of the list
    ASSERT_EQ(at(), std::make_pair(0, int(colGoodS)));
    paste(QStringLiteral("110\n101"));
    key(Qt::Key_Return);
    EXPECT_EQ(form->SS->cellText(0, colGoodName), u("사과(부사)"));
    for (const char* t : {"10", "2", "1", "2", "1"})
        cell(u(t));
    ASSERT_EQ(at(), std::make_pair(0, int(colQty)));
    const QString noPoint = RefusalText(CountKind, u'.');
    pasteExpecting(form->SS, QStringLiteral("2.5"), QStringLiteral("0"), noPoint);
    pasteExpecting(form->SS, QStringLiteral("2"), QStringLiteral("2"), {});
    key(Qt::Key_Return);
    EXPECT_EQ(form->SS->cellText(0, colQty), QStringLiteral("2"));
    pasteExpecting(form->SS, QStringLiteral("1.5"), QStringLiteral("0"), noPoint);
    pasteExpecting(form->SS, QStringLiteral("1"), QStringLiteral("1"), {});
    key(Qt::Key_Return);
    EXPECT_EQ(form->SS->cellText(0, colUnload), QStringLiteral("1"));
    key(Qt::Key_F5);
    ASSERT_EQ(boxTexts().last(), u("저장하였습니다."));
    const QString sheet = form->txtWon_No->text();
    EXPECT_EQ(value("SELECT ETC_DED FROM SBBSHEET WHERE SHEET_NO = :P1", {sheet}).toString(), QStringLiteral("12345678901234"));
    EXPECT_EQ(value("SELECT CAR_NO FROM SBBSHEET WHERE SHEET_NO = :P1", {sheet}).toString(), u("12가3456"));
    EXPECT_EQ(value("SELECT PROD_NM || '/' || CHULHAJA_ID || '/' || GOOD_S || '/' || CART FROM SBBSHETT WHERE SHEET_NO = :P1",
                    {sheet}).toString(),
              u("김영수/110510000001/110101/2"));
    EXPECT_EQ(value("SELECT UNLOAD_AMT FROM SBBSHETT WHERE SHEET_NO = :P1", {sheet}).toDouble(), 1);
}

// A spreadsheet's row or column pasted into a number field is refused whole,
// with one notice, and never becomes one number of the cells run together;
// one cell, with the line break a spreadsheet puts after it, is taken. The
// header's amount, a grid cell and the panel's quantity; the sheet stores
// what they show.
TEST_P(MainJob, CellsOfASpreadsheetRowAreNeverJoinedIntoOneNumber)
{
    open(2);
    header(QStringLiteral("100001"));
    struct Paste {
        const char* text;
        const char* shown; // nullptr: refused, the field as it was
    };
    // Pastes into the focused field, one after the other, each as the table says.
    auto pasteAll = [&](QWidget* field, std::initializer_list<Paste> pastes, auto shown) {
        for (const Paste& p : pastes) {
            const QString text = QString::fromUtf8(p.text);
            SCOPED_TRACE(text.toStdString());
            const QString before = shown();
            TPasteWatch watch(field);
            paste(text);
            if (p.shown) {
                EXPECT_EQ(shown(), QString::fromUtf8(p.shown));
                EXPECT_EQ(watch.notices, QStringList());
            } else {
                EXPECT_EQ(shown(), before);
                EXPECT_EQ(watch.notices, QStringList{OneCellRefusalText()});
            }
        }
    };
    form->mskEtc->setFocus(); // 기타공제액
    pasteAll(form->mskEtc, {{"1,500\t2,000", nullptr}, {"1,500\r\n2,000\r\n", nullptr}, {"1,500\r\n", "1,500"}},
             [&] { return form->mskEtc->text(); });
    form->SS->goTo(0, colGoodS);
    for (const char* t : {"110101", "10", "2", "1", "2", "1"})
        cell(u(t));
    ASSERT_EQ(at(), std::make_pair(0, int(colQty))); // 수량
    pasteAll(form->SS, {{"5\t7", nullptr}, {"5\r\n7\r\n", nullptr}}, [&] { return shownInCell(0, colQty); });
    key(Qt::Key_Return); // a quantity of 0 keeps the cell
    ASSERT_EQ(at(), std::make_pair(0, int(colQty)));
    pasteAll(form->SS, {{"5\r\n", "5"}}, [&] { return shownInCell(0, colQty); });
    key(Qt::Key_Return);
    ASSERT_EQ(at(), std::make_pair(0, int(colUnload)));
    pasteAll(form->SS, {{"3,000\t4,000", nullptr}}, [&] { return shownInCell(0, colUnload); });
    for (int i = 0; i < 3; ++i)
        cell(QString());
    key(Qt::Key_F5);
    ASSERT_EQ(boxTexts().last(), u("저장하였습니다."));
    const QString sheet = form->txtWon_No->text();
    EXPECT_EQ(value("SELECT ETC_DED FROM SBBSHEET WHERE SHEET_NO = :P1", {sheet}).toDouble(), 1500);
    EXPECT_EQ(value("SELECT CART FROM SBBSHETT WHERE SHEET_NO = :P1", {sheet}).toDouble(), 5);
    EXPECT_EQ(value("SELECT UNLOAD_AMT FROM SBBSHETT WHERE SHEET_NO = :P1", {sheet}).toDouble(), 0);

    // One-line mode: the panel's quantity.
    form->cbxSingle->setChecked(true);
    TItemInputPanel* p = form->ItemInputPanel;
    ASSERT_TRUE(p->isVisible());
    p->mskQnty->setFocus();
    pasteAll(p->mskQnty, {{"5\t7", nullptr}, {"5\r\n7\r\n", nullptr}, {"7\r\n", "7"}}, [&] { return p->mskQnty->text(); });
}

// A number pasted over a selected number replaces it, as typed digits do, and
// keeps its sign: "-300" over 1,500 in 기타공제액 is -300 on the screen and in
// the stored sheet, not -3,001,500. A grid cell and the panel's quantity hold
// no negative number: they refuse it whole and keep what they held. Without a
// selection the paste goes in at the caret.
TEST_P(MainJob, APastedNumberReplacesTheSelectionWithItsSign)
{
    open(2);
    header(QStringLiteral("100001"));
    struct Paste {
        const char* text;
        const char* shown;
        QString notice; // empty: none
    };
    const QString noNegativeCount = RefusalText(CountKind, u'-');
    // Pastes each text over the whole of what the field shows (select: true)
    // or at its caret, as the table says.
    auto pasteAll = [&](QLineEdit* field, bool select, std::initializer_list<Paste> pastes) {
        for (const Paste& p : pastes) {
            SCOPED_TRACE(std::string(p.text) + (select ? " over the selection" : " at the caret"));
            if (select)
                field->selectAll();
            TPasteWatch watch(field);
            paste(QString::fromUtf8(p.text));
            EXPECT_EQ(field->text().toStdString(), p.shown);
            EXPECT_EQ(watch.notices.join(u'|').toStdString(), p.notice.toStdString());
        }
    };
    form->mskEtc->setFocus(); // 기타공제액
    type(QStringLiteral("1500"));
    pasteAll(form->mskEtc, true, {{"-300", "-300", {}}, {"1,500", "1,500", {}}});
    pasteAll(form->mskEtc, false, {{"-2", "1,500", MisplacedSignText()}, {"2", "15,002", {}}});
    pasteAll(form->mskEtc, true, {{"-300", "-300", {}}});

    form->SS->goTo(0, colGoodS);
    for (const char* t : {"110101", "10", "2", "1", "2", "1"})
        cell(u(t));
    ASSERT_EQ(at(), std::make_pair(0, int(colQty))); // 수량
    type(QStringLiteral("1500"));
    auto* editor = qobject_cast<QLineEdit*>(focus());
    ASSERT_TRUE(editor && form->SS->isAncestorOf(editor));
    pasteAll(editor, true, {{"-300", "1500", noNegativeCount}, {"+300", "300", {}}});
    pasteAll(editor, false, {{"-3", "300", MisplacedSignText()}, {"0", "3000", {}}});
    pasteAll(editor, true, {{"300", "300", {}}});
    for (int i = 0; i < 4; ++i)
        cell(QString());
    key(Qt::Key_F5);
    ASSERT_EQ(boxTexts().last(), u("저장하였습니다."));
    const QString sheet = form->txtWon_No->text();
    EXPECT_EQ(value("SELECT ETC_DED FROM SBBSHEET WHERE SHEET_NO = :P1", {sheet}).toDouble(), -300);
    EXPECT_EQ(value("SELECT CART FROM SBBSHETT WHERE SHEET_NO = :P1", {sheet}).toDouble(), 300);

    // One-line mode: the panel's quantity.
    form->cbxSingle->setChecked(true);
    TItemInputPanel* p = form->ItemInputPanel;
    ASSERT_TRUE(p->isVisible());
    p->mskQnty->setFocus();
    type(QStringLiteral("1500"));
    pasteAll(p->mskQnty, true, {{"-300", "1500", noNegativeCount}, {"300", "300", {}}});
}

// A pasted text is taken whole or refused whole, never in part: the paste
// table's texts in the form's eight number fields, with four selections each,
// shown and stored as the table says (FormPasteTable.h).
TEST_P(MainJob, APasteIsTakenWholeOrRefusedWhole)
{
    open(2);
    RunFormPasteTable(*form, {[](const QString& text) { QGuiApplication::clipboard()->setText(text); },
                              [this](const QString& statement, const QString& sheet) { return value(statement, {sheet}); }});
}

// A large paste: a text field takes what fits, gets a few keys more than it
// holds, and the clerk is told at most once; a number field refuses it whole,
// without a key, with one notice, and keeps what it held. The sheet stores
// what the fields show.
TEST_P(MainJob, ALargePasteEndsWhereTheFieldIsFull)
{
    constexpr int kLength = 100000;
    const QString hangul = u("가나다라마바사아자차카타파하").repeated(kLength / 14);
    const QString digits = QStringLiteral("1234567890").repeated(kLength / 10);
    const QString letters = QStringLiteral("abcdefghij").repeated(kLength / 10);
    open(2);
    header(QStringLiteral("100001"));
    struct Case {
        QWidget* field;
        QString text;
        QString holds; // null: refused whole, the field as it was
        int mostKeys;
        std::function<QString()> shown;
    };
    auto fieldText = [](QLineEdit* e) { return std::function<QString()>([e] { return e->text(); }); };
    auto cellText = [this](int c) { return std::function<QString()>([this, c] { return shownInCell(0, c); }); };
    // The keys of what fits and the one refused then.
    const Case header[] = {
        {form->txtCarNo, hangul, hangul.left(20), 20 + 1, fieldText(form->txtCarNo)},
        {form->mskEtc, digits, QString(), 0, fieldText(form->mskEtc)},
        {form->mskTotUnim, letters, QString(), 0, fieldText(form->mskTotUnim)},
    };
    auto pasteCase = [&](const Case& c) {
        SCOPED_TRACE(c.field->objectName().toStdString() + " " + c.text.left(3).toStdString());
        const QString before = c.shown();
        TPasteWatch watch(c.field);
        paste(c.text);
        EXPECT_EQ(c.shown(), c.holds.isNull() ? before : c.holds);
        EXPECT_LE(watch.keys, c.mostKeys);
        if (c.holds.isNull())
            EXPECT_EQ(watch.notices.size(), 1) << watch.notices.join(u'|').toStdString();
        else
            EXPECT_LE(watch.notices.size(), 1) << watch.notices.join(u'|').toStdString();
    };
    for (const Case& c : header) {
        c.field->setFocus();
        static_cast<QLineEdit*>(c.field)->selectAll(); // pasted over what the field holds
        pasteCase(c);
    }
    form->SS->goTo(0, colGoodS);
    for (const char* t : {"110101", "10", "2", "1", "2", "1"})
        cell(u(t));
    ASSERT_EQ(at(), std::make_pair(0, int(colQty)));
    pasteCase({form->SS, letters, QString(), 0, cellText(colQty)});
    pasteCase({form->SS, digits.left(5) + hangul, QString(), 0, cellText(colQty)});
    pasteCase({form->SS, digits.left(5), QStringLiteral("12345"), 0, cellText(colQty)});
    key(Qt::Key_Return);
    pasteCase({form->SS, digits, QString(), 0, cellText(colUnload)});
    for (int i = 0; i < 3; ++i)
        cell(QString());
    form->txtCHCD->setFocus(); // the shipper's name, selected
    pasteCase({form->txtCHCD, hangul, hangul.left(5), 5 + 1, fieldText(form->txtCHCD)});
    key(Qt::Key_F5);
    ASSERT_EQ(boxTexts().last(), u("저장하였습니다."));
    const QString sheet = form->txtWon_No->text();
    EXPECT_EQ(value("SELECT CAR_NO FROM SBBSHEET WHERE SHEET_NO = :P1", {sheet}).toString(), hangul.left(20));
    EXPECT_EQ(value("SELECT ETC_DED FROM SBBSHEET WHERE SHEET_NO = :P1", {sheet}).toDouble(), 0);
    EXPECT_EQ(value("SELECT PROD_NM FROM SBBSHETT WHERE SHEET_NO = :P1", {sheet}).toString(), hangul.left(5));
    EXPECT_EQ(value("SELECT CART FROM SBBSHETT WHERE SHEET_NO = :P1", {sheet}).toDouble(), 12345);
    EXPECT_EQ(value("SELECT UNLOAD_AMT FROM SBBSHETT WHERE SHEET_NO = :P1", {sheet}).toDouble(), 0);
}

// The form freed while a grid cell's editor is open: the editor's text is
// committed to the grid as the editor goes, and that commit no longer reaches
// the form, whose own parts are gone by then.
TEST_P(MainJob, ACellEditorOpenWhenTheFormGoesNoLongerReachesIt)
{
    open(2);
    header(QStringLiteral("100001"));
    type(QStringLiteral("11")); // the item code's editor stays open
    TSheetModel* model = form->SS->gridModel();
    TfrmIpHa* going = form.get();
    int commits = 0;
    bool reachedForm = false;
    QObject::connect(model, &TSheetModel::cellEdited, [&](int r, int c) {
        ++commits;
        EXPECT_EQ(std::make_pair(r, c), std::make_pair(0, int(colGoodS)));
        reachedForm = TfrmIpHaProbe::takeCellEdits(*going, *model);
    });
    form.reset();
    EXPECT_EQ(commits, 1);
    EXPECT_FALSE(reachedForm);
}

// A header field shows its whole text: in a smaller font where it would not
// fit, as the amounts and the grid's cells do, and in a tooltip where even the
// smallest font is too wide.
TEST_P(MainJob, AHeaderFieldShowsItsWholeText)
{
    open(2);
    QLineEdit* car = form->txtCarNo;
    const int room = car->contentsRect().width() - 6;
    car->setFocus();
    type(QStringLiteral("12-3456-7890-12345")); // 18 characters
    ASSERT_EQ(car->text().size(), 18);
    EXPECT_LE(QFontMetrics(car->font()).horizontalAdvance(car->text()), room);
    EXPECT_LT(QFontInfo(car->font()).pixelSize(), QFontInfo(form->txtChul->font()).pixelSize());
    auto tooltip = [&] {
        QToolTip::hideText();
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), car->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(car, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(tooltip(), QString());
    car->selectAll();
    type(u("서울특별시12가3456-78901")); // 20 characters, too wide even in the smallest font
    EXPECT_EQ(tooltip(), u("서울특별시12가3456-78901"));
    car->clear();
    EXPECT_EQ(car->font(), form->txtChul->font()); // a text that fits keeps the field's font
}

// A shipper chosen in the lookup (Enter on the empty code, or F9) moves the
// cursor on to 총하차비, where the clerk's next keys go.
TEST_P(MainJob, AShipperChosenInTheLookupMovesOnToTheTotalUnloadingFee)
{
    open(2);
    for (const int how : {int(Qt::Key_Return), int(Qt::Key_F9)}) {
        SCOPED_TRACE(how);
        form->mskTotHaca->setValue(0);
        form->txtChul->setFocus();
        form->txtChul->clear();
        QTimer::singleShot(0, [] {
            if (!frmShipCd)
                return;
            frmShipCd->edtNm->setText(QString::fromUtf8("김영수"));
            QTest::keyClick(frmShipCd->edtNm, Qt::Key_Return);
            QTest::keyClick(frmShipCd->DBGrid1, Qt::Key_Return);
        });
        key(how);
        ASSERT_FALSE(form->txtChul_V->text().isEmpty());
        EXPECT_EQ(form->focusWidget(), form->mskTotHaca);
        type(QStringLiteral("1500"));
        EXPECT_EQ(form->mskTotHaca->text(), QStringLiteral("1,500"));
    }
}

// A producer resolved with Enter makes 품목코드 the grid's current column:
// the cursor enters the grid there, wherever it stood before.
TEST_P(MainJob, AProducerResolvedWithEnterLeadsToTheItemCode)
{
    open(2);
    header(QStringLiteral("100001"));
    form->SS->goTo(0, colQty);
    form->txtCHCD->setFocus();
    form->txtCHCD->selectAll();
    type(u("김영수"));
    ASSERT_TRUE(form->txtChulaja_ID->text().isEmpty());
    key(Qt::Key_Return);
    EXPECT_EQ(form->txtChulaja_ID->text(), QStringLiteral("110510000001"));
    EXPECT_TRUE(form->SS->isAncestorOf(focus()) || focus() == form->SS);
    EXPECT_EQ(at(), std::make_pair(0, int(colGoodS)));
}

// An empty row hints at F6 when the item history holds a line.
TEST_P(MainJob, AnEmptyRowHintsAtTheItemHistory)
{
    open(2);
    header(QStringLiteral("100001"));
    firstLine(QStringLiteral("5"));
    EXPECT_EQ(form->StatusBar1->panelText(1), u(" F8: 라인삭제")); // no history yet
    key(Qt::Key_F5);
    ASSERT_EQ(boxTexts().last(), u("저장하였습니다."));
    form->SS->goTo(0, colStdText);
    cell(QString()); // a new, empty line
    ASSERT_EQ(at(), std::make_pair(1, int(colGoodS)));
    EXPECT_EQ(form->StatusBar1->panelText(1), u(" F8: 라인삭제 F6: 품목이력"));
    form->SS->goTo(0, colQty); // a stored line that is not empty
    EXPECT_EQ(form->StatusBar1->panelText(1), QString());
}

TEST_P(MainJob, VegetableLinesStartAtTheItemAndATabbedCodeIsNotTakenFromAbove)
{
    open(2);
    header(QStringLiteral("100001"));
    firstLine(QStringLiteral("5"));
    ASSERT_EQ(at(), std::make_pair(1, int(colGoodS)));
    // Second line: quantity only except a unit typed and left with Tab.
    key(Qt::Key_Return);                              // item empty in a later row: on to the name
    key(Qt::Key_Return);                              // name empty: weight
    key(Qt::Key_Return);                              // weight: unit
    ASSERT_EQ(at(), std::make_pair(1, int(colUnit)));
    type(QStringLiteral("4"));
    key(Qt::Key_Tab);                                 // not resolved
    ASSERT_EQ(at(), std::make_pair(1, int(colPackage)));
    form->SS->goTo(1, colQty);
    cell(QStringLiteral("2"));
    key(Qt::Key_F5);
    EXPECT_EQ(boxTexts().last(), u("단위코드를 확인 하시오."));
    EXPECT_EQ(at(), std::make_pair(1, int(colUnit)));
    EXPECT_EQ(value("SELECT COUNT(*) FROM SBBSHEET").toInt(), 0);
    // Resolved with Enter it saves.
    form->SS->goTo(1, colUnit);
    cell(QStringLiteral("4"));
    key(Qt::Key_F5);
    EXPECT_EQ(boxTexts().last(), u("저장하였습니다."));
    EXPECT_EQ(value("SELECT SPEC_CD FROM SBBSHETT WHERE ORDER_SEQ = 2").toString(), QStringLiteral("4"));
    EXPECT_EQ(form->txtWon_No->text(), kDate + QStringLiteral("2001"));
}

TEST_P(MainJob, VerificationMessagesMoveToTheCell)
{
    open(2);
    header(QStringLiteral("100001"));
    // Item and weight only: the quantity is missing.
    cell(QStringLiteral("110101"));
    cell(QStringLiteral("10"));
    key(Qt::Key_F5);
    EXPECT_EQ(boxTexts().last(), u("수량을 확인 하시오."));
    EXPECT_EQ(at(), std::make_pair(0, int(colQty)));
    // An empty sheet.
    key(Qt::Key_F1); // verification fails: F1 stays on the sheet
    EXPECT_EQ(boxTexts().last(), u("수량을 확인 하시오."));
    form->SS->goTo(0, colGoodS);
    form->SS->gridModel()->change([](TSheetRows& rows) { rows.clear(); rows.append(); });
    key(Qt::Key_F5);
    EXPECT_EQ(boxTexts().last(), u("입력된 자료가 없습니다."));
    EXPECT_EQ(focus(), form->txtCHCD);
}

TEST_P(MainJob, AuctionStartedOnAnotherDeskRefusesAndReloadsLocked)
{
    open(2);
    header(QStringLiteral("100001"));
    firstLine(QStringLiteral("5"));
    key(Qt::Key_F5);
    ASSERT_EQ(boxTexts().last(), u("저장하였습니다."));
    const QString sheet = form->txtWon_No->text();
    run("UPDATE SBBSALEFLAG SET NOTS = '1' WHERE SHEET_NO = :P1", {sheet});
    form->SS->goTo(0, colQty);
    cell(QStringLiteral("6"));
    key(Qt::Key_F5);
    const QString dashes(50, QLatin1Char('-'));
    EXPECT_EQ(boxTexts().last(), u("원장 디테일 저장 중 에러가 발생했습니다.\r\n저장이 취소 되었습니다.\r\n\r\n") + dashes +
                                     u("\r\n☞\r경매가 진행된 원장번호 입니다.\r\n"));
    // Reloaded from the database: locked, the old quantity.
    EXPECT_TRUE(TfrmIpHaProbe::locked(*form));
    EXPECT_EQ(form->SS->cellText(0, colQty), QStringLiteral("5"));
    key(Qt::Key_F5);
    EXPECT_EQ(boxTexts().last(), u("경매 진행된 원장번호 입니다."));
}

TEST_P(MainJob, ProducerNameCutToFiveCharactersAndTheLineNumberStep)
{
    run("UPDATE SAAEXCDT SET EX_NM1 = '3' WHERE EX_CD = '25' AND BOL_CD = '01'");
    open(2);
    form->txtChul->setFocus();
    type(QStringLiteral("100001"));
    key(Qt::Key_Return);
    form->txtCHCD->setFocus();
    // Typing stops at 10 bytes; a longer name put in by the program (the
    // shipper's name) is cut when the field is left.
    form->txtCHCD->setText(u("가나다라(마바사아)"));
    form->SS->setFocus(); // leaving the field cuts the name
    EXPECT_EQ(form->txtCHCD->text(), u("가나다라"));
    form->SS->goTo(0, colGoodS);
    firstLine(QStringLiteral("5"));
    for (const char* t : {"110201", "", "", "", "", "", "", "4", "", "", ""})
        cell(u(t));
    key(Qt::Key_F5);
    ASSERT_EQ(boxTexts().last(), u("저장하였습니다."));
    EXPECT_EQ(form->SS->cellText(0, colOrderSeq), QStringLiteral("1"));
    EXPECT_EQ(form->SS->cellText(1, colOrderSeq), QStringLiteral("4"));
    EXPECT_EQ(value("SELECT PROD_NM FROM SBBSHETT WHERE ORDER_SEQ = 4").toString(), u("가나다라"));
}

// F5 cuts a name longer than the field as leaving the field does: by its
// bytes, so that the screen shows the name the lines keep.
TEST_P(MainJob, SavingCutsAProducerNameLongerThanTheFieldAsLeavingItDoes)
{
    open(2);
    header(QStringLiteral("100001"));
    firstLine(QStringLiteral("5"));
    form->txtCHCD->setFocus();
    form->txtCHCD->setText(u("가나다라마바")); // six syllables, 12 bytes, put in by the program
    key(Qt::Key_F5);
    ASSERT_EQ(boxTexts().last(), u("저장하였습니다."));
    EXPECT_EQ(form->txtCHCD->text(), u("가나다라마"));
    EXPECT_EQ(value("SELECT PROD_NM FROM SBBSHETT WHERE ORDER_SEQ = 1").toString(), u("가나다라마"));
}

TEST_P(MainJob, FourteenLinesAtMostAndAFailedNewSheetKeepsNoNumber)
{
    open(2);
    header(QStringLiteral("100001"));
    firstLine(QStringLiteral("1"));
    for (int line = 1; line < 14; ++line)
        for (const char* t : {"", "", "", "", "", "", "", "1", "", "", ""})
            cell(u(t));
    EXPECT_EQ(form->SS->rowCount(), 14); // Enter on the 14th line adds no 15th
    EXPECT_EQ(at().first, 13);
    // The arrival lines cannot be written: the save fails and gives the number back.
    exec(QStringLiteral("DROP TABLE SBBINWTT"));
    key(Qt::Key_F5);
    EXPECT_TRUE(boxTexts().last().startsWith(u("원장 디테일 저장 중 에러가 발생했습니다.\r\n")));
    EXPECT_TRUE(form->txtWon_No->text().isEmpty());
    EXPECT_TRUE(form->txtIpNo->text().isEmpty());
    EXPECT_EQ(value("SELECT COUNT(*) FROM SBBSHEET").toInt(), 0);
    EXPECT_EQ(value("SELECT COUNT(*) FROM SBBINWAT").toInt(), 0);
    EXPECT_TRUE(form->btnFixNo->isVisibleTo(form.get()));
    EXPECT_EQ(form->SS->cellText(0, colOrderSeq), QStringLiteral("0"));
}

// Another desk took the sheet's last line number: a line added here has none
// left, and F5 says so ("원장을 추가하여 입력 하십시오.") before the save's own text.
TEST_P(MainJob, ASheetWithoutAFreeLineNumberAsksForAnotherSheet)
{
    open(2);
    header(QStringLiteral("100001"));
    firstLine(QStringLiteral("5"));
    key(Qt::Key_F5);
    ASSERT_EQ(boxTexts().last(), u("저장하였습니다."));
    const QString sheet = form->txtWon_No->text();
    run(QStringLiteral("INSERT INTO SBBSHETT (SHEET_NO, SEQ, ORDER_SEQ, GOOD_S, CART) VALUES (:P1, 0, 14, '110101', 1)"),
        {sheet});
    run(QStringLiteral("INSERT INTO SBBSALEFLAG (SHEET_NO, ORDER_SEQ, SECT, NOTS) VALUES (:P1, 14, '01', '0')"), {sheet});
    form->SS->setFocus();
    form->SS->goTo(0, colStdText);
    key(Qt::Key_Return);
    ASSERT_EQ(at(), std::make_pair(1, int(colGoodS)));
    for (const char* t : {"", "", "", "", "", "", "", "1", "", "", ""})
        cell(u(t));
    const size_t shown = boxes.size();
    key(Qt::Key_F5);
    ASSERT_EQ(boxes.size(), shown + 2) << boxTexts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxTexts().at(int(shown)), u("원장을 추가하여 입력 하십시오."));
    EXPECT_EQ(boxTexts().last(), u("순번부여시 장애가 발생하였습니다."));
    EXPECT_EQ(value("SELECT COUNT(*) FROM SBBSHETT WHERE SHEET_NO = :P1", {sheet}).toInt(), 2);
    EXPECT_EQ(form->txtWon_No->text(), sheet);
}

TEST_P(MainJob, GridCodesResolveAgainstTheCaches)
{
    run("INSERT INTO SAAGOOST (GOOD_S, GOOD_S_NM1, GOOD_S_NM2, GOOD_S_UN, GOOD_L, GOOD_RATE, DT_REG) "
        "VALUES ('000012', 'x', 'Item 12', '0', '02', 0, '2020-01-01')");
    open(2);
    header(QStringLiteral("100001"));
    cell(QStringLiteral("12"));                      // padded to 000012
    EXPECT_EQ(form->SS->cellText(0, colGoodS), QStringLiteral("000012"));
    EXPECT_EQ(form->SS->cellText(0, colGoodName), QStringLiteral("Item 12"));
    EXPECT_EQ(at(), std::make_pair(0, int(colWeight)));
    cell(QStringLiteral("2.345"));
    EXPECT_EQ(form->SS->gridModel()->data(form->SS->gridModel()->index(0, colWeight), Qt::DisplayRole).toString(),
              QStringLiteral("2.35"));
    cell(QStringLiteral("9"));                       // no unit 9: the message, the cell stays
    EXPECT_EQ(boxTexts().last(), u("찾는 단위 코드가 없습니다."));
    EXPECT_EQ(at(), std::make_pair(0, int(colUnit)));
    form->SS->goTo(0, colUnit);
    cell(QStringLiteral("kg"));                      // by name
    EXPECT_EQ(form->SS->cellText(0, colUnitCd), QStringLiteral("2"));
    cell(QStringLiteral("1"));                       // package 01
    EXPECT_EQ(form->SS->cellText(0, colPackCd), QStringLiteral("01"));
    cell(QStringLiteral("L"));                       // one character: no extra-text match
    EXPECT_EQ(boxTexts().last(), u("찾는 크기 코드가 없습니다."));
    form->SS->goTo(0, colSize);
    cell(QStringLiteral("XL"));                      // two characters: the extra text
    EXPECT_EQ(form->SS->cellText(0, colSizeCd), QStringLiteral("01"));
    cell(QStringLiteral("9"));                       // grade 09
    EXPECT_EQ(form->SS->cellText(0, colQualCd), QStringLiteral("09"));
    cell(QStringLiteral("0"));                       // no quantity: stays
    EXPECT_EQ(at(), std::make_pair(0, int(colQty)));
    form->SS->goTo(0, colQty);
    cell(QStringLiteral("3"));
    cell(QString());
    cell(QString());
    cell(QStringLiteral("x"));                       // any other text: non-standard
    EXPECT_EQ(form->SS->cellText(0, colStdText), u("비규격"));
    EXPECT_EQ(form->SS->cellText(0, colStdFlag), QStringLiteral("0"));
    EXPECT_EQ(at(), std::make_pair(1, int(colGoodS)));
    // Esc in the item column goes back to the producer.
    key(Qt::Key_Escape);
    EXPECT_EQ(focus(), form->txtCHCD);
}

TEST_P(MainJob, HeaderEntryOfTheShipper)
{
    open(2);
    // Unknown code: the field empties and keeps the focus.
    form->txtChul->setFocus();
    type(QStringLiteral("999999"));
    key(Qt::Key_Return);
    EXPECT_TRUE(form->txtChul->text().isEmpty());
    EXPECT_EQ(focus(), form->txtChul);
    // Keypad '+' without a previous shipper: the warning, the field emptied.
    key(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(boxTexts().last(), u("전 출하처 정보가 없습니다."));
    // A shipper without its own rate shows the default rate; the place of a
    // shipper without a mapped place is 407330.
    type(QStringLiteral("500001"));
    key(Qt::Key_Return);
    EXPECT_EQ(form->txtChul_V->text(), u("한국수입청과"));
    EXPECT_EQ(form->mskSuyl->Value(), 7);
    EXPECT_EQ(TfrmIpHaProbe::prodPlace(*form), QStringLiteral("407330"));
    ASSERT_EQ(focus(), form->mskTotHaca);
    type(QStringLiteral("1500")); // the currency edit puts in the separators
    EXPECT_EQ(form->mskTotHaca->Value(), 1500);
    EXPECT_EQ(form->mskTotHaca->text(), QStringLiteral("1,500"));
    form->txtChul->setFocus();
    form->txtChul->selectAll();
    type(QStringLiteral("100002"));
    key(Qt::Key_Return);
    EXPECT_EQ(form->mskSuyl->Value(), dm->DefaultBaseRate);
    EXPECT_EQ(form->txtTeln->text(), QStringLiteral("061-332-1002"));
    // '+' and Enter: the last shipper accepted (no sheet loaded yet).
    form->txtChul->setFocus();
    form->txtChul->selectAll();
    type(QStringLiteral("+"));
    key(Qt::Key_Return);
    EXPECT_EQ(form->txtChul->text(), QStringLiteral("100002"));
    // A blank vehicle number becomes 0000 on Enter.
    form->txtCarNo->setFocus();
    key(Qt::Key_Return);
    EXPECT_EQ(form->txtCarNo->text(), QStringLiteral("0000"));
}

TEST_P(MainJob, F1SavesUnsavedLinesSilentlyBeforeTheNewSheet)
{
    open(2);
    header(QStringLiteral("100001"));
    firstLine(QStringLiteral("5"));
    const size_t shown = boxes.size();
    key(Qt::Key_F1);
    EXPECT_EQ(boxes.size(), shown); // no "저장하였습니다." for F1
    EXPECT_EQ(value("SELECT COUNT(*) FROM SBBSHETT").toInt(), 1);
    EXPECT_TRUE(form->txtWon_No->text().isEmpty());
    EXPECT_TRUE(form->txtChul->text().isEmpty());
    EXPECT_EQ(form->SS->rowCount(), 1);
}

TEST_P(MainJob, F4DropsOnlyAnUnsavedLineAndAnUnknownNumberLeavesANewSheet)
{
    open(2);
    header(QStringLiteral("100001"));
    firstLine(QStringLiteral("5"));
    key(Qt::Key_F5);
    ASSERT_EQ(boxTexts().last(), u("저장하였습니다."));
    // A second line typed, not saved: F4 removes it and the totals drop.
    form->SS->goTo(0, colStdText);
    cell(QString());
    ASSERT_EQ(form->SS->rowCount(), 2);
    form->SS->goTo(1, colQty);
    cell(QStringLiteral("4"));
    EXPECT_EQ(form->mskTotQnty->Value(), 9);
    form->SS->goTo(1, colQty);
    key(Qt::Key_F4);
    EXPECT_EQ(form->SS->rowCount(), 1);
    EXPECT_EQ(form->mskTotQnty->Value(), 5);
    // On the saved line F4 leaves it in place.
    form->SS->goTo(0, colQty);
    key(Qt::Key_F4);
    EXPECT_EQ(form->SS->rowCount(), 1);
    // F2 with a number that does not exist: the box, an empty new sheet.
    TfrmIpHaProbe::handOverSheet(*form, kDate + QStringLiteral("1999"));
    key(Qt::Key_F2);
    EXPECT_EQ(boxTexts().last(), u("찾는 입하번호가 없습니다."));
    EXPECT_TRUE(form->txtWon_No->text().isEmpty());
    EXPECT_TRUE(form->txtChul->text().isEmpty());
    EXPECT_TRUE(TfrmIpHaProbe::pendingSheetNo(*form).isEmpty());
}

TEST_P(MainJob, ADateChangeDropsTheSheetWithoutSaving)
{
    open(2);
    header(QStringLiteral("100001"));
    firstLine(QStringLiteral("5"));
    const size_t shown = boxes.size();
    form->mskDate->setFocus();
    form->mskDate->setDate(QDate(2024, 1, 6));
    EXPECT_EQ(boxes.size(), shown);
    EXPECT_EQ(value("SELECT COUNT(*) FROM SBBSHEET").toInt(), 0);
    EXPECT_TRUE(form->txtChul->text().isEmpty());
    EXPECT_EQ(form->SS->rowCount(), 1);
}

TEST_P(MainJob, AClosedDayRefusesTheSave)
{
    open(2);
    run("INSERT INTO SAACLOST (DT_WORK, PLACE_CD, DS_PLACE_C) VALUES (TO_DATE(:P1, 'YYYYMMDD'), '02', 'Y')", {kDate});
    header(QStringLiteral("100001"));
    firstLine(QStringLiteral("5"));
    key(Qt::Key_F5);
    EXPECT_EQ(boxTexts().last(), u("마감된 일자입니다."));
    EXPECT_EQ(value("SELECT COUNT(*) FROM SBBINWAT").toInt(), 0);
    EXPECT_EQ(form->cmdSave->caption(), SaveCaptions[0]);
}

TEST_P(MainJob, NoArrivalNumberLeftRefusesTheNewSheet)
{
    open(1);
    // The fruit market's last arrival number of the day is taken.
    run("INSERT INTO SBBINWAT (PLACE_CD, DT_IN_WARE, IN_WARE_NO, SHIP_CD) VALUES ('01', TO_DATE(:P1, 'YYYYMMDD'), 4999, '100002')",
        {kDate});
    header(QStringLiteral("100001"));
    firstLine(QStringLiteral("5"));
    key(Qt::Key_F5);
    const QString text = boxTexts().last();
    EXPECT_TRUE(text.startsWith(u("원장 마스터 저장 중 에러가 발생했습니다.\r\n저장이 취소 되었습니다.\r\n"
                                  "다시 저장 버튼(F1 또는 F5)을 클릭해 주십시오.\r\n")))
        << text.toStdString();
    EXPECT_TRUE(form->txtWon_No->text().isEmpty());
    EXPECT_TRUE(form->btnFixNo->isVisibleTo(form.get()));
    EXPECT_EQ(value("SELECT COUNT(*) FROM SBBINWAT").toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM SBBSHEET").toInt(), 0);
}

VLN_DB_TEST_SUITE(MainJob);

// Row and cell colours are computed when the rows change, not while painting.
TEST(SheetModel, ColoursFollowTheCells)
{
    TSheetModel m;
    int asked = 0;
    m.setPackageColour([&](const TSheetRows& rows, int r) {
        ++asked;
        return rows.trimmed(r, colPackCd) == QLatin1String("01") ? QColor(255, 229, 192) : QColor();
    });
    m.change([](TSheetRows& rows) {
        for (int i = 0; i < 4; ++i)
            rows.append();
        const char* cells[4][5] = {
            // line, sale flag, auto unload, unit, package code
            {"1", "0", "0", "kg", "01"}, {"2", "1", "1", "kg", ""}, {"3", "0", "1", "box", ""}, {"0", "0", "1", "KG", ""}};
        for (int r = 0; r < 4; ++r) {
            rows.setText(r, colOrderSeq, QString::fromLatin1(cells[r][0]));
            rows.setText(r, colSaleFlag, QString::fromLatin1(cells[r][1]));
            rows.setText(r, colAutoUnload, QString::fromLatin1(cells[r][2]));
            rows.setText(r, colUnit, QString::fromLatin1(cells[r][3]));
            rows.setText(r, colPackCd, QString::fromLatin1(cells[r][4]));
        }
    });
    const int afterChange = asked;
    EXPECT_EQ(m.background(0, colGoodS), QColor(Qt::white));
    EXPECT_EQ(m.background(0, colPackage), QColor(255, 229, 192));
    EXPECT_EQ(m.background(1, colGoodS), QColor(192, 192, 192)); // auctioned beats automatic unloading
    EXPECT_EQ(m.background(2, colGoodS), QColor(255, 230, 230));
    EXPECT_EQ(m.background(2, colUnit), QColor(255, 255, 0));    // no "KG" in the unit
    EXPECT_FALSE(m.background(3, colGoodS).isValid());           // line number 0 keeps the grid's colour
    EXPECT_FALSE(m.background(0, colUnit) == QColor(255, 255, 0)); // "kg" counts as KG
    // Reading the colours (painting) asks nothing.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < GridColumnCount; ++c)
            m.data(m.index(r, c), Qt::BackgroundRole);
    EXPECT_EQ(asked, afterChange);
    // An edit recolours its row.
    m.setData(m.index(2, colUnit), QStringLiteral("kg"), Qt::EditRole);
    EXPECT_NE(m.background(2, colUnit), QColor(255, 255, 0));
    EXPECT_EQ(m.data(m.index(0, colWeight), Qt::DisplayRole).toString(), QStringLiteral("0"));
    m.setData(m.index(0, colWeight), QStringLiteral("1234.5"), Qt::EditRole);
    EXPECT_EQ(m.data(m.index(0, colWeight), Qt::DisplayRole).toString(), QStringLiteral("1,234.5"));
}

// Every cell of a column shows in the column's font, the empty row's defaults
// ("0" weight and amounts) as well as typed lines, and so does its editor.
TEST(SheetModel, EveryCellOfAColumnHasTheColumnsFont)
{
    TEntryGrid grid;
    TSheetModel& m = *grid.gridModel();
    m.change([](TSheetRows& rows) {
        rows.append();
        rows.append();
        for (int c = 0; c < GridColumnCount; ++c)
            rows.setText(1, c, QStringLiteral("7"));
    });
    for (int c = 0; c < GridColumnCount; ++c) {
        SCOPED_TRACE(c);
        const QVariant empty = m.data(m.index(0, c), Qt::FontRole), typed = m.data(m.index(1, c), Qt::FontRole);
        EXPECT_EQ(empty, typed);
        if (!GridColumns[size_t(c)].visible) {
            EXPECT_FALSE(empty.isValid()); // the grid's own font
            continue;
        }
        const QFont f = empty.value<QFont>();
        const bool amount = c == colQty || c == colUnload || c == colFreight;
        EXPECT_EQ(f.family(), amount ? QStringLiteral("Arial") : QString::fromUtf8("굴림"));
        EXPECT_EQ(f.pixelSize(), amount ? 15 : 16);
    }
    grid.resize(900, 200);
    grid.show();
    grid.setCurrentIndex(m.index(0, colWeight));
    auto* editor = grid.findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->font().family(), QString::fromUtf8("굴림"));
}

// The footer's cells stand under their columns: the row count under 품목코드,
// the sums under 수량, 하역비 and 운임, also after a column is resized and when
// the grid scrolls sideways.
TEST(EntryGridFooter, EachCellStandsUnderItsColumn)
{
    QWidget window;
    auto* lay = new QVBoxLayout(&window);
    auto* grid = new TEntryGrid(&window);
    lay->addWidget(grid);
    lay->addWidget(grid->footer());
    window.resize(1000, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    grid->updateFooter();
    const QList<QLabel*> cells = grid->footer()->findChildren<QLabel*>();
    ASSERT_EQ(cells.size(), 4);
    const int columns[4] = {colGoodS, colQty, colUnload, colFreight};
    auto expectUnder = [&](const char* when) {
        QApplication::processEvents();
        for (int k = 0; k < 4; ++k) {
            const int c = columns[k];
            const QRect cell = cells[k]->geometry();
            const int left = grid->footer()->mapFromGlobal(
                grid->viewport()->mapToGlobal(QPoint(grid->columnViewportPosition(c), 0))).x();
            EXPECT_EQ(cell.left(), left) << when << " column " << c;
            EXPECT_EQ(cell.width(), grid->columnWidth(c)) << when << " column " << c;
        }
    };
    expectUnder("shown");
    grid->setColumnWidth(colGoodName, 300);
    expectUnder("resized");
    window.resize(500, 300);
    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    expectUnder("scrolled");
}

// A text that does not fit its cell is painted whole in a smaller font: a
// package name of five syllables, a weight of 1,234.57.
TEST(EntryGridCells, ATextThatDoesNotFitIsShownWhole)
{
    QWidget window;
    auto* lay = new QVBoxLayout(&window);
    auto* grid = new TEntryGrid(&window);
    lay->addWidget(grid);
    window.resize(1000, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    grid->gridModel()->change([](TSheetRows& rows) {
        rows.setText(0, colPackage, QString::fromUtf8("골판지상자"));
        rows.setText(0, colWeight, QStringLiteral("1234.57"));
        rows.setText(0, colUnit, QStringLiteral("kg"));
    });
    const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
    for (int c : {int(colPackage), int(colWeight), int(colUnit)}) {
        const QModelIndex i = grid->gridModel()->index(0, c);
        const QString shown = i.data(Qt::DisplayRole).toString();
        const int room = grid->visualRect(i).width() - 2 * margin;
        EXPECT_LE(QFontMetrics(grid->cellFont(0, c)).horizontalAdvance(shown), room) << c;
        if (c != colUnit) { // in the column's own font it would be cut
            EXPECT_GT(QFontMetrics(i.data(Qt::FontRole).value<QFont>()).horizontalAdvance(shown), room) << c;
        }
    }
    EXPECT_EQ(grid->gridModel()->index(0, colWeight).data().toString(), QStringLiteral("1,234.57"));
    // A text that fits keeps its column's font.
    EXPECT_EQ(grid->cellFont(0, colUnit), grid->gridModel()->index(0, colUnit).data(Qt::FontRole).value<QFont>());
}

