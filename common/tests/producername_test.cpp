#include "common/ProducerName.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

namespace {
using vln::u;
} // namespace

TEST(ProducerName, ANameLongerThanTheFieldIsCutToFiveCharacters)
{
    struct Case {
        const char* name;
        const char* cut;
    };
    const Case cases[] = {
        {"가나다라(마바사아)", "가나다라"},   // 18 bytes: its first five end in "(", dropped
        {"가나다라 마바", "가나다라"},        // a blank at the end goes too
        {"가나다라[마", "가나다라"},
        {"가나다라{마", "가나다라"},
        {"가나다라마바", "가나다라마"},       // 12 bytes
        {" 김영수 ", "김영수"},               // fits: trimmed only
        {"가나다라마", "가나다라마"},         // 10 bytes fit
        {"ABCDEFGHIJ", "ABCDEFGHIJ"},         // 10 bytes fit, ten characters
        {"ABCDEFGHIJK", "ABCDE"},
        {"a가나다라마", "a가나다라"},         // 11 bytes
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CutProducerName(u(c.name)), u(c.cut)) << c.name;
}

TEST(ProducerName, ASheetLineKeepsTheFirstFiveCharacters)
{
    EXPECT_EQ(StoredProducerName(u("  홍길동전설의주인공")), u("홍길동전설"));
    EXPECT_EQ(StoredProducerName(u("가나다라마바사")), u("가나다라마"));
    EXPECT_EQ(StoredProducerName(u("a가나다라마")), u("a가나다라"));
    // Five characters, not ten bytes: what the save writes into the lines.
    EXPECT_EQ(StoredProducerName(u("ABCDEFGHIJKL")), u("ABCDE"));
    EXPECT_EQ(StoredProducerName(u("Kim Apple")), u("Kim A"));
    EXPECT_EQ(StoredProducerName(u("김")), u("김"));
}
