// Bank-code exports, through the dlopened library.
#include "utility_lib/tests/QelLibrary.h"

#include <gtest/gtest.h>

namespace {

// Each test gets its own QelLibrary, which loads the library and resolves its exports in the
// constructor.
class QelBank : public ::testing::Test {
protected:
    // Name gives the export a guarded buffer of maxLen + 1 bytes and returns the text up to its
    // first zero byte. The export's return value goes to result when result is given.
    std::string Name(const char* code, int32_t maxLen = 200, int32_t* result = nullptr)
    {
        GuardedBuffer b(maxLen);
        const int32_t n = lib->QEL_GetBankName(code, b.data(), maxLen);
        if (result)
            *result = n;
        EXPECT_TRUE(b.guardsIntact());
        return b.text();
    }
    std::string List(char mode, int32_t* length)
    {
        // MaxLen 4095 leaves the 4096th byte for the terminator, and c_str cuts the string at the
        // first zero byte.
        std::string buf(4096, 'x');
        *length = lib->QEL_GetBankCodeData(mode, buf.data(), 4095);
        return std::string(buf.c_str());
    }
    QelLibrary lib;
};

TEST_F(QelBank, NamesByCode)
{
    int32_t n = 0;
    EXPECT_EQ(Name("02", 200, &n), K("(02)산업은행"));
    // "(02)" is 4 bytes, and the four Hangul characters take 2 bytes each in code page 949, giving
    // 4 + 8 = 12.
    EXPECT_EQ(n, 12);
    // A leading "-" selects the short name, while "+" or no sign selects the full one; surrounding
    // spaces are trimmed.
    EXPECT_EQ(Name("-02"), K("(02)산업"));
    EXPECT_EQ(Name("+02"), K("(02)산업은행"));
    EXPECT_EQ(Name(" 02 "), K("(02)산업은행"));
    EXPECT_EQ(Name("01"), K("(01)한국은행"));
    EXPECT_EQ(Name("96"), K("(96)한국전자금융(주)"));
    EXPECT_EQ(Name("-96"), K("(96)한국전자금융"));
    EXPECT_EQ(Name("05"), K("(05)구-KEB하나은행"));
    EXPECT_EQ(Name("00", 200, &n), "");
    EXPECT_EQ(n, 0);
    EXPECT_EQ(Name(nullptr, 200, &n), "");
    EXPECT_EQ(n, 0);
    EXPECT_EQ(Name("abc"), "");
}

TEST_F(QelBank, Indexes)
{
    // Indexes count table rows from 0 for "01". Surrounding whitespace and a leading "+" are
    // ignored, and any unknown or empty code gives -1.
    EXPECT_EQ(lib->QEL_GetIndexOfBankCode("99"), 84);
    EXPECT_EQ(lib->QEL_GetIndexOfBankCode("01"), 0);
    EXPECT_EQ(lib->QEL_GetIndexOfBankCode("5"), -1);
    EXPECT_EQ(lib->QEL_GetIndexOfBankCode(" 88\t"), 38);
    EXPECT_EQ(lib->QEL_GetIndexOfBankCode("+87"), 77);
    EXPECT_EQ(lib->QEL_GetIndexOfBankCode(""), -1);
    EXPECT_EQ(lib->QEL_GetIndexOfBankCode("+"), -1);
    EXPECT_EQ(lib->QEL_GetIndexOfBankCode("-"), -1);
    EXPECT_EQ(lib->QEL_GetIndexOfBankCode(nullptr), -1);
}

TEST_F(QelBank, ListsOfAllRows)
{
    int32_t longLen = 0, shortLen = 0;
    const std::string longList = List('+', &longLen);
    const std::string shortList = List('-', &shortLen);
    EXPECT_EQ(longLen, int32_t(longList.size()));
    EXPECT_EQ(shortLen, int32_t(shortList.size()));
    // 84 commas mean 85 entries, which agrees with index 84 for "99", the last entry.
    EXPECT_EQ(std::count(longList.begin(), longList.end(), ','), 84);
    EXPECT_EQ(longList.substr(0, K("(01)한국은행,(02)산업은행,").size()), K("(01)한국은행,(02)산업은행,"));
    EXPECT_EQ(shortList.substr(0, K("(01)한국은행,(02)산업,").size()), K("(01)한국은행,(02)산업,"));
    const std::string tail = K(",(98)은행연합회,(99)금융결제원");
    EXPECT_EQ(longList.substr(longList.size() - tail.size()), tail);
    EXPECT_NE(shortList.find(K("(96)한국전자금융,")), std::string::npos);
    EXPECT_NE(longList.find(K("(96)한국전자금융(주),")), std::string::npos);
    // The name export with "+" or "-" alone gives the whole list (no '|' to cut).
    EXPECT_EQ(Name("+", 4095), longList);
    EXPECT_EQ(Name("-", 4095), shortList);

    int32_t other = 0;
    // An unknown mode gives the 3-byte text "-1|".
    EXPECT_EQ(List('A', &other), "-1|");
    EXPECT_EQ(other, 3);
}

TEST_F(QelBank, CopiesAtMostMaxLenAndReturnsTheFullLength)
{
    int32_t full = 0;
    const std::string list = List('+', &full);
    GuardedBuffer b(10);
    EXPECT_EQ(lib->QEL_GetBankCodeData('+', b.data(), 10), full);
    // Only the first 10 bytes are copied before the terminator, but the return value is still the
    // full length.
    EXPECT_EQ(b.raw(), list.substr(0, 10) + std::string(1, '\0'));
    EXPECT_TRUE(b.guardsIntact());

    // Only the low byte of the mode counts.
    GuardedBuffer c(10);
    EXPECT_EQ(lib->QEL_GetBankCodeData(0x7700 | '+', c.data(), 10), full);

    GuardedBuffer none(0);
    // MaxLen 0 writes only the terminator and still returns 12.
    EXPECT_EQ(lib->QEL_GetBankName("02", none.data(), 0), 12);
    EXPECT_EQ(none.raw(), std::string(1, '\0'));
    EXPECT_EQ(lib->QEL_GetBankName("02", none.data(), -1), -1);
    EXPECT_EQ(lib->QEL_GetBankName("02", nullptr, 10), -1);
    EXPECT_EQ(lib->QEL_GetBankCodeData('+', nullptr, 10), -1);
    EXPECT_TRUE(none.guardsIntact());
}

} // namespace
