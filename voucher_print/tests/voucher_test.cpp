// Voucher printing on seeded days, both backends: the report query in its
// three shapes, the voucher groups with their blanking, auctioneers and
// remarks, and the layout of the rows on the two templates.
#include "voucher_print/testing/LedgerSeed.h"

#include "voucher_print/LedgerNumbers.h"
#include "voucher_print/VoucherGroups.h"
#include "voucher_print/VoucherPrint.h"
#include "voucher_print/VoucherQuery.h"
#include "voucher_print/VoucherReport.h"

#include "db/Query.h"
#include "db/testing/DbTest.h"
#include "db/testing/StatementPlans.h"

#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

using ledgerseed::Line;
using ledgerseed::Sheet;

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

const QString D = QStringLiteral("20261210");

class VoucherTest : public vln::dbtest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped())
            return;
        exec("DELETE FROM SAASHIPT WHERE SHIP_CD IN ('100001', '100002')");
        exec("DELETE FROM SAAKEMET WHERE KEMECODE IN ('K1', 'R1', 'K9')");
        exec("INSERT INTO SAASHIPT (SHIP_CD, SHIP_NM) VALUES ('100001', '가나상회')");
        exec("INSERT INTO SAASHIPT (SHIP_CD, SHIP_NM) VALUES ('100002', '다라농원')");
        exec("INSERT INTO SAAKEMET (KEMECODE, KEMENAME) VALUES ('K1', '김경매')");
        exec("INSERT INTO SAAKEMET (KEMECODE, KEMENAME) VALUES ('R1', '이기록')");
    }
    // A sheet whose lines carry a producer, item, package, size, quantity and
    // prices; returns the sheet number.
    QString sheet(int n, const QString& ship, int lines, const QString& date = D, const QString& dsAuct = "1",
                  std::vector<std::pair<QString, QString>> rec = {{"K1", "R1"}})
    {
        Sheet s;
        s.ship = ship;
        s.dsAuct = dsAuct;
        s.recorders = std::move(rec);
        s.lines.resize(size_t(lines));
        const QString no = ledgerseed::Seeder(db()).add(date, "1", n, s);
        vln::db::Query q(db(), "UPDATE SBBSHETT SET PROD_NM = :P, GOOD_S = '110101', WEIGHT = 10, SPEC_CD = '2', "
                               "PACG_CD = '01', SIZE_CD = '01', QUAL_CD = '01', CART = :C, CONTR_PR = 1500, "
                               "SA_AMT = :A, BRO_CD = 'B01', UNLOAD_AMT = 100, DSTR_AMT = 50 WHERE SHEET_NO = :S");
        q.bindText(":P", QString::fromUtf8("홍길동")).bindInt(":C", 3).bindInt(":A", 4500).bindText(":S", no);
        q.exec();
        return no;
    }
    void number(const QString& date = D, TLedgerJob job = TLedgerJob::Manual, bool split = true)
    {
        TLedgerRequest r;
        r.workDate = date;
        r.placeNo = 1;
        r.placeCode = "1";
        r.job = job;
        r.split = split;
        TLedgerAssignment(db()).run(r);
    }
    TReportFilter filter(int job = 0)
    {
        TReportFilter f;
        f.workDate = D;
        f.placeNo = 1;
        f.placeCode = "1";
        f.job = job;
        return f;
    }
    std::vector<TReportRow> rows(const TReportFilter& f)
    {
        auto r = OpenReportQuery(db(), f);
        return r ? *r : std::vector<TReportRow>{};
    }
    static QStringList sheetsOf(const std::vector<TReportRow>& rows)
    {
        QStringList l;
        for (const auto& r : rows)
            l << r.SHEET;
        return l;
    }
};

// ---------------------------------------------------------------------------
// The report query

TEST_P(VoucherTest, NumberedLinesWithTheirNames)
{
    const QString s1 = sheet(1, "100001", 2);
    exec("UPDATE SBBSHETT SET PACG_CD = '88', SIZE_CD = '77' WHERE ORDER_SEQ = 2"); // no such package or size
    number();
    const auto r = rows(filter());
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].MNO, "1 - No. 1");
    EXPECT_EQ(r[0].MNGNO, "100000000001");
    EXPECT_EQ(r[0].SHIP_NM, QString::fromUtf8("가나상회"));
    EXPECT_EQ(r[0].PLCE, "100001");
    EXPECT_EQ(r[0].CNO, QString::fromUtf8("홍길동"));
    EXPECT_EQ(r[0].CHULHAJA_ID, "0");
    EXPECT_EQ(r[0].GOOD_S_NM1, QString::fromUtf8("사과"));
    EXPECT_EQ(r[0].SPEC_NM, "kg");
    EXPECT_EQ(r[0].PACG_NM, QString::fromUtf8("상자"));
    EXPECT_EQ(r[0].SIZE_NM, QString::fromUtf8("특"));
    EXPECT_EQ(r[0].QUAL_NM, QString::fromUtf8("특"));
    EXPECT_DOUBLE_EQ(r[0].QTY, 3);
    EXPECT_DOUBLE_EQ(r[0].PRC, 1500);
    EXPECT_DOUBLE_EQ(r[0].AMT, 4500);
    EXPECT_DOUBLE_EQ(r[0].UAMT, 100);
    EXPECT_DOUBLE_EQ(r[0].DSTR_AMT, 50);
    EXPECT_EQ(r[0].SECT, "01");
    EXPECT_EQ(r[0].SHEET, s1);
    // A package or size without a name keeps its line, with an empty name.
    EXPECT_EQ(r[1].PACG_NM, "");
    EXPECT_EQ(r[1].SIZE_NM, "");
    EXPECT_EQ(VoucherLabel("100000000005"), "1 - No. 5");
    EXPECT_EQ(VoucherLabel("200000001234"), "2 - No. 1234");
}

TEST_P(VoucherTest, RangesSectorsAndSheetChoices)
{
    sheet(1, "100001", 1);
    sheet(2, "100001", 1);
    sheet(3, "100002", 1);
    sheet(4, "100001", 1);
    exec("UPDATE SBBSALEFLAG SET SECT = '03' WHERE SHEET_NO LIKE '%1002' OR SHEET_NO LIKE '%1004'");
    exec("UPDATE SBBSALEFLAG SET SECT = '07' WHERE SHEET_NO LIKE '%1003'");
    number(); // 1001 -> 1; 1002 and 1004 -> 2 (another sector); 1003 -> 3 (another shipper)
    TReportFilter f = filter();
    f.firstLedger = "100000000002"; // a first number alone: every voucher from it on
    EXPECT_EQ(sheetsOf(rows(f)), QStringList({D + "1002", D + "1004", D + "1003"}));
    f.lastLedger = "100000000002";
    EXPECT_EQ(sheetsOf(rows(f)), QStringList({D + "1002", D + "1004"}));
    f = filter();
    f.sector = "05"; // sectors up to 05
    EXPECT_EQ(sheetsOf(rows(f)), QStringList({D + "1001", D + "1002", D + "1004"}));
    // A sheet range takes whole ledger numbers, with their other sheets.
    f = filter();
    f.firstSheet = f.lastSheet = D + "1004";
    EXPECT_EQ(sheetsOf(rows(f)), QStringList({D + "1002", D + "1004"}));
    // So does the corrected-sheet list; the range decides when both are given.
    f = filter();
    f.sheetList = QStringList({D + "1001", D + "1003"});
    EXPECT_EQ(sheetsOf(rows(f)), QStringList({D + "1001", D + "1003"}));
    f.firstSheet = D + "1004";
    EXPECT_EQ(sheetsOf(rows(f)), QStringList({D + "1002", D + "1004"}));
    // Another job or a job outside 0..3: nothing.
    EXPECT_FALSE(OpenReportQuery(db(), filter(1)).has_value());
    EXPECT_FALSE(OpenReportQuery(db(), filter(4)).has_value());
    EXPECT_TRUE(BuildReportSQL(filter(4)).isEmpty());
}

TEST_P(VoucherTest, ElectronicFixedPriceAndUnnumberedShapes)
{
    sheet(1, "100001", 3);
    exec("UPDATE SBBSALEFLAG SET NOTS = '2' WHERE ORDER_SEQ = 1");
    exec("UPDATE SBBSALEFLAG SET NOTS = '4' WHERE ORDER_SEQ IN (2, 3)");
    exec("UPDATE SBBSHETT SET TRUST_AMT = NULL WHERE ORDER_SEQ = 3");
    number(D, TLedgerJob::Electronic);
    // '4' with a trust amount counts as '5'; without one it stays out.
    auto r = rows(filter(1));
    ASSERT_EQ(r.size(), 2u);

    sheet(2, "100002", 2, D, "2");
    number(D, TLedgerJob::FixedPrice);
    r = rows(filter(3));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].SECT, " 9");
    EXPECT_EQ(r[0].SHEET, D + "1002");

    // Job 2: lines sold on the date without a ledger number, one voucher per sheet.
    sheet(5, "100001", 2);
    exec("UPDATE SBBSHETT SET DT_SALE = TO_DATE('20261210', 'YYYYMMDD') WHERE SHEET_NO LIKE '%1005'");
    r = rows(filter(2));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].MNO, "1-1005");
    EXPECT_EQ(r[0].MNGNO, "1");
    EXPECT_EQ(r[0].SHIP_NM, QString::fromUtf8("가나상회"));
}

// ---------------------------------------------------------------------------
// Groups: blanking, auctioneers, remarks

TEST_P(VoucherTest, GroupsBlankRepeatedValuesAndCarryStaffAndRemarks)
{
    const QString s1 = sheet(12, "100001", 3, D, "1", {{"K1", "R1"}, {"K9", "R1"}});
    const QString s2 = sheet(15, "100001", 2, D, "1", {{"K1", "R1"}});
    exec("UPDATE SBBSHETT SET PROD_NM = '박생산' WHERE SHEET_NO LIKE '%1015' AND ORDER_SEQ = 2");
    exec("UPDATE SBBSHEET SET REMK1 = ' a ' WHERE SHEET_NO LIKE '%1012'");
    exec("UPDATE SBBSHEET SET REMK1 = 'b' WHERE SHEET_NO LIKE '%1015'");
    const QString s3 = sheet(20, "100002", 1, D, "1", {});
    number(D);
    // 1012 and 1015 share number 1; 1020 has no recorder row: numbered without split
    number(D, TLedgerJob::Manual, false);

    auto rs = rows(filter());
    ASSERT_EQ(rs.size(), 6u);
    const auto groups = BuildVoucherGroups(rs, [&](const TReportRow& row, THeaderSum& g) {
        LoadAuctioneers(db(), D, row.MNGNO, g.Auctioneers, g.Recorders);
        LoadSheetRemarks(db(), D, row.MNGNO, g.Remarks, row.SHEET);
    });
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].QtySum, 15);
    EXPECT_EQ(groups[1].QtySum, 3);
    // Producer, number and item print once per run; a second producer again.
    const QStringList cno = {rs[0].CNO, rs[1].CNO, rs[2].CNO, rs[3].CNO, rs[4].CNO};
    EXPECT_EQ(cno, QStringList({QString::fromUtf8("홍길동"), "", "", "", QString::fromUtf8("박생산")}));
    EXPECT_EQ(rs[1].CHULHAJA_ID, "");
    EXPECT_EQ(rs[1].GOOD_S_NM1, "");
    EXPECT_EQ(rs[4].CHULHAJA_ID, "0");
    EXPECT_EQ(rs[4].GOOD_S_NM1, QString::fromUtf8("사과"));
    EXPECT_EQ(rs[5].CNO, QString::fromUtf8("홍길동")); // a new group prints everything

    const TGroupValues v = GroupValues(groups[0]);
    EXPECT_EQ(v.auctioneer, QString::fromUtf8("김경매\rK9")); // the key's order, the code without a name
    EXPECT_EQ(v.recorder, QString::fromUtf8("이기록\r이기록"));
    EXPECT_EQ(v.remarks, QString::fromUtf8("※비고: 1012:a; 1015:b"));
    const TGroupValues none = GroupValues(groups[1]);
    EXPECT_EQ(none.auctioneer, "");
    EXPECT_EQ(none.recorder, "");
    EXPECT_EQ(none.remarks, "");
    (void)s1;
    (void)s2;
    (void)s3;
}

// The reference statements for one voucher: its ledger number's auctioneer and
// recorder pairs, and the remarks of its ledger number's sheets (or of its
// own sheet without a ledger number).
THeaderSum referenceLists(vln::db::Database& db, const QString& date, const QString& ledgerNo, const QString& sheetNo)
{
    THeaderSum g;
    if (ledgerNo.size() > 7) {
        vln::db::Query q(db, QStringLiteral(
            "SELECT T.KMCD, NVL(K.KEMENAME, T.KMCD), T.RECORDER, NVL(R.KEMENAME, T.RECORDER) FROM SBBRCDER T "
            "LEFT OUTER JOIN SAAKEMET K ON K.KEMECODE = T.KMCD LEFT OUTER JOIN SAAKEMET R ON R.KEMECODE = T.RECORDER "
            "WHERE T.SHEET_NO IN (SELECT J.SHEET_NO FROM SBJANGNM J WHERE J.NDATE = :D AND J.NEWSHEET_NO = :N) "
            "ORDER BY T.SHEET_NO, T.KMCD, T.RECORDER"));
        q.bindText(":D", date).bindText(":N", ledgerNo);
        q.exec();
        QSet<QString> seen;
        while (q.next()) {
            if (seen.contains(q.text(0) + '/' + q.text(2)))
                continue;
            seen.insert(q.text(0) + '/' + q.text(2));
            g.Auctioneers.append(TAllItems{q.text(0), q.text(1)});
            g.Recorders.append(TAllItems{q.text(2), q.text(3)});
        }
    }
    const bool byLedger = ledgerNo.size() == 12;
    vln::db::Query q(db, byLedger ? QStringLiteral("SELECT M.SHEET_NO, M.REMK1 FROM SBBSHEET M WHERE M.SHEET_NO IN "
                                                   "(SELECT DISTINCT J.SHEET_NO FROM SBJANGNM J WHERE J.NDATE = :D "
                                                   "AND J.NEWSHEET_NO = :N) ORDER BY M.SHEET_NO")
                                  : QStringLiteral("SELECT M.SHEET_NO, M.REMK1 FROM SBBSHEET M WHERE M.SHEET_NO = :N"));
    if (byLedger)
        q.bindText(":D", date);
    q.bindText(":N", byLedger ? ledgerNo : sheetNo);
    q.exec();
    while (q.next())
        if (!q.text(1).trimmed().isEmpty())
            g.Remarks << q.text(0).right(4) + ':' + q.text(1).trimmed();
    return g;
}

// The lists of all the groups of a print come from one statement each, not two
// per voucher, and are those that the reference statements give per voucher.
TEST_P(VoucherTest, GroupListsAreReadOnceForAllVouchers)
{
    exec("INSERT INTO SAAKEMET (KEMECODE, KEMENAME) VALUES ('K2', '박경매')");
    sheet(11, "100001", 3, D, "1", {{"K1", "R1"}, {"K9", "R1"}, {"K1", "R2"}});
    sheet(12, "100001", 16, D, "1", {{"K2", "R1"}}); // 16 lines: a second ledger number
    sheet(13, "100002", 2, D, "1", {{"K1", "R1"}});
    sheet(14, "100002", 1, D, "1", {});
    sheet(15, "100001", 2, "20261209", "1", {{"K9", "R2"}}); // another day
    exec("UPDATE SBBSHEET SET REMK1 = ' 냉장 ' WHERE SHEET_NO LIKE '%1011'");
    exec("UPDATE SBBSHEET SET REMK1 = '   ' WHERE SHEET_NO LIKE '%1012'");
    exec("UPDATE SBBSHEET SET REMK1 = 'x' WHERE SHEET_NO LIKE '%1014'");
    number(D);
    number(D, TLedgerJob::Manual, false);
    number("20261209");
    // Job 2: the day's unnumbered lines, one voucher per sheet.
    sheet(16, "100002", 2);
    sheet(17, "100001", 1);
    exec("UPDATE SBBSHETT SET DT_SALE = TO_DATE('20261210', 'YYYYMMDD') WHERE SHEET_NO LIKE '%1016' OR SHEET_NO LIKE '%1017'");
    exec("UPDATE SBBSHEET SET REMK1 = 'y' WHERE SHEET_NO LIKE '%1016'");

    for (const int job : {0, 2}) {
        SCOPED_TRACE(job);
        auto rs = rows(filter(job));
        ASSERT_FALSE(rs.empty());
        std::map<QString, THeaderSum> expected; // by voucher label
        for (const TReportRow& r : rs)
            if (!expected.count(r.MNO.trimmed()))
                expected[r.MNO.trimmed()] = referenceLists(db(), D, r.MNGNO.trimmed(), r.SHEET.trimmed());
        std::vector<THeaderSum> groups;
        {
            vln::plans::StatementLog log(db());
            groups = BuildVoucherGroups(db(), D, rs);
            for (const vln::plans::Statement& st : log.statements())
                EXPECT_EQ(st.count, 1) << st.text.toStdString();
            EXPECT_LE(log.statements().size(), 2u);
        }
        ASSERT_EQ(groups.size(), job == 0 ? 5u : 2u);
        for (const THeaderSum& g : groups) {
            SCOPED_TRACE(g.Mno.toStdString());
            const THeaderSum& e = expected.at(g.Mno);
            EXPECT_EQ(g.Remarks, e.Remarks);
            ASSERT_EQ(g.Auctioneers.size(), e.Auctioneers.size());
            for (int i = 0; i < g.Auctioneers.size(); ++i) {
                EXPECT_EQ(g.Auctioneers[i].Code, e.Auctioneers[i].Code);
                EXPECT_EQ(g.Auctioneers[i].Name, e.Auctioneers[i].Name);
                EXPECT_EQ(g.Recorders[i].Code, e.Recorders[i].Code);
                EXPECT_EQ(g.Recorders[i].Name, e.Recorders[i].Name);
            }
        }
        if (job == 0) {
            EXPECT_EQ(GroupValues(groups[0]).auctioneer, QString::fromUtf8("김경매\r김경매\rK9"));
            EXPECT_EQ(GroupValues(groups[0]).remarks, QString::fromUtf8("※비고: 1011:냉장"));
        } else {
            EXPECT_EQ(groups[1].Mno, "1-1016"); // in shipper order
            EXPECT_EQ(GroupValues(groups[1]).remarks, QString::fromUtf8("※비고: 1016:y"));
        }
    }
}

// ---------------------------------------------------------------------------
// Layout on the templates

struct Placed {
    int page;
    QString field, text;
    QRectF rect;
};

std::vector<Placed> flatten(const std::vector<rpt::TPage>& pages)
{
    std::vector<Placed> out;
    for (size_t p = 0; p < pages.size(); ++p)
        for (const auto& it : pages[p].items)
            out.push_back({int(p), it.field->name, it.text, it.rect});
    return out;
}

const Placed* find(const std::vector<Placed>& items, int page, const QString& field, int nth = 0)
{
    for (const Placed& p : items)
        if (p.page == page && p.field == field && nth-- == 0)
            return &p;
    return nullptr;
}

TReportRow row(const QString& mno, const QString& plce, const QString& cno, double qty)
{
    TReportRow r;
    r.MNO = mno;
    r.MNGNO = "100000000001";
    r.PLCE = plce;
    r.SHIP_NM = QString::fromUtf8("가나상회");
    r.CNO = cno;
    r.GOOD_S_NM1 = QString::fromUtf8("사과");
    r.WIT = 12.5;
    r.QTY = qty;
    r.PRC = 1234567;
    r.AMT = 2000;
    r.DSTR_AMT = 1500;
    r.SECT = "01";
    return r;
}

TEST(VoucherLayout, FieldsSitWhereTheTemplatesPutThem)
{
    std::vector<TReportRow> rows;
    for (int i = 0; i < 22; ++i)
        rows.push_back(row("1 - No. 1", "100001", QString::fromUtf8("홍길동"), 2));
    rows.push_back(row("1 - No. 2", "100002", QString::fromUtf8("김"), 7));
    THeaderSum g1{"1 - No. 1", "100001", 44, {{"K1", QString::fromUtf8("김경매")}}, {{"R1", QString::fromUtf8("이기록")}},
                  {"1012:a"}};
    THeaderSum g2{"1 - No. 2", "100002", 7, {}, {}, {}};
    TVoucherVariables vars{"2026", "12", "10", FixedPriceComment(QString::fromUtf8("정가수의매매"))};
    const TVoucherSource src(rows, {g1, g2}, vars);
    const auto pages = rpt::TReportLayout(VoucherTemplate(true), QPointF(3, -2)).run(src);
    // 22 rows of 31 pixels from 281 down to the footer at 957: 21 fit on a page.
    ASSERT_EQ(pages.size(), 3u);
    const auto items = flatten(pages);

    struct Expect { int page; const char* field; int nth; QString text; QRectF rect; };
    const Expect table[] = {
        {0, "MNO", 0, "1 - No. 1", {116 + 3, 128 - 2, 160, 18}},
        {0, "S_YYYY", 0, "2026", {109 + 3, 156 - 2, 48, 14}},
        {0, "S_MM", 0, "12", {185 + 3, 156 - 2, 24, 14}},
        {0, "S_DD", 0, "10", {235 + 3, 156 - 2, 24, 14}},
        {0, "SHIP_NM", 0, QString::fromUtf8("가나상회"), {113 + 3, 184 - 2, 213, 18}},
        {0, "SECT", 0, "01", {360 + 3, 184 - 2, 41, 18}},
        {0, "PLCE", 0, "100001", {185 + 3, 210 - 2, 100, 18}},
        {0, "QTYSUM", 0, "44", {113 + 3, 210 - 2, 56, 18}},
        {0, "AUCTIONEER", 0, QString::fromUtf8("김경매"), {666 + 3, 196 - 2, 56, 40}},
        {0, "RECORDER", 0, QString::fromUtf8("이기록"), {603 + 3, 196 - 2, 56, 40}},
        {0, "LINE#", 0, "1", {20 + 3, 281 + 6 - 2, 41, 20}},
        {0, "CNO", 0, QString::fromUtf8("홍길동"), {59 + 3, 281 + 6 - 2, 73, 20}},
        {0, "WIT", 0, "12.5", {289 + 3, 281 + 6 - 2, 32, 20}},
        {0, "PRC", 0, "1,234,567", {455 + 3, 281 + 6 - 2, 70, 20}},
        {0, "LINE#", 1, "2", {20 + 3, 281 + 31 + 6 - 2, 41, 20}},
        {0, "M_REMK1", 0, QString::fromUtf8("※비고: 1012:a"), {60 + 3, 957 - 2, 648, 32}},
        {0, "COMMNT", 0, QString::fromUtf8("［ 정가수의 매매 ］"), {207 + 3, 957 + 2 - 2, 318, 30}},
        {0, "SUM_DSTR_AMT", 0, "31,500", {139 + 3, 957 + 39 - 2, 64, 18}},
        {0, "SUM_QTY", 0, "42", {307 + 3, 957 + 39 - 2, 128, 18}},
        {1, "MNO", 0, "1 - No. 1", {116 + 3, 128 - 2, 160, 18}},
        {1, "QTYSUM", 0, "44", {113 + 3, 210 - 2, 56, 18}},
        {1, "LINE#", 0, "22", {20 + 3, 281 + 6 - 2, 41, 20}},
        {1, "SUM_QTY", 0, "2", {307 + 3, 957 + 39 - 2, 128, 18}},
        {2, "MNO", 0, "1 - No. 2", {116 + 3, 128 - 2, 160, 18}},
        {2, "LINE#", 0, "1", {20 + 3, 281 + 6 - 2, 41, 20}},
        {2, "AUCTIONEER", 0, "", {666 + 3, 196 - 2, 56, 40}},
        {2, "M_REMK1", 0, "", {60 + 3, 957 - 2, 648, 32}},
    };
    for (const Expect& e : table) {
        SCOPED_TRACE(std::string(e.field) + " page " + std::to_string(e.page));
        const Placed* p = find(items, e.page, QString::fromLatin1(e.field), e.nth);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->text, e.text);
        EXPECT_EQ(p->rect, e.rect);
    }
    // The template without prices has no price fields, and its remark line ends
    // in an empty line.
    const auto plain = flatten(rpt::TReportLayout(VoucherTemplate(false)).run(src));
    for (const char* f : {"PRC", "AMT", "BRO_CD", "UAMT"})
        EXPECT_EQ(find(plain, 0, QString::fromLatin1(f)), nullptr) << f;
    EXPECT_EQ(find(plain, 0, "M_REMK1")->text, QString::fromUtf8("※비고: 1012:a\n"));
    EXPECT_EQ(find(plain, 0, "M_REMK1")->rect.size(), QSizeF(650, 33));
}

TEST(VoucherLayout, NumberFormatsTitlesAndComments)
{
    struct { double v; const char* format; const char* text; } cases[] = {
        {0, "#,##0", "0"},           {999, "#,##0", "999"},         {1000, "#,##0", "1,000"},
        {1234567.6, "#,##0", "1,234,568"}, {-4500, "#,##0", "-4,500"}, {12.5, "#,##0.##", "12.5"},
        {12.345, "#,##0.##", "12.35"}, {10, "#,##0.##", "10"},      {1234.05, "#,##0.##", "1,234.05"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rpt::FormatNumber(c.v, QString::fromLatin1(c.format)), QString::fromLatin1(c.text)) << c.v;
    EXPECT_EQ(PrintTitle(2, "20240105", QString::fromUtf8("수기경매")), QString::fromUtf8("SRV_240105_수기경매"));
    EXPECT_EQ(PrintTitle(1, "20240105", QString::fromUtf8("전자경매")), QString::fromUtf8("SRF_240105_전자경매"));
    EXPECT_EQ(FixedPriceComment(QString::fromUtf8("정가수의매매")), QString::fromUtf8("［ 정가수의 매매 ］"));
    EXPECT_EQ(FixedPriceComment(QString::fromUtf8("수기경매")), "");
    EXPECT_EQ(LedgerEditNumber("00000000005", 1, "1"), 100000000005);
    EXPECT_EQ(LedgerEditNumber("100000000005", 1, "1"), 100000000005);
    EXPECT_EQ(LedgerEditNumber("200000000007", 1, "1"), 200000000007);
    EXPECT_EQ(LedgerEditNumber("x", 1, "1"), 0);
    EXPECT_EQ(LedgerEditNumber("", 2, "2"), 0);
    EXPECT_EQ(LedgerEditNumber("3", 2, "2"), 200000000003);

    // Printer calibration from gp.ini; none without the section.
    QTemporaryDir dir;
    const QString ini = dir.filePath("gp.ini");
    EXPECT_EQ(PrintOffset(ini), QPointF(0, 0));
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[VOUCHERPRINT]\r\nOFFSETX=4.5\r\nOFFSETY=-3\r\n");
    f.close();
    EXPECT_EQ(PrintOffset(ini), QPointF(4.5, -3));
}

// The words of a PDF as pdftotext -bbox reports them (points, top-left origin).
struct Word {
    int page;
    QString text;
    double xMin, yMin, xMax, yMax;
};

std::vector<Word> pdfWords(const QString& pdf)
{
    QProcess p;
    p.start("pdftotext", {"-bbox", pdf, "-"});
    p.waitForFinished(60000);
    std::vector<Word> words;
    int page = -1;
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression pageRe("<page "), wordRe(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    for (const QString& line : out.split('\n')) {
        if (line.contains(pageRe))
            ++page;
        const auto m = wordRe.match(line);
        if (m.hasMatch())
            words.push_back({page, m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                             m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return words;
}

TEST(VoucherLayout, PrintedPdfPutsEveryFieldAtItsTemplatePlace)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    std::vector<TReportRow> rows;
    for (int i = 0; i < 3; ++i)
        rows.push_back(row("1 - No. 7", "100001", i == 0 ? QString::fromUtf8("홍길동") : QString(), 2 + i));
    rows[0].SPEC_NM = "kg";
    rows[0].PACG_NM = QString::fromUtf8("상자");
    rows[0].BRO_CD = "B01";
    THeaderSum g{"1 - No. 7", "100001", 9, {{"K1", QString::fromUtf8("김경매")}}, {{"R1", QString::fromUtf8("이기록")}}, {}};
    const TVoucherSource src(rows, {g}, TVoucherVariables{"2026", "12", "10", {}});
    const auto pages = rpt::TReportLayout(VoucherTemplate(true)).run(src);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("v.pdf");
    ASSERT_TRUE(rpt::WritePdf(pdf, "SRF_261210_test", pages));
    const auto words = pdfWords(pdf);
    ASSERT_FALSE(words.empty());

    int checked = 0;
    const double pt = 0.75; // points per template pixel
    for (const auto& item : pages[0].items) {
        if (item.text.isEmpty() || item.text.contains(' ') || item.text.contains('\n'))
            continue;
        SCOPED_TRACE(item.field->name.toStdString() + " " + item.text.toStdString());
        const Word* w = nullptr;
        for (const Word& c : words)
            if (c.page == 0 && c.text == item.text
                && std::abs((c.yMin + c.yMax) / 2 - (item.rect.top() + item.rect.bottom()) / 2 * pt) < item.rect.height() * pt)
                w = &c;
        ASSERT_NE(w, nullptr) << "not in the PDF";
        const rpt::TField& f = *item.field;
        const double left = item.rect.left() * pt, right = item.rect.right() * pt;
        switch (f.h) {
        case rpt::HAlign::Left: EXPECT_NEAR(w->xMin, left, 1.0); break;
        case rpt::HAlign::Right: EXPECT_NEAR(w->xMax, right, 1.0); break;
        case rpt::HAlign::Center: EXPECT_NEAR((w->xMin + w->xMax) / 2, (left + right) / 2, 1.0); break;
        }
        if (f.v == rpt::VAlign::Top) {
            EXPECT_NEAR(w->yMin, item.rect.top() * pt, 1.0);
        }
        EXPECT_GE(w->yMin, item.rect.top() * pt - 1.0);
        EXPECT_LE(w->yMax, item.rect.bottom() * pt + 1.0);
        ++checked;
    }
    EXPECT_GE(checked, 20);
}

// The pre-printed form gives the 12-digit declaration number a box laid out
// for a narrow font; in the fonts of this desktop it is wider than its box. It
// must still be printed whole, inside the box, and not run into the item name.
TEST(VoucherLayout, TextWiderThanItsBoxIsSqueezedIntoItNotCut)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    std::vector<TReportRow> rows{row("1 - No. 1", "100001", QString::fromUtf8("김영수"), 60)};
    rows[0].CHULHAJA_ID = "110510000001";
    THeaderSum g{"1 - No. 1", "100001", 60, {}, {}, {}};
    const TVoucherSource src(rows, {g}, TVoucherVariables{"2026", "12", "12", {}});
    const auto pages = rpt::TReportLayout(VoucherTemplate(true)).run(src);
    const rpt::TPlacedItem* id = nullptr;
    for (const auto& item : pages[0].items)
        if (item.field->name.contains("CHULHAJA_ID"))
            id = &item;
    ASSERT_NE(id, nullptr);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("v.pdf");
    ASSERT_TRUE(rpt::WritePdf(pdf, "SRF_261212_test", pages));
    const double pt = 0.75;
    const Word* w = nullptr;
    for (const Word& c : pdfWords(pdf))
        if (c.text == "110510000001")
            w = &c;
    ASSERT_NE(w, nullptr) << "the declaration number is not printed whole";
    EXPECT_NEAR(w->xMin, id->rect.left() * pt, 1.0);
    EXPECT_LE(w->xMax, id->rect.right() * pt + 1.0) << "runs past its box into the item name";
}

// The remarks as read back from the PDF (blanks left out) against the whole
// remarks: false when they are whole; true when they are a beginning of
// them, long enough to be of use, followed by the cut mark. Any other
// reading fails the test.
bool readCut(QString read, const QString& whole)
{
    const QString mark = QString(rpt::kCutMark).remove(' ');
    if (read == whole)
        return false;
    EXPECT_TRUE(read.endsWith(mark)) << read.toStdString();
    read.chop(mark.size());
    EXPECT_TRUE(whole.startsWith(read)) << read.toStdString();
    EXPECT_GT(read.size(), 40) << read.toStdString();
    return true;
}

// ---------------------------------------------------------------------------
// Printed pages checked as a reader sees them: every word of the text layer
// has ink where it is (no white box painted over it) and no two words of
// different lines lie on top of each other.

struct Rendered {
    std::vector<Word> words;
    std::vector<QImage> pages; // 96 dots per inch, grey
};

Rendered render(const std::vector<rpt::TPage>& pages, const QTemporaryDir& dir, const QString& name)
{
    Rendered r;
    const QString pdf = dir.filePath(name + ".pdf");
    if (!rpt::WritePdf(pdf, name, pages))
        return r;
    r.words = pdfWords(pdf);
    QProcess p;
    p.start("pdftoppm", {"-r", "96", "-gray", pdf, dir.filePath(name)});
    p.waitForFinished(60000);
    for (size_t i = 0; i < pages.size(); ++i) {
        // pdftoppm numbers the files with as many digits as the last page has.
        const QString n = QString::number(i + 1).rightJustified(QString::number(pages.size()).size(), '0');
        r.pages.push_back(QImage(dir.filePath(name + "-" + n + ".pgm")));
    }
    return r;
}

// The words that are covered: a stretch of their box as wide as a character
// without a dark pixel, or lying over a word of another line.
QStringList coveredWords(const Rendered& r)
{
    QStringList covered;
    const double px = 96.0 / 72.0;
    for (const Word& w : r.words) {
        const QImage& img = r.pages.at(size_t(w.page));
        const QRect box = QRectF(QPointF(w.xMin * px, w.yMin * px), QPointF(w.xMax * px, w.yMax * px)).toRect();
        const int chars = std::max(1, int(w.text.size()));
        for (int c = 0; c < chars; ++c) {
            const int left = box.left() + box.width() * c / chars, right = box.left() + box.width() * (c + 1) / chars;
            int dark = 0;
            for (int y = std::max(box.top(), 0); y <= std::min(box.bottom(), img.height() - 1); ++y)
                for (int x = std::max(left, 0); x <= std::min(right, img.width() - 1); ++x)
                    dark += qGray(img.pixel(x, y)) < 128;
            if (dark == 0) {
                covered << w.text + " (no ink)";
                break;
            }
        }
    }
    for (size_t i = 0; i < r.words.size(); ++i) {
        for (size_t j = i + 1; j < r.words.size(); ++j) {
            const Word& a = r.words[i];
            const Word& b = r.words[j];
            const double dx = std::min(a.xMax, b.xMax) - std::max(a.xMin, b.xMin);
            const double dy = std::min(a.yMax, b.yMax) - std::max(a.yMin, b.yMin);
            if (a.page == b.page && dx > 1.5 && dy > 1.5)
                covered << a.text + " / " + b.text;
        }
    }
    return covered;
}

// The words of a page's lines, each line's words joined by one blank.
QStringList pageLines(const Rendered& r, int page)
{
    QStringList lines;
    double y = -1;
    for (const Word& w : r.words) {
        if (w.page != page)
            continue;
        if (lines.isEmpty() || std::abs(w.yMin - y) > 1.0) {
            lines << w.text;
            y = w.yMin;
        } else {
            lines.last() += ' ' + w.text;
        }
    }
    return lines;
}

bool hasPoppler()
{
    return !QStandardPaths::findExecutable("pdftotext").isEmpty() && !QStandardPaths::findExecutable("pdftoppm").isEmpty();
}

TEST(VoucherLayout, NoPrintedTextIsCoveredByAnotherField)
{
    if (!hasPoppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    const QString remark = QString::fromUtf8("※비고: 0012:냉장 보관 요망; 0015:b");
    // A remark that wraps to three lines of the footer.
    QString longRemark = QString::fromUtf8("※비고: ");
    for (int i = 0; i < 6; ++i)
        longRemark += QString::fromUtf8("%1:상자 파손 주의, 하차 후 냉장 보관 요망; ").arg(1012 + i);
    longRemark.chop(2);
    struct Case {
        const char* name;
        bool withPrices;
        QString remark, comment;
    } cases[] = {
        {"RemarkUnderTheEmptyCommentBox", true, remark, {}},
        {"RemarkAndTheFixedPriceComment", true, remark, FixedPriceComment(QString::fromUtf8("정가수의매매"))},
        {"ThreeLineRemarkAboveThePageTotals", true, longRemark, {}},
        {"ThreeLineRemarkWithTheComment", true, longRemark, FixedPriceComment(QString::fromUtf8("정가수의매매"))},
        {"UnnumberedVoucherWithItsRemark", false, remark, {}},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TReportRow> rows;
        for (int i = 0; i < 3; ++i)
            rows.push_back(row("1 - No. 5", "100001", QString::fromUtf8("홍길동"), 1234 + i));
        THeaderSum g{"1 - No. 5", "100001", 3705, {{"K1", QString::fromUtf8("김경매")}},
                     {{"R1", QString::fromUtf8("이기록")}}, {}};
        // The remarks line as the group gives it.
        struct WithRemark : TVoucherSource {
            using TVoucherSource::TVoucherSource;
            QString remark;
            QVariant value(int row, const QString& name) const override
            {
                return name == "M_REMK1" ? QVariant(remark) : TVoucherSource::value(row, name);
            }
        } withRemark(rows, {g}, TVoucherVariables{"2026", "12", "10", c.comment});
        withRemark.remark = c.remark;
        const auto pages = rpt::TReportLayout(VoucherTemplate(c.withPrices)).run(withRemark);
        ASSERT_EQ(pages.size(), 1u);
        const Rendered r = render(pages, dir, QString::fromLatin1(c.name));
        ASSERT_FALSE(r.words.empty());
        EXPECT_EQ(coveredWords(r), QStringList());
        // The remark and the comment print whole.
        const QString lines = pageLines(r, 0).join(' ');
        for (const QString& w : c.remark.split(' ', Qt::SkipEmptyParts))
            EXPECT_TRUE(lines.contains(w)) << w.toStdString();
        if (!c.comment.isEmpty()) {
            EXPECT_TRUE(lines.contains(QString::fromUtf8("정가수의 매매"))) << lines.toStdString();
        }
        // The page totals still print on the page.
        EXPECT_TRUE(lines.contains("3,705")) << lines.toStdString();
    }
}

// A remark word wider than the remarks field (a remark typed without blanks)
// wraps inside the word, at the field's width and in the type the remarks are
// set in: nothing is squeezed, nothing runs past the field, and every
// character is printed up to the cut mark where the remarks are longer than
// the field holds in its smallest type, on both templates.
TEST(VoucherLayout, ARemarkWordWiderThanTheFieldWrapsInsideTheWord)
{
    if (!hasPoppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    const QString syllables = QString::fromUtf8("농산물가락시장출하청과");
    auto word = [&](int n) {
        QString w;
        for (int i = 0; i < n; ++i)
            w += syllables[i % syllables.size()];
        return w;
    };
    QStringList oneLong{QStringLiteral("1001:") + word(50)};
    for (int i = 0; i < 5; ++i)
        oneLong << QStringLiteral("%1:").arg(1002 + i) + QString::fromUtf8("냉장 보관");
    QStringList fifteen;
    for (int i = 0; i < 15; ++i)
        fifteen << QStringLiteral("%1:").arg(1001 + i) + word(100);
    struct Case {
        const char* name;
        bool withPrices;
        QStringList remarks;
        bool cut;
    } cases[] = {
        {"OneLongWordAndFiveShortRemarks", true, oneLong, false},
        {"FifteenRemarksOfOneLongWord", true, fifteen, true},
        {"UnnumberedVoucherWithALongWord", false, {QStringLiteral("1001:") + word(50)}, false},
        {"UnnumberedVoucherWithFifteenLongWords", false, fifteen, true},
    };
    QTemporaryDir dir;
    const double pt = 0.75;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<TReportRow> rows{row("1 - No. 5", "100001", QString::fromUtf8("홍길동"), 3)};
        THeaderSum g{"1 - No. 5", "100001", 3, {}, {}, c.remarks};
        const TVoucherSource src(rows, {g}, TVoucherVariables{"2026", "12", "10", {}});
        const QString remark = GroupValues(g).remarks;
        const auto pages = rpt::TReportLayout(VoucherTemplate(c.withPrices)).run(src);
        ASSERT_EQ(pages.size(), 1u);
        const rpt::TPlacedItem* field = nullptr;
        for (const rpt::TPlacedItem& it : pages[0].items)
            if (it.field->name == "M_REMK1")
                field = &it;
        ASSERT_NE(field, nullptr);
        // The page totals below it, on the page.
        double totalsTop = 1123;
        for (const rpt::TPlacedItem& it : pages[0].items) {
            EXPECT_LE(it.rect.bottom(), 1123.0) << it.field->name.toStdString();
            if (it.field->kind == rpt::TField::Kind::PageSum)
                totalsTop = std::min(totalsTop, it.rect.top());
        }
        EXPECT_GE(totalsTop, field->rect.bottom());
        const Rendered r = render(pages, dir, QString::fromLatin1(c.name));
        ASSERT_FALSE(r.words.empty());
        EXPECT_EQ(coveredWords(r), QStringList());

        // The remark's words: inside the field, each as wide as its text is in
        // the type it is set in, read back in their order.
        QFont font = rpt::FieldFont(*field->field);
        font.setPointSizeF(field->pointSize);
        QImage device(1, 1, QImage::Format_ARGB32);
        device.setDotsPerMeterX(3780);
        device.setDotsPerMeterY(3780);
        const QFontMetricsF fm(font, &device);
        const QRectF box(field->rect.left() * pt, field->rect.top() * pt, field->rect.width() * pt,
                         field->rect.height() * pt);
        QString read;
        int lines = 0;
        double lastY = -1;
        for (const Word& w : r.words) {
            const double cy = (w.yMin + w.yMax) / 2;
            if (cy < box.top() || cy > std::min(box.bottom(), totalsTop * pt))
                continue;
            SCOPED_TRACE(w.text.toStdString());
            EXPECT_GE(w.xMin, box.left() - 1.0);
            EXPECT_LE(w.xMax, box.right() + 1.0);
            EXPECT_LE(w.yMax, box.bottom() + 1.0);
            EXPECT_GE(w.xMax - w.xMin, fm.horizontalAdvance(w.text) * pt * 0.9) << "squeezed";
            if (std::abs(w.yMin - lastY) > 1.0) {
                ++lines;
                lastY = w.yMin;
            }
            read += w.text;
        }
        const QString whole = QString(remark).remove(QLatin1Char(' '));
        EXPECT_EQ(readCut(read, whole), c.cut);
        EXPECT_GE(lines, c.cut ? 2 : int(fm.horizontalAdvance(remark) / field->rect.width()));
    }
}

TEST(VoucherLayout, AFieldWithoutTextPaintsNothing)
{
    std::vector<TReportRow> rows{row("1 - No. 1", "100001", QString::fromUtf8("김"), 1)};
    const TVoucherSource src(rows, {THeaderSum{"1 - No. 1", "100001", 1, {}, {}, {}}}, TVoucherVariables{});
    const auto pages = rpt::TReportLayout(VoucherTemplate(false)).run(src);
    // The footer of the template without prices: its remark field holds only
    // the empty second line; neither it nor the comment box paints a thing.
    QImage page(794, 1123, QImage::Format_RGB32);
    page.fill(Qt::black);
    QPainter p(&page);
    rpt::TFontCache fonts;
    rpt::PaintPage(p, pages[0], fonts);
    p.end();
    for (const rpt::TPlacedItem& it : pages[0].items) {
        if (it.field->name != "M_REMK1" && it.field->name != "COMMNT")
            continue;
        SCOPED_TRACE(it.field->name.toStdString());
        EXPECT_FALSE(rpt::HasInk(it.text));
        const QRect box = it.rect.toRect();
        int white = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                white += page.pixel(x, y) != qRgb(0, 0, 0);
        EXPECT_EQ(white, 0);
    }
}

// Every font the templates map to: the text layer reads what is printed, a
// blank as a blank (never U+0001).
TEST(VoucherLayout, TheTextLayerReadsWhatIsPrintedInEveryFont)
{
    if (!hasPoppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    rpt::TTemplate t;
    t.pageHeader.height = 1000;
    QSet<QString> seen;
    for (const bool withPrices : {true, false}) {
        const rpt::TTemplate& v = VoucherTemplate(withPrices);
        for (const rpt::TBand* band : {&v.pageHeader, &v.masterData, &v.pageFooter}) {
            for (const rpt::TField& f : band->fields) {
                const QString key = QStringLiteral("%1/%2").arg(f.family).arg(f.bold);
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                rpt::TField g = f;
                g.kind = rpt::TField::Kind::Value;
                g.source = "TEXT";
                g.format.clear();
                g.rect = QRectF(20, 20 + 40 * t.pageHeader.fields.size(), 740, 36);
                g.h = rpt::HAlign::Left;
                g.wordWrap = false;
                g.pointSize = std::min(f.pointSize, 12.0);
                t.pageHeader.fields.push_back(g);
            }
        }
    }
    EXPECT_GE(seen.size(), 6); // 굴림, 굴림 bold, 굴림체, 맑은 고딕, 궁서 bold, Arial
    const QString text = QString::fromUtf8("1 - No. 5 ※비고: 0012:냉장 보관; 0015:b ［ 정가수의 매매 ］ 12,345");
    struct One : rpt::TDataSource {
        QString text;
        int rowCount() const override { return 1; }
        QString groupKey(int) const override { return {}; }
        QVariant value(int, const QString&) const override { return text; }
    } src;
    src.text = text;
    const auto pages = rpt::TReportLayout(t).run(src);
    QTemporaryDir dir;
    const Rendered r = render(pages, dir, "fonts");
    const QString expected = text.split(' ', Qt::SkipEmptyParts).join(' ');
    EXPECT_EQ(pageLines(r, 0), QStringList(QVector<QString>(t.pageHeader.fields.size(), expected).toList()));
    // The plain text output holds no control character either.
    QProcess p;
    p.start("pdftotext", {dir.filePath("fonts.pdf"), "-"});
    p.waitForFinished(60000);
    const QString plain = QString::fromUtf8(p.readAllStandardOutput());
    for (const QChar c : plain)
        EXPECT_TRUE(c == '\n' || c == '\f' || c.unicode() >= 0x20) << "U+" << std::hex << int(c.unicode());
}

// A fixed-price voucher's sector " 9" keeps its blank: the 9 prints where the
// second digit of "09" prints.
TEST(VoucherLayout, TheFixedPriceSectorKeepsItsPlace)
{
    if (!hasPoppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    std::vector<TReportRow> rows{row("1 - No. 1", "100001", QString::fromUtf8("김"), 1),
                                 row("1 - No. 2", "100001", QString::fromUtf8("이"), 1)};
    rows[0].SECT = " 9";
    rows[1].SECT = "09";
    const auto groups = BuildVoucherGroups(rows, nullptr);
    EXPECT_EQ(rows[0].SECT, " 9");
    ASSERT_EQ(groups.size(), 2u);
    const TVoucherSource src(rows, groups, TVoucherVariables{});
    const auto pages = rpt::TReportLayout(VoucherTemplate(true)).run(src);
    ASSERT_EQ(pages.size(), 2u);
    QTemporaryDir dir;
    const Rendered r = render(pages, dir, "sector");
    const Word *nine = nullptr, *zeroNine = nullptr;
    for (const Word& w : r.words) {
        if (w.page == 0 && w.text == "9")
            nine = &w;
        if (w.page == 1 && w.text == "09")
            zeroNine = &w;
    }
    ASSERT_NE(nine, nullptr);
    ASSERT_NE(zeroNine, nullptr);
    EXPECT_NEAR(nine->xMin, (zeroNine->xMin + zeroNine->xMax) / 2, 0.5);
    EXPECT_NEAR(nine->xMax, zeroNine->xMax, 0.5);
}

// Fifteen lines of one voucher whose sheets carry long remarks (100
// characters each, with or without blanks): the voucher stays one page of
// the pre-printed form with one footer. The remarks keep to their field, in
// smaller type and then cut with a visible mark; every line and the totals
// print where the template puts them. On both templates, with and without
// the fixed-price comment in the remarks' field.
TEST_P(VoucherTest, LongRemarksKeepAVoucherOnOnePageOfTheForm)
{
    if (!hasPoppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    const QString syllables = QString::fromUtf8("농산물가락시장출하청과");
    auto remarkOf = [&](int n, bool blanks, int length) {
        QString r;
        for (int i = 0; r.size() < length; ++i)
            r += blanks && i % 7 == 6 ? QChar(' ') : syllables[(n + i) % syllables.size()];
        return r;
    };
    struct Case {
        const char* name;
        TLedgerJob job;
        int sheets, linesEach, remarkLength;
        bool blanks;
        QString total; // of DSTR_AMT, 1,250 a line
        bool cut;      // the remarks are cut: they do not fit even in the smallest type
    } const cases[] = {
        {"FifteenRemarksWithoutBlanks", TLedgerJob::Manual, 15, 1, 100, false, "18,750", true},
        {"FifteenRemarksWithBlanks", TLedgerJob::Manual, 15, 1, 100, true, "18,750", true},
        {"FixedPriceBesideItsComment", TLedgerJob::FixedPrice, 15, 1, 100, true, "18,750", true},
        // The longest remark of a sheet fits in smaller type.
        {"UnnumberedSheetOfFourteenLines", TLedgerJob::Unauctioned, 1, 14, 200, true, "17,500", false},
    };
    const double pt = 0.75; // points per template pixel
    const double footerTop = 1123 - 166;
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM SBJANGNM");
        exec("DELETE FROM SBBRCDER");
        exec("DELETE FROM SBBSALEFLAG");
        exec("DELETE FROM SBBSHETT");
        exec("DELETE FROM SBBSHEET");
        QString remarks;
        for (int n = 1; n <= c.sheets; ++n) {
            const QString no = sheet(n, "100001", c.linesEach, D, c.job == TLedgerJob::FixedPrice ? "2" : "1");
            const QString remark = remarkOf(n, c.blanks, c.remarkLength);
            vln::db::Query q(db(), "UPDATE SBBSHEET SET REMK1 = :R WHERE SHEET_NO = :S");
            q.bindText(":R", remark).bindText(":S", no);
            q.exec();
            remarks += (remarks.isEmpty() ? QString() : QStringLiteral("; ")) + no.right(4) + ':' + remark;
        }
        exec("UPDATE SBBSHETT SET DSTR_AMT = 1250");
        if (c.job == TLedgerJob::Unauctioned)
            exec(QStringLiteral("UPDATE SBBSHETT SET DT_SALE = TO_DATE('%1', 'YYYYMMDD')").arg(D));
        else
            number(D, c.job);
        const int lines = c.sheets * c.linesEach;
        const QString jobText = c.job == TLedgerJob::FixedPrice ? QString::fromUtf8("정가수의매매") : QString();
        TReportFilter f = filter(int(c.job));
        auto rows = OpenReportQuery(db(), f);
        ASSERT_TRUE(rows.has_value());
        const auto pages = VoucherPages(db(), f, std::move(*rows), jobText);
        const Rendered r = render(pages, dir, QString::fromLatin1(c.name));
        ASSERT_FALSE(r.words.empty());

        // One page, one footer with the voucher's whole totals.
        EXPECT_EQ(pages.size(), 1u);
        EXPECT_EQ(r.pages.size(), 1u);
        std::vector<const Word*> totals;
        for (const Word& w : r.words)
            if (w.text == c.total)
                totals.push_back(&w);
        EXPECT_EQ(totals.size(), 1u) << pageLines(r, 0).join('\n').toStdString();
        if (totals.size() != 1)
            continue;
        // In the total's box of the template: the totals did not move.
        EXPECT_NEAR(totals[0]->xMax, (139 + 64) * pt, 1.0);
        EXPECT_GE(totals[0]->yMin, (footerTop + 39) * pt - 1.0);
        EXPECT_LE(totals[0]->yMax, (footerTop + 39 + 18) * pt + 1.0);

        // Every line, at its place on the form.
        for (int i = 0; i < lines; ++i) {
            SCOPED_TRACE(i + 1);
            const double top = (281 + 6 + 31 * i) * pt;
            const QString no = QString::number(i + 1);
            const bool found = std::any_of(r.words.begin(), r.words.end(), [&](const Word& w) {
                return w.page == 0 && w.text == no && std::abs(w.yMin - top) < 2.0 && w.xMin > 20 * pt
                    && w.xMax < 61 * pt;
            });
            EXPECT_TRUE(found);
        }

        // The remarks: inside their field, read back in their order, cut with
        // the mark where they do not fit; nothing covers anything.
        const QRectF field(60 * pt, footerTop * pt, 648 * pt, (c.job == TLedgerJob::Unauctioned ? 33 : 32) * pt);
        const QStringList comment{QString::fromUtf8("［"), QString::fromUtf8("정가수의"), QString::fromUtf8("매매"),
                                  QString::fromUtf8("］")};
        QString read;
        for (const Word& w : r.words) {
            // The footer's words but the totals and the comment.
            if ((w.yMin + w.yMax) / 2 < footerTop * pt || w.text == c.total || w.text == QString::number(3 * lines)
                || comment.contains(w.text))
                continue;
            SCOPED_TRACE(w.text.toStdString());
            EXPECT_GE(w.yMin, field.top() - 1.0);
            EXPECT_LE(w.yMax, field.bottom() + 1.0);
            EXPECT_GE(w.xMin, field.left() - 1.0);
            EXPECT_LE(w.xMax, field.right() + 1.0);
            read += w.text;
        }
        const QString whole = QString(QString::fromUtf8("※비고: ") + remarks).remove(' ');
        EXPECT_EQ(readCut(read, whole), c.cut) << read.toStdString();
        // In smaller type, but no smaller than 7 points.
        for (const rpt::TPlacedItem& it : pages.front().items) {
            if (it.field->name == "M_REMK1") {
                EXPECT_GE(it.pointSize, 7.0);
                EXPECT_LT(it.pointSize, it.field->pointSize);
            }
        }
        if (c.job == TLedgerJob::FixedPrice) {
            const QString all = pageLines(r, 0).join(' ');
            EXPECT_TRUE(all.contains(QString::fromUtf8("［ 정가수의 매매 ］"))) << all.toStdString();
        }
        EXPECT_EQ(coveredWords(r), QStringList());
    }
}

} // namespace

VLN_DB_TEST_SUITE(VoucherTest);
