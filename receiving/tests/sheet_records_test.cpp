// Numbers typed into cells and fields: one rule per kind, rounded half-up on the decimal text.
#include "receiving/sheet/SheetRecords.h"

#include <gtest/gtest.h>

// Traced cases: "9.95" to one decimal carries into the whole part and gives "10", with no trailing
// ".0". "1,234.5" drops the separator and gives "1235". " 7.10 " is trimmed and loses its trailing
// zero to give "7.1". Unreadable or empty text yields "0" rather than failing.
TEST(SheetRecords, RoundDecimalTextRoundsHalfUpOnTheDigits)
{
    struct Case { const char* in; int decimals; const char* out; };
    const Case cases[] = {
        {"12.35", 1, "12.4"},   {"12.345", 2, "12.35"}, {"12.344", 2, "12.34"}, {"0.05", 1, "0.1"},
        {"9.95", 1, "10"},      {"99.999", 2, "100"},   {"1,234.5", 0, "1235"}, {"-0.05", 1, "-0.1"},
        {"12", 2, "12"},        {" 7.10 ", 2, "7.1"},   {"abc", 2, "0"},        {"", 2, "0"},
        {"1.005", 2, "1.01"}, // binary rounding of 1.005 would give 1.00
    };
    // The input text goes into the failure message, so a failing case names itself.
    for (const Case& c : cases)
        EXPECT_EQ(RoundDecimalText(QString::fromUtf8(c.in), c.decimals), QString::fromUtf8(c.out)) << c.in;
}

// One rule per kind of number: what is read, what it is rounded to, how it is shown.
TEST(SheetNumbers, EachKindReadsRoundsAndShowsItsNumbers)
{
    struct Case { const TNumberKind* kind; const char* in; const char* read; const char* shown; };
    // amount2 is a local kind whose cases keep the sign, show two fixed decimals ("-1,234.50"),
    // and turn "-0.001" into "0" shown as "0.00".
    const TNumberKind amount2 = AmountKind(2, true, 14);
    // CountKind accepts only plain non-negative whole numbers up to 2147483647, with commas placed
    // as thousands separators. One more than that, decimals, exponents, signs, letters, empty
    // text, doubled or leading commas all read as no value (nullptr).
    const Case cases[] = {
        {&CountKind, "5", "5", "5"},                     {&CountKind, " 1,234 ", "1234", "1,234"},
        {&CountKind, "007", "7", "7"},                   {&CountKind, "2147483647", "2147483647", "2,147,483,647"},
        {&CountKind, "2147483648", nullptr, nullptr},    {&CountKind, "2.5", nullptr, nullptr},
        {&CountKind, "1e3", nullptr, nullptr},           {&CountKind, "-1", nullptr, nullptr},
        {&CountKind, "7z00", nullptr, nullptr},          {&CountKind, "", nullptr, nullptr},
        {&CountKind, "1,,2", nullptr, nullptr},          {&CountKind, ",12", nullptr, nullptr},
        {&WeightKind, "2.675", "2.68", "2.68"},          {&WeightKind, "1234.5", "1234.5", "1,234.5"},
        {&WeightKind, "1.005", "1.01", "1.01"},          {&WeightKind, "99.999", "100", "100"},
        {&WeightKind, ".5", "0.5", "0.5"},               {&WeightKind, "12.", "12", "12"},
        {&WeightKind, "9999999.995", nullptr, nullptr},  {&WeightKind, "1.2.3", nullptr, nullptr},
        {&PanelWeightKind, "12.35", "12.4", "12.4"},     {&PanelWeightKind, "0.04", "0", "0"},
        {&amount2, "-1234.5", "-1234.5", "-1,234.50"},   {&amount2, "-0.001", "0", "0.00"},
        {&amount2, "2.675", "2.68", "2.68"},
    };
    for (const Case& c : cases) {
        // ParseNumber returns the rounded decimal text, or nothing. The ASSERT ends the test on a
        // mismatch, so an empty optional is never dereferenced below.
        const std::optional<QString> d = ParseNumber(*c.kind, QString::fromLatin1(c.in));
        ASSERT_EQ(d.has_value(), c.read != nullptr) << c.in;
        if (!d)
            continue;
        EXPECT_EQ(*d, QString::fromLatin1(c.read)) << c.in;
        EXPECT_EQ(FormatNumber(*c.kind, *d), QString::fromLatin1(c.shown)) << c.in;
    }
    // While typing: what can still become a number of the kind.
    for (const char* t : {"", "12", "12.", "."})
        EXPECT_TRUE(CanBecomeNumber(WeightKind, QString::fromLatin1(t))) << t;
    // The cases show that a weight takes seven whole digits but not eight. "12345678.9" is refused
    // while typing, and "9999999.995" fails to parse because rounding would make it 10000000.
    for (const char* t : {"1.2.", "1e", "-", "12345678.9"})
        EXPECT_FALSE(CanBecomeNumber(WeightKind, QString::fromLatin1(t))) << t;
    EXPECT_FALSE(CanBecomeNumber(CountKind, QStringLiteral("12.")));
    EXPECT_FALSE(CanBecomeNumber(CountKind, QStringLiteral("9999999999")));
    // DecimalTextOf writes a double as its short decimal text without an exponent: 2.675 stays
    // "2.675", and 1e20 is written out in full.
    EXPECT_EQ(DecimalTextOf(2.675), QStringLiteral("2.675"));
    EXPECT_EQ(DecimalTextOf(1e20), QStringLiteral("100000000000000000000"));
    // TWeight holds hundredths and drops trailing zeros: 268 gives "2.68", 1250 gives "12.5".
    EXPECT_EQ((TWeight{268}).text(), QStringLiteral("2.68"));
    EXPECT_EQ((TWeight{1250}).text(), QStringLiteral("12.5"));
}

TEST(SheetRecords, NumberOfTextIgnoresSeparatorsAndRefusesGarbage)
{
    // NumberOfText returns 0 for any text it cannot read, including "inf", instead of failing.
    EXPECT_EQ(NumberOfText(QStringLiteral("1,234")), 1234);
    EXPECT_EQ(NumberOfText(QStringLiteral(" 5 ")), 5);
    EXPECT_EQ(NumberOfText(QStringLiteral("x")), 0);
    EXPECT_EQ(NumberOfText(QStringLiteral("inf")), 0);
}

TEST(SheetRecords, MstPartCountsVehicleAndQuantity)
{
    THeaderValues h;
    h.totalUnloading = 1234.5;
    h.totalQuantity = 7.4;
    h.carNo = QStringLiteral("0000");
    // MstPartOf turns totalUnloading 1234.5 into 12345000 and totalQuantity 7.4 into the whole
    // number 7; CarNo is copied through as text.
    const TMstPart m = MstPartOf(h);
    EXPECT_EQ(m.TotalUnloading, 12345000);
    EXPECT_EQ(m.TotalQuantity, 7);
    EXPECT_EQ(m.CarNo, QStringLiteral("0000"));
}
