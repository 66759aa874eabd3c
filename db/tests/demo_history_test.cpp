// The demo database's recent past on both backends: its days lie before the
// work date, and every row agrees with what the registration program writes
// beside it and with what the auction system outside adds.
#include "db/DemoHistory.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/testing/DbTest.h"

#include <QDate>
#include <QTemporaryDir>

using namespace vln::db;

namespace {

// Fixture for the database-backed cases, each of which starts from a database that already holds
// the demo history, laid out relative to that database's own date.
class DemoHistoryTest : public vln::dbtest::DbTest {
protected:
    void SetUp() override
    {
        // The base setup may skip the test or fail fatally, and in either case nothing more is
        // done, so no work date is read and no history is loaded on an unusable database.
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The work date comes from the server rather than the test machine, so every expected day
        // below is relative to the database's date; it is a YYYYMMDD string, since it is compared
        // to TO_CHAR(..., 'YYYYMMDD') output further down.
        workDate = db().serverDate();
        // Loading must follow reading the work date, because the history days are derived from it
        // and the checks below recompute them from the same value.
        loadDemoHistory(db(), workDate);
    }
    // Filled in by SetUp and read by every parameterized case; it stays empty when SetUp returns
    // early.
    QString workDate;
};

// Pure date arithmetic with no database: only Sundays are skipped, so Saturdays count as working
// days.
TEST(DemoHistoryDays, ThreeWorkingDaysBeforeTheWorkDate)
{
    // 2026-12-14 is a Monday: the Sunday before it is no working day.
    EXPECT_EQ(demoHistoryDays("20261214"), QStringList({"20261210", "20261211", "20261212"}));
    // A Sunday work date yields the same three days as the following Monday, because the search
    // starts on the Saturday before it.
    EXPECT_EQ(demoHistoryDays("20261213"), QStringList({"20261210", "20261211", "20261212"}));
    // Across the year boundary, 2026-01-02 is a Friday, so no Sunday falls in the window and
    // January 1 counts like any other day.
    EXPECT_EQ(demoHistoryDays("20260102"), QStringList({"20251230", "20251231", "20260101"}));
    // 2026-03-02 is a Monday: Sunday March 1 is skipped, and the days reach back to Saturday
    // February 28, which is the month's last day since 2026 has no February 29.
    EXPECT_EQ(demoHistoryDays("20260302"), QStringList({"20260226", "20260227", "20260228"}));
}

TEST_P(DemoHistoryTest, DaysAreClosedBusinessDaysBeforeTheWorkDate)
{
    const QStringList days = demoHistoryDays(workDate);
    // ASSERT rather than EXPECT, so a wrong count stops the test before the per-day loop and the
    // list comparison run on a list of the wrong length.
    ASSERT_EQ(days.size(), 3);
    for (const QString& d : days) {
        // Each past day must have exactly one calendar row, with DS_DAY 'N'.
        Query q(db(), "SELECT COUNT(*) FROM SAADATET WHERE DT_WORK = TO_DATE(:D, 'YYYYMMDD') AND DS_DAY = 'N'");
        q.bindText(":D", d);
        EXPECT_EQ(q.scalar().toInt(), 1) << d.toStdString();
        // Each past day must have two SAACLOST rows with DS_PLACE_C 'Y'.
        Query c(db(), "SELECT COUNT(*) FROM SAACLOST WHERE DT_WORK = TO_DATE(:D, 'YYYYMMDD') AND DS_PLACE_C = 'Y'");
        c.bindText(":D", d);
        EXPECT_EQ(c.scalar().toInt(), 2) << d.toStdString();
    }
    // Every sheet arrived on one of those days or on the work date.
    Query q(db(), "SELECT DISTINCT TO_CHAR(DT_IN_WARE, 'YYYYMMDD') FROM SBBSHEET ORDER BY 1");
    // DISTINCT with ORDER BY 1 gives the arrival dates as sorted YYYYMMDD strings, which compare
    // correctly because the format is fixed-width.
    q.exec();
    QStringList seen;
    while (q.next())
        seen << q.text(0);
    // This equality holds only if demoHistoryDays returns its days in ascending order and every
    // past day, plus the work date, has at least one sheet.
    EXPECT_EQ(seen, days + QStringList{workDate});
    // The work date stays open.
    Query open(db(), "SELECT COUNT(*) FROM SAACLOST WHERE DT_WORK = TO_DATE(:D, 'YYYYMMDD') AND DS_PLACE_C = 'Y'");
    open.bindText(":D", workDate);
    // Zero SAACLOST rows with DS_PLACE_C 'Y' on the work date, while each past day has two.
    EXPECT_EQ(open.scalar().toInt(), 0);
}

// Each query counts the rows that break one rule; every count must be 0.
const struct {
    // Label streamed into the failure message, so a nonzero count shows which rule broke.
    const char* rule;
    // SQL that returns the number of violating rows; any query containing :WORK gets the work date
    // bound before it runs. Worked example for the sheet-number rule: arrival 20261211, place
    // '01', arrival number 7 gives CONCAT('00','7') = '007', LENGTH('7') = 1, and SUBSTR('007', 1,
    // 3) = '007', so the sheet is '202612111007'. Arrival number 12 gives '0012', then SUBSTR from
    // position 2 gives '012'.
    const char* violations;
} kRules[] = {
    {"sheet number: arrival date, place digit, arrival number",
     "SELECT COUNT(*) FROM SBBSHEET WHERE SHEET_NO <> CONCAT(TO_CHAR(DT_IN_WARE, 'YYYYMMDD'), SUBSTR(PLACE_CD, 2, 1), "
     "SUBSTR(CONCAT('00', CAST(IN_WARE_NO AS VARCHAR(3))), LENGTH(CAST(IN_WARE_NO AS VARCHAR(3))), 3)) "
     "OR UPT_CNT <> 0 OR DS_AUCT <> '1' OR DS_EXG <> 'Y' OR DS_EXCT IS NOT NULL OR DS_HOLD IS NOT NULL "
     "OR REG_SABUN <> CASE PLACE_CD WHEN '01' THEN '02000001' ELSE '02000002' END"},
    {"header totals are the sums of the lines",
     "SELECT COUNT(*) FROM SBBSHEET a WHERE a.TOT_IN_QTY <> (SELECT SUM(b.CART) FROM SBBSHETT b WHERE b.SHEET_NO = a.SHEET_NO) "
     "OR a.TOT_UNLOAD_AMT <> (SELECT SUM(b.UNLOAD_AMT) FROM SBBSHETT b WHERE b.SHEET_NO = a.SHEET_NO) "
     "OR a.TOT_DSTR_AMT <> (SELECT SUM(b.DSTR_AMT) FROM SBBSHETT b WHERE b.SHEET_NO = a.SHEET_NO) "
     "OR a.TOT_SA_AMT <> (SELECT SUM(b.SA_AMT) FROM SBBSHETT b WHERE b.SHEET_NO = a.SHEET_NO) "
     "OR a.TOT_TR_AMT <> (SELECT SUM(b.TR_AMT) FROM SBBSHETT b WHERE b.SHEET_NO = a.SHEET_NO)"},
    {"arrival header as the save writes it",
     "SELECT COUNT(*) FROM SBBSHEET a LEFT JOIN SBBINWAT i ON i.PLACE_CD = a.PLACE_CD AND i.DT_IN_WARE = a.DT_IN_WARE "
     "AND i.IN_WARE_NO = a.IN_WARE_NO WHERE i.PLACE_CD IS NULL OR i.SHIP_CD <> a.SHIP_NO OR i.TOT_IN_QTY <> a.TOT_IN_QTY "
     "OR i.CAR_NO <> a.CAR_NO OR i.DSTR_AMT <> a.TOT_DSTR_AMT OR i.DT_DSTR <> a.DT_IN_WARE OR i.REG_SABUN <> a.REG_SABUN"},
    {"no arrival row without its sheet",
     "SELECT COUNT(*) FROM SBBINWAT i LEFT JOIN SBBSHEET a ON a.PLACE_CD = i.PLACE_CD AND a.DT_IN_WARE = i.DT_IN_WARE "
     "AND a.IN_WARE_NO = i.IN_WARE_NO WHERE a.SHEET_NO IS NULL"},
    {"deduction row exactly while unloading fee or freight is above 0",
     "SELECT COUNT(*) FROM SBBSHEET a LEFT JOIN SHEET_GONGJE g ON g.SHEET_NO = a.SHEET_NO "
     "WHERE (g.SHEET_NO IS NULL AND (a.TOT_UNLOAD_AMT > 0 OR a.TOT_DSTR_AMT > 0)) "
     "OR (g.SHEET_NO IS NOT NULL AND (g.UNL_VAL <> CASE WHEN a.TOT_UNLOAD_AMT > 0 THEN a.TOT_UNLOAD_AMT ELSE -1 END "
     "OR g.FRE_VAL <> CASE WHEN a.TOT_DSTR_AMT > 0 THEN a.TOT_DSTR_AMT ELSE -1 END OR g.ETC_VAL <> -1 "
     "OR g.UNL_IND <> -1 OR g.FRE_IND <> -1 OR g.ETC_IND <> -1 OR g.REG_USER <> a.REG_SABUN))"},
    {"day counter one past the day's last arrival number",
     "SELECT COUNT(*) FROM SAAWARET w WHERE w.SEQ <> 1 + (SELECT MAX(a.IN_WARE_NO) FROM SBBSHEET a "
     "WHERE a.PLACE_CD = w.PLACE_CD AND a.DT_IN_WARE = w.DT_WORK)"},
    {"a counter for every place and day with sheets",
     "SELECT COUNT(*) FROM (SELECT DISTINCT PLACE_CD, DT_IN_WARE FROM SBBSHEET) a LEFT JOIN SAAWARET w "
     "ON w.PLACE_CD = a.PLACE_CD AND w.DT_WORK = a.DT_IN_WARE WHERE w.SEQ IS NULL"},
    {"lines as the save writes them",
     "SELECT COUNT(*) FROM SBBSHETT b JOIN SBBSHEET a ON a.SHEET_NO = b.SHEET_NO WHERE b.SEQ <> 0 "
     "OR b.DT_SALE <> a.DT_IN_WARE OR b.DS_AUCT <> '1' OR b.YN_TESTI <> 'N' OR b.YN_PALLET <> 'N' "
     "OR b.PACK_CD IS NOT NULL OR b.DS_HOLD IS NOT NULL OR b.DS_SEND IS NULL OR b.ETC_DED <> 0 "
     "OR b.KYU_CHECK <> CASE WHEN F_IS_STD_PACG_CD(TO_CHAR(a.DT_IN_WARE, 'YYYYMMDD'), b.GOOD_S, b.SPEC_CD, b.PACG_CD, "
     "CAST(b.WEIGHT AS NUMERIC)) = 1 THEN '1' ELSE '0' END"},
    {"production place of the shipper's address on the arrival date",
     "SELECT COUNT(*) FROM SBBSHETT b JOIN SBBSHEET a ON a.SHEET_NO = b.SHEET_NO JOIN SAASHIPT s ON s.SHIP_CD = a.SHIP_NO "
     "WHERE b.PROD_PLACE <> GET_MAPPING_PLACE_POINTOF(TO_CHAR(a.DT_IN_WARE, 'YYYYMMDD'), GET_DEF_CHULA_SANJI(s.ZIP_CODE2))"},
    {"producer of the shipper, with the producer's declaration number",
     "SELECT COUNT(*) FROM SBBSHETT b JOIN SBBSHEET a ON a.SHEET_NO = b.SHEET_NO WHERE NOT EXISTS (SELECT 1 FROM SAASHITT p "
     "WHERE p.SHIP_CD = a.SHIP_NO AND SUBSTR(p.PROD_NM, 1, 5) = b.PROD_NM AND NVL(p.CHULHAJA_ID, '0') = b.CHULHAJA_ID "
     "AND p.DT_DEL IS NULL)"},
    {"fee rate: the item's own, else the shipper's, else the market's",
     "SELECT COUNT(*) FROM SBBSHETT b JOIN SBBSHEET a ON a.SHEET_NO = b.SHEET_NO JOIN SAASHIPT s ON s.SHIP_CD = a.SHIP_NO "
     "JOIN SAAGOOST g ON g.GOOD_S = b.GOOD_S WHERE b.TR_RATE <> CASE WHEN g.GOOD_RATE > 0 THEN g.GOOD_RATE "
     "WHEN s.BASE_RATE <> 0 THEN s.BASE_RATE ELSE (SELECT r.BASE_RATE FROM SAARATET r WHERE r.PRM_GU = '2' "
     "AND r.DT_APPL <= a.DT_IN_WARE ORDER BY r.DT_APPL DESC LIMIT 1) END"},
    {"sale flag and arrival line of every line",
     "SELECT COUNT(*) FROM SBBSHETT b JOIN SBBSHEET a ON a.SHEET_NO = b.SHEET_NO "
     "LEFT JOIN SBBSALEFLAG f ON f.SHEET_NO = b.SHEET_NO AND f.ORDER_SEQ = b.ORDER_SEQ "
     "LEFT JOIN SBBINWTT t ON t.PLACE_CD = a.PLACE_CD AND t.DT_IN_WARE = a.DT_IN_WARE AND t.IN_WARE_NO = a.IN_WARE_NO "
     "AND t.SEQ = b.ORDER_SEQ WHERE f.SHEET_NO IS NULL OR t.PLACE_CD IS NULL OR f.SECT IS NULL OR t.PROD_NM <> b.PROD_NM "
     "OR t.GOOD_S <> b.GOOD_S OR t.SPEC_CD <> b.SPEC_CD OR t.PACG_CD <> b.PACG_CD OR t.SIZE_CD <> b.SIZE_CD "
     "OR t.QUAL_CD <> b.QUAL_CD OR t.PROD_PLACE <> b.PROD_PLACE OR t.WEIGHT <> b.WEIGHT OR t.CART <> b.CART "
     "OR t.YN_TESTI <> 'N' OR t.YN_PALLET <> 'N'"},
    {"one sector per sheet",
     "SELECT COUNT(*) FROM (SELECT SHEET_NO FROM SBBSALEFLAG GROUP BY SHEET_NO HAVING COUNT(DISTINCT SECT) > 1) x"},
    {"past lines auctioned: price, amount, fee, buyer, flag '1'",
     "SELECT COUNT(*) FROM SBBSHETT b JOIN SBBSALEFLAG f ON f.SHEET_NO = b.SHEET_NO AND f.ORDER_SEQ = b.ORDER_SEQ "
     "WHERE b.DT_SALE < TO_DATE(:WORK, 'YYYYMMDD') AND (f.NOTS <> '1' OR b.CONTR_PR <= 0 OR b.SA_AMT <> b.CONTR_PR * b.CART "
     "OR ABS(b.TR_AMT - b.SA_AMT * b.TR_RATE / 100) > 0.5 OR b.BRO_CD IS NULL OR b.TRUST_AMT <> b.SA_AMT "
     "OR b.COMP_AMT <> b.SA_AMT - b.TR_AMT - b.UNLOAD_AMT - b.DSTR_AMT)"},
    {"the work date's lines registered only",
     "SELECT COUNT(*) FROM SBBSHETT b JOIN SBBSALEFLAG f ON f.SHEET_NO = b.SHEET_NO AND f.ORDER_SEQ = b.ORDER_SEQ "
     "WHERE b.DT_SALE = TO_DATE(:WORK, 'YYYYMMDD') AND (f.NOTS <> '0' OR b.CONTR_PR <> 0 OR b.SA_AMT <> 0 "
     "OR b.BRO_CD IS NOT NULL OR b.TRUST_AMT IS NOT NULL OR b.TR_AMT <> 0)"},
    {"one auctioneer/recorder row per sheet, of the staff",
     "SELECT COUNT(*) FROM SBBSHEET a WHERE 1 <> (SELECT COUNT(*) FROM SBBRCDER r JOIN SAAKEMET k ON k.KEMECODE = r.KMCD "
     "JOIN SAAKEMET c ON c.KEMECODE = r.RECORDER WHERE r.SHEET_NO = a.SHEET_NO AND r.EVNTDATE IS NOT NULL)"},
    {"the winning bid of every past line, by the sheet's auctioneer",
     "SELECT COUNT(*) FROM SBBSHETT b JOIN SBBRCDER r ON r.SHEET_NO = b.SHEET_NO WHERE b.DT_SALE < TO_DATE(:WORK, 'YYYYMMDD') "
     "AND NOT EXISTS (SELECT 1 FROM UNGCHALDATA u WHERE u.KMDT LIKE CONCAT(SUBSTR(b.SHEET_NO, 1, 8), '%') "
     "AND u.IPNO LIKE CONCAT(SUBSTR(b.SHEET_NO, 9, 4), '%') AND u.KMCD = r.KMCD AND u.JMCD1 = b.BRO_CD "
     "AND u.UCHL1 = b.CONTR_PR)"},
    {"no bids on the work date",
     "SELECT COUNT(*) FROM UNGCHALDATA WHERE KMDT LIKE (:WORK || '%')"},
    {"every past line numbered once, under its own date",
     "SELECT COUNT(*) FROM SBBSHETT b WHERE b.DT_SALE < TO_DATE(:WORK, 'YYYYMMDD') AND 1 <> (SELECT COUNT(*) FROM SBJANGNM j "
     "WHERE j.SHEET_NO = b.SHEET_NO AND j.SEQ = b.SEQ AND j.ORDER_SEQ = b.ORDER_SEQ "
     "AND j.NDATE = TO_CHAR(b.DT_SALE, 'YYYYMMDD'))"},
    {"ledger numbers of the market's place digit and the line's shipper",
     "SELECT COUNT(*) FROM SBJANGNM j JOIN SBBSHEET a ON a.SHEET_NO = j.SHEET_NO WHERE LENGTH(j.NEWSHEET_NO) <> 12 "
     "OR SUBSTR(j.NEWSHEET_NO, 1, 1) <> SUBSTR(a.PLACE_CD, 2, 1) OR j.PROD_PLACE <> a.SHIP_NO"},
    {"the work date's lines not numbered",
     "SELECT COUNT(*) FROM SBJANGNM WHERE NDATE >= :WORK OR SHEET_NO LIKE (:WORK || '%')"},
};

TEST_P(DemoHistoryTest, RowsAgreeWithWhatTheProgramsWrite)
{
    // Each rule runs as its own query, and a failing rule does not stop the remaining ones,
    // because EXPECT is used rather than ASSERT.
    for (const auto& r : kRules) {
        Query q(db(), QString::fromUtf8(r.violations));
        // Only queries that name :WORK are bound, so queries without the placeholder run
        // unchanged.
        if (QString::fromUtf8(r.violations).contains(":WORK"))
            q.bindText(":WORK", workDate);
        // Every rule counts violations, so any nonzero count fails, and the message carries that
        // rule's label.
        EXPECT_EQ(q.scalar().toInt(), 0) << r.rule;
    }
}

TEST_P(DemoHistoryTest, ShapeOfTheDays)
{
    // Six sheets per market and past day, the first arrivals of the work date
    // (four fruit, three vegetable sheets), three new producers.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SBBSHEET WHERE PLACE_CD = '01'").toInt(), 18 + 4);
    // Place '02' has the same 18 past sheets plus the 3 vegetable sheets of the work date.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SBBSHEET WHERE PLACE_CD = '02'").toInt(), 18 + 3);
    // All three producer codes must be present once each after loading.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SAASHITT WHERE PROD_CD IN ('600001001', '600001002', '100003001')").toInt(), 3);
    // The fruit market's numbers run on across the days from its first one.
    EXPECT_EQ(scalar("SELECT MIN(NEWSHEET_NO) FROM SBJANGNM WHERE NEWSHEET_NO LIKE '1%'").toString(), "100000000001");
    // The vegetable market's numbers start at '2' and count from 1 in the same way.
    EXPECT_EQ(scalar("SELECT MIN(NEWSHEET_NO) FROM SBJANGNM WHERE NEWSHEET_NO LIKE '2%'").toString(), "200000000001");
    Query order(db(), "SELECT COUNT(*) FROM SBBSHEET WHERE ACTN_ODR IS NOT NULL AND DT_IN_WARE = TO_DATE(:D, 'YYYYMMDD')");
    // The last of the ascending history days is the latest past day, just before the work date.
    order.bindText(":D", demoHistoryDays(workDate).last());
    // More than one sheet on that day must carry an ACTN_ODR value.
    EXPECT_GT(order.scalar().toInt(), 1);
}

VLN_DB_TEST_SUITE(DemoHistoryTest);

// The built-in database gets the past on its first start; a database opened
// without the option (the tests' fixtures) does not.
TEST(DemoHistoryFile, OnlyWhenAskedFor)
{
    // One temporary directory serves both passes; the file name embeds the flag, so the second
    // open does not reuse the first pass's file.
    QTemporaryDir dir;
    // The pass without history runs first; each pass opens its own Database object.
    for (const bool history : {false, true}) {
        Database db;
        OpenOptions o;
        // The option to create a missing file makes each open start from a fresh file, so any
        // sheets found can only come from the history option.
        o.createMissingFile = true;
        o.demoHistory = history;
        db.open(QStringLiteral("Provider=SQLite;Data Source=%1.db").arg(history), Database::uniqueConnectionName("hist"),
                dir.path(), o);
        Query q(db, "SELECT COUNT(*) FROM SBBSHEET");
        // The count is compared as a boolean: with history any positive number passes, and without
        // it the count must be zero.
        EXPECT_EQ(q.scalar().toInt() > 0, history);
    }
}

} // namespace
