/*
 * Table-driven tests for the text routines through their QString forms. Also covers the byte form
 * of DigitsOnly on code page 949 bytes, date validation, truncation beyond 32 bits, and
 * JoinStrings and ReplaceMany edge cases.
 */
#include "common/GpLib.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

namespace {
using vln::u;
}

TEST(GpText, Filters)
{
    struct Case { const char* fn; const char* in; const char* out; };
    // "1-2" stays as it is because only the count of signs is checked, not where they are. "+-1"
    // has two signs, so the result is empty. "2026125" has seven digits, so it comes back
    // unchanged.
    const Case cases[] = {
        {"digits", "2026-12-12", "20261212"},
        {"digits", "", ""},
        {"alnum", "A-1 가", "A1"},
        {"numeric", "-1,234.5", "-1234.5"},
        {"numeric", "+12", "12"},
        {"numeric", "1-2", "1-2"},
        {"numeric", "+-1", ""},
        {"numeric", "1.2.3", ""},
        {"numeric", "12원", "12"},
        {"date", "202612", "2026-12"},
        {"date", "2026/12/05", "2026-12-05"},
        {"date", "2026125", "2026125"},
        {"date", "2026.1", "2026.1"},
        {"blanks", "  a b\tc  ", "ab\tc"},
        {"blanks", "   ", ""},
    };
    for (const Case& c : cases) {
        const QString in = u(c.in);
        QString got;
        const std::string fn = c.fn;
        if (fn == "digits") got = DigitsOnly(in);
        else if (fn == "alnum") got = AlphaNumOnly(in);
        else if (fn == "numeric") got = NumericTextOnly(in);
        else if (fn == "date") got = FormatDateDigitsDash(in);
        else got = RemoveBlanks(in);
        EXPECT_EQ(got, u(c.out)) << c.fn << "(" << c.in << ")";
    }
    // The byte forms agree on code-page-949 input (trail bytes are never digits).
    EXPECT_EQ(DigitsOnly(std::string_view("\xB0\xA1" "1\x81\x41" "2")), "12");
}

TEST(GpText, ValidDates)
{
    struct Case { const char* in; bool ok; };
    // 19000229 fails because 1900 divides by 100 but not by 400. 20000229 passes because 2000
    // divides by 400. 00000000 fails on year 0.
    const Case cases[] = {
        {"20240229", true}, {"20230229", false}, {"00000000", false}, {"2024-02-29", true},
        {"20241301", false}, {"19000229", false}, {"20000229", true}, {"2024022", false},
        {"20241231", true}, {"20240431", false}, {"00010101", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidYYYYMMDD(u(c.in)), c.ok) << c.in;
}

TEST(GpText, TruncToInt64WorksBeyond32Bits)
{
    EXPECT_EQ(TruncToInt64(2.9L), 2);
    EXPECT_EQ(TruncToInt64(-2.9L), -2);
    EXPECT_EQ(TruncToInt64(0.0L), 0);
    // 5000000000 is beyond int32, so this shows the full 64-bit result.
    EXPECT_EQ(TruncToInt64(5000000000.7L), 5000000000LL);
    EXPECT_EQ(TruncToInt64(-3000000000.2L), -3000000000LL);
}

TEST(GpText, JoinAndReplace)
{
    EXPECT_EQ(JoinStrings({"a", "", "b"}, "\r\n"), "a\r\n\r\nb\r\n");
    EXPECT_EQ(JoinStrings({""}, "\r\n"), "\r\n");
    EXPECT_EQ(JoinStrings({}, ","), "");
    EXPECT_EQ(ReplaceMany("a=:X and :x", {":x"}, {"'1'"}), "a='1' and '1'");
    EXPECT_EQ(ReplaceMany("p :a :b", {":a", ":b"}, {"z"}), "p z z");
    // Replacements are not rescanned; later patterns see earlier output.
    EXPECT_EQ(ReplaceMany("aa", {"a", "bb"}, {"b", "c"}), "c");
    // The inserted "aa" is not searched again, so the text does not grow without end.
    EXPECT_EQ(ReplaceMany("a", {"a"}, {"aa"}), "aa");
}
