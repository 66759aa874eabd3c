// Verification of the grid rows and the change count, without widgets.
#include "receiving/sheet/SheetVerify.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using vln::u;

// Line defaults handed to every verify() call in its context and written into fullLine's row by
// InitGridLine; the "03" the second test expects in colSect of a completed line matches the last
// field here.
TLineDefaults defaults()
{
    return TLineDefaults{QStringLiteral("742800"), QStringLiteral("5"), u("김영수"), QStringLiteral("0"),
                         QStringLiteral("03")};
}

// A complete, valid line.
int fullLine(TSheetRows& rows)
{
    // append returns the index of the new row, and every later write uses it, so the helper works
    // the same whether it makes the first or a later line.
    const int r = rows.append();
    // InitGridLine runs before the cells are written, so any column it fills that also appears in
    // the table below ends up with the table's value.
    InitGridLine(rows, r, defaults());
    // Every code column is filled next to its name, so this row passes verification on its own;
    // the tests that expect Code -1 after a single fullLine rely on that.
    const std::pair<int, const char*> cells[] = {
        {colGoodS, "110101"}, {colGoodName, "사과(부사)"}, {colWeight, "10"}, {colUnit, "kg"}, {colUnitCd, "2"},
        {colPackage, "상자"}, {colPackCd, "01"}, {colSize, "대"}, {colSizeCd, "02"}, {colQuality, "특"},
        {colQualCd, "01"}, {colQty, "5"}, {colAutoUnload, "0"}};
    for (const auto& [c, v] : cells)
        rows.setText(r, c, u(v));
    return r;
}

// Only a quantity: the rest comes from the row above.
int quantityOnly(TSheetRows& rows, const char* qty = "3")
{
    // Initialised with empty defaults, so whatever the other columns hold after verification was
    // put there by VerifySheet from the row above or from the context, not by this helper.
    const int r = rows.append();
    InitGridLine(rows, r, TLineDefaults{});
    rows.setText(r, colQty, u(qty));
    return r;
}

// denied stays nullptr everywhere except DeniedGoods, which passes a list.
TResultVal verify(TSheetRows& rows, const TDeniedInfos* denied = nullptr)
{
    return VerifySheet(rows, TVerifyContext{defaults(), denied});
}

} // namespace

// An all-empty sheet is refused with -9 in both Code and Detail, and afterwards holds exactly one
// row, marked unsaved in colSaved.
TEST(VerifySheet, EmptyGridGivesMinusNineAndOneNewLine)
{
    TSheetRows rows;
    // This one blank row is the whole sheet, so once empty rows are dropped nothing is left to
    // verify.
    rows.append();
    const TResultVal r = verify(rows);
    EXPECT_EQ(r.Code, -9);
    EXPECT_EQ(r.Detail, -9);
    EXPECT_EQ(r.Message, u("입력된 자료가 없습니다."));
    // ASSERT rather than EXPECT, because the check below reads row 0 and must not run on a sheet
    // of another size.
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.text(0, colSaved), QStringLiteral("0"));
}

TEST(VerifySheet, SecondLineWithOnlyAQuantityTakesEverythingFromTheFirst)
{
    TSheetRows rows;
    fullLine(rows);
    quantityOnly(rows);
    rows.append(); // an empty row is dropped
    const TResultVal r = verify(rows);
    // Code -1 is what every test here expects from a sheet that passes; the streamed message shows
    // which check failed otherwise.
    EXPECT_EQ(r.Code, -1) << r.Message.toStdString();
    // Two rows remain: the trailing empty row is gone after verification.
    ASSERT_EQ(rows.count(), 2);
    // quantityOnly wrote none of these columns in row 1, so equality with row 0 shows each one was
    // copied from the line above.
    for (int c : {colGoodS, colGoodName, colWeight, colUnit, colUnitCd, colPackage, colPackCd, colSize, colSizeCd,
                  colQuality, colQualCd, colProdPlace, colProdName, colAutoUnload})
        EXPECT_EQ(rows.text(1, c), rows.text(0, c)) << c;
    // The standard text, its flag and the sector are filled in row 1 as well, though quantityOnly
    // wrote none of them directly.
    EXPECT_EQ(rows.text(1, colStdText), u("규격"));
    EXPECT_EQ(rows.text(1, colStdFlag), QStringLiteral("1"));
    EXPECT_EQ(rows.text(1, colSect), QStringLiteral("03"));
}

// Each case breaks one thing in a sheet of two valid-looking lines and names
// the cell and message the verification must report.
TEST(VerifySheet, ReportsTheFirstInvalidCellAsTheTableSays)
{
    // row and col are the Code and Detail the failure must report: the row index of the first
    // invalid line and the column the clerk is sent to.
    struct Case {
        const char* name;
        std::function<void(TSheetRows&)> breakIt;
        int row, col;
        const char* message;
    };
    // Some cases report another column than the one broken: a blank item name points at colGoodS,
    // a missing unit, package or grade code points at its name column; "null quantity row 1"
    // writes a weight so that the row is not dropped as empty.
    const Case cases[] = {
        {"no quantity", [](TSheetRows& s) { s.setText(0, colQty, QStringLiteral("0")); }, 0, colQty, "수량을 확인 하시오."},
        {"null quantity row 1", [](TSheetRows& s) { s.set(1, colQty, QVariant()); s.setText(1, colWeight, "1"); }, 1, colQty, "수량을 확인 하시오."},
        {"item 12-345", [](TSheetRows& s) { s.setText(0, colGoodS, QStringLiteral("12-345")); }, 0, colGoodS, "품목을 확인 하시오."},
        {"item name blank", [](TSheetRows& s) { s.setText(0, colGoodName, QStringLiteral(" ")); }, 0, colGoodS, "품목을 확인 하시오."},
        {"weight 0", [](TSheetRows& s) { s.setText(0, colWeight, QStringLiteral("0")); }, 0, colWeight, "중량을 확인 하시오."},
        {"unloading -5", [](TSheetRows& s) { s.setText(0, colUnload, QStringLiteral("-5")); }, 0, colUnload, "하역비를 확인 하시오."},
        {"freight -1", [](TSheetRows& s) { s.setText(0, colFreight, QStringLiteral("-1")); }, 0, colFreight, "운임을 확인 하시오."},
        {"unloading on row 1", [](TSheetRows& s) { s.setText(1, colUnload, QStringLiteral("100")); }, 1, colUnload, "하역비는 첫번째 줄에만 입력해 주십시오."},
        {"freight on row 1", [](TSheetRows& s) { s.setText(1, colFreight, QStringLiteral("10")); }, 1, colFreight, "운임은 첫번째 줄에만 입력해 주십시오."},
        {"standard 표준", [](TSheetRows& s) { s.setText(0, colStdText, QString::fromUtf8("표준")); }, 0, colStdText, "규격 사항을 확인 하시오."},
        {"unit code missing", [](TSheetRows& s) { s.setText(0, colUnitCd, QString()); }, 0, colUnit, "단위코드를 확인 하시오."},
        {"package code missing", [](TSheetRows& s) { s.setText(0, colPackCd, QString()); }, 0, colPackage, "포장코드를 확인 하시오."},
        {"size name missing", [](TSheetRows& s) { s.setText(0, colSize, QString()); }, 0, colSize, "크기코드를 확인 하시오."},
        {"grade code missing", [](TSheetRows& s) { s.setText(0, colQualCd, QString()); }, 0, colQuality, "품질코드를 확인 하시오."},
        {"auto-unloading item non-standard",
         [](TSheetRows& s) { s.setText(0, colAutoUnload, "1"); s.setText(0, colStdText, QString::fromUtf8("비규격")); },
         0, colStdText, "하역비 자동계산 품목은 표준규격으로 입력하셔야 합니다."},
        // A typed name whose code was not resolved is not overwritten from the row above.
        {"row 1 unit typed, code missing",
         [](TSheetRows& s) { s.setText(1, colUnit, QStringLiteral("box")); }, 1, colUnit, "단위코드를 확인 하시오."},
        {"row 1 item typed, name missing",
         [](TSheetRows& s) { s.setText(1, colGoodS, QStringLiteral("110201")); }, 1, colGoodS, "품목을 확인 하시오."},
        {"a blank is not empty", [](TSheetRows& s) { s.clear(); s.append(); s.setText(0, colGoodS, " "); s.setText(0, colQty, "1"); },
         0, colGoodS, "품목을 확인 하시오."},
    };
    // Each case starts from a fresh two-line sheet, so no change carries over into the next case.
    for (const Case& c : cases) {
        TSheetRows rows;
        fullLine(rows);
        quantityOnly(rows);
        // The break runs after both lines exist, so cases may write to row 1.
        c.breakIt(rows);
        const TResultVal r = verify(rows);
        EXPECT_EQ(r.Code, c.row) << c.name;
        EXPECT_EQ(r.Detail, c.col) << c.name;
        EXPECT_EQ(r.Message, u(c.message)) << c.name;
    }
}

// A weight, quantity, unloading fee or freight that is no number of its
// column is refused with the column's message, in any line, before any write:
// whole numbers within 32 bits, a weight of digits and one point.
TEST(VerifySheet, ANumberItsColumnCannotHoldIsRefused)
{
    // One text written into one cell of an otherwise valid two-line sheet, with the message
    // expected for that column.
    struct Case { int row, col; const char* text; const char* message; };
    // 2147483648 is one past the largest 32-bit int and is refused, as are fractions in
    // whole-number columns, exponents, hex, a second point and any minus sign.
    const Case cases[] = {
        {0, colQty, "2.5", "수량을 확인 하시오."},          {0, colQty, "1e3", "수량을 확인 하시오."},
        {0, colQty, "7z00", "수량을 확인 하시오."},         {1, colQty, "99999999999", "수량을 확인 하시오."},
        {1, colQty, "2147483648", "수량을 확인 하시오."},   {0, colUnload, "100.5", "하역비를 확인 하시오."},
        {0, colUnload, "1e3", "하역비를 확인 하시오."},     {1, colUnload, "-0.5", "하역비를 확인 하시오."},
        {0, colFreight, "7z00", "운임을 확인 하시오."},     {1, colFreight, "0x10", "운임을 확인 하시오."},
        {0, colWeight, "1e1", "중량을 확인 하시오."},       {1, colWeight, "2.6.7", "중량을 확인 하시오."},
        {1, colWeight, "-2", "중량을 확인 하시오."},
    };
    for (const Case& c : cases) {
        TSheetRows rows;
        fullLine(rows);
        quantityOnly(rows);
        rows.setText(c.row, c.col, QString::fromLatin1(c.text));
        const TResultVal r = verify(rows);
        // Comparing the pair reports Code and Detail together in one failure line.
        EXPECT_EQ(std::make_pair(r.Code, r.Detail), std::make_pair(c.row, c.col)) << c.text;
        EXPECT_EQ(r.Message, u(c.message)) << c.text;
    }
    // What the columns hold passes: the largest whole number, separators, a rounded weight.
    TSheetRows rows;
    fullLine(rows);
    // 2,147,483,647, the largest 32-bit int, passes with its thousands separators.
    rows.setText(0, colQty, QStringLiteral("2,147,483,647"));
    rows.setText(0, colWeight, QStringLiteral("1,234.567"));
    EXPECT_EQ(verify(rows).Code, -1);
    // Read back after verification as the plain number 2147483647, so the separators are not part
    // of what is stored.
    EXPECT_EQ(rows.count(0, colQty), 2147483647);
    // 1,234.567 becomes 1234.567, times 100 gives 123456.7, which rounds to 123457 hundredths.
    EXPECT_EQ(rows.weight(0).hundredths, 123457);
}

// A trailing blank in the standard text is trimmed to "규격", which sets the standard flag to "1".
TEST(VerifySheet, StandardTextWithTrailingBlankPassesAsStandard)
{
    TSheetRows rows;
    fullLine(rows);
    rows.setText(0, colStdText, u("규격 "));
    EXPECT_EQ(verify(rows).Code, -1);
    EXPECT_EQ(rows.text(0, colStdText), u("규격"));
    EXPECT_EQ(rows.text(0, colStdFlag), QStringLiteral("1"));
}

TEST(VerifySheet, DeniedGoods)
{
    // The lines of the denial message are separated by \r.
    const QString message = u("부적합 농산물로 등록된 품종입니다.\r\r※ 입력화면 클리어를 원하시면\r 출하처코드를 지우고\r F1(신규)키를 누르시오.");
    struct Case { std::vector<TDeniedInfo> list; bool denied; };
    // "*" denies every item and "." none; entries match fullLine's item code 110101; an empty code
    // ends the list, so the later 110101 is never seen; an entry whose second field is 1 denies
    // even with another code; an empty list denies nothing.
    const Case cases[] = {
        {{{QStringLiteral("*"), 0}}, true},
        {{{QStringLiteral("."), 0}}, false},
        {{{QStringLiteral("110201"), 0}, {QStringLiteral("110101"), 0}}, true},
        {{{QStringLiteral("110201"), 0}, {QString(), 0}, {QStringLiteral("110101"), 0}}, false}, // list ends at the empty entry
        {{{QStringLiteral("120101"), 1}}, true},
        {{}, false},
    };
    for (const Case& c : cases) {
        TSheetRows rows;
        fullLine(rows);
        TDeniedInfos list(c.list.begin(), c.list.end());
        const TResultVal r = verify(rows, &list);
        // A denied sheet reports Code 0, the index of its only line, with Detail colGoodS; any
        // other outcome here must be a pass.
        EXPECT_EQ(r.Code, c.denied ? 0 : -1);
        if (c.denied) {
            EXPECT_EQ(r.Detail, colGoodS);
            EXPECT_EQ(r.Message, message);
        }
    }
}

TEST(CountChanges, HeaderLinesAndSharedValues)
{
    TSheetRows rows;
    fullLine(rows);
    // The line carries an order sequence and is marked saved, so it counts as a stored line, not a
    // new one.
    rows.setText(0, colOrderSeq, QStringLiteral("1"));
    rows.setText(0, colSaved, QStringLiteral("1"));
    THeaderValues h;
    h.shipCode = QStringLiteral("100001");
    h.sector = QStringLiteral("01");
    h.carNo = QStringLiteral("0000");
    h.totalQuantity = 5;
    h.payIndex = 4;
    // mst and snaps record the unchanged header and rows; every comparison below is against this
    // one baseline.
    const TMstPart mst = MstPartOf(h);
    const std::vector<TRecBuff> snaps = TakeRowSnapshot(rows);

    // Header and rows are taken by value, so each block below changes a copy and the next block
    // starts again from h and rows.
    auto changes = [&](THeaderValues hh, TSheetRows rr) {
        const TResultVal r = CountChanges(hh, mst, LinesOf(rr), snaps, true);
        return std::make_pair(r.Code, r.Detail);
    };
    // Nothing changed gives (0, 0); in the blocks below, a car number, total quantity or even a
    // deduction of 0.0001 raises Code, a sector, producer name, weight or edit flag raises Detail,
    // and a payment change raises both.
    EXPECT_EQ(changes(h, rows), std::make_pair(0, 0));
    { THeaderValues x = h; x.carNo = QStringLiteral("1234"); EXPECT_EQ(changes(x, rows), std::make_pair(1, 0)); }
    { THeaderValues x = h; x.totalQuantity = 6; EXPECT_EQ(changes(x, rows), std::make_pair(1, 0)); }
    { THeaderValues x = h; x.otherDeduction = 0.0001; EXPECT_EQ(changes(x, rows), std::make_pair(1, 0)); }
    // The payment method is stored in every line.
    { THeaderValues x = h; x.payIndex = 2; EXPECT_EQ(changes(x, rows), std::make_pair(1, 2)); }
    { THeaderValues x = h; x.sector = QStringLiteral("02"); EXPECT_EQ(changes(x, rows), std::make_pair(0, 2)); }
    { THeaderValues x = h; x.producerName = u("이순희"); EXPECT_EQ(changes(x, rows), std::make_pair(0, 2)); }
    { TSheetRows r = rows; r.setText(0, colWeight, QStringLiteral("10.5")); EXPECT_EQ(changes(h, r), std::make_pair(0, 1)); }
    { TSheetRows r = rows; r.setEdited(0, true); EXPECT_EQ(changes(h, r), std::make_pair(0, 1)); }
    { TSheetRows r = rows; r.append(); EXPECT_EQ(changes(h, r), std::make_pair(0, 0)); } // an empty unsaved row
    { TSheetRows r = rows; quantityOnly(r); EXPECT_EQ(changes(h, r), std::make_pair(0, 1)); }
}

// IsRowEmpty treats any text, even a single blank, as content.
TEST(VerifySheet, IsRowEmptyCountsABlankAsText)
{
    TSheetRows rows;
    rows.append();
    EXPECT_TRUE(IsRowEmpty(rows, 0));
    rows.setText(0, colUnitCd, QStringLiteral(" "));
    EXPECT_FALSE(IsRowEmpty(rows, 0));
    // The unit code is cleared first, so the last check depends only on the weight.
    rows.setText(0, colUnitCd, QString());
    rows.setText(0, colWeight, QStringLiteral("0.1"));
    EXPECT_FALSE(IsRowEmpty(rows, 0));
}
