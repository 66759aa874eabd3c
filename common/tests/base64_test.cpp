/*
 * Checks EncodeBase64 and DecodeBase64: padding, lenient decoding of the final bits and unknown
 * characters, the fixed exception message, and a long binary round trip.
 */
#include "common/Base64.h"

#include <gtest/gtest.h>

TEST(Base64, EncodesAndDecodes)
{
    EXPECT_EQ(EncodeBase64("abc"), "YWJj");
    EXPECT_EQ(EncodeBase64("abcd"), "YWJjZA==");
    EXPECT_EQ(EncodeBase64("abcde"), "YWJjZGU=");
    EXPECT_EQ(EncodeBase64(""), "");
    EXPECT_EQ(DecodeBase64("YWJjZA=="), "abcd");
    // 'B' differs from 'A' only in low bits that padding discards, so the text still decodes to
    // "abcd".
    EXPECT_EQ(DecodeBase64("YWJjZB=="), "abcd");
    EXPECT_EQ(DecodeBase64("YWJjZGU="), "abcde");
    EXPECT_EQ(DecodeBase64(""), "");
    EXPECT_EQ(DecodeBase64("AAA="), std::string(2, '\0'));
}

TEST(Base64, WrongLengthRaisesTheFixedMessage)
{
    try {
        // Five characters is not a whole number of four-character groups, so decoding throws.
        DecodeBase64("YWJjZ");
        FAIL() << "no exception";
    } catch (const Base64Error& e) {
        EXPECT_STREQ(e.what(), "Base64: Incorrect string format");
    }
}

TEST(Base64, LongBinaryTextRoundTripsOnOneLine)
{
    std::string all;
    for (int i = 0; i < 1000; ++i)
        all += static_cast<char>(i * 7);
    const std::string enc = EncodeBase64(all);
    EXPECT_EQ(enc.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(DecodeBase64(enc), all);
    // Unknown characters count as 63 and are never refused.
    EXPECT_EQ(DecodeBase64("////"), DecodeBase64("?? \n"));
}
