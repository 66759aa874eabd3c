// Producer codes, shipper search, the name cut of sheet lines, and the
// library's connection to the program's database.
#include "ProducerFixture.h"

#include "platform/testing/RecordedBoxes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Suffixes run 000–999, then A00–Z99, and Z99 wraps to 000. A lowercase lead is uppercased, so
// "a05" gives "A06". Inputs not three characters long give "001". Other cases pin the results as
// listed, such as "1AB" to "101" and "#99" to "#00".
TEST(NextProdSuffix, FollowsTheCodeOrder)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"000", "001"}, {"009", "010"}, {"099", "100"}, {"998", "999"}, {"999", "A00"}, {"a05", "A06"},
        {"A99", "B00"}, {"Y99", "Z00"}, {"Z98", "Z99"}, {"Z99", "000"}, {"12", "001"}, {"", "001"},
        {"1234", "001"}, {"1AB", "101"}, {"#99", "#00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextProdSuffix(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

// Without gp.ini the library takes the built-in string, but the embedded
// database is the program's: when it is missing the library says so and makes
// no new, empty one to save producers into.
TEST(ProducerConnection, MissingBuiltInDatabaseIsNotCreated)
{
    // The temporary directory serves as both the gp.ini path and the program folder. No gp.ini
    // exists there.
    QTemporaryDir host;
    TdmVLN008 dm({host.filePath(QStringLiteral("gp.ini")), host.path()});
    vln::testing::RecordedBoxes boxes;
    EXPECT_FALSE(dm.ConnectDatabase(dm.GetConnectionString()));
    const QString file = host.filePath(QStringLiteral("velan.db"));
    // A failed connection must not leave an empty velan.db behind.
    EXPECT_FALSE(QFile::exists(file));
    // Exactly one message box is shown. Its text starts with the headline and 30 dashes, and it
    // names the missing file.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, QString::fromUtf8("FAX전송"));
    const QString text = boxes.boxes[0].text;
    EXPECT_TRUE(text.startsWith(QString::fromUtf8("DB에 접속할 수 없습니다.\r\n") + QString(30, QLatin1Char('-')))) << text.toStdString();
    EXPECT_TRUE(text.contains(file)) << text.toStdString();
}

class ProducerCodeTest : public ProducerDbTest {};

TEST_P(ProducerCodeTest, NextCodeAfterTheHighestIncludingDeleted)
{
    // With no producer yet, the code is the shipper code plus 001.
    EXPECT_EQ(dm->NextProdCode(QStringLiteral("600001")), QStringLiteral("600001001")) << "no producer yet";
    addProducer(QStringLiteral("600001A07"), QStringLiteral("a"), {}, QStringLiteral("0"), QStringLiteral("20240101"));
    addProducer(QStringLiteral("600001999"), QStringLiteral("b"), {}, QStringLiteral("0"));
    // A07 follows 999 in code order, so the highest code is A07 and the next is A08, even though
    // the A07 row carries a fifth-argument date.
    EXPECT_EQ(dm->NextProdCode(QStringLiteral("600001")), QStringLiteral("600001A08"));
    addProducer(QStringLiteral("600002099"), QStringLiteral("c"), {}, QStringLiteral("0"));
    EXPECT_EQ(dm->NextProdCode(QStringLiteral("600002")), QStringLiteral("600002100"));
}

TEST_P(ProducerCodeTest, UsedUpCodesAreRefusedNotWrapped)
{
    addProducer(QStringLiteral("600001Z99"), QStringLiteral("z"), {}, QStringLiteral("0"));
    try {
        // After Z99 the call throws TCodesExhausted with the shipper and last code, where
        // NextProdSuffix alone would wrap to 000.
        dm->NextProdCode(QStringLiteral("600001"));
        FAIL() << "a code after Z99 was issued";
    } catch (const TCodesExhausted& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("출하처(600001)의 생산자코드가 모두 사용되었습니다.\r\n(600001Z99까지 부여됨)"));
    }
}

TEST_P(ProducerCodeTest, FindShipperByCodeOrNameFragment)
{
    QString code, name;
    dm->FindShipper(QString::fromUtf8("대성"), code, name);
    EXPECT_EQ(code, QStringLiteral("200001"));
    EXPECT_EQ(name, QString::fromUtf8("대성상회"));
    dm->FindShipper(QStringLiteral("100002"), code, name);
    EXPECT_EQ(code, QStringLiteral("100002"));
    dm->FindShipper(QStringLiteral("4000"), code, name);
    // "4000" yields code "-1" and an empty name. A fragment matching nothing yields both empty.
    EXPECT_EQ(code, QStringLiteral("-1"));
    EXPECT_TRUE(name.isEmpty());
    dm->FindShipper(QString::fromUtf8("없는출하처"), code, name);
    EXPECT_TRUE(code.isEmpty());
    EXPECT_TRUE(name.isEmpty());
    // A typed wildcard keeps its role in the look-ups.
    EXPECT_EQ(dm->SearchShippers(QString::fromUtf8("상_원")).size(), 1u);
    // An empty search returns all 7 fixture shippers.
    EXPECT_EQ(dm->SearchShippers(QString()).size(), 7u);
}

TEST_P(ProducerCodeTest, ProducerNameLookupsAndShipperExists)
{
    EXPECT_EQ(dm->GetProdName({}, QStringLiteral("100001001")), QString::fromUtf8("김영수"));
    // The code is trimmed before lookup, and an unknown code gives "X".
    EXPECT_EQ(dm->GetProdDeclNo(QStringLiteral(" 100001001 ")), QStringLiteral("110510000001"));
    EXPECT_EQ(dm->GetProdDeclNo(QStringLiteral("999999999")), QStringLiteral("X"));
    // A trailing space in the name is tolerated; a fragment of the name does not count as
    // existing.
    EXPECT_TRUE(dm->ShipperExists(QStringLiteral("200001"), QString::fromUtf8("대성상회 ")));
    EXPECT_FALSE(dm->ShipperExists(QStringLiteral("200001"), QString::fromUtf8("대성")));
    EXPECT_EQ(dm->BankItems().first(), QString::fromUtf8("02:산업은행"));
    const auto zips = dm->SearchZip(QString::fromUtf8("양동"));
    ASSERT_EQ(zips.size(), 2u);
    EXPECT_EQ(zips[0].Zipcode, QStringLiteral("742800"));
}

VLN_DB_TEST_SUITE(ProducerCodeTest);
