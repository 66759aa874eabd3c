// Text, date and number exports, through the dlopened library.
#include "utility_lib/tests/QelLibrary.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>
#include <iconv.h>
#include <limits>
#include <locale.h>
#include <map>
#include <wctype.h>

namespace {

class QelText : public ::testing::Test {
protected:
    QelLibrary lib;
};

TEST_F(QelText, BufferStyleZeroesLenPlusOneBytesAndCopiesAtMostLen)
{
    GuardedBuffer b3(3);
    lib->QEL_GetDigitEx(b3.ref(), "a1b2c3d4", 3);
    EXPECT_EQ(b3.raw(), std::string("123\0", 4));

    GuardedBuffer b0(0);
    lib->QEL_GetDigitEx(b0.ref(), "a1b2c3d4", 0);
    EXPECT_EQ(b0.raw(), std::string("\0", 1));

    GuardedBuffer b10(10);
    lib->QEL_GetDigitEx(b10.ref(), "a1b2c3d4", 10);
    EXPECT_EQ(b10.raw(), std::string("1234") + std::string(7, '\0'));

    GuardedBuffer untouched(4);
    lib->QEL_GetDigitEx(untouched.ref(), "a1b2", -1);
    lib->QEL_GetDigitEx(untouched.ref(), "a1b2", std::numeric_limits<int32_t>::min());
    EXPECT_EQ(untouched.raw(), "xxxxx");

    // Len + 1 counts in 32 bits: the largest Len clears nothing, only the text
    // and its zero byte go in; an empty text writes nothing at all.
    GuardedBuffer largest(8);
    lib->QEL_GetDigitEx(largest.ref(), "a1b2", std::numeric_limits<int32_t>::max());
    EXPECT_EQ(largest.raw(), std::string("12\0xxxxxx", 9));
    lib->QEL_GetPrintableHangeulDataEx(largest.ref(), "", std::numeric_limits<int32_t>::max());
    EXPECT_EQ(largest.raw(), std::string("12\0xxxxxx", 9));

    for (GuardedBuffer* b : {&b3, &b0, &b10, &untouched, &largest})
        EXPECT_TRUE(b->guardsIntact());
}

TEST_F(QelText, AllocatingStyleHandsOutAFreshTextPerCall)
{
    char* first = nullptr;
    char* second = nullptr;
    lib->QEL_GetDigit(&first, "a1b2c3d4");
    lib->QEL_GetDigit(&second, "x9");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(first, "1234");
    EXPECT_STREQ(second, "9");
    EXPECT_EQ(lib.Alloc(lib->QEL_GetDigit, static_cast<const char*>(nullptr)), "");
    lib->QEL_GetDigit(nullptr, "123"); // no target: nothing happens
}

struct FormatCase {
    const char* name;
    std::string input;
    int32_t arg; // Mask or Index where the export has one
    std::string expected;
};

// Each formatting export and its Ex partner give the same text.
std::string Format(const QelLibrary& lib, const FormatCase& c, bool ex)
{
    const std::string n = c.name;
    const char* s = c.input.c_str();
    GuardedBuffer b(256);
    std::string r;
    if (n == "FmtStrDate")
        ex ? lib->QEL_FmtStrDateEx(b.ref(), s, 256) : void(r = lib.Alloc(lib->QEL_FmtStrDate, s));
    else if (n == "s_FmtHanDate")
        ex ? lib->QEL_s_FmtHanDateEx(b.ref(), s, 256) : void(r = lib.Alloc(lib->QEL_s_FmtHanDate, s));
    else if (n == "FmtSaupJaNo")
        ex ? lib->QEL_FmtSaupJaNoEx(b.ref(), s, c.arg, 256) : void(r = lib.Alloc(lib->QEL_FmtSaupJaNo, s, c.arg));
    else if (n == "FmtZipCode")
        ex ? lib->QEL_FmtZipCodeEx(b.ref(), s, 256) : void(r = lib.Alloc(lib->QEL_FmtZipCode, s));
    else if (n == "FmtPhoneNumber")
        lib->QEL_FmtPhoneNumber(b.ref(), s, 256);
    else if (n == "GetDigit")
        ex ? lib->QEL_GetDigitEx(b.ref(), s, 256) : void(r = lib.Alloc(lib->QEL_GetDigit, s));
    else if (n == "PrintableHangeul")
        ex ? lib->QEL_GetPrintableHangeulDataEx(b.ref(), s, c.arg)
           : void(r = lib.Alloc(lib->QEL_GetPrintableHangeulData, s, c.arg));
    EXPECT_TRUE(b.guardsIntact()) << n;
    if (ex && c.arg < 0) { // a negative Index as Len: the buffer is left alone
        EXPECT_EQ(b.raw(), std::string(257, 'x'));
        return c.expected;
    }
    return ex || n == "FmtPhoneNumber" ? b.text() : r;
}

TEST_F(QelText, FormattingExportsAndTheirExPartners)
{
    const std::string ga = K("가나다");
    const std::vector<FormatCase> cases = {
        {"FmtStrDate", "2024.01.05", 0, "2024-01-05"},
        {"FmtStrDate", "12345", 0, "12345"},
        {"FmtStrDate", "202401", 0, "2024-01"},
        {"FmtStrDate", "20241399", 0, "2024-13-99"},
        {"FmtStrDate", "2024-01-05 13:30:59", 0, "2024-01-05 13:30:59"},
        {"s_FmtHanDate", "20240105133059", 0, K("2024년 01월 05일 13시 30분 59초")},
        {"s_FmtHanDate", "2024-01", 0, K("2024년 01월")},
        {"s_FmtHanDate", "20240105", 0, K("2024년 01월 05일")},
        {"s_FmtHanDate", "2024", 0, "2024"},
        {"FmtSaupJaNo", "1234567890", 0, "123-45-67890"},
        {"FmtSaupJaNo", "8001011234567", 1, "800101-1******"},
        {"FmtSaupJaNo", "800101-1234567", 2, "800101-1234567"},
        {"FmtSaupJaNo", "12-34", 1, "12-34"},
        {"FmtZipCode", " 123456 ", 0, "123-456"},
        {"FmtZipCode", "123-456", 0, "123-456"},
        {"FmtZipCode", "12345", 0, "12345"},
        {"FmtZipCode", "\t12345a\n", 0, "123-45a"},
        {"FmtPhoneNumber", "0212345678", 0, "02-1234-5678"},
        {"FmtPhoneNumber", "031 123 4567", 0, "031-123-4567"},
        {"FmtPhoneNumber", "01012345678", 0, "010-1234-5678"},
        {"FmtPhoneNumber", "12345678", 0, "12345678"},
        {"FmtPhoneNumber", "050512345678", 0, "0505-1234-5678"},
        {"FmtPhoneNumber", "(02) 123-4567", 0, "02-123-4567"},
        {"FmtPhoneNumber", "tel 1-2", 0, "12"},
        {"GetDigit", "a1b2c3d4", 0, "1234"},
        {"PrintableHangeul", ga, 3, K("가")},
        {"PrintableHangeul", ga, 4, K("가나")},
        {"PrintableHangeul", ga, 6, ga},
        {"PrintableHangeul", ga, 9, ga},
        {"PrintableHangeul", ga, 0, ""},
        {"PrintableHangeul", "a" + K("가"), 2, "a"},
        {"PrintableHangeul", "abc", -4, ""},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.input + " " + std::to_string(c.arg));
        EXPECT_EQ(Format(lib, c, false), c.expected);
        EXPECT_EQ(Format(lib, c, true), c.expected);
    }
}

TEST_F(QelText, TruthValues)
{
    struct Case { const char* s; int ddd, cell, email; };
    const Case cases[] = {
        {"0212345", 0, 0, 0},      {"02123456", 1, 0, 0},     {"02-12345", 1, 0, 0},
        {"010-123-456", 0, 1, 0},  {"01012345", 0, 0, 0},     {"a@bc.de", 0, 0, 1},
        {"a@b.cd", 0, 0, 0},       {"a@abc.d", 0, 0, 0},      {"a..b@bc.de", 0, 0, 0},
        {"a@bc.de@xy", 0, 0, 0},   {"@bc.de", 0, 0, 0},       {"", 0, 0, 0},
        {"0505-1234567", 1, 0, 0}, {"x_y-z.w@ab-c.de", 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        EXPECT_EQ(lib->IsDDD(c.s), c.ddd);
        EXPECT_EQ(lib->IsCellular(c.s), c.cell);
        EXPECT_EQ(lib->IsValidEmail(c.s), c.email);
    }
    EXPECT_EQ(lib->IsDDD(nullptr), 0);

    EXPECT_EQ(lib->QEL_CheckValidDate("20230229"), '0');
    EXPECT_EQ(lib->QEL_CheckValidDate("2024-02-29"), '1');
    EXPECT_EQ(lib->QEL_CheckValidDate("00010101"), '1');
    EXPECT_EQ(lib->QEL_CheckValidDate("00000101"), '0');
    EXPECT_EQ(lib->QEL_CheckValidDate("2024-1-5"), '0');
    EXPECT_EQ(lib->QEL_CheckValidDate(nullptr), '0');

    EXPECT_EQ(lib->QEL_IsAlphaNumeric(""), '1');
    EXPECT_EQ(lib->QEL_IsAlphaNumeric("abcXYZ019"), '1');
    EXPECT_EQ(lib->QEL_IsAlphaNumeric("ab-1"), '0');
    EXPECT_EQ(lib->QEL_IsAlphaNumeric(K("가").c_str()), '0');
}

TEST_F(QelText, ReplaceIgnoresCaseAtCharacterBoundariesOnly)
{
    auto rep = [&](const std::string& s, const std::string& o, const std::string& n) {
        const std::string a = lib.Alloc(lib->QEL_GetStrReplace, s.c_str(), o.c_str(), n.c_str());
        GuardedBuffer b(64);
        lib->QEL_GetStrReplaceEx(b.ref(), s.c_str(), o.c_str(), n.c_str(), 64);
        EXPECT_EQ(a, b.text());
        return a;
    };
    EXPECT_EQ(rep("abAB", "a", "x"), "xbxB");
    EXPECT_EQ(rep("Hello hello", "HELLO", "bye"), "bye bye");
    EXPECT_EQ(rep("aaa", "a", "aa"), "aaaaaa");
    EXPECT_EQ(rep("abc", "", "x"), "abc");
    // 0x81 0x41 is one character: its trail byte is no 'A'.
    EXPECT_EQ(rep(K("갂"), "a", "x"), K("갂"));
    EXPECT_EQ(rep(K("갂A"), "a", "x"), K("갂") + "x");
    EXPECT_EQ(rep(K("ａｂ"), K("Ａ"), "x"), "x" + K("ｂ"));
    EXPECT_EQ(rep(K("가나다"), K("나"), "-"), K("가") + "-" + K("다"));
    // A long text of double-byte characters only: "나" found where it stands,
    // never across two characters ("가나" is B0 A1 B3 AA; "A1 B3" is no match).
    std::string longText, expected;
    for (int i = 0; i < 20000; ++i) {
        longText += K("가나");
        expected += K("가") + "-";
    }
    EXPECT_EQ(lib.Alloc(lib->QEL_GetStrReplace, longText.c_str(), K("나").c_str(), "-"), expected);
    EXPECT_EQ(lib.Alloc(lib->QEL_GetStrReplace, longText.c_str(), "\xA1\xB3", "-"), longText);

    auto reps = [&](const char* s, std::vector<const char*> olds, std::vector<const char*> news) {
        const std::string a = lib.Alloc(lib->QEL_GetStrReplaces, s, olds.data(), int32_t(olds.size()) - 1,
                                        static_cast<const char* const*>(news.data()), int32_t(news.size()) - 1);
        GuardedBuffer b(64);
        lib->QEL_GetStrReplacesEx(b.ref(), s, olds.data(), int32_t(olds.size()) - 1, news.data(),
                                  int32_t(news.size()) - 1, 64);
        EXPECT_EQ(a, b.text());
        EXPECT_TRUE(b.guardsIntact());
        return a;
    };
    EXPECT_EQ(reps("abAB", {"a", "B"}, {"x"}), "xxxx");
    EXPECT_EQ(reps("abAB", {"a", "B"}, {"1", "2"}), "1212");
    EXPECT_EQ(reps("abc", {"a", "b", "c"}, {"1", "2"}), "12c");
    EXPECT_EQ(reps("abc", {"a"}, {}), "abc");
    EXPECT_EQ(reps("abc", {}, {"x"}), "abc");
    EXPECT_EQ(reps("ab", {"a", nullptr}, {"b", "z"}), "bb");
}

// The oracle: every double-byte character of code page 949 with its upper case
// by the C library (towupper of the C.UTF-8 locale), both as glibc iconv gives
// them; only characters whose upper case is a double-byte character again.
std::map<std::string, std::string> UpperCaseOracle()
{
    std::map<std::string, std::string> upper;
    iconv_t dec = iconv_open("WCHAR_T", "CP949");
    iconv_t enc = iconv_open("CP949", "WCHAR_T");
    locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    EXPECT_NE(loc, static_cast<locale_t>(nullptr));
    auto conv = [](iconv_t cd, const char* in, size_t n, std::string& out) {
        char buf[16];
        char* i = const_cast<char*>(in);
        char* o = buf;
        size_t il = n, ol = sizeof buf;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &i, &il, &o, &ol) == static_cast<size_t>(-1) || il)
            return false;
        out.assign(buf, sizeof buf - ol);
        return true;
    };
    for (int lead = 0x81; loc && lead <= 0xFE; ++lead)
        for (int trail = 0x41; trail <= 0xFE; ++trail) {
            const std::string c{static_cast<char>(lead), static_cast<char>(trail)};
            std::string w, back;
            if (!conv(dec, c.data(), 2, w) || w.size() != sizeof(wchar_t))
                continue;
            wchar_t wc;
            std::memcpy(&wc, w.data(), sizeof wc);
            const wchar_t up = static_cast<wchar_t>(towupper_l(static_cast<wint_t>(wc), loc));
            upper[c] = c;
            if (up != wc && conv(enc, reinterpret_cast<const char*>(&up), sizeof up, back) && back.size() == 2)
                upper[c] = back;
        }
    if (loc)
        freelocale(loc);
    iconv_close(dec);
    iconv_close(enc);
    return upper;
}

TEST_F(QelText, CaseFoldingOfEveryDoubleByteCharacterFollowsTowupper)
{
    const auto upper = UpperCaseOracle();
    ASSERT_GT(upper.size(), 17000u); // the whole code page
    GuardedBuffer b(8);
    auto matches = [&](const std::string& text, const std::string& pattern) {
        lib->QEL_GetStrReplaceEx(b.ref(), text.c_str(), pattern.c_str(), "*", 8);
        return b.text() == "*";
    };
    int cased = 0;
    const std::string* previous = nullptr;
    for (const auto& [c, up] : upper) {
        if (up != c) {
            ++cased;
            EXPECT_TRUE(matches(c, up)) << std::hex << (0xFF & c[0]) << (0xFF & c[1]);
            EXPECT_TRUE(matches(up, c)) << std::hex << (0xFF & c[0]) << (0xFF & c[1]);
        }
        // Neighbours in code order fold together exactly when their upper cases agree.
        if (previous) {
            EXPECT_EQ(matches(c, *previous), up == upper.at(*previous))
                << std::hex << (0xFF & c[0]) << (0xFF & c[1]);
        }
        previous = &c;
    }
    EXPECT_GT(cased, 100); // full-width Latin, Greek, Cyrillic, Roman numerals, ...
    EXPECT_TRUE(b.guardsIntact());
    // ð (A9 A3) is the small form of Ð (A8 A2), not of ª (A8 A3).
    EXPECT_TRUE(matches("\xA9\xA3", "\xA8\xA2"));
    EXPECT_FALSE(matches("\xA8\xA3", "\xA9\xA3"));
}

TEST_F(QelText, GetNumericKeepsOneLibraryWideResult)
{
    const char* first = lib->GetNumeric("a1b2");
    EXPECT_STREQ(first, "12");
    const char* second = lib->GetNumeric("x9y");
    EXPECT_STREQ(second, "9");
    EXPECT_STREQ(first, "9");
    EXPECT_STREQ(lib->GetNumeric(nullptr), "");
    const std::string longDigits(5000, '7');
    EXPECT_EQ(std::string(lib->GetNumeric(longDigits.c_str())), longDigits);
}

TEST_F(QelText, GetNumericKeepsItsResultAtOneAddressUpTo16MiB)
{
    const char* first = lib->GetNumeric("a1");
    // Around the first buffer's size, far beyond it, and short again.
    for (size_t n : {1023u, 1024u, 5000u, 3u << 20, 2u, 9u << 20}) {
        std::string text, digits;
        for (size_t i = 0; i < n; ++i) {
            digits += char('0' + i % 10);
            text += "x";
            text += digits.back();
        }
        EXPECT_EQ(lib->GetNumeric(text.c_str()), first) << n;
        EXPECT_EQ(std::strlen(first), n);
        EXPECT_TRUE(first == digits) << n;
    }
}

// Past the size its one address can hold, a result is refused with the empty
// text at that address; a text returned before, long or short, always shows
// the latest result and never points to memory the library has given back.
TEST_F(QelText, GetNumericRefusesWhatItsOneAddressCannotHold)
{
    constexpr size_t kLimit = size_t(16) << 20; // digits and the zero byte
    const char* first = lib->GetNumeric("a1");
    const char* previous = first;
    struct {
        size_t digits;
        bool whole;
    } cases[] = {{kLimit - 1, true}, {kLimit, false}, {kLimit + 4096, false}, {3 * kLimit, false}, {2, true},
                 {kLimit + 1, false}, {kLimit - 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        const std::string digits(c.digits, '7');
        const char* p = lib->GetNumeric(digits.c_str());
        EXPECT_EQ(p, first);
        // The text of the call before shows this result.
        const size_t shown = std::strlen(previous);
        EXPECT_EQ(shown, c.whole ? c.digits : 0u);
        previous = p;
    }
    EXPECT_STREQ(lib->GetNumeric("x4y2"), "42");
    EXPECT_STREQ(first, "42");
}

TEST_F(QelText, DateValueFormatting)
{
    const double jan5 = 45296.75; // 2024-01-05 18:00
    EXPECT_EQ(lib.Alloc(lib->QEL_d_FmtHanDate, jan5), K("2024년 01월 05일"));
    EXPECT_EQ(lib.Alloc(lib->QEL_d_FmtHanDate, 0.0), K("1899년 12월 30일"));
    EXPECT_EQ(lib.Alloc(lib->QEL_d_FmtHanDate, -1.5), K("1899년 12월 29일"));
    EXPECT_EQ(lib.Alloc(lib->QEL_d_FmtHanDate, -693593.0), K("0001년 01월 01일"));
    for (double bad : {std::nan(""), 1e300, -1e300, std::numeric_limits<double>::infinity(), -693594.0})
        EXPECT_EQ(lib.Alloc(lib->QEL_d_FmtHanDate, bad), "") << bad;

    GuardedBuffer b(6);
    lib->QEL_d_FmtHanDateEx(b.ref(), jan5, 6);
    EXPECT_EQ(b.raw(), K("2024년").substr(0, 6) + std::string(1, '\0'));
    EXPECT_TRUE(b.guardsIntact());
}

TEST_F(QelText, TextToDateStoresOnlyRealDates)
{
    auto convert = [&](const char* s) {
        double value = -12345.0;
        double* target = &value;
        lib->QEL_CvtStrToDate(&target, s);
        return value;
    };
    EXPECT_EQ(convert("2024-01-05"), 45296.0);
    EXPECT_EQ(convert("20240105"), 45296.0);
    EXPECT_EQ(convert("2024/01/05"), 45296.0);
    EXPECT_EQ(convert(" 2024-1-5 "), 45296.0);
    EXPECT_EQ(convert("24-1-5"), 45296.0);
    // 8 bytes with 6 digits: "2024-15" is no date; the target stays as it was.
    EXPECT_EQ(convert("2024/1/5"), -12345.0);
    EXPECT_EQ(convert("2023-02-29"), -12345.0);
    EXPECT_EQ(convert("not a date"), -12345.0);
    EXPECT_EQ(convert(""), -12345.0);
    EXPECT_EQ(convert(nullptr), -12345.0);
    EXPECT_EQ(convert("2024-01-05x"), -12345.0);

    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    const double partial = convert("3-4");
    char* text = nullptr;
    lib->QEL_d_FmtHanDate(&text, partial);
    EXPECT_EQ(std::string(text), K(std::to_string(tm.tm_year + 1900) + "년 03월 04일"));

    lib->QEL_CvtStrToDate(nullptr, "2024-01-05");
    double* none = nullptr;
    lib->QEL_CvtStrToDate(&none, "2024-01-05");
}

} // namespace

namespace {

// The replace exports need a small constant factor of their input's size: the
// result built beside the text, and the block handed out (16 MiB of input).
TEST(QelMemory, ReplaceTakesASmallConstantFactorOfItsInput)
{
    for (const char* which : {"replace", "replaces"}) {
        const std::string command =
            std::string(QEL_MEM_PROBE) + " '" + QelLibrary::DefaultPath() + "' " + which + " 16";
        FILE* probe = popen(command.c_str(), "r");
        ASSERT_NE(probe, nullptr);
        double ratio = -1;
        const int read = std::fscanf(probe, "%lf", &ratio);
        EXPECT_EQ(pclose(probe), 0) << which;
        ASSERT_EQ(read, 1) << which;
        std::printf("%s: peak growth %.2f x the input\n", which, ratio);
        EXPECT_LT(ratio, 4.0) << which;
    }
}

// GetNumeric under an address-space limit (ulimit -v), in a process of its
// own: the host keeps its address space, a 64 MiB result (more than the one
// address holds) is the empty text at that address, and a short one is there
// again.
TEST(QelMemory, GetNumericLeavesTheHostItsAddressSpace)
{
    const std::string command = std::string(QEL_MEM_PROBE) + " '" + QelLibrary::DefaultPath() + "' numeric 64";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

} // namespace
