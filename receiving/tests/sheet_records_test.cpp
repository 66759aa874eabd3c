// Numbers typed into cells and the weight rounding on the decimal text.
#include "receiving/SheetRecords.h"

#include <gtest/gtest.h>

TEST(SheetRecords, RoundDecimalTextRoundsHalfUpOnTheDigits)
{
    struct Case { const char* in; int decimals; const char* out; };
    const Case cases[] = {
        {"12.35", 1, "12.4"},   {"12.345", 2, "12.35"}, {"12.344", 2, "12.34"}, {"0.05", 1, "0.1"},
        {"9.95", 1, "10"},      {"99.999", 2, "100"},   {"1,234.5", 0, "1235"}, {"-0.05", 1, "-0.1"},
        {"12", 2, "12"},        {" 7.10 ", 2, "7.1"},   {"abc", 2, "0"},        {"", 2, "0"},
        {"1.005", 2, "1.01"}, // binary rounding of 1.005 would give 1.00
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundDecimalText(QString::fromUtf8(c.in), c.decimals), QString::fromUtf8(c.out)) << c.in;
}

TEST(SheetRecords, NumberOfTextIgnoresSeparatorsAndRefusesGarbage)
{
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
    const TMstPart m = MstPartOf(h);
    EXPECT_EQ(m.TotalUnloading, 12345000);
    EXPECT_EQ(m.TotalQuantity, 7);
    EXPECT_EQ(m.CarNo, QStringLiteral("0000"));
}
