// Base-code caches, their typed look-ups and the small reads of the data module.
#include "DmFixture.h"

#include <QDate>

namespace {

// The current date as eight digits, year first; the same form is compared below with the data
// module's WorkDate and with what GetWorkDate returns.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

// ---- typed look-ups (no database)

TEST(CacheLookup, CodeOrNameWithLeadingZeroRetry)
{
    // The package cases show the order of the look-up. The typed text is trimmed and then tried as
    // a code padded with leading zeros to two characters. Next it is tried as a code as it stands,
    // and last as a whole name. Unknown codes and parts of names give null.
    TPackageCache packs;
    packs.assign({{"01", "상자"}, {"23", "망"}, {"123", "특수"}, {"4", "포대"}});
    struct Case { const char* typed; const char* code; };
    const Case packCases[] = {
        {"1", "01"},      // one character: "01" tried first
        {"01", "01"},
        {" 01 ", "01"},   // trimmed
        {"상자", "01"},   // by name
        {"123", "23"},    // "00" + "123", last two characters, matches first in cache order
        {"4", "4"},       // "04" missing, "4" itself
        {"9", nullptr},
        {"상", nullptr},  // names compare whole
    };
    // A null result is compared as "(none)", so a mismatch prints readable values together with
    // the typed input.
    for (const Case& c : packCases) {
        const TPackageRow* r = packs.find(QString::fromUtf8(c.typed));
        EXPECT_EQ(r ? r->PacgCd : QStringLiteral("(none)"), c.code ? QString::fromUtf8(c.code) : QStringLiteral("(none)"))
            << c.typed;
    }

    // The third field of each size row is the one searched as SIZE_EX; the fourth is left empty
    // because no look-up here uses it.
    TSizeCache sizes;
    sizes.assign({{"01", "특", "XL", {}}, {"02", "대", "L", {}}, {"L", "별도", "", {}}});
    EXPECT_EQ(sizes.find("1")->SizeCd, "01");
    EXPECT_EQ(sizes.find("L")->SizeCd, "L");   // one character: SIZE_EX not searched
    EXPECT_EQ(sizes.find("XL")->SizeCd, "01"); // two or more characters: also SIZE_EX
    EXPECT_EQ(sizes.find(QString::fromUtf8("대"))->SizeCd, "02");
    EXPECT_EQ(sizes.byCode("1"), nullptr);     // exact code look-up: no retry

    // Grades get the same leading-zero retry as packages, so "9" finds "09". They also match a
    // whole name.
    TGradeCache grades;
    grades.assign({{"01", "특"}, {"09", "등외"}});
    EXPECT_EQ(grades.find("9")->QualCd, "09");
    EXPECT_EQ(grades.find(QString::fromUtf8("등외"))->QualCd, "09");

    TUnitCache units;
    units.assign({{"2", "kg"}, {"1", "개"}});
    EXPECT_EQ(units.find("kg")->SpecCd, "2");
    EXPECT_EQ(units.find("1")->SpecCd, "1");
    EXPECT_EQ(units.find("01"), nullptr); // units have no zero retry

    // Items have two separate look-ups, one for codes and one for names. A name that equals
    // neither name field in whole gives null, as "x" shows.
    TItemCache items;
    items.assign({{"000101", "사과", "사과(부사)", "0"}, {"110201", "배", "배(신고)", "1"}});
    EXPECT_EQ(items.findCode("101")->GoodS, "000101"); // padded to six characters
    EXPECT_EQ(items.findName(QString::fromUtf8("배"))->GoodS, "110201");          // GOOD_S_NM1
    EXPECT_EQ(items.findName(QString::fromUtf8("사과(부사)"))->GoodS, "000101"); // GOOD_S_NM2
    EXPECT_EQ(items.findName("x"), nullptr);

    // The producer list starts closed, and open() fills it. matchName keeps the rows whose name
    // begins with the typed text. So "김" matches the two names that start with it but not "이김",
    // and a full name matches only itself.
    TProducerList producers;
    EXPECT_FALSE(producers.isOpen());
    producers.open({{"김영수", "100001001", "0", ""}, {"김영희", "100001002", "0", ""}, {"이김", "100001003", "0", ""}});
    EXPECT_EQ(producers.matchName(QString::fromUtf8("김")).size(), 2u);
    EXPECT_EQ(producers.matchName(QString::fromUtf8("김영수")).size(), 1u);
}

// ---- caches on both backends

class CodesTest : public DmTest {
protected:
    // Every test in this suite runs with today's date as the data module's work date. The null
    // check keeps SetUp from touching a data module that the base SetUp did not create.
    void SetUp() override
    {
        DmTest::SetUp();
        if (dm)
            dm->WorkDate = today();
    }
};

TEST_P(CodesTest, LoadBaseCodesFillsEveryCacheInItsOrder)
{
    // The counts come from the shared seed data. A message box during a load that succeeds counts
    // as a failure, so the box list must stay empty.
    ASSERT_TRUE(dm->LoadBaseCodes());
    EXPECT_TRUE(boxes.empty()) << lastBoxText().toStdString();
    EXPECT_EQ(dm->RS_ITEM.count(), 17);
    EXPECT_EQ(dm->RS_DUNK.count(), 5);
    EXPECT_EQ(dm->RS_JIUK.count(), 7);
    EXPECT_EQ(dm->RS_POJA.count(), 8);
    EXPECT_EQ(dm->RS_SIZE.count(), 6);
    EXPECT_EQ(dm->RS_AUTOHA.count(), 3);
    EXPECT_DOUBLE_EQ(dm->DefaultBaseRate, 6.5); // the newest fee row valid today
    EXPECT_TRUE(dm->RS_AUTOHA.rows().front().Columns.contains(QStringLiteral("unload_amt")));

    // The unit codes are collected in cache order, so the comparison checks both which codes are
    // kept and the order they come in.
    QStringList units;
    for (const TUnitRow& u : dm->RS_DANWI.rows())
        units << u.SpecCd;
    EXPECT_EQ(units, (QStringList{"2", "1", "3", "4"})); // "0" left out

    // The size cache filled from the database also answers SIZE_EX look-ups, not just the cache
    // filled by hand above.
    EXPECT_EQ(dm->RS_SIZE.find("XL")->SizeNm, QString::fromUtf8("특"));
}

TEST_P(CodesTest, EmptyCacheStopsTheLoadWithItsMessage)
{
    // Every quality row is marked as deleted on a past date, which leaves the quality cache empty.
    // The load stops with a single error box. The items stay loaded, while the later caches and
    // the fee rate stay empty.
    run(QStringLiteral("UPDATE SAAQUALT SET DT_DEL = :P1"), {"20200101"});
    EXPECT_FALSE(dm->LoadBaseCodes());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QString::fromUtf8("기초자료 : 품질코드 로드 오류"));
    EXPECT_EQ(boxes[0].caption, QString::fromUtf8("입하내역등록"));
    EXPECT_EQ(boxes[0].icon, vln::MsgIcon::Error);
    EXPECT_GT(dm->RS_ITEM.count(), 0);
    EXPECT_TRUE(dm->RS_JIUK.isEmpty());
    EXPECT_TRUE(dm->RS_POJA.isEmpty());
    EXPECT_TRUE(dm->RS_AUTOHA.isEmpty());
    EXPECT_DOUBLE_EQ(dm->DefaultBaseRate, 0);
}

TEST_P(CodesTest, EmptyAutoUnloadTableIsReportedLast)
{
    // With the auto-unload table empty, the other caches still load, units included. The load then
    // fails with its own message.
    run(QStringLiteral("DELETE FROM SAAUNLDT"));
    EXPECT_FALSE(dm->LoadBaseCodes());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QString::fromUtf8("기초자료 : 자동하역비 계산 자료가 없습니다."));
    EXPECT_EQ(dm->RS_DANWI.count(), 4);
}

TEST_P(CodesTest, GoodsOfADate)
{
    run(QStringLiteral("UPDATE SAAGOOST SET DT_DEL = :P1 WHERE GOOD_S = :P2"), {"20240315", "110101"});
    run(QStringLiteral("UPDATE SAAGOOST SET DT_DEL = :P1 WHERE GOOD_S = :P2"), {"20240314", "110102"});
    run(QStringLiteral("UPDATE SAAGOOST SET DT_REG = :P1 WHERE GOOD_S = :P2"), {"2024-03-16", "110201"});
    run(QStringLiteral("UPDATE SAAGOOST SET GOOD_L = :P1 WHERE GOOD_S = :P2"), {"00", "110301"});
    ASSERT_TRUE(dm->LoadGoods(QStringLiteral("20240315")));
    EXPECT_NE(dm->RS_ITEM.byCode("110101"), nullptr); // deleted on the day itself
    EXPECT_EQ(dm->RS_ITEM.byCode("110102"), nullptr); // deleted the day before
    EXPECT_EQ(dm->RS_ITEM.byCode("110201"), nullptr); // registered later
    EXPECT_EQ(dm->RS_ITEM.byCode("110301"), nullptr); // header class
    // A later date admits the goods row whose registration date was moved to the 16th.
    ASSERT_TRUE(dm->LoadGoods(QStringLiteral("20240316")));
    EXPECT_NE(dm->RS_ITEM.byCode("110201"), nullptr);
    ASSERT_TRUE(dm->LoadGoods(QStringLiteral("no date"))); // the server's date instead
    EXPECT_NE(dm->RS_ITEM.byCode("110201"), nullptr);
}

TEST_P(CodesTest, FeeRateKeepsItsValueWhenNoRowIsValid)
{
    // The fee row valid on 2022-12-31 gives a rate of 7. For a date before every fee row, the load
    // fails with an error box. It still keeps the rate and the fee cache from the previous call.
    ASSERT_TRUE(dm->LoadFeeRate(QStringLiteral("20221231")));
    EXPECT_DOUBLE_EQ(dm->DefaultBaseRate, 7);
    EXPECT_FALSE(dm->LoadFeeRate(QStringLiteral("20191231")));
    EXPECT_EQ(lastBoxText(), QString::fromUtf8("기초자료 : 수수료 로드 오류"));
    EXPECT_DOUBLE_EQ(dm->DefaultBaseRate, 7);
    EXPECT_EQ(dm->RS_FEE.count(), 1);
}

TEST_P(CodesTest, SmallReads)
{
    QString d;
    // With WorkDate set to today in SetUp, both values of the flag give the same eight-digit date.
    dm->GetWorkDate(false, d);
    EXPECT_EQ(d, today());
    dm->GetWorkDate(true, d);
    EXPECT_EQ(d, today());

    // GetGoodRate returns the item's own rate when one is set and the given default otherwise. A
    // GOOD_RATE of 0 and an unknown code both fall back to 4.
    EXPECT_DOUBLE_EQ(dm->GetGoodRate("110601", 4), 5.5);
    EXPECT_DOUBLE_EQ(dm->GetGoodRate("110101", 4), 4); // GOOD_RATE 0
    EXPECT_DOUBLE_EQ(dm->GetGoodRate("999999", 4), 4);
}

TEST_P(CodesTest, ProducersOfAShipper)
{
    dm->LoadProducersOfShipper("200001");
    ASSERT_TRUE(dm->RS_CHULHAJAID.isOpen());
    ASSERT_EQ(dm->RS_CHULHAJAID.count(), 2);
    const auto& rows = dm->RS_CHULHAJAID.rows();
    EXPECT_EQ(rows[0].ProdNm, QString::fromUtf8("박철민")); // by name
    EXPECT_EQ(rows[0].TelNo, "010-4567-2011");               // second number
    EXPECT_EQ(rows[1].TelNo, "032-541-2012");                // second missing: the first

    // A blank shipper code leaves the previous list in place. A code with no producers closes the
    // list instead of leaving it open and empty.
    dm->LoadProducersOfShipper("   ");
    EXPECT_EQ(dm->RS_CHULHAJAID.count(), 2); // a blank code changes nothing
    dm->LoadProducersOfShipper("999999");
    EXPECT_FALSE(dm->RS_CHULHAJAID.isOpen());
}

VLN_DB_TEST_SUITE(CodesTest);
