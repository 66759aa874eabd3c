/*
 * Seeds auction-day data and injects save failures for the auction-order tests. insertSheet()
 * writes a sheet row, its lines and one sale flag per ORDER_SEQ. standardDay() describes the
 * fixture's day, and storedOrders() reads ACTN_ODR back. The failure helpers run on a second
 * connection: installFailingTrigger() once, then failUpdatesOf() and clearFailures() per case.
 * OrderDbTest::SetUp() writes gp.ini and seeds the day before each test, and makeDm() builds data
 * modules reading that gp.ini.
 */
#include "OrderTestSupport.h"

#include "common/DbSettings.h"
#include "common/GpLib.h"
#include "db/Query.h"

namespace ordertest {

using vln::db::Backend;
using vln::db::Database;
using vln::db::Query;

QString sheetNo(int arrivalNo, char digit, const QString& day)
{
    // The result is the day, the digit and the arrival number padded to three digits: sheetNo(10)
    // on "20240105" gives "20240105" + "1" + "010".
    return day + QLatin1Char(digit) + QStringLiteral("%1").arg(arrivalNo, 3, 10, QLatin1Char('0'));
}

void insertSheet(Database& db, const SeedSheet& s)
{
    Query h(db, QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO, PLACE_CD, DT_IN_WARE, IN_WARE_NO, SHIP_NO, UPT_CNT, ACTN_ODR)"
                               " VALUES (:NO, :PLACE, :DT, :IN, :SHIP, :UPT, :ODR)"));
    h.bindText(QStringLiteral(":NO"), s.sheetNo)
        .bindText(QStringLiteral(":PLACE"), s.placeCd)
        .bindDate(QStringLiteral(":DT"), s.sheetNo.left(8))
        .bindInt(QStringLiteral(":IN"), s.inWareNo)
        .bindText(QStringLiteral(":SHIP"), s.shipNo)
        .bindInt(QStringLiteral(":UPT"), s.uptCnt);
    // A sheet without actnOdr gets NULL rather than a number, which is the state a save must leave
    // unchanged when a position keeps its arrival order.
    if (s.actnOdr)
        h.bindInt(QStringLiteral(":ODR"), *s.actnOdr);
    else
        h.bindNull(QStringLiteral(":ODR"));
    h.exec();
    // Both statements are prepared once and bound again for each line.
    Query line(db, QStringLiteral("INSERT INTO SBBSHETT (SHEET_NO, SEQ, ORDER_SEQ, DS_AUCT) VALUES (:NO, :SEQ, :ORD, :AUCT)"));
    Query flag(db, QStringLiteral("INSERT INTO SBBSALEFLAG (SHEET_NO, ORDER_SEQ, SECT, NOTS) VALUES (:NO, :ORD, :SECT, '0')"));
    for (const SeedLine& l : s.lines) {
        line.bindText(QStringLiteral(":NO"), s.sheetNo)
            .bindInt(QStringLiteral(":SEQ"), l.seq)
            .bindInt(QStringLiteral(":ORD"), l.orderSeq)
            .bindText(QStringLiteral(":AUCT"), QString(QLatin1Char(l.auct)));
        line.exec();
        // One sale flag per line number: a revision's line takes its number's flag.
        Query exists(db, QStringLiteral("SELECT COUNT(*) FROM SBBSALEFLAG WHERE SHEET_NO = :NO AND ORDER_SEQ = :ORD"));
        exists.bindText(QStringLiteral(":NO"), s.sheetNo).bindInt(QStringLiteral(":ORD"), l.orderSeq);
        // The count is read from the database, so the first line with a given ORDER_SEQ decides
        // that flag's SECT; later lines with the same number add no flag.
        if (exists.scalar().toInt() > 0)
            continue;
        flag.bindText(QStringLiteral(":NO"), s.sheetNo)
            .bindInt(QStringLiteral(":ORD"), l.orderSeq)
            .bindText(QStringLiteral(":SECT"), QString::fromLatin1(l.sect));
        flag.exec();
    }
}

void insertSheets(Database& db, const std::vector<SeedSheet>& sheets)
{
    for (const SeedSheet& s : sheets)
        insertSheet(db, s);
}

std::vector<SeedSheet> standardDay()
{
    const QString f = QStringLiteral("01"), v = QStringLiteral("02");
    // Field order: sheet number, PLACE_CD, IN_WARE_NO, SHIP_NO, UPT_CNT, ACTN_ODR; each line is
    // {SEQ, ORDER_SEQ, DS_AUCT, sector}.
    return {
        // S1: arrival order 1, one auction line in sector 07.
        {sheetNo(1), f, 1, QStringLiteral("100001"), 0, std::nullopt, {{0, 1, '1', "07"}}},
        // S2: two auction lines in sector 07: listed once.
        {sheetNo(2), f, 2, QStringLiteral("100002"), 0, std::nullopt, {{0, 1, '1', "07"}, {0, 2, '1', "07"}}},
        // S3: already put first.
        {sheetNo(3), f, 3, QStringLiteral("200001"), 0, 1, {{0, 1, '1', "07"}}},
        // S4: negotiated sale only: never listed.
        {sheetNo(4), f, 4, QStringLiteral("300001"), 0, std::nullopt, {{0, 1, '2', "07"}, {0, 2, '2', "07"}}},
        // S5: lines in sectors 07 and 08 (and a negotiated one in 07).
        {sheetNo(5), f, 5, QStringLiteral("300001"), 0, std::nullopt, {{0, 1, '1', "07"}, {0, 2, '1', "08"}, {0, 3, '2', "07"}}},
        // S6: revised; its old line was in 07, its current line is in 09.
        {sheetNo(6), f, 6, QStringLiteral("400002"), 1, std::nullopt, {{0, 1, '1', "07"}, {1, 2, '1', "09"}}},
        // S8: arrival number 10 (numeric order after 2 and 5).
        {sheetNo(10), f, 10, QStringLiteral("400001"), 0, std::nullopt, {{0, 1, '1', "07"}}},
        // S7: arrival number 1001, the fruit market's second digit.
        {sheetNo(1, '3'), f, 1001, QStringLiteral("500001"), 0, std::nullopt, {{0, 1, '1', "07"}}},
        // The vegetables market's sheet of the day, and a fruit sheet of the next day.
        {sheetNo(1, '2'), v, 1, QStringLiteral("100001"), 0, std::nullopt, {{0, 1, '1', "07"}}},
        {sheetNo(1, '1', QStringLiteral("20240106")), f, 1, QStringLiteral("100001"), 0, std::nullopt, {{0, 1, '1', "07"}}},
    };
}

QMap<QString, QVariant> storedOrders(Database& db)
{
    QMap<QString, QVariant> m;
    Query q(db, QStringLiteral("SELECT SHEET_NO, ACTN_ODR FROM SBBSHEET"));
    q.exec();
    while (q.next())
        m.insert(q.text(0), q.value(1).isNull() ? QVariant() : QVariant(int(q.integer(1))));
    return m;
}

void installFailingTrigger(Database& db)
{
    db.exec(QStringLiteral("CREATE TABLE VLN_FAIL_SHEET (SHEET_NO VARCHAR(12))"));
    // Both backends check VLN_FAIL_SHEET at each update, so the failing sheets change with its
    // rows while the trigger stays in place. SQLite uses RAISE(ABORT) in the trigger itself.
    if (db.backend() == Backend::SQLite) {
        db.exec(QStringLiteral("CREATE TRIGGER VLN_FAIL_UPDATE BEFORE UPDATE ON SBBSHEET"
                               " WHEN NEW.SHEET_NO IN (SELECT SHEET_NO FROM VLN_FAIL_SHEET)"
                               " BEGIN SELECT RAISE(ABORT, 'injected failure'); END"));
        return;
    }
    // PostgreSQL needs a trigger function first; returning NEW lets the update of every unlisted
    // sheet go through.
    db.exec(QStringLiteral("CREATE FUNCTION VLN_FAIL_UPDATE() RETURNS trigger LANGUAGE plpgsql AS $$"
                           " BEGIN"
                           "   IF EXISTS (SELECT 1 FROM VLN_FAIL_SHEET f WHERE f.SHEET_NO = NEW.SHEET_NO) THEN"
                           "     RAISE EXCEPTION 'injected failure';"
                           "   END IF;"
                           "   RETURN NEW;"
                           " END $$"));
    db.exec(QStringLiteral("CREATE TRIGGER VLN_FAIL_UPDATE BEFORE UPDATE ON SBBSHEET"
                           " FOR EACH ROW EXECUTE FUNCTION VLN_FAIL_UPDATE()"));
}

void failUpdatesOf(Database& db, const QString& sheet)
{
    // Listing a sheet makes each later UPDATE of it fail until clearFailures().
    Query q(db, QStringLiteral("INSERT INTO VLN_FAIL_SHEET (SHEET_NO) VALUES (:NO)"));
    q.bindText(QStringLiteral(":NO"), sheet);
    q.exec();
}

void clearFailures(Database& db)
{
    // Emptying the table lets all updates pass again without dropping the trigger.
    db.exec(QStringLiteral("DELETE FROM VLN_FAIL_SHEET"));
}

void failCommit(Database& db)
{
    // The deferred constraint trigger runs at COMMIT, so every UPDATE succeeds and the commit
    // fails. The syntax is PostgreSQL only, and nothing here checks the backend.
    db.exec(QStringLiteral("CREATE FUNCTION VLN_FAIL_COMMIT() RETURNS trigger LANGUAGE plpgsql AS $$"
                           " BEGIN RAISE EXCEPTION 'injected failure'; END $$"));
    db.exec(QStringLiteral("CREATE CONSTRAINT TRIGGER VLN_FAIL_COMMIT AFTER UPDATE ON SBBSHEET"
                           " DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION VLN_FAIL_COMMIT()"));
}

void OrderDbTest::SetUp()
{
    DbTest::SetUp();
    // The base setup skips when its backend is unavailable; the fixture then stops before writing
    // gp.ini or seeding.
    if (IsSkipped() || HasFatalFailure())
        return;
    ASSERT_TRUE(tmp.isValid());
    // The gp.ini in the temporary folder names the test database; makeDm() builds modules that
    // read it.
    ASSERT_TRUE(WriteConnectionString(iniPath(), connectionString()));
    insertSheets(db(), standardDay());
}

void OrderDbTest::TearDown()
{
    DbTest::TearDown();
}

std::unique_ptr<TdmVLN550> OrderDbTest::makeDm(quint16 placeNo, const QString& sector, const QString& date) const
{
    // The options give the gp.ini path and the temporary folder as the module's own folder.
    auto m = std::make_unique<TdmVLN550>(TdmVLN550::Options{iniPath(), tmp.path()});
    m->PlaceNo = placeNo;
    // PlaceCode is the decimal text of placeNo: 1 gives "1".
    m->PlaceCode = QString::number(placeNo);
    m->SectorCode = sector;
    m->WorkDate = date;
    return m;
}

} // namespace ordertest
