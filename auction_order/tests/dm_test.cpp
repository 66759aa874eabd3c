// The data module of the auction-order library on both backends: the sheet list
// of a market, sector and date, the order save and its reset, and failures at
// every statement of the save.
#include "OrderTestSupport.h"

#include "auction_order/udmVLN550.h"
#include "common/DbSettings.h"
#include "common/GpLib.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/testing/DbTest.h"
#include "db/testing/Faults.h"
#include "db/testing/StatementPlans.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <memory>
#include <set>

using namespace ordertest;

namespace {

class OrderDm : public OrderDbTest {
protected:
    void SetUp() override
    {
        OrderDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        dm = makeDm();
    }
    void TearDown() override
    {
        dm.reset();
        OrderDbTest::TearDown();
    }
    // The list as "sheet:order:shipper" texts.
    QStringList listed(TdmVLN550& m)
    {
        QStringList l;
        if (!m.OpenSheetList())
            return l;
        for (const TSheetListRow& r : m.RS_TEMP)
            l << QStringLiteral("%1:%2:%3").arg(r.SheetNo).arg(r.ActnOdr).arg(r.ShipNm);
        return l;
    }
    // The rows of a right list holding the sheets in the given order.
    static std::vector<TSaveOrderRow> arranged(const std::vector<TSheetListRow>& list, const std::vector<int>& order)
    {
        std::vector<TSaveOrderRow> rows;
        for (size_t i = 0; i < order.size(); ++i) {
            const TSheetListRow& s = list[size_t(order[i])];
            rows.push_back(TSaveOrderRow{s.SheetNo, int(i) + 1});
        }
        return rows;
    }

    std::unique_ptr<TdmVLN550> dm;
};

TEST_P(OrderDm, ConnectionStringComesFromGpIniBesideTheProgram)
{
    EXPECT_EQ(dm->ConnStr, connectionString());
    EXPECT_FALSE(dm->IsConnected()); // the connection opens on the first query
    EXPECT_TRUE(dm->OpenSheetList());
    EXPECT_TRUE(dm->IsConnected());
}

TEST_P(OrderDm, ListsSheetsWithACurrentAuctionLineInTheSector)
{
    EXPECT_EQ(listed(*dm), (QStringList{
                               sheetNo(1) + u(":1:김영수"),
                               sheetNo(3) + u(":1:대성상회"),
                               sheetNo(2) + u(":2:이순희"),
                               sheetNo(5) + u(":5:상주원예농협"),
                               sheetNo(10) + u(":10:천안배영농조합"),
                               sheetNo(1, '3') + u(":1001:한국수입청과"),
                           }));
    struct Query {
        quint16 place;
        const char* sector;
        QString date;
        QStringList sheets;
    };
    const Query queries[] = {
        {1, "08", kDay, {sheetNo(5)}},                                  // the sheet in two sectors
        {1, "09", kDay, {sheetNo(6)}},                                  // the current revision's sector only
        {2, "07", kDay, {sheetNo(1, '2')}},                             // the other market
        {1, "07", QStringLiteral("20240106"), {sheetNo(1, '1', QStringLiteral("20240106"))}},
        {1, "10", kDay, {}},                                            // a sector without sheets
        {1, "", kDay, {}},                                              // no sector at all
        {1, "7", kDay, {}},                                             // sectors are two digits
        {0, "07", kDay, {}},                                            // no market
        {1, "07", QStringLiteral("2024010"), {}},                       // no date
        {1, "07' OR '1'='1", kDay, {}},                                 // values are bound
    };
    for (const Query& q : queries) {
        dm->PlaceNo = q.place;
        dm->SectorCode = QString::fromUtf8(q.sector);
        dm->WorkDate = q.date;
        QStringList sheets;
        const bool any = dm->OpenSheetList();
        for (const TSheetListRow& r : dm->RS_TEMP)
            sheets << r.SheetNo;
        EXPECT_EQ(sheets, q.sheets) << q.place << " " << q.sector << " " << q.date.toStdString();
        EXPECT_EQ(any, !q.sheets.isEmpty());
    }
    EXPECT_TRUE(boxes.boxes.empty());
}

// SQLite finds the list's sheets by the market and the day's range of sheet
// numbers, whatever the history holds: one key range, not every sheet of the
// market.
TEST_P(OrderDm, ListSearchesTheMarketsSheetsOfTheDay)
{
    if (backend() != vln::db::Backend::SQLite)
        GTEST_SKIP() << "PostgreSQL plans by its statistics";
    ASSERT_TRUE(dm->ConnectDatabase());
    std::vector<vln::plans::Statement> statements;
    {
        vln::plans::StatementLog log(dm->Db());
        ASSERT_TRUE(dm->OpenSheetList());
        statements = log.statements();
    }
    ASSERT_EQ(statements.size(), 1u);
    const QStringList plan = vln::plans::planOf(dm->Db(), statements.front());
    const QStringList sheets = plan.filter(QStringLiteral("SEARCH t "));
    ASSERT_EQ(sheets.size(), 1) << plan.join(u'\n').toStdString();
    EXPECT_TRUE(sheets.front().contains(QStringLiteral("(PLACE_CD=? AND SHEET_NO>? AND SHEET_NO<?)")))
        << sheets.front().toStdString();
}

// A generated day: the list must hold exactly the sheets that a plain reading
// of the rule selects, in effective order.
TEST_P(OrderDm, GeneratedDaysListExactlyWhatTheRuleSelects)
{
    for (quint32 seed : {7u, 2024u, 90210u}) {
        QRandomGenerator rng(seed);
        const QString day = QStringLiteral("2025%1%2").arg(1 + seed % 12, 2, 10, QLatin1Char('0')).arg(1 + seed % 28, 2, 10, QLatin1Char('0'));
        const QString ships[] = {QStringLiteral("100001"), QStringLiteral("100002"), QStringLiteral("200001"), QStringLiteral("999999")};
        const char* sectors[] = {"01", "02", "03"};
        std::vector<SeedSheet> sheets;
        std::map<QString, std::set<QString>> expectedBySector; // sector -> sheets (market 1)
        std::map<QString, int> effective;
        for (int n = 1; n <= 40; ++n) {
            SeedSheet s;
            const bool market2 = rng.bounded(5) == 0;
            const char digit = market2 ? '2' : (n > 35 ? '3' : '1');
            s.sheetNo = sheetNo(n, digit, day);
            s.placeCd = market2 ? QStringLiteral("02") : QStringLiteral("01");
            s.inWareNo = digit == '3' ? 1000 + n : n;
            s.shipNo = ships[rng.bounded(4)];
            s.uptCnt = int(rng.bounded(2));
            if (rng.bounded(3) == 0)
                s.actnOdr = int(rng.bounded(50));
            const int lines = 1 + int(rng.bounded(4));
            for (int l = 1; l <= lines; ++l) {
                SeedLine line{int(rng.bounded(2)), l, rng.bounded(4) == 0 ? '2' : '1', sectors[rng.bounded(3)]};
                s.lines.push_back(line);
                const bool current = line.seq == s.uptCnt;
                const bool shipperKnown = s.shipNo != QLatin1String("999999");
                if (!market2 && current && line.auct == '1' && shipperKnown)
                    expectedBySector[QString::fromLatin1(line.sect)].insert(s.sheetNo);
            }
            effective[s.sheetNo] = s.actnOdr.value_or(s.inWareNo);
            sheets.push_back(s);
        }
        insertSheets(db(), sheets);
        dm->WorkDate = day;
        for (const char* sect : sectors) {
            std::vector<QString> expected(expectedBySector[QString::fromLatin1(sect)].begin(),
                                          expectedBySector[QString::fromLatin1(sect)].end());
            std::sort(expected.begin(), expected.end(), [&](const QString& a, const QString& b) {
                return std::make_pair(effective[a], a) < std::make_pair(effective[b], b);
            });
            dm->SectorCode = QString::fromLatin1(sect);
            dm->OpenSheetList();
            std::vector<QString> got;
            for (const TSheetListRow& r : dm->RS_TEMP) {
                got.push_back(r.SheetNo);
                EXPECT_EQ(r.ActnOdr, effective[r.SheetNo]);
            }
            EXPECT_EQ(got, expected) << "seed " << seed << " sector " << sect;
        }
    }
}

TEST_P(OrderDm, SaveWritesOnlyTheSheetsWhosePositionChanged)
{
    ASSERT_TRUE(dm->OpenSheetList());
    const std::vector<TSheetListRow> list = dm->RS_TEMP; // S1 S3 S2 S5 S8 S7, orders 1 1 2 5 10 1001
    const QMap<QString, QVariant> before = storedOrders(db());
    // S1 keeps position 1 and S2 position 2 (their arrival orders): not written,
    // they stay NULL. S5 becomes 3, S3 4, S8 5 (was 10), S7 6 (was 1001).
    TMyResult r;
    dm->SaveAuctionOrder(arranged(list, {0, 2, 3, 1, 4, 5}), false, r);
    EXPECT_TRUE(r.Success);
    EXPECT_TRUE(r.Message.isEmpty());
    QMap<QString, QVariant> expected = before;
    expected[sheetNo(3)] = 4;
    expected[sheetNo(5)] = 3;
    expected[sheetNo(10)] = 5;
    expected[sheetNo(1, '3')] = 6;
    EXPECT_EQ(storedOrders(db()), expected);
    EXPECT_TRUE(storedOrders(db())[sheetNo(1)].isNull());
    EXPECT_TRUE(storedOrders(db())[sheetNo(2)].isNull());

    // The list now comes in the new order.
    QStringList sheets;
    dm->OpenSheetList();
    for (const TSheetListRow& row : dm->RS_TEMP)
        sheets << row.SheetNo;
    EXPECT_EQ(sheets, (QStringList{sheetNo(1), sheetNo(2), sheetNo(5), sheetNo(3), sheetNo(10), sheetNo(1, '3')}));
}

TEST_P(OrderDm, ResetWritesNullForEveryRowChangedOrNot)
{
    ASSERT_TRUE(dm->OpenSheetList());
    const std::vector<TSheetListRow> list = dm->RS_TEMP;
    TMyResult r;
    dm->SaveAuctionOrder(arranged(list, {5, 4, 3, 2, 1, 0}), false, r);
    ASSERT_TRUE(r.Success);
    // S4 (negotiated, not listed) holds an order of its own.
    vln::db::Query set(db(), QStringLiteral("UPDATE SBBSHEET SET ACTN_ODR = 9 WHERE SHEET_NO = :NO"));
    set.bindText(QStringLiteral(":NO"), sheetNo(4)).exec();
    // Positions unchanged: reset still writes every row.
    dm->SaveAuctionOrder(arranged(list, {5, 4, 3, 2, 1, 0}), true, r);
    EXPECT_TRUE(r.Success);
    const QMap<QString, QVariant> after = storedOrders(db());
    for (const TSheetListRow& s : list)
        EXPECT_TRUE(after[s.SheetNo].isNull()) << s.SheetNo.toStdString();
    EXPECT_EQ(after[sheetNo(4)], QVariant(9));
}

TEST_P(OrderDm, SheetInTwoSectorsKeepsTheOrderOfTheLastSave)
{
    ASSERT_TRUE(dm->OpenSheetList());
    TMyResult r;
    dm->SaveAuctionOrder(arranged(dm->RS_TEMP, {3, 0, 1, 2, 4, 5}), false, r); // S5 first in 07
    ASSERT_TRUE(r.Success);
    EXPECT_EQ(storedOrders(db())[sheetNo(5)], QVariant(1));

    auto dm08 = makeDm(1, QStringLiteral("08"));
    ASSERT_TRUE(dm08->OpenSheetList());
    ASSERT_EQ(dm08->RS_TEMP.size(), 1u);
    EXPECT_EQ(dm08->RS_TEMP[0].ActnOdr, 1); // the order set in sector 07
    dm08->SaveAuctionOrder({{sheetNo(5), 7}}, false, r);
    ASSERT_TRUE(r.Success);
    EXPECT_EQ(storedOrders(db())[sheetNo(5)], QVariant(7));
    dm->OpenSheetList();
    EXPECT_EQ(dm->RS_TEMP.back().SheetNo, sheetNo(5)); // 7: after the others' 2 to 6 in sector 07 too
}

// Two desks order the same sector from the same list: the second save stores
// its own order whole, not a mix of both (which could give two sheets one place).
TEST_P(OrderDm, SaveAfterAnotherDesksSaveStoresTheWholeList)
{
    auto deskB = makeDm();
    ASSERT_TRUE(dm->OpenSheetList());
    ASSERT_TRUE(deskB->OpenSheetList());
    TMyResult r;
    dm->SaveAuctionOrder(arranged(dm->RS_TEMP, {5, 4, 3, 2, 1, 0}), false, r);
    ASSERT_TRUE(r.Success);
    // Desk B moved only S7 (1001) to the top of the list it loaded before.
    deskB->SaveAuctionOrder(arranged(deskB->RS_TEMP, {5, 0, 1, 2, 3, 4}), false, r);
    ASSERT_TRUE(r.Success);
    QStringList order;
    std::set<int> places;
    dm->OpenSheetList();
    for (const TSheetListRow& s : dm->RS_TEMP) {
        order << s.SheetNo;
        places.insert(s.ActnOdr);
    }
    EXPECT_EQ(order, (QStringList{sheetNo(1, '3'), sheetNo(1), sheetNo(3), sheetNo(2), sheetNo(5), sheetNo(10)}));
    EXPECT_EQ(places, (std::set<int>{1, 2, 3, 4, 5, 6}));
}

TEST_P(OrderDm, ResetOfThePlaceholderRowAloneSucceedsAndChangesNothing)
{
    const QMap<QString, QVariant> before = storedOrders(db());
    TMyResult r;
    dm->SaveAuctionOrder({TSaveOrderRow{}}, true, r);
    EXPECT_TRUE(r.Success);
    dm->SaveAuctionOrder({TSaveOrderRow{}}, false, r);
    EXPECT_TRUE(r.Success);
    EXPECT_EQ(storedOrders(db()), before);
}

TEST_P(OrderDm, NoConnectionShowsTheBoxListsNothingAndSavesNothing)
{
    dm->ConnStr = backend() == vln::db::Backend::SQLite
        ? QStringLiteral("Provider=SQLite;Data Source=/nonexistent-folder/x.db")
        : QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:1/none;User ID=nobody");
    EXPECT_FALSE(dm->OpenSheetList());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, u("FAX전송"));
    EXPECT_EQ(boxes.boxes[0].icon, vln::MsgIcon::Information);
    EXPECT_TRUE(boxes.boxes[0].text.startsWith(u("DB에 접속할 수 없습니다.\r\n") + QString(50, QLatin1Char('-')) + QStringLiteral("\r\n")));
    EXPECT_GT(boxes.boxes[0].text.size(), 70);
    TMyResult r{true, QStringLiteral("stale")};
    dm->SaveAuctionOrder({{sheetNo(1), 2}}, false, r);
    EXPECT_FALSE(r.Success);
    EXPECT_TRUE(r.Message.isEmpty());
    EXPECT_EQ(boxes.boxes.size(), 2u);
}

// A gp.ini that cannot be read names no database: the connection box says so
// and no default database is created in its place.
TEST_P(OrderDm, UnreadableSettingsAreReportedNeverTheDefault)
{
    QTemporaryDir other;
    const QString ini = other.filePath(QStringLiteral("gp.ini"));
    ASSERT_TRUE(QDir().mkpath(ini)); // exists, cannot be read as a file
    TdmVLN550 m(TdmVLN550::Options{ini, other.path()});
    m.PlaceNo = 1;
    m.SectorCode = QStringLiteral("07");
    m.WorkDate = kDay;
    EXPECT_FALSE(m.OpenSheetList());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, u("FAX전송"));
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("Unable to read ") + ini)) << boxes.boxes[0].text.toStdString();
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files), QStringList{});
}

// Every statement of a save fails once, through the module's hook: nothing of
// that save remains, and the next save goes through.
TEST_P(OrderDm, FailureAtEveryStatementLeavesNothingBehind)
{
    ASSERT_TRUE(dm->OpenSheetList());
    const std::vector<TSaveOrderRow> rows = arranged(dm->RS_TEMP, {5, 4, 3, 2, 1, 0});
    const QMap<QString, QVariant> before = storedOrders(db());
    std::vector<std::pair<TSaveStep, int>> steps{{TSaveStep::Begin, -1}};
    for (int i = 0; i < int(rows.size()); ++i)
        steps.push_back({TSaveStep::Update, i});
    steps.push_back({TSaveStep::Commit, -1});
    for (const auto& [failStep, failRow] : steps) {
        int seen = 0;
        dm->setSaveStepHook([&, failStep = failStep, failRow = failRow](TSaveStep s, int row) {
            ++seen;
            if (s == failStep && row == failRow)
                throw vln::db::DbError(kInjected);
        });
        TMyResult r;
        dm->SaveAuctionOrder(rows, false, r);
        EXPECT_FALSE(r.Success);
        EXPECT_EQ(r.Message, kInjected);
        EXPECT_EQ(storedOrders(db()), before) << "step " << int(failStep) << " row " << failRow;
        EXPECT_GT(seen, 0);
    }
    dm->setSaveStepHook({});
    TMyResult r;
    dm->SaveAuctionOrder(rows, false, r);
    EXPECT_TRUE(r.Success) << r.Message.toStdString();
    EXPECT_EQ(storedOrders(db())[sheetNo(1)], QVariant(6));
}

// The same from outside: another connection makes the database refuse the
// update of each sheet in turn (a trigger), renames the table, and on
// PostgreSQL makes the commit fail.
TEST_P(OrderDm, DatabaseRefusingAnyStatementLeavesNothingBehind)
{
    ASSERT_TRUE(dm->OpenSheetList());
    const std::vector<TSaveOrderRow> rows = arranged(dm->RS_TEMP, {5, 4, 3, 2, 1, 0});
    const QMap<QString, QVariant> before = storedOrders(db());
    vln::db::Database other;
    openSecond(other);
    installFailingTrigger(other);
    for (const TSaveOrderRow& failing : rows) {
        clearFailures(other);
        failUpdatesOf(other, failing.SheetNo);
        TMyResult r;
        dm->SaveAuctionOrder(rows, false, r);
        EXPECT_FALSE(r.Success);
        EXPECT_TRUE(r.Message.contains(kInjected)) << r.Message.toStdString();
        EXPECT_EQ(storedOrders(db()), before) << failing.SheetNo.toStdString();
    }
    clearFailures(other);

    other.exec(QStringLiteral("ALTER TABLE SBBSHEET RENAME TO SBBSHEET_AWAY"));
    TMyResult r;
    dm->SaveAuctionOrder(rows, false, r);
    EXPECT_FALSE(r.Success);
    EXPECT_TRUE(r.Message.contains(QStringLiteral("sbbsheet"), Qt::CaseInsensitive)) << r.Message.toStdString();
    other.exec(QStringLiteral("ALTER TABLE SBBSHEET_AWAY RENAME TO SBBSHEET"));
    EXPECT_EQ(storedOrders(db()), before);

    if (backend() == vln::db::Backend::PostgreSQL) {
        failCommit(other);
        dm->SaveAuctionOrder(rows, false, r);
        EXPECT_FALSE(r.Success);
        EXPECT_TRUE(r.Message.contains(kInjected)) << r.Message.toStdString();
        EXPECT_EQ(storedOrders(db()), before);
    }
    other.close();
}

// SQLite: another desk holds the write lock past the busy timeout, so that the
// save's BEGIN itself fails; nothing is written and the message says why.
TEST_P(OrderDm, BeginRefusedWhileAnotherDeskWrites)
{
    if (backend() != vln::db::Backend::SQLite)
        GTEST_SKIP() << "PostgreSQL begins without waiting for other desks";
    ASSERT_TRUE(dm->OpenSheetList());
    const std::vector<TSaveOrderRow> rows = arranged(dm->RS_TEMP, {5, 4, 3, 2, 1, 0});
    const QMap<QString, QVariant> before = storedOrders(db());
    vln::db::Database other;
    openSecond(other);
    other.exec(QStringLiteral("BEGIN IMMEDIATE"));
    TMyResult r;
    dm->SaveAuctionOrder(rows, false, r);
    other.exec(QStringLiteral("ROLLBACK"));
    other.close();
    EXPECT_FALSE(r.Success);
    EXPECT_TRUE(r.Message.contains(QStringLiteral("locked"))) << r.Message.toStdString();
    EXPECT_EQ(storedOrders(db()), before);
    dm->SaveAuctionOrder(rows, false, r);
    EXPECT_TRUE(r.Success);
}

// The save's COMMIT loses its answer (PostgreSQL: the connection cut around
// it; SQLite: its commit hooks): the save is told done exactly when the order
// is stored; a database out of reach afterwards is told as not known.
TEST_P(OrderDm, ALostCommitAnswerIsToldAsWhatIsStored)
{
    using vln::dbtest::CommitFault;
    std::unique_ptr<vln::dbtest::PgFaultProxy> proxy;
    if (backend() == vln::db::Backend::PostgreSQL)
        proxy = std::make_unique<vln::dbtest::PgFaultProxy>(connectionString(), 55561);
    TdmVLN550 desk(TdmVLN550::Options{iniPath(), tmp.path(), 3000});
    desk.PlaceNo = 1;
    desk.PlaceCode = QStringLiteral("1");
    desk.SectorCode = QStringLiteral("07");
    desk.WorkDate = kDay;
    if (proxy)
        desk.ConnStr = proxy->connectionString(connectionString());
    ASSERT_TRUE(desk.OpenSheetList());
    const std::vector<TSheetListRow> list = desk.RS_TEMP;
    struct Case {
        const char* name;
        CommitFault fault;
        bool down; // the database out of reach after the lost answer
        std::vector<int> order;
    };
    std::vector<Case> cases{{"stored", CommitFault::AnswerLost, false, {5, 4, 3, 2, 1, 0}},
                            {"not stored", CommitFault::CommitLost, false, {0, 1, 2, 3, 4, 5}}};
    if (proxy)
        cases.push_back({"not known", CommitFault::AnswerLost, true, {0, 1, 2, 3, 4, 5}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<TSaveOrderRow> rows = arranged(list, c.order);
        const QMap<QString, QVariant> before = storedOrders(db());
        if (proxy)
            proxy->cutNextCommit(c.fault, 0, c.down);
        else
            vln::dbtest::failNextCommit(desk.Db(), c.fault);
        TMyResult r;
        desk.SaveAuctionOrder(rows, false, r);
        if (proxy)
            proxy->setDown(false);
        const bool stored = c.fault == CommitFault::AnswerLost;
        EXPECT_EQ(r.Success, stored && !c.down) << r.Message.toStdString();
        EXPECT_EQ(r.Unknown, c.down);
        EXPECT_EQ(r.Message.isEmpty(), stored && !c.down) << r.Message.toStdString();
        if (c.down) {
            EXPECT_TRUE(r.Message.startsWith(u("경매순서 저장 결과를 확인하지 못했습니다.\r\n"))) << r.Message.toStdString();
        }
        if (stored) {
            QStringList sheets, expected;
            for (const TSaveOrderRow& row : rows)
                expected << row.SheetNo;
            auto reader = makeDm();
            ASSERT_TRUE(reader->OpenSheetList());
            for (const TSheetListRow& row : reader->RS_TEMP)
                sheets << row.SheetNo;
            EXPECT_EQ(sheets, expected);
        } else {
            EXPECT_EQ(storedOrders(db()), before);
        }
    }
}

VLN_DB_TEST_SUITE(OrderDm);

} // namespace
