// The missing-record data module on both backends: missing sheets, the
// neighbours' recorder rows, bids newest first, the recorder insert, and
// connection failures.
#include "missing_records/udmKW70RT.h"
#include "missing_records/KW70RTParams.h"
#include "missing_records/tests/KW70RTSeed.h"

#include "db/testing/DbTest.h"
#include "db/testing/StatementPlans.h"
#include "platform/Cp949.h"
#include "platform/testing/RecordedBoxes.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Heading that each connection-failure box starts with: the error title, CR LF, a rule of 60
// dashes, then CR LF. The tests below also require the box to be longer than this, so a reason
// must follow the heading.
const QString kConnFailHead = QString::fromUtf8("DB접속 오류!") + QStringLiteral("\r\n") + QString(60, u'-') + QStringLiteral("\r\n");

// SeededTest fills the month and neighbour rows, and dm is pointed at the same database before
// each test. VLN_DB_TEST_SUITE instantiates the fixture per backend, which the tests tell apart
// with backend().
class KW70RTData : public kw70rtseed::SeededTest {
protected:
    void SetUp() override
    {
        SeededTest::SetUp();
        // Only the string is given here. The search tests call OpenConnection themselves, while
        // the insert tests call InsertRecorderRecord on a module that was never opened.
        dm.setConnectionString(connectionString());
    }
    TdmKW70RT dm;
};

// Runs one month search and renders each row as "sheet:count". For example, 202403151001, seeded
// with lines '1', '2', '0', reads "202403151001:2", because the '0' line is not counted.
QStringList listed(TdmKW70RT& dm, const QString& ym, int place)
{
    QList<TMissingSheet> rows;
    const bool found = dm.FindMissingSheets(ym, place, rows);
    QStringList out;
    for (const auto& r : rows)
        out << QStringLiteral("%1:%2").arg(r.SheetNo).arg(r.Cnt);
    // The return value must agree with the rows: true exactly when at least one row came back,
    // false for an empty month or market.
    EXPECT_EQ(found, !out.isEmpty());
    return out;
}

} // namespace

// Place 0 means all markets, 1 fruit (PLACE_CD '01') and 2 vegetables ('02'). 202403151500 and
// 1999 come from the neighbours seed with one auction line each. 1002 has a recorder row, 1003's
// current revision has no sale line and 1005 has none at all, so those three are absent.
TEST_P(KW70RTData, FindsCurrentSaleSheetsWithoutRecorderPerMarket)
{
    ASSERT_TRUE(dm.OpenConnection());
    // Listed in ascending sheet number; the expected lists keep that order, so the order of the
    // search's rows is checked as well.
    const QStringList all{QStringLiteral("202403151001:2"), QStringLiteral("202403151004:1"),
                          QStringLiteral("202403151500:1"), QStringLiteral("202403151999:1"),
                          QStringLiteral("202403152001:1")};
    struct Case { const char* ym; int place; QStringList expected; };
    // April holds only the next-month sheet. February has no sheets, so its search must answer an
    // empty list and false.
    const Case cases[] = {
        {"202403", 0, all},
        {"202403", 1, {all[0], all[1], all[2], all[3]}},
        {"202403", 2, {all[4]}},
        {"202404", 0, {QStringLiteral("202404011001:1")}},
        {"202402", 0, {}},
        {"2024'3", 0, {}},   // a quote is a value, not SQL
        {"2024__", 0, {}},   // sheet numbers begin with digits only
    };
    // The quoted and underscore months must match nothing. The first shows the month is bound as a
    // value; the second shows that '_' matches no digit of a sheet number.
    for (const Case& c : cases)
        EXPECT_EQ(listed(dm, QString::fromLatin1(c.ym), c.place), c.expected) << c.ym << " " << c.place;
}

// SQLite reads the month's sheets of the market by one key range and looks up
// each one's recorder row before its lines: no sheet table is read whole.
TEST_P(KW70RTData, MonthSearchReadsTheMonthsSheetsOfTheMarket)
{
    // Only SQLite's plan text is checked; PostgreSQL's plan depends on its statistics.
    if (backend() != vln::db::Backend::SQLite)
        GTEST_SKIP() << "PostgreSQL plans by its statistics";
    ASSERT_TRUE(dm.OpenConnection());
    // For all markets and for fruit, the statement log opened around one search must hold exactly
    // one statement. The search therefore runs as a single query, whose plan is then read.
    for (const int place : {0, 1}) {
        std::vector<vln::plans::Statement> statements;
        {
            vln::plans::StatementLog log(dm.Db());
            QList<TMissingSheet> rows;
            dm.FindMissingSheets(QStringLiteral("202403"), place, rows);
            statements = log.statements();
        }
        ASSERT_EQ(statements.size(), 1u);
        // planOf answers the plan lines of that statement. A line starting "SCAN a" or "SCAN b"
        // would be a full read of the table under that alias, which the first check forbids.
        const QStringList plan = vln::plans::planOf(dm.Db(), statements.front());
        const QString text = plan.join(u'\n');
        EXPECT_TRUE(plan.filter(QRegularExpression(QStringLiteral("^\\s*SCAN (a|b)\\b"),
                                                   QRegularExpression::CaseInsensitiveOption))
                        .isEmpty())
            << text.toStdString();
        // With a market, the range must use PLACE_CD equality plus both SHEET_NO bounds; for all
        // markets, the SHEET_NO bounds alone.
        EXPECT_TRUE(text.contains(place ? QStringLiteral("(PLACE_CD=? AND SHEET_NO>? AND SHEET_NO<?)")
                                        : QStringLiteral("(SHEET_NO>? AND SHEET_NO<?)")))
            << text.toStdString();
        // The range is one of the sheets, not of their twelve times as many
        // lines; each sheet's recorder row is looked up before its lines.
        auto step = [&](const char* table) {
            return plan.indexOf(QRegularExpression(QStringLiteral("\\s*SEARCH %1 .*").arg(QLatin1String(table))));
        };
        EXPECT_EQ(step("A"), 0) << text.toStdString();
        EXPECT_LT(step("R"), step("B")) << text.toStdString();
    }
}

// 1001 is listed when it has no recorder row. Two recorder rows on it must still keep it off the
// list. A sheet whose market is bound from a null QString must not appear even when all markets
// are searched.
TEST_P(KW70RTData, ASheetWithTwoRecorderRowsOrNullMarketIsNeverListed)
{
    kw70rtseed::recorder(db(), QStringLiteral("202403151001"), QStringLiteral("KA"), QStringLiteral("RA"), QStringLiteral("20240315080000"));
    kw70rtseed::recorder(db(), QStringLiteral("202403151001"), QStringLiteral("KB"), QStringLiteral("RB"), QStringLiteral("20240315080000"));
    kw70rtseed::sheet(db(), QStringLiteral("202403153001"), QString());
    kw70rtseed::lines(db(), QStringLiteral("202403153001"), 0, QStringLiteral("1"));
    ASSERT_TRUE(dm.OpenConnection());
    EXPECT_FALSE(listed(dm, QStringLiteral("202403"), 0).contains(QStringLiteral("202403151001:2")));
    // Checked as a substring of the joined list, because the count such a sheet would show is not
    // known.
    EXPECT_FALSE(listed(dm, QStringLiteral("202403"), 0).join(u',').contains(QStringLiteral("202403153001")));
}

// The last three digits act as an arrival number. Before and after are normally n-1 and n+1. For
// 001, before becomes 003. For 999, after is the first nine characters followed by 1000, the
// 13-character "2024031511000". An arrival of 000, a non-digit, a '-', an empty string or a short
// one all fail.
TEST(KW70RTNeighbours, FirstMiddleLastAndInvalidArrivalNumbers)
{
    struct Case { const char* sheet; bool ok; const char* before; const char* after; };
    const Case cases[] = {
        {"202403151001", true, "202403151003", "202403151002"},
        {"202403151002", true, "202403151001", "202403151003"},
        {"202403151500", true, "202403151499", "202403151501"},
        {"202403151999", true, "202403151998", "2024031511000"},
        {"202403151000", false, "", ""},
        {"20240315100x", false, "", ""},
        {"202403151-01", false, "", ""},
        {"", false, "", ""},
        {"12", false, "", ""},
    };
    for (const Case& c : cases) {
        QString before, self, after;
        const QString sheet = QString::fromLatin1(c.sheet);
        // ASSERT stops at the first wrong return value. For failing cases the three outputs are
        // not checked.
        ASSERT_EQ(NeighbourSheetNumbers(sheet, before, self, after), c.ok) << c.sheet;
        if (!c.ok)
            continue;
        EXPECT_EQ(before, QLatin1String(c.before)) << c.sheet;
        EXPECT_EQ(self, sheet);
        EXPECT_EQ(after, QLatin1String(c.after)) << c.sheet;
    }
}

// Recorder rows come back with EVNTDATE as "YYYY-MM-DD HH:MM:SS" although they were seeded as 14
// digits: 20240315090000 reads 2024-03-15 09:00:00.
TEST_P(KW70RTData, NeighbourRowsOfFirstMiddleAndLastSheetAndBidsNewestFirst)
{
    ASSERT_TRUE(dm.OpenConnection());
    auto rowsOf = [&](const char* sheet, QStringList& bidsOut) {
        QList<TRecorderRow> recs;
        QList<TBidRow> bids;
        dm.LoadNeighbourRecords(QString::fromLatin1(sheet), recs, bids);
        QStringList out;
        for (const auto& r : recs)
            out << r.SheetNo + u' ' + r.Kmcd + u' ' + r.Recorder + u' ' + r.EvntDate;
        // Neighbour rows are sorted here because their order is not fixed; bids keep the order in
        // which they were returned.
        out.sort();
        bidsOut.clear();
        for (const auto& b : bids)
            bidsOut << QStringList{b.Kmdt, b.Ipno, b.Serl, b.Kmcd, b.Jmcd1, b.Uchl1}.join(u' ');
        return out;
    };
    QStringList bids;
    EXPECT_EQ(rowsOf("202403151001", bids),
              (QStringList{QStringLiteral("202403151002 K02 R02 2024-03-15 09:00:00"),
                           QStringLiteral("202403151003 K03 R03 2024-03-15 09:15:00")}));
    EXPECT_TRUE(bids.isEmpty());
    EXPECT_EQ(rowsOf("202403151500", bids),
              (QStringList{QStringLiteral("202403151499 K49 R49 2024-03-15 14:05:09"),
                           QStringLiteral("202403151501 K51 R51 2024-03-15 15:00:00")}));
    // Only the three bids of 15 March for arrival 1500 come back, newest first (10:15, 09:30,
    // 08:10). The next day's bid and 1501's bid are left out.
    EXPECT_EQ(bids, (QStringList{QStringLiteral("20240315101500 1500 2 K91 J2 16000"),
                                 QStringLiteral("20240315093000 1500 1 K90 J1 15000"),
                                 QStringLiteral("20240315081000 1500 3 K92 J3 1234567")}));
    EXPECT_EQ(rowsOf("202403151999", bids), QStringList{QStringLiteral("202403151998 K98 R98 2024-03-15 17:00:00")});
    EXPECT_TRUE(bids.isEmpty());

    QList<TRecorderRow> recs;
    QList<TBidRow> none;
    // 2001 is a valid number, but nothing around it has rows or bids, and 1000 has an invalid
    // arrival number. Both calls return false and leave both lists empty.
    EXPECT_FALSE(dm.LoadNeighbourRecords(QStringLiteral("202403152001"), recs, none));  // nothing around it
    EXPECT_FALSE(dm.LoadNeighbourRecords(QStringLiteral("202403151000"), recs, none));
    EXPECT_TRUE(recs.isEmpty() && none.isEmpty());
}

// The event time is accepted both as "YYYY-MM-DD HH:MM:SS" and as 14 digits, and is read back as
// the same instant; success is Code 1 with Detail 0. Afterwards the fruit search lists only 1001
// and 1004, since 1500 and 1999 now have recorder rows.
TEST_P(KW70RTData, InsertStoresTheEventTimeAndTheSheetLeavesTheList)
{
    TResultVal r;
    dm.InsertRecorderRecord(QStringLiteral("202403151500"), QStringLiteral("K91"), QStringLiteral("R49"),
                            QStringLiteral("2024-03-15 14:05:09"), r);
    EXPECT_EQ(r.Code, 1) << r.Message.toStdString();
    EXPECT_EQ(r.Detail, 0);
    dm.InsertRecorderRecord(QStringLiteral("202403151999"), QStringLiteral("K98"), QStringLiteral("R98"),
                            QStringLiteral("20240315170000"), r);
    EXPECT_EQ(r.Code, 1) << r.Message.toStdString();
    EXPECT_EQ(kw70rtseed::recorderRows(db(), QStringLiteral("202403151500")),
              QStringList{QStringLiteral("K91/R49/20240315140509")});
    EXPECT_EQ(kw70rtseed::recorderRows(db(), QStringLiteral("202403151999")),
              QStringList{QStringLiteral("K98/R98/20240315170000")});
    EXPECT_EQ(listed(dm, QStringLiteral("202403"), 1),
              (QStringList{QStringLiteral("202403151001:2"), QStringLiteral("202403151004:1")}));
}

// Each failure must come back as Code 0, Detail 1 and a non-empty message: a duplicate key, an
// impossible month, 12 or 17 digits, or an empty auctioneer.
TEST_P(KW70RTData, FailedInsertsComeBackAsCodeZeroWithTheReason)
{
    struct Case { const char* sheet; const char* kmcd; const char* event; };
    const Case cases[] = {
        {"202403151002", "K02", "2024-03-15 09:00:00"},  // the same row again: duplicate key
        {"202403151500", "K91", "2024-13-15 09:00:00"},  // no such month
        {"202403151500", "K91", "2024-03-15 09:00"},     // 12 digits
        {"202403151500", "K91", "20240315090000123"},    // 17 digits
        {"202403151500", "", "20240315090000"},          // no auctioneer
    };
    for (const Case& c : cases) {
        TResultVal r;
        dm.InsertRecorderRecord(QString::fromLatin1(c.sheet), QString::fromLatin1(c.kmcd),
                                QStringLiteral("R02"), QString::fromLatin1(c.event), r);
        EXPECT_EQ(r.Code, 0) << c.event;
        EXPECT_EQ(r.Detail, 1) << c.event;
        EXPECT_FALSE(r.Message.isEmpty()) << c.event;
    }
    // No failed case may leave a row on 1500, and the duplicate attempt must leave 1002 with only
    // its single seeded row.
    EXPECT_TRUE(kw70rtseed::recorderRows(db(), QStringLiteral("202403151500")).isEmpty());
    EXPECT_EQ(kw70rtseed::recorderRows(db(), QStringLiteral("202403151002")).size(), 1);
}

// Instantiates the KW70RTData tests for each backend the suite macro provides.
VLN_DB_TEST_SUITE(KW70RTData);

// Connection strings that cannot open: none at all, an unsupported provider, a missing SQLite
// file, an unreachable PostgreSQL server and plain garbage.
TEST(KW70RTConnection, FailuresShowTheBoxAndAreTriedAgain)
{
    QTemporaryDir dir;
    const QString missingFile = dir.filePath(QStringLiteral("none.db"));
    const QString cases[] = {
        QString(),
        QStringLiteral("Provider=MSDAORA.1;Data Source=ORCL"),
        QStringLiteral("Provider=SQLite;Data Source=") + missingFile,
        QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:1/none;User ID=nobody;Password=secret99"),
        QStringLiteral("garbage"),
    };
    for (const QString& conn : cases) {
        vln::testing::RecordedBoxes boxes;
        TdmKW70RT dm;
        dm.setConnectionString(conn);
        // After the failed open, the insert tries to connect again, returns Code -1 and shows a
        // second box. A failure is therefore not remembered between calls.
        EXPECT_FALSE(dm.OpenConnection());
        TResultVal r;
        dm.InsertRecorderRecord(QStringLiteral("202403151001"), QStringLiteral("K"), QStringLiteral("R"),
                                QStringLiteral("20240315090000"), r);
        EXPECT_EQ(r.Code, -1);
        ASSERT_EQ(boxes.texts().size(), 2) << conn.toStdString();  // every call tries again
        // The first box starts with the heading and has a reason after it, but must not echo the
        // password given in the connection string.
        EXPECT_TRUE(boxes.texts()[0].startsWith(kConnFailHead)) << boxes.texts()[0].toStdString();
        EXPECT_GT(boxes.texts()[0].size(), kConnFailHead.size());
        EXPECT_FALSE(boxes.texts()[0].contains(QStringLiteral("secret99")));
    }
    // Trying to open the missing SQLite file must not create it.
    EXPECT_FALSE(QFile::exists(missingFile));  // no database is created in its place
}

// ModalPreset fixes the market only for caller EIPHA, matched case-insensitively: '01' gives index
// 1 and '02' index 2. Any other caller or place gives 0, and the market choice stays enabled only
// at 0. YearMonth is the date's first six characters, or all of a shorter date: '20240315' gives
// '202403' and '2024' gives '2024'.
TEST(KW70RTBlock, PresetAndHostTitlesFieldByField)
{
    struct Case { const char* caller; const char* place; const char* date; const char* ym; int index; };
    const Case cases[] = {
        {"EIPHA", "01", "20240315", "202403", 1},
        {"eIpHa", "02", "20240315", "202403", 2},
        {"EIPHA", "03", "20240315", "202403", 0},
        {"EIPHA", "", "2024", "2024", 0},
        {"EIPHA", "x1", "", "", 0},
        {"VLN", "01", "20240315", "202403", 0},
        {"", "02", "20240315", "202403", 0},
        {"EIPHAX", "01", "20240315", "202403", 0},  // a full-width identifier is another one
    };
    for (const Case& c : cases) {
        TCallParams p;
        p.set(TCallParams::CallerId, c.caller);
        p.set(TCallParams::PlaceCd, c.place);
        p.set(TCallParams::WorkDate, c.date);
        const TModalPreset m = ModalPreset(p);
        EXPECT_EQ(m.YearMonth, QLatin1String(c.ym)) << c.caller << c.place;
        EXPECT_EQ(m.PlaceIndex, c.index) << c.caller << c.place;
        EXPECT_EQ(m.PlaceEnabled, c.index == 0);
    }
    // HostTitles trims the CP949 title for the label and drops every space for the caption. It
    // then appends the trimmed caller in brackets, so "EIPHA " becomes "[EIPHA]".
    TCallParams p;
    p.set(TCallParams::ScreenTitle, vln::toCp949(QString::fromUtf8("  경매사 누락 정리 ")));
    p.set(TCallParams::CallerId, "EIPHA ");
    THostTitles t = HostTitles(p);
    EXPECT_EQ(t.Label, QString::fromUtf8("경매사 누락 정리"));
    EXPECT_EQ(t.Caption, QString::fromUtf8("경매사누락정리[EIPHA]"));
    // A title filling its 33 bytes is read to its width, not into the reserved bytes.
    p.set(TCallParams::ScreenTitle, vln::toCp949(QString::fromUtf8("가나다라마바사아자차카타파하가나A")));
    // The 13 reserved bytes after the 33-byte title get 'Z', so no zero byte ends the title. The
    // label must still stop at the field's width.
    std::memset(p.Bytes + 115, 'Z', 13);
    EXPECT_EQ(HostTitles(p).Label, QString::fromUtf8("가나다라마바사아자차카타파하가나A"));
}
