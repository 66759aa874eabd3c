// Producer codes, shipper search and the name cut of sheet lines.
#include "ProducerFixture.h"

#include <gtest/gtest.h>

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

TEST(Cp949Left, KeepsWholeCharactersWithinTheBytes)
{
    EXPECT_EQ(Cp949Left(QString::fromUtf8("가나다라마바사"), 10), QString::fromUtf8("가나다라마"));
    EXPECT_EQ(Cp949Left(QString::fromUtf8("a가나다라마"), 10), QString::fromUtf8("a가나다라"));
    EXPECT_EQ(Cp949Left(QStringLiteral("ABCDEFGHIJKL"), 10), QStringLiteral("ABCDEFGHIJ"));
    EXPECT_EQ(Cp949Left(QString::fromUtf8("김"), 10), QString::fromUtf8("김"));
}

class ProducerCodeTest : public ProducerDbTest {};

TEST_P(ProducerCodeTest, NextCodeAfterTheHighestIncludingDeleted)
{
    EXPECT_EQ(dm->NextProdCode(QStringLiteral("600001")), QStringLiteral("600001001")) << "no producer yet";
    addProducer(QStringLiteral("600001A07"), QStringLiteral("a"), {}, QStringLiteral("0"), QStringLiteral("20240101"));
    addProducer(QStringLiteral("600001999"), QStringLiteral("b"), {}, QStringLiteral("0"));
    EXPECT_EQ(dm->NextProdCode(QStringLiteral("600001")), QStringLiteral("600001A08"));
    addProducer(QStringLiteral("600002099"), QStringLiteral("c"), {}, QStringLiteral("0"));
    EXPECT_EQ(dm->NextProdCode(QStringLiteral("600002")), QStringLiteral("600002100"));
}

TEST_P(ProducerCodeTest, UsedUpCodesAreRefusedNotWrapped)
{
    addProducer(QStringLiteral("600001Z99"), QStringLiteral("z"), {}, QStringLiteral("0"));
    try {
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
    EXPECT_EQ(code, QStringLiteral("-1"));
    EXPECT_TRUE(name.isEmpty());
    dm->FindShipper(QString::fromUtf8("없는출하처"), code, name);
    EXPECT_TRUE(code.isEmpty());
    EXPECT_TRUE(name.isEmpty());
    // A typed wildcard keeps its role in the look-ups.
    EXPECT_EQ(dm->SearchShippers(QString::fromUtf8("상_원")).size(), 1u);
    EXPECT_EQ(dm->SearchShippers(QString()).size(), 7u);
}

TEST_P(ProducerCodeTest, ProducerNameLookupsAndShipperExists)
{
    EXPECT_EQ(dm->GetProdName({}, QStringLiteral("100001001")), QString::fromUtf8("김영수"));
    EXPECT_EQ(dm->GetProdDeclNo(QStringLiteral(" 100001001 ")), QStringLiteral("110510000001"));
    EXPECT_EQ(dm->GetProdDeclNo(QStringLiteral("999999999")), QStringLiteral("X"));
    EXPECT_TRUE(dm->ShipperExists(QStringLiteral("200001"), QString::fromUtf8("대성상회 ")));
    EXPECT_FALSE(dm->ShipperExists(QStringLiteral("200001"), QString::fromUtf8("대성")));
    EXPECT_EQ(dm->BankItems().first(), QString::fromUtf8("02:산업은행"));
    const auto zips = dm->SearchZip(QString::fromUtf8("양동"));
    ASSERT_EQ(zips.size(), 2u);
    EXPECT_EQ(zips[0].Zipcode, QStringLiteral("742800"));
}

VLN_DB_TEST_SUITE(ProducerCodeTest);
