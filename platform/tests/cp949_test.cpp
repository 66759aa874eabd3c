#include "platform/Cp949.h"

#include <gtest/gtest.h>

using namespace vln;

TEST(Cp949, DecodesTheCasesQtsIbmTableGetsWrong)
{
    EXPECT_EQ(fromCp949(QByteArray("\x81\x41")), QString::fromUtf8("갂"));
    EXPECT_EQ(fromCp949(QByteArray("\xB0\xA1")), QString::fromUtf8("가"));
    EXPECT_EQ(fromCp949(QByteArray("\x5C")), QStringLiteral("\\"));
}

TEST(Cp949, RoundTripsAndCountsBytes)
{
    const QString text = QString::fromUtf8("입하내역등록 A-1\\");
    const QByteArray bytes = toCp949(text);
    EXPECT_EQ(bytes.size(), 6 * 2 + 5);
    EXPECT_EQ(fromCp949(bytes), text);
    EXPECT_EQ(cp949Length(QString::fromUtf8("가나")), 4);
    EXPECT_EQ(toCp949(QString::fromUtf8("갂")), QByteArray("\x81\x41"));
}

TEST(Cp949, CharacterOutsideTheCodePageBecomesQuestionMark)
{
    // U+1F600 (outside the BMP) and U+0100 have no code-page-949 form.
    EXPECT_EQ(toCp949(QString::fromUtf8("a😀b")), QByteArray("a?b"));
    EXPECT_EQ(toCp949(QString::fromUtf8("Ā")), QByteArray("?"));
}

TEST(Cp949, BrokenInputDecodesWithReplacement)
{
    EXPECT_EQ(fromCp949(QByteArray("a\xB0")), QString::fromUtf8("a\uFFFD"));
    EXPECT_TRUE(fromCp949(QByteArray()).isEmpty());
}

// The texts an entry point receives: zero-terminated, a null pointer empty.
TEST(Cp949, EntryTextsAreZeroTerminatedAndMayBeNull)
{
    const char bytes[] = "\xB0\xA1\x00\xB0\xA1";
    EXPECT_EQ(fromCp949(bytes), QString::fromUtf8("가"));
    EXPECT_TRUE(fromCp949(static_cast<const char*>(nullptr)).isEmpty());
}
