/*
 * Checks the value conversions of db/SqlValues.h without a database. Empty text goes in as NULL,
 * and date texts go in only in their strict digit forms, with DbError for anything else. Dates
 * come back out as plain digit strings, and numbers come out without trailing zeros. prefixEnd
 * gives the exclusive upper bound of the key range of a prefix.
 */
#include "db/DbError.h"
#include "db/SqlValues.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace vln::db;

TEST(SqlValues, EmptyTextIsNull)
{
    EXPECT_TRUE(textValue(QString()).isNull());
    // Only length zero counts as empty: a lone blank stays a value.
    EXPECT_TRUE(textValue(QStringLiteral("")).isNull());
    EXPECT_EQ(textValue(QStringLiteral(" ")).toString(), QStringLiteral(" "));
    EXPECT_EQ(textValue(QStringLiteral("가")).toString(), QStringLiteral("가"));
}

TEST(SqlValues, DatesGoInExplicitly)
{
    EXPECT_EQ(dateValue(QStringLiteral("20240315")).toString(), QStringLiteral("2024-03-15"));
    EXPECT_TRUE(dateValue(QString()).isNull());
    EXPECT_EQ(dateTimeValue(QStringLiteral("20240315140509")).toString(), QStringLiteral("2024-03-15 14:05:09"));
    // dateTimeValue also takes an 8-digit date and sets the time to midnight.
    EXPECT_EQ(dateTimeValue(QStringLiteral("20240315")).toString(), QStringLiteral("2024-03-15 00:00:00"));
    // These are rejected: 7 digits, a day that the month lacks, the dashed form, month 13,
    // letters, and 9 digits. None of them may be padded, rolled over or read as a partial date.
    for (const char* bad : {"2024031", "20240230", "2024-03-15", "20241301", "abcdefgh", "202403151"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(dateValue(QString::fromLatin1(bad)), DbError);
    }
    // These are rejected: hour 25, 13 digits, and a date and time split by a blank.
    for (const char* bad : {"20240315250000", "2024031514050", "20240315 14:05:09"})
        EXPECT_THROW(dateTimeValue(QString::fromLatin1(bad)), DbError) << bad;
}

TEST(SqlValues, DatesComeOutAsDigits)
{
    const QDate d(2024, 3, 15);
    const QDateTime dt(d, QTime(14, 5, 9));
    EXPECT_EQ(dateText(QVariant(d)), QStringLiteral("20240315"));
    EXPECT_EQ(dateText(QVariant(dt)), QStringLiteral("20240315"));
    // dateText and dateTimeText also accept ISO texts, as a driver may hand dates back as text,
    // and drop the separators.
    EXPECT_EQ(dateText(QStringLiteral("2024-03-15")), QStringLiteral("20240315"));
    EXPECT_EQ(dateText(QStringLiteral("2024-03-15 14:05:09")), QStringLiteral("20240315"));
    EXPECT_EQ(dateTimeText(QVariant(dt)), QStringLiteral("20240315140509"));
    EXPECT_EQ(dateTimeText(QVariant(d)), QStringLiteral("20240315000000"));
    EXPECT_EQ(dateTimeText(QStringLiteral("2024-03-15T14:05:09.000")), QStringLiteral("20240315140509"));
    EXPECT_EQ(dateTimeText(QStringLiteral("2024-03-15")), QStringLiteral("20240315000000"));
    // A typed null or an unparsable text gives an empty string instead of throwing, unlike the
    // input side.
    EXPECT_EQ(dateText(QVariant(QMetaType::fromType<QDate>())), QString());
    EXPECT_EQ(dateText(QStringLiteral("tomorrow")), QString());
}

TEST(SqlValues, NumbersWithoutTrailingZeros)
{
    EXPECT_EQ(valueText(QVariant(2.5)), QStringLiteral("2.5"));
    // A double with a whole value prints as an integer, so 1000.0 matches the integer 1000. A
    // 12-digit value also prints in full, with no exponent.
    EXPECT_EQ(valueText(QVariant(1000.0)), QStringLiteral("1000"));
    EXPECT_EQ(valueText(QVariant(qlonglong(1000))), QStringLiteral("1000"));
    EXPECT_EQ(valueText(QVariant(123456789012.0)), QStringLiteral("123456789012"));
    // A non-numeric value falls through to its plain text, so a date keeps its dashes here, unlike
    // dateText.
    EXPECT_EQ(valueText(QVariant(QDate(2024, 3, 15))), QStringLiteral("2024-03-15"));
    EXPECT_EQ(valueText(QVariant()), QString());
}

// The upper end of the key range of the texts that begin with a prefix.
TEST(SqlValues, PrefixEndIsTheSmallestTextAboveThePrefixsTexts)
{
    // prefixEnd raises the last character by one, so "202406" gives "202407". After '9' comes ':',
    // so a prefix ending in 9 ends in ':'.
    EXPECT_EQ(prefixEnd(QStringLiteral("20240615")), QStringLiteral("20240616"));
    EXPECT_EQ(prefixEnd(QStringLiteral("202406")), QStringLiteral("202407"));
    EXPECT_EQ(prefixEnd(QStringLiteral("20240619")), QStringLiteral("2024061:"));
    // An empty prefix has no upper bound and gives an empty string.
    EXPECT_EQ(prefixEnd(QString()), QString());
    // A trailing U+FFFF cannot be raised, so it is dropped and the character before it is raised
    // instead: "2" plus U+FFFF gives "3".
    EXPECT_EQ(prefixEnd(QStringLiteral("2") + QChar(0xFFFF)), QStringLiteral("3"));
    // Every text that starts with the prefix sorts below the end, including longer keys and one
    // with a non-ASCII character appended. The next prefix sorts at or above it.
    for (const char* inside : {"20240615", "202406150001", "20240615\xef\xbf\xbd"})
        EXPECT_LT(QString::fromUtf8(inside), prefixEnd(QStringLiteral("20240615"))) << inside;
    EXPECT_GE(QStringLiteral("20240616"), prefixEnd(QStringLiteral("20240615")));
}
