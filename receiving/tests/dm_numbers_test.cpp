// Arrival numbers, sheet numbers, the day counter, the number repair and line numbers.
#include "DmFixture.h"

#include "db/testing/Faults.h"

#include <QFile>
#include <QProcess>

#include <algorithm>
#include <latch>
#include <mutex>
#include <thread>

namespace {

// The work day of every reservation here. It also forms the first eight digits of each expected
// sheet number.
const QString kDay = QStringLiteral("20240315");
using vln::db::Backend;

} // namespace

// A number n becomes the digit at position n / 1000 in the market's digit set, followed by n %
// 1000 as three digits. The set is 1, 3, 5, 7, 9 for place 1 and 2, 4, 6, 8 for place 2. For
// example, place 1 and n 1234 give digit 3 and then 234. Zero, or a position past the end of the
// set, gives an empty text, so place 1 ends at 4999 and place 2 at 3999.
TEST(SheetNumbers, DigitRuleAndLimits)
{
    QTemporaryDir tmp;
    TdmIpHa::Options o;
    o.iniPath = tmp.filePath("gp.ini");
    o.programDir = tmp.path();
    TdmIpHa dm(o);
    struct Case { quint16 place; int n; const char* sheet; };
    const Case cases[] = {
        {1, 1, "202403151001"},    {1, 999, "202403151999"},  {1, 1000, "202403153000"},
        {1, 1234, "202403153234"}, {1, 4999, "202403159999"}, {1, 5000, ""},
        {2, 1, "202403152001"},    {2, 1234, "202403154234"}, {2, 3999, "202403158999"},
        {2, 4000, ""},             {1, 0, ""},
    };
    for (const Case& c : cases) {
        dm.PlaceNo = c.place;
        dm.PlaceCode = QString::number(c.place);
        EXPECT_EQ(dm.SheetNoFor(kDay, c.n), QString::fromLatin1(c.sheet)) << c.place << "/" << c.n;
    }
}

class NumbersTest : public DmTest {
protected:
    // Counts the arrival rows that still have SHIP_CD "000000". A reservation inserts such a row
    // and commits it before any shipper is written.
    int placeholders(const QString& placeCd = QStringLiteral("01"))
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM SBBINWAT WHERE PLACE_CD = :P1 AND SHIP_CD = :P2"),
                     {placeCd, "000000"})
            .toInt();
    }
    // Adds a sheet of 2024-03-15 for market 01 with a fixed car number and registrant. The repair
    // copies these values into arrival rows, as the CAR_NO check shows.
    void addSheet(const QString& sheetNo, const QString& inWareNo, const QString& shipNo = QStringLiteral("100001"))
    {
        run(QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO, PLACE_CD, DT_IN_WARE, IN_WARE_NO, SHIP_NO, TOT_IN_QTY, "
                           "TOT_DSTR_AMT, CAR_NO, REG_SABUN) VALUES (:P1, :P2, :P3, :P4, :P5, :P6, :P7, :P8, :P9)"),
            {sheetNo, "01", "2024-03-15", inWareNo, shipNo, "3", "1500", "1234", "02000001"});
    }
    void addArrival(const QString& inWareNo, const QString& shipCd = QStringLiteral("100001"))
    {
        run(QStringLiteral("INSERT INTO SBBINWAT (PLACE_CD, DT_IN_WARE, IN_WARE_NO, SHIP_CD) VALUES (:P1, :P2, :P3, :P4)"),
            {"01", "2024-03-15", inWareNo, shipCd});
    }
    // The SEQ of the day counter row for market 01 on the test day. It is null while no such row
    // exists.
    QVariant counter()
    {
        return value(QStringLiteral("SELECT SEQ FROM SAAWARET WHERE PLACE_CD = :P1 AND DT_WORK = :P2"), {"01", "2024-03-15"});
    }
};

// The reservation takes the number after the largest stored arrival number of the day. It inserts
// a placeholder row with the registrant, commits it, and records both the number and the sheet
// number as pending.
TEST_P(NumbersTest, ReservationCommitsAPlaceholderAndTheGiveBackRemovesIt)
{
    TCMResult r;
    const TdmIpHa::TReservation got = dm->ReserveInWareNo(kDay, r);
    ASSERT_EQ(r.Code, 1) << r.Message.toStdString();
    EXPECT_EQ(dm->PendingInWareNo, 1);
    EXPECT_EQ(dm->PendingSheetNo, QStringLiteral("202403151001"));
    // The reservation returns what it reserved.
    EXPECT_EQ(got.inWareNo, 1);
    EXPECT_EQ(got.sheetNo, QStringLiteral("202403151001"));
    // Committed: another connection sees it.
    EXPECT_EQ(placeholders(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT REG_SABUN FROM SBBINWAT WHERE IN_WARE_NO = 1")).toString(), "02000001");

    // A second reservation before any give-back gets the next number. The pending values are
    // overwritten, not stacked.
    dm->ReserveInWareNo(kDay, r);
    ASSERT_EQ(r.Code, 1);
    EXPECT_EQ(dm->PendingSheetNo, QStringLiteral("202403151002"));

    // A row whose shipper was already written is never given back.
    run(QStringLiteral("UPDATE SBBINWAT SET SHIP_CD = :P1 WHERE IN_WARE_NO = 2"), {"100001"});
    // The give-back deletes the pending row only while it is still a placeholder. Row 2 already
    // has a shipper, so it stays, but the pending number is cleared anyway.
    dm->RollbackInWareNo();
    EXPECT_EQ(dm->PendingInWareNo, 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM SBBINWAT WHERE IN_WARE_NO = 2")).toInt(), 1);

    // Number 3 follows because row 2 still exists. This time the placeholder is deleted.
    dm->ReserveInWareNo(kDay, r);
    ASSERT_EQ(dm->PendingInWareNo, 3);
    dm->RollbackInWareNo();
    EXPECT_EQ(dm->PendingInWareNo, 0);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM SBBINWAT WHERE IN_WARE_NO = 3")).toInt(), 0);
    dm->RollbackInWareNo(); // nothing pending: nothing happens
    // Only row 1 still counts as a placeholder; row 2 stopped counting once its shipper was
    // changed.
    EXPECT_EQ(placeholders(), 1);

    // Each give-back writes one log line with the pending sheet number, whether or not the row was
    // deleted.
    QFile log(dm->LogFilePath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_EQ(text.count("ROLLBACK_NEXT_IN_WARE_NO: 202403151002\r\n"), 1);
    EXPECT_EQ(text.count("ROLLBACK_NEXT_IN_WARE_NO: 202403151003\r\n"), 1);
}

TEST_P(NumbersTest, TooLargeNumbersAreRefusedWithoutAPlaceholder)
{
    // With 4999 stored, the next number 5000 has no sheet number for place 1. Nothing is inserted,
    // and the result has code 0 and a message with the refused number.
    addArrival("4999");
    TCMResult r;
    const TdmIpHa::TReservation none = dm->ReserveInWareNo(kDay, r);
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(none.inWareNo, 0);
    EXPECT_TRUE(none.sheetNo.isEmpty());
    EXPECT_EQ(r.Message, QString::fromUtf8("입하번호가 너무 큽니다: 5000"));
    EXPECT_EQ(dm->PendingInWareNo, 0);
    EXPECT_TRUE(dm->PendingSheetNo.isEmpty());
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM SBBINWAT")).toInt(), 1);

    // The place 2 desk keeps its own numbers and its own limit. After 3998 it gets 3999, whose
    // sheet ends in 8999, and the next number, 4000, is refused.
    auto veg = makeDm(2);
    ASSERT_TRUE(veg->ConnectDatabase(veg->ConnStr));
    run(QStringLiteral("INSERT INTO SBBINWAT (PLACE_CD, DT_IN_WARE, IN_WARE_NO, SHIP_CD) VALUES (:P1, :P2, :P3, :P4)"),
        {"02", "2024-03-15", "3998", "100001"});
    veg->ReserveInWareNo(kDay, r);
    ASSERT_EQ(r.Code, 1);
    EXPECT_EQ(veg->PendingSheetNo, QStringLiteral("202403158999"));
    veg->ReserveInWareNo(kDay, r);
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Message, QString::fromUtf8("입하번호가 너무 큽니다: 4000"));
}

// The largest stored number is read as a 64-bit number: a number beyond the
// 32-bit range is too large (never wrapped round to a small one), a stored
// text is refused (never taken as 0).
TEST_P(NumbersTest, LargestNumberIsReadWholeAndTextIsRefused)
{
    struct Case {
        const char* stored;
        int code;
        const char* message;
        bool sqliteOnly;  // PostgreSQL's INTEGER column cannot hold it
    };
    // 2147483647 is the largest 32-bit integer, so its successor must appear in the message as
    // 2147483648. A stored text is refused with code -1 instead.
    const Case cases[] = {
        {"2147483647", 0, "입하번호가 너무 큽니다: 2147483648", false},
        {"4294967297", 0, "입하번호가 너무 큽니다: 4294967298", true},
        {"'abc'", -1, "입하번호 생성 오류!!!", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        if (c.sqliteOnly && backend() != Backend::SQLite)
            continue;
        // exec puts the literal into the statement without binding, so on SQLite the text 'abc' is
        // stored in the integer column as text.
        exec(QStringLiteral("DELETE FROM SBBINWAT"));
        exec(QStringLiteral("INSERT INTO SBBINWAT (PLACE_CD, DT_IN_WARE, IN_WARE_NO, SHIP_CD) "
                            "VALUES ('01', TO_DATE('20240315', 'YYYYMMDD'), %1, '100001')")
                 .arg(QString::fromLatin1(c.stored)));
        TCMResult r;
        dm->ReserveInWareNo(kDay, r);
        EXPECT_EQ(r.Code, c.code);
        EXPECT_EQ(r.Message, QString::fromUtf8(c.message));
        // Whatever the failure, nothing is pending and no placeholder row exists afterwards.
        EXPECT_EQ(dm->PendingInWareNo, 0);
        EXPECT_EQ(placeholders(), 0);
    }
}

// The connection is lost between the reservation and the give-back (the
// server restarted, or the connection was closed): the give-back connects
// again and removes the placeholder; a failure in between carries a text.
TEST_P(NumbersTest, GiveBackAfterALostConnectionConnectsAgain)
{
    TCMResult r;
    dm->ReserveInWareNo(kDay, r);
    ASSERT_EQ(r.Code, 1);
    // On PostgreSQL, the test's own connection terminates the server process behind the data
    // module's connection. On SQLite the connection is closed with Disconnect.
    if (backend() == Backend::PostgreSQL) {
        const qint64 pid = vln::db::Query(dm->Db(), QStringLiteral("SELECT pg_backend_pid()")).scalar().toLongLong();
        vln::db::Query kill(db(), QStringLiteral("SELECT pg_terminate_backend(:PID)"));
        kill.bindInt(QStringLiteral(":PID"), pid);
        ASSERT_TRUE(kill.scalar().toBool());
        // A statement on the dead connection fails with a text, and the
        // connection then says it is no longer open.
        const TCheckResult closed = dm->IsDayClosed(kDay, QStringLiteral("01"));
        EXPECT_EQ(closed.Code, -1);
        EXPECT_FALSE(closed.Message.trimmed().isEmpty());
        EXPECT_FALSE(dm->IsConnected());
        // After reconnecting, the new server process is terminated as well, so the give-back below
        // again starts from a dead connection.
        ASSERT_TRUE(dm->ConnectDatabase(dm->ConnStr));
        const qint64 pid2 = vln::db::Query(dm->Db(), QStringLiteral("SELECT pg_backend_pid()")).scalar().toLongLong();
        kill.bindInt(QStringLiteral(":PID"), pid2);
        ASSERT_TRUE(kill.scalar().toBool());
    } else {
        dm->Disconnect();
    }
    // RollbackInWareNo connects again by itself and deletes the placeholder.
    dm->RollbackInWareNo();
    EXPECT_EQ(dm->PendingInWareNo, 0);
    EXPECT_EQ(placeholders(), 0);

    // A give-back that cannot reach the database logs the cause on one line.
    dm->ReserveInWareNo(kDay, r);
    ASSERT_EQ(r.Code, 1);
    dm->Disconnect();
    const QString good = dm->ConnStr;
    // A connection string that cannot be reached makes the reconnect fail. The pending number
    // stays 1, so a later give-back can still remove the row.
    dm->ConnStr = backend() == Backend::SQLite ? QStringLiteral("Provider=SQLite;Data Source=gone/x.db")
                                               : QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:1/none;User ID=x");
    dm->RollbackInWareNo();
    EXPECT_EQ(dm->PendingInWareNo, 1);
    QFile log(dm->LogFilePath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    ASSERT_GE(lines.size(), 3);
    // The element at size minus 2 is the last line written, because the text ends with LF and the
    // split leaves an empty rest.
    const QByteArray last = lines[lines.size() - 2];
    EXPECT_TRUE(last.contains("ROLLBACK_NEXT_IN_WARE_NO: ")) << last.toStdString();
    EXPECT_FALSE(last.contains("202403151001")) << last.toStdString();  // the cause, not the number again
    EXPECT_GT(last.size(), 40) << last.toStdString();
    // Once the working connection string is restored, the same give-back deletes the placeholder
    // that was kept.
    dm->ConnStr = good;
    dm->RollbackInWareNo();
    EXPECT_EQ(placeholders(), 0);
}

TEST_P(NumbersTest, FailedReservationLeavesNothingBehind)
{
    // A trigger refuses the insertion of arrival number 3 on either backend, so the third
    // reservation fails inside its insert.
    if (backend() == Backend::SQLite) {
        exec(QStringLiteral("CREATE TRIGGER refuse_three BEFORE INSERT ON SBBINWAT WHEN NEW.IN_WARE_NO = 3 "
                           "BEGIN SELECT RAISE(ABORT, 'number three refused'); END"));
    } else {
        exec(QStringLiteral("CREATE FUNCTION refuse_three() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                           "IF NEW.IN_WARE_NO = 3 THEN RAISE EXCEPTION 'number three refused'; END IF; "
                           "RETURN NEW; END $$"));
        exec(QStringLiteral("CREATE TRIGGER refuse_three BEFORE INSERT ON SBBINWAT FOR EACH ROW "
                           "EXECUTE FUNCTION refuse_three()"));
    }
    TCMResult r;
    dm->ReserveInWareNo(kDay, r);
    dm->ReserveInWareNo(kDay, r);
    ASSERT_EQ(r.Code, 1);
    dm->ReserveInWareNo(kDay, r);
    EXPECT_EQ(r.Code, -1);
    EXPECT_TRUE(r.Message.contains(QStringLiteral("number three refused"))) << r.Message.toStdString();
    EXPECT_EQ(dm->PendingInWareNo, 0);
    EXPECT_TRUE(dm->PendingSheetNo.isEmpty());
    // The first two placeholders stay, since nothing is given back here. The failed third insert
    // leaves no row.
    EXPECT_EQ(placeholders(), 2);
    // The connection is usable afterwards (no transaction left open).
    EXPECT_FALSE(dm->Db().inTransaction());
    // Another day starts at number 1, so the trigger is not hit and the reservation succeeds on
    // the same connection.
    dm->ReserveInWareNo(QStringLiteral("20240316"), r);
    EXPECT_EQ(r.Code, 1);

    // 20241399 is no valid date, so the reservation fails with code -1 and a message.
    dm->ReserveInWareNo(QStringLiteral("20241399"), r); // no date
    EXPECT_EQ(r.Code, -1);
    EXPECT_FALSE(r.Message.isEmpty());
}

// Eight desks reserve at the same moment, the first of them on a day without any
// number yet: the numbers are exactly 1..N, each once.
TEST_P(NumbersTest, ConcurrentDesksNeverShareANumber)
{
    constexpr int kDesks = 8;
    constexpr int kEach = 6;
    std::mutex mu;
    std::vector<int> numbers;
    std::vector<QString> sheets, failures;
    // Message boxes from any thread are collected as failures instead of being shown. The previous
    // handler is restored after the threads are joined.
    auto prev = vln::setMessageHandler([&](const vln::MsgRequest& req) {
        std::lock_guard<std::mutex> g(mu);
        failures.push_back(req.text);
        return int(vln::MsgOk);
    });
    std::latch ready(kDesks);
    std::vector<std::thread> desks;
    for (int i = 0; i < kDesks; ++i) {
        // Each thread builds its own data module and connection. The latch releases all eight at
        // once so that their reservations compete for the number lock.
        desks.emplace_back([&] {
            auto desk = makeDm();
            const bool connected = desk->ConnectDatabase(desk->ConnStr);
            ready.arrive_and_wait();
            // A desk that failed to connect makes no reservations, and the count check below
            // catches it.
            for (int k = 0; connected && k < kEach; ++k) {
                TCMResult r;
                desk->ReserveInWareNo(kDay, r);
                std::lock_guard<std::mutex> g(mu);
                if (r.Code != 1) {
                    failures.push_back(r.Message);
                    continue;
                }
                numbers.push_back(desk->PendingInWareNo);
                sheets.push_back(desk->PendingSheetNo);
                desk->PendingInWareNo = 0; // as after a successful save
            }
        });
    }
    for (auto& t : desks)
        t.join();
    vln::setMessageHandler(prev);

    ASSERT_TRUE(failures.empty()) << failures.front().toStdString();
    // 8 desks times 6 reservations must give exactly the numbers 1 to 48 and 48 distinct sheet
    // numbers. All 48 placeholders remain because nothing is given back.
    ASSERT_EQ(numbers.size(), size_t(kDesks * kEach));
    std::sort(numbers.begin(), numbers.end());
    for (int i = 0; i < kDesks * kEach; ++i)
        EXPECT_EQ(numbers[i], i + 1);
    std::sort(sheets.begin(), sheets.end());
    EXPECT_EQ(std::adjacent_find(sheets.begin(), sheets.end()), sheets.end());
    EXPECT_EQ(placeholders(), kDesks * kEach);
}

// A desk that freezes inside a reservation (its transaction holds the number
// lock): the other desks' reservations give up after the lock wait with a
// clear message instead of hanging, and once the frozen desk's lock is freed
// (PostgreSQL: the server ends its idle transaction; SQLite: the process dies)
// they reserve again.
TEST_P(NumbersTest, FrozenDeskHoldingTheLockBlocksNobodyForEver)
{
    QProcess frozen;
    // A helper process holds the number lock for market 01 on the test day. It prints "locked"
    // once it holds the lock, and each read waits up to 30 seconds for that line.
    frozen.start(QStringLiteral(VLN_DESK_HELPER),
                 {QStringLiteral("hold"), connectionString(), QStringLiteral("SBBINWAT/01/") + kDay, QStringLiteral("1000")});
    ASSERT_TRUE(frozen.waitForStarted());
    while (!frozen.canReadLine() && frozen.waitForReadyRead(30000)) {
    }
    ASSERT_EQ(frozen.readLine().trimmed().toStdString(), "locked") << frozen.readAllStandardError().toStdString();

    TdmIpHa::Options o;
    o.iniPath = tmp.filePath(QStringLiteral("gp.ini"));
    o.programDir = tmp.path();
    // A lock wait of 300 ms makes the blocked reservation give up quickly, with a message that
    // mentions the lock.
    o.lockWaitMs = 300;
    TdmIpHa desk(o);
    desk.ConnStr = connectionString();
    desk.PlaceNo = 1;
    desk.PlaceCode = QStringLiteral("1");
    ASSERT_TRUE(desk.ConnectDatabase(desk.ConnStr));
    TCMResult r;
    desk.ReserveInWareNo(kDay, r);
    EXPECT_EQ(r.Code, -1);
    EXPECT_TRUE(r.Message.contains(QStringLiteral("locked"), Qt::CaseInsensitive)) << r.Message.toStdString();
    EXPECT_EQ(desk.PendingInWareNo, 0);

    if (backend() == Backend::SQLite)
        frozen.kill();  // the lock of a dead process is freed by the system
    // The desk tries up to 100 times, reconnecting whenever a failed attempt left the connection
    // closed, until the lock is free and number 1 is reserved.
    for (int attempt = 0; attempt < 100 && r.Code != 1; ++attempt) {
        if (!desk.IsConnected()) {
            ASSERT_TRUE(desk.ConnectDatabase(desk.ConnStr));
        }
        desk.ReserveInWareNo(kDay, r);
    }
    EXPECT_EQ(r.Code, 1) << r.Message.toStdString();
    EXPECT_EQ(desk.PendingInWareNo, 1);
    // The helper is killed on both backends so it does not outlive the test.
    frozen.kill();
    frozen.waitForFinished();
}

TEST_P(NumbersTest, DayCounterExistsAfterwardsAndNeverGoesDown)
{
    struct Step { const char* inWareNo; int expected; };
    // No row yet and a number above 1: the row is created (not a silent no-op).
    // A row already there and number 1: no duplicate-key failure, no lowering.
    const Step steps[] = {{"7", 8}, {"1", 8}, {"12", 13}, {"3", 13}, {"x", 13}};
    for (const Step& s : steps) {
        TCMResult r;
        dm->UpdateWareCounter(kDay, QStringLiteral("202403151007"), QString::fromLatin1(s.inWareNo), r);
        EXPECT_EQ(r.Code, 1) << s.inWareNo << ": " << r.Message.toStdString();
        EXPECT_EQ(counter().toInt(), s.expected) << s.inWareNo;
    }
    // Every step updated the same row; no second row was inserted.
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM SAAWARET")).toInt(), 1);

    run(QStringLiteral("DELETE FROM SAAWARET"));
    TCMResult r;
    dm->UpdateWareCounter(kDay, QStringLiteral("202403151001"), QStringLiteral("1"), r);
    EXPECT_EQ(counter().toInt(), 2); // the first sheet of the day
    dm->UpdateWareCounter(kDay, QString(), QStringLiteral("40"), r);
    EXPECT_EQ(r.Code, 0); // no sheet number: nothing done
    EXPECT_EQ(counter().toInt(), 2);
}

TEST_P(NumbersTest, RepairRaisesTheCounterAndAddsMissingArrivalRows)
{
    // Arrivals 1 to 10 exist, sheets 11 and 12 have no arrival rows, and the counter stands at 11.
    // The repair raises the counter to the largest number plus one, 12 + 1 = 13. It also copies
    // each missing sheet's shipper and car number into a new arrival row, giving 12 rows.
    for (int n = 1; n <= 10; ++n)
        addArrival(QString::number(n));
    addSheet("202403151011", "11", "200001");
    addSheet("202403151012", "12", "300001");
    run(QStringLiteral("INSERT INTO SAAWARET (PLACE_CD, DT_WORK, SEQ) VALUES (:P1, :P2, :P3)"), {"01", "2024-03-15", "11"});

    EXPECT_TRUE(dm->FixInWareNumbers("01", kDay));
    EXPECT_TRUE(boxes.empty()) << lastBoxText().toStdString();
    EXPECT_EQ(counter().toInt(), 13);
    EXPECT_EQ(value(QStringLiteral("SELECT SHIP_CD FROM SBBINWAT WHERE IN_WARE_NO = 12")).toString(), "300001");
    EXPECT_EQ(value(QStringLiteral("SELECT CAR_NO FROM SBBINWAT WHERE IN_WARE_NO = 11")).toString(), "1234");
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM SBBINWAT")).toInt(), 12);

    // Counter above both maxima: left alone; missing rows still added.
    run(QStringLiteral("UPDATE SAAWARET SET SEQ = 20"));
    // Sheet 13 is added while the counter is 20. The counter stays at 20, and the row count grows
    // to 13.
    addSheet("202403151013", "13");
    EXPECT_TRUE(dm->FixInWareNumbers("01", kDay));
    EXPECT_EQ(counter().toInt(), 20);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM SBBINWAT")).toInt(), 13);

    // The next reservation follows the repaired rows.
    TCMResult r;
    dm->ReserveInWareNo(kDay, r);
    // The next number is 14: the largest stored arrival number plus one, not the counter's 20.
    EXPECT_EQ(dm->PendingInWareNo, 14);
}

TEST_P(NumbersTest, RepairReportsAFailedStep)
{
    addArrival("1");
    addSheet("202403151002", "2");
    // The sheet with an empty arrival number makes the copying step fail.
    addSheet("202403151099", ""); // a sheet without arrival number cannot be copied
    run(QStringLiteral("INSERT INTO SAAWARET (PLACE_CD, DT_WORK, SEQ) VALUES (:P1, :P2, :P3)"), {"01", "2024-03-15", "2"});

    EXPECT_FALSE(dm->FixInWareNumbers("01", kDay));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QString::fromUtf8("처리 중 장애가 발생하였습니다.\r\n")));
    EXPECT_EQ(boxes[0].icon, vln::MsgIcon::Error);
    // The counter step commits on its own, raising 2 to 2 + 1 = 3. The copying step adds no row at
    // all, not even one for sheet 2.
    EXPECT_EQ(counter().toInt(), 3); // the first step did its work
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM SBBINWAT")).toInt(), 1); // the second step rolled back
}

// The COMMIT of either step of the repair loses its answer (PostgreSQL: the
// connection cut around it; SQLite: its commit hooks): the repair is told done
// exactly when both steps are stored; a database out of reach afterwards is
// told as not known.
TEST_P(NumbersTest, RepairWithALostCommitAnswerIsToldAsWhatIsStored)
{
    using vln::dbtest::CommitFault;
    std::unique_ptr<vln::dbtest::PgFaultProxy> proxy;
    if (backend() == Backend::PostgreSQL)
        proxy = std::make_unique<vln::dbtest::PgFaultProxy>(connectionString(), 55571);
    struct Case {
        int step; // 0 the counter, 1 the arrival rows
        CommitFault fault;
        bool down; // the database out of reach after the lost answer
    };
    std::vector<Case> cases;
    // Each case loses one commit, either in step 0 or in step 1. With AnswerLost the commit was
    // stored but its answer lost; with CommitLost it was not stored.
    for (int step : {0, 1})
        for (CommitFault fault : {CommitFault::AnswerLost, CommitFault::CommitLost})
            cases.push_back({step, fault, false});
    // The down case runs only with the proxy, which can keep the server out of reach after the
    // answer is lost.
    if (proxy)
        cases.push_back({0, CommitFault::AnswerLost, true});
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " fault " << int(c.fault) << (c.down ? " down" : ""));
        // Each case starts fresh: arrivals 1 to 3, sheets 4 and 5 without arrival rows, and a
        // counter of 2. A complete repair gives a counter of 6 and 5 arrival rows.
        run(QStringLiteral("DELETE FROM SBBINWAT"));
        run(QStringLiteral("DELETE FROM SBBSHEET"));
        run(QStringLiteral("DELETE FROM SAAWARET"));
        for (int n = 1; n <= 3; ++n)
            addArrival(QString::number(n));
        addSheet("202403151004", "4");
        addSheet("202403151005", "5");
        run(QStringLiteral("INSERT INTO SAAWARET (PLACE_CD, DT_WORK, SEQ) VALUES (:P1, :P2, :P3)"), {"01", "2024-03-15", "2"});
        TdmIpHa::Options o;
        o.commitCheckMs = 3000;
        auto desk = makeDm(1, o);
        if (proxy)
            desk->ConnStr = proxy->connectionString(connectionString());
        ASSERT_TRUE(desk->ConnectDatabase(desk->ConnStr));
        if (proxy)
            proxy->cutNextCommit(c.fault, c.step, c.down);
        else
            vln::dbtest::failNextCommit(desk->Db(), c.fault, c.step);
        boxes.clear();
        const bool told = desk->FixInWareNumbers("01", kDay);
        if (proxy)
            proxy->setDown(false);
        const bool stored = c.fault == CommitFault::AnswerLost;
        // The repair reports success only when the lost answer belonged to a stored commit and the
        // database could still be reached afterwards.
        EXPECT_EQ(told, stored && !c.down) << lastBoxText().toStdString();
        if (c.down) {
            ASSERT_FALSE(boxes.empty());
            EXPECT_TRUE(boxes[0].text.startsWith(QString::fromUtf8(
                "입하번호정리 결과를 확인하지 못했습니다.\r\n정리하는 중에 서버와의 연결이 끊어져 입하번호가 "
                "정리되었는지 알 수 없습니다.\r\n서버에 다시 연결되면 [입하번호정리] 버튼을 다시 클릭하십시오.\r\n")))
                << boxes[0].text.toStdString();
        } else if (stored) {
            EXPECT_TRUE(boxes.empty()) << lastBoxText().toStdString();
        } else {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_TRUE(boxes[0].text.startsWith(QString::fromUtf8("처리 중 장애가 발생하였습니다.\r\n"))) << boxes[0].text.toStdString();
        }
        // The step hit by the fault keeps its data only when its commit was stored; the other step
        // keeps its data in either case. The row count is skipped when the database was down.
        const bool counterStored = c.step != 0 || stored;
        const bool rowsStored = c.step != 1 || stored;
        EXPECT_EQ(counter().toInt(), counterStored ? 6 : 2);
        if (!c.down) {
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM SBBINWAT")).toInt(), rowsStored ? 5 : 3);
        }
    }
}

TEST_P(NumbersTest, LineNumbersFollowTheStepUpToTheLimit)
{
    const QString sheet = QStringLiteral("202403151001");
    // Line numbers start at 1 for an empty sheet number or a sheet without lines. The limit is 1
    // plus 13 steps, so a step of 1 gives 14.
    EXPECT_EQ(dm->NextOrderSeq(QString(), true), 1);
    EXPECT_EQ(dm->NextOrderSeq(sheet, true), 1);
    EXPECT_EQ(dm->OrderSeqStep, 1);
    EXPECT_EQ(dm->OrderSeqLimit(), 14);

    auto addLine = [&](int seq) {
        run(QStringLiteral("INSERT INTO SBBSHETT (SHEET_NO, SEQ, ORDER_SEQ) VALUES (:P1, :P2, :P3)"),
            {sheet, "0", QString::number(seq)});
    };
    for (int i = 1; i <= 13; ++i) {
        addLine(i);
        EXPECT_EQ(dm->NextOrderSeq(sheet, true), i + 1);
    }
    addLine(14);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(dm->NextOrderSeq(sheet, false), 0);
    EXPECT_TRUE(boxes.empty());
    // The sheet number is trimmed before the look-up; otherwise the padded text would find no
    // lines and return 1.
    EXPECT_EQ(dm->NextOrderSeq(" " + sheet + " ", true), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QString::fromUtf8("원장을 추가하여 입력 하십시오."));
    EXPECT_EQ(boxes[0].caption, QString::fromUtf8("입하내역등록"));

    struct StepCase { const char* stored; int step; int limit; };
    // Following 1 + 13 × step, a step of 10 gives 131. A stored 80 is used as 50, giving 651, and
    // a non-number is used as 1, giving 14.
    const StepCase steps[] = {{"10", 10, 131}, {"80", 50, 651}, {"abc", 1, 14}};
    for (const StepCase& c : steps) {
        run(QStringLiteral("UPDATE SAAEXCDT SET EX_NM1 = :P1 WHERE EX_CD = :P2 AND BOL_CD = :P3"), {c.stored, "25", "01"});
        // A fresh desk is built for each stored value, so the step is read again rather than kept
        // from an earlier desk.
        auto desk = makeDm();
        ASSERT_TRUE(desk->ConnectDatabase(desk->ConnStr));
        EXPECT_EQ(desk->NextOrderSeq(QStringLiteral("202403151002"), true), 1);
        EXPECT_EQ(desk->OrderSeqStep, c.step) << c.stored;
        EXPECT_EQ(desk->OrderSeqLimit(), c.limit) << c.stored;
    }
    // Step 10: 1, 11, ... 131, then full.
    run(QStringLiteral("UPDATE SAAEXCDT SET EX_NM1 = :P1 WHERE EX_CD = :P2 AND BOL_CD = :P3"), {"10", "25", "01"});
    auto desk = makeDm();
    ASSERT_TRUE(desk->ConnectDatabase(desk->ConnStr));
    const QString sheet2 = QStringLiteral("202403151003");
    int expected = 1;
    for (int i = 0; i < 14; ++i) {
        const int n = desk->NextOrderSeq(sheet2, false);
        ASSERT_EQ(n, expected);
        // Each number returned is stored before the next call, because the next number comes from
        // the largest stored one plus the step.
        run(QStringLiteral("INSERT INTO SBBSHETT (SHEET_NO, SEQ, ORDER_SEQ) VALUES (:P1, :P2, :P3)"),
            {sheet2, "0", QString::number(n)});
        expected = n + 10;
    }
    EXPECT_EQ(desk->NextOrderSeq(sheet2, false), 0);
}

VLN_DB_TEST_SUITE(NumbersTest);
