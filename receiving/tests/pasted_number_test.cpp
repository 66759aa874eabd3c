// A text pasted into a number field, as plain code: taken whole or refused
// whole, never a part of it.
#include "PasteTable.h"

#include "receiving/sheet/PastedNumber.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string visible(const QString& text)
{
    QString t = text;
    return t.replace(u'\n', QStringLiteral("\\n")).replace(u'\r', QStringLiteral("\\r")).replace(u'\t', QStringLiteral("\\t")).toStdString();
}

} // namespace

// The texts of the paste table, each into a field of each kind holding 1500,
// over the whole, over "500", at the end and in front: what the field shows
// then, or why it refuses the text whole.
TEST(PastedNumber, TakenWholeOrRefusedWhole)
{
    using namespace pastetable;
    for (const Row& row : kRows)
        for (const Kind kind : {Kind::Amount, Kind::Count, Kind::Weight, Kind::PanelWeight}) {
            const QString text = textOf(row.text);
            SCOPED_TRACE(visible(text) + " " + nameOf(row.selection) + " of " + nameOf(kind) + " " + fieldText(kind).toStdString());
            const auto [from, length] = selectionOf(kind, row.selection);
            const TPastedNumber r = PasteNumber(targetOf(kind), fieldText(kind), from, length, text);
            const Outcome& want = row.of(kind);
            EXPECT_EQ(int(r.refusal), int(want.why));
            if (want.shown) {
                EXPECT_EQ(r.text.toStdString(), want.shown);
            }
        }
}

// A pasted number replaces the selection and brings its own sign; the caret
// stands right after what was pasted. In the currency edit the sign is the
// whole number's (a selection behind the field's '-' keeps it unless the
// paste brings one), the zero of no number and the separators are the
// field's own, and a pasted point takes the place of the decimals right of
// the caret; decimals it cannot show are refused, not cut.
TEST(PastedNumber, ReplacesTheSelectionWithItsSign)
{
    const TPasteTarget amount = TPasteTarget::currency(0, true, 14);
    const TPasteTarget twoDecimals = TPasteTarget::currency(2, false, 18);
    const TPasteTarget count = TPasteTarget::typed(CountKind);
    const TPasteTarget weight = TPasteTarget::typed(WeightKind);
    struct Case {
        const TPasteTarget* target;
        const char* held;
        int from, length; // the selection; without one (length 0) the caret at `from`
        const char* pasted;
        const char* want; // nullptr: refused
        int cursor;       // taken: the caret after it; refused: the reason
    };
    const int sign = int(TPasteRefusal::MisplacedSign);
    const Case cases[] = {
        {&amount, "1,500", 0, 5, "-300", "-300", 4},
        {&amount, "1,500", 0, 5, "-1,500\r\n", "-1,500", 6},
        {&amount, "-1,500", 0, 6, "300", "300", 3},
        {&amount, "-1,500", 0, 6, "+300", "300", 3},
        {&amount, "-1,500", 1, 5, "-300", "-300", 4}, // the field's own '-' not selected
        {&amount, "-1,500", 1, 5, "300", "-300", 4},
        {&amount, "-1,500", 1, 5, "+300", "300", 3},
        {&amount, "-1,500", 0, 0, "3", nullptr, sign}, // in front of the field's sign
        {&amount, "-1,500", 6, 0, "-3", nullptr, sign},
        {&amount, "1,500", 0, 3, "-3", "-300", 2}, // "1,5" selected
        {&amount, "1,500", 2, 2, "300", "13,000", 5}, // "50" selected
        {&amount, "1,500", 2, 2, "-3", nullptr, sign},
        {&amount, "1,500", 1, 0, "2", "12,500", 2},
        {&amount, "1,500", 0, 0, "-", "-1,500", 1}, // in front of the digits: their sign
        {&amount, "-1,500", 1, 0, "+", "1,500", 0},
        {&amount, "0", 1, 0, "-12", "-12", 3}, // the zero of no number
        {&amount, "0", 0, 0, "5", "50", 1},
        {&amount, "12,345,678,901,234", 0, 0, "-5", nullptr, int(TPasteRefusal::TooLarge)},
        {&amount, "0", 1, 0, "-12345678901234", "-12,345,678,901,234", 19}, // the sign is no digit
        {&amount, "0", 1, 0, "2.0", nullptr, int(TPasteRefusal::Point)},
        {&twoDecimals, "0.00", 1, 0, "-1.5", "-1.50", 4},
        {&twoDecimals, "0.00", 1, 0, "7", "7.00", 1},
        {&twoDecimals, "12.34", 2, 0, "3.5", "123.50", 5},
        {&twoDecimals, "12.34", 3, 2, "5", "12.50", 4},
        {&twoDecimals, "0.00", 2, 0, "5", "0.50", 3}, // 0.500
        {&twoDecimals, "12.34", 3, 0, "5", nullptr, int(TPasteRefusal::Decimals)}, // 12.534
        {&twoDecimals, "0.00", 1, 0, "2.675", nullptr, int(TPasteRefusal::Decimals)},
        {&twoDecimals, "0.00", 1, 0, "1.2.3", nullptr, int(TPasteRefusal::NoNumber)},
        {&twoDecimals, "0.00", 1, 0, "123456789012345", "123456789012345.00", 15}, // 18 characters
        {&twoDecimals, "0.00", 1, 0, "1234567890123456", nullptr, int(TPasteRefusal::TooLarge)},
        {&count, "1500", 0, 4, "+300", "300", 3},
        {&count, "1500", 0, 4, "-300", nullptr, int(TPasteRefusal::Negative)},
        {&count, "1500", 1, 2, "3", "130", 2},
        {&count, "1500", 1, 2, "-3", nullptr, sign},
        {&count, "15", 2, 0, "3", "153", 3},
        {&count, "", 0, 0, "2147483647", "2147483647", 10},
        {&count, "", 0, 0, "2147483648", nullptr, int(TPasteRefusal::TooLarge)},
        {&count, "", 0, 0, ",300", nullptr, int(TPasteRefusal::NoNumber)},
        {&count, "", 0, 0, "\xEF\xBC\x93", nullptr, int(TPasteRefusal::NoNumber)}, // a full-width digit
        {&weight, "2.5", 0, 3, "1.25", "1.25", 4},
        {&weight, "2.5", 0, 3, "-1", nullptr, int(TPasteRefusal::Negative)},
        {&weight, "", 0, 0, "2.675", "2.675", 5}, // rounded once, where the cell takes it
        {&weight, "", 0, 0, "9999999.995", nullptr, int(TPasteRefusal::TooLarge)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(visible(QString::fromUtf8(c.pasted)) + " into " + c.held + " at " + std::to_string(c.from) + "+"
                     + std::to_string(c.length));
        const TPastedNumber r = PasteNumber(*c.target, QString::fromUtf8(c.held), c.from, c.length, QString::fromUtf8(c.pasted));
        if (c.want) {
            ASSERT_TRUE(r.taken()) << int(r.refusal);
            EXPECT_EQ(r.text.toStdString(), c.want);
            EXPECT_EQ(r.cursor, c.cursor);
        } else {
            EXPECT_EQ(int(r.refusal), c.cursor);
        }
    }
}

// One cell of a spreadsheet, trimmed of the blanks and line breaks around its
// value; a tab or a line break between values makes it several cells, and
// nothing but blanks is nothing to take.
TEST(PastedNumber, OneCellTrimmedOfBlanksAndLineBreaks)
{
    struct Case {
        const char* text;
        const char* taken; // nullptr: refused
        TPasteRefusal why;
    } const cases[] = {
        {"5", "5", TPasteRefusal::None},
        {"5\r\n", "5", TPasteRefusal::None},
        {"5\r", "5", TPasteRefusal::None},
        {"5\n\n", "5", TPasteRefusal::None},
        {"\r\n 5 \r\n", "5", TPasteRefusal::None},
        {"\xE3\x80\x80" "5\xC2\xA0", "5", TPasteRefusal::None}, // an ideographic space, a no-break space
        {"", nullptr, TPasteRefusal::Empty},
        {" \r\n", nullptr, TPasteRefusal::Empty},
        {"5\t7", nullptr, TPasteRefusal::SeveralCells},
        {"5\t", nullptr, TPasteRefusal::SeveralCells}, // an empty cell beside it
        {"\t5", nullptr, TPasteRefusal::SeveralCells},
        {"5\r\n7\r\n", nullptr, TPasteRefusal::SeveralCells},
        {"5\xE2\x80\xA8" "7", nullptr, TPasteRefusal::SeveralCells}, // a line separator
        {"-5\t7", nullptr, TPasteRefusal::SeveralCells},
        {"1 500", nullptr, TPasteRefusal::NoNumber},
    };
    for (const TPasteTarget& target : {TPasteTarget::typed(CountKind), TPasteTarget::currency(0, true, 14)})
        for (const Case& c : cases) {
            SCOPED_TRACE(visible(QString::fromUtf8(c.text)) + (target.formatted ? " into an amount" : " into a count"));
            const TPastedNumber r = PasteNumber(target, QString(), 0, 0, QString::fromUtf8(c.text));
            EXPECT_EQ(int(r.refusal), int(c.why));
            if (c.taken) {
                EXPECT_EQ(r.text.toStdString(), c.taken);
            }
        }
    // In front of a negative amount's sign, a row of cells is still a row.
    EXPECT_EQ(PasteNumber(TPasteTarget::currency(0, true, 14), QStringLiteral("-5"), 0, 0, QStringLiteral("1\t2")).refusal,
              TPasteRefusal::SeveralCells);
}

// A text of a million digits is refused as one number too large, read once.
TEST(PastedNumber, ALargeTextIsRefusedWhole)
{
    const QString digits = QStringLiteral("1234567890").repeated(100000);
    for (const TPasteTarget& t : {TPasteTarget::currency(0, true, 14), TPasteTarget::typed(CountKind), TPasteTarget::typed(WeightKind)})
        EXPECT_EQ(PasteNumber(t, QStringLiteral("0"), 0, 1, digits).refusal, TPasteRefusal::TooLarge);
    EXPECT_EQ(PasteNumber(TPasteTarget::typed(CountKind), QString(), 0, 0, QStringLiteral("abcdefghij").repeated(100000)).refusal,
              TPasteRefusal::NoNumber);
}
