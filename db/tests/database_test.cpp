// Connections, queries and transactions, on SQLite and PostgreSQL.
#include "db/ColumnList.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "db/testing/DbTest.h"
#include "db/testing/Faults.h"
#include "db/testing/OwnServer.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTimer>
#include <QThread>
#include <QElapsedTimer>

#include <atomic>
#include <memory>
#include <vector>
#include <chrono>
#include <thread>

#include <csignal>
#include <sys/types.h>

using namespace vln::db;

namespace {

class DatabaseTest : public vln::dbtest::DbTest {
protected:
    bool withDemoData() const override { return false; }

    void insertSheet(const QString& sheetNo, const QString& remark = QStringLiteral("r"))
    {
        Query q(db(), QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO, REMK1) VALUES (:SHEET_NO, :REMK1)"));
        q.bindText(QStringLiteral(":SHEET_NO"), sheetNo).bindText(QStringLiteral(":REMK1"), remark);
        q.exec();
    }
    int count(const QString& sql) { return scalar(sql).toInt(); }

    // A second desk (PostgreSQL: through a proxy, kept in proxy) writes a
    // new sheet's remark; the COMMIT is stored, its answer lost: the mark.
    QString committedWithItsAnswerLost(Database& desk, std::unique_ptr<vln::dbtest::PgFaultProxy>& proxy, const QString& sheet)
    {
        insertSheet(sheet);
        if (backend() == Backend::PostgreSQL) {
            proxy = std::make_unique<vln::dbtest::PgFaultProxy>(connectionString());
            desk.open(proxy->connectionString(connectionString()), Database::uniqueConnectionName(QStringLiteral("lost")), QString());
            proxy->cutNextCommit(vln::dbtest::CommitFault::AnswerLost);
        } else {
            openSecond(desk);
            vln::dbtest::failNextCommit(desk, vln::dbtest::CommitFault::AnswerLost);
        }
        try {
            Transaction tx(desk);
            Query(desk, QStringLiteral("UPDATE SBBSHEET SET REMK1 = 'mine' WHERE SHEET_NO = :NO")).bindText(QStringLiteral(":NO"), sheet).exec();
            tx.commit();
            ADD_FAILURE() << "the COMMIT's answer arrived";
        } catch (const CommitUnknown& e) {
            return e.mark();
        }
        return {};
    }
};

TEST_P(DatabaseTest, EmptyTextIsStoredAsNull)
{
    insertSheet(QStringLiteral("202403151001"), QString());  // bound empty
    exec(QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO, DS_EXCT, CAR_NO) VALUES ('202403151002', '', 'x')"));
    exec(QStringLiteral("UPDATE SBBSHEET SET CAR_NO = '' WHERE SHEET_NO = '202403151002'"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SBBSHEET WHERE REMK1 IS NULL")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SBBSHEET WHERE DS_EXCT IS NULL AND CAR_NO IS NULL")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SBBSHEET WHERE REMK1 = ''")), 0);
    // A bound empty text compares as NULL: it finds nothing, not even NULLs.
    Query q(db(), QStringLiteral("SELECT COUNT(*) FROM SBBSHEET WHERE REMK1 = :R OR SHEET_NO = :S"));
    q.bindText(QStringLiteral(":R"), QString()).bindText(QStringLiteral(":S"), QString());
    EXPECT_EQ(q.scalar().toInt(), 0);
    // '' in a key column is NULL and refused there.
    EXPECT_THROW(exec(QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO) VALUES ('')")), DbError);
    EXPECT_THROW(insertSheet(QString()), DbError);
}

// A NUL character cannot be stored as text by either server (PostgreSQL
// rejects it, SQLite would cut the text there on the way out): a value that
// holds one is refused before the statement runs, with a text that says so
// in Korean as the clerk reads it, and the connection serves the next
// statement as before.
TEST_P(DatabaseTest, TextWithANulCharacterIsRefusedBeforeItReachesTheServer)
{
    insertSheet(QStringLiteral("202403151001"));
    const QString lookup = QStringLiteral("SELECT COUNT(*) FROM SBBSHEET WHERE SHEET_NO = :S");
    for (const QString& bad : {QStringLiteral("2024") + QChar(0) + QStringLiteral("0315"), QString(QChar(0))}) {
        try {
            Query q(db(), lookup);
            q.bindText(QStringLiteral(":S"), bad);
            q.scalar();
            ADD_FAILURE() << "a text with NUL was bound";
        } catch (const DbError& e) {
            EXPECT_EQ(e.message(), QString::fromUtf8("입력한 값에 데이터베이스가 저장할 수 없는 NUL 문자(\\0)가 있습니다."));
        }
        EXPECT_THROW(insertSheet(QStringLiteral("202403151002"), bad), DbError);
    }
    Query q(db(), lookup);
    q.bindText(QStringLiteral(":S"), QStringLiteral("202403151001"));
    EXPECT_EQ(q.scalar().toInt(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SBBSHEET")), 1);
}

TEST_P(DatabaseTest, TextLongerThanItsColumnIsRefused)
{
    EXPECT_THROW(insertSheet(QStringLiteral("2024031510011")), DbError);  // 13 characters
    insertSheet(QStringLiteral("20240315가나다"));  // 11 characters, Hangul counts one each
    EXPECT_THROW(exec(QStringLiteral("UPDATE SBBSHEET SET PLACE_CD = '012'")), DbError);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SBBSHEET")), 1);
}

TEST_P(DatabaseTest, TransactionRollsBackUnlessCommitted)
{
    {
        Transaction tx(db());
        insertSheet(QStringLiteral("202403151001"));
        EXPECT_TRUE(db().inTransaction());
    }
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SBBSHEET")), 0);

    try {
        Transaction tx(db());
        insertSheet(QStringLiteral("202403151001"));
        throw std::runtime_error("save failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SBBSHEET")), 0);

    {
        Transaction tx(db());
        insertSheet(QStringLiteral("202403151001"));
        tx.commit();
        EXPECT_FALSE(tx.isActive());
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SBBSHEET")), 1);
}

TEST_P(DatabaseTest, TransactionWithAFailedStatementCanOnlyRollBack)
{
    insertSheet(QStringLiteral("202403151001"));
    Transaction tx(db());
    insertSheet(QStringLiteral("202403151002"));
    EXPECT_THROW(insertSheet(QStringLiteral("202403151001")), DbError);
    EXPECT_THROW(tx.commit(), DbError);
    tx.rollback();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SBBSHEET")), 1);
    // The connection is usable again.
    Transaction next(db());
    insertSheet(QStringLiteral("202403151003"));
    next.commit();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SBBSHEET")), 2);
}

TEST_P(DatabaseTest, OneTransactionAtATime)
{
    Transaction tx(db());
    EXPECT_THROW(Transaction second(db()), DbError);
    EXPECT_TRUE(tx.isActive());
}

TEST_P(DatabaseTest, DuplicateKeyIsRecognised)
{
    Query q(db(), QStringLiteral("INSERT INTO SBBINWAT (PLACE_CD, DT_IN_WARE, IN_WARE_NO, SHIP_CD) "
                                 "VALUES (:P, :D, :N, '000000')"));
    q.bindText(QStringLiteral(":P"), QStringLiteral("01")).bindDate(QStringLiteral(":D"), QStringLiteral("20240315"));
    q.bindInt(QStringLiteral(":N"), 1);
    q.exec();
    try {
        q.exec();
        FAIL() << "duplicate arrival number accepted";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isDuplicateKey()) << e.nativeCode().toStdString() << " " << e.message().toStdString();
    }
    try {
        exec(QStringLiteral("SELECT NO_SUCH_COLUMN FROM SBBINWAT"));
        FAIL();
    } catch (const DbError& e) {
        EXPECT_FALSE(e.isDuplicateKey());
        EXPECT_FALSE(e.message().isEmpty());
    }
}

TEST_P(DatabaseTest, PreparedStatementServesManyRows)
{
    // One statement, prepared once; a name used twice takes one value.
    Query q(db(), QStringLiteral("INSERT INTO SBBSHETT (SHEET_NO, SEQ, ORDER_SEQ, CART, WEIGHT) "
                                 "VALUES (:SHEET_NO, 0, :ORDER_SEQ, :ORDER_SEQ, :WEIGHT)"));
    for (int line = 1; line <= 3; ++line) {
        q.bindText(QStringLiteral(":SHEET_NO"), QStringLiteral("202403151001"));
        q.bindInt(QStringLiteral(":ORDER_SEQ"), line);
        q.bindDouble(QStringLiteral(":WEIGHT"), 2.5 * line);
        q.exec();
        EXPECT_EQ(q.rowsAffected(), 1);
    }
    Query r(db(), QStringLiteral("SELECT ORDER_SEQ, CART, WEIGHT FROM SBBSHETT ORDER BY ORDER_SEQ"));
    r.exec();
    QStringList rows;
    while (r.next())
        rows << r.text(0) + QLatin1Char('/') + r.text(QStringLiteral("CART")) + QLatin1Char('/') + r.text(2);
    EXPECT_EQ(rows.join(QLatin1Char(' ')), QStringLiteral("1/1/2.5 2/2/5 3/3/7.5"));
}

// PostgreSQL plans every run of a prepared statement for its values (a generic
// plan, made without them, read the whole sheet table for a day's range of
// sheet numbers) and without parallel workers (whose start cost more than a
// day's reading). Several statements of one text and many rows each still work.
TEST_P(DatabaseTest, PreparedStatementsArePlannedForTheirValues)
{
    if (backend() == Backend::PostgreSQL) {
        EXPECT_EQ(scalar(QStringLiteral("SELECT current_setting('plan_cache_mode')")).toString(),
                  QStringLiteral("force_custom_plan"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT current_setting('max_parallel_workers_per_gather')")).toString(),
                  QStringLiteral("0"));
    }
    const QString insert = multiRowStatement(QStringLiteral("INSERT INTO SAAKEMET (KEMECODE, KEMENAME) VALUES "),
                                             QStringLiteral("(:CODE, :NAME)"), 3);
    EXPECT_EQ(insert, QStringLiteral("INSERT INTO SAAKEMET (KEMECODE, KEMENAME) VALUES "
                                     "(:CODE_0, :NAME_0), (:CODE_1, :NAME_1), (:CODE_2, :NAME_2)"));
    for (int run = 0; run < 7; ++run) {
        Query q(db(), insert);
        for (int j = 0; j < 3; ++j)
            q.bindText(QStringLiteral(":CODE_%1").arg(j), QStringLiteral("X%1%2").arg(run).arg(j))
                .bindText(QStringLiteral(":NAME_%1").arg(j), QStringLiteral("n"));
        q.exec();
        EXPECT_EQ(q.rowsAffected(), 3);
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SAAKEMET WHERE KEMECODE LIKE 'X%'")).toInt(), 21);
}

// A statement is prepared once per connection: later Query objects of the same
// text reuse it, start with every parameter unbound (no value of an earlier
// use leaks in), and stay usable after a failed run.
TEST_P(DatabaseTest, StatementsAreReusedWithFreshParameters)
{
    const QString insert = QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO, REMK1, CAR_NO) VALUES (:S, :R, :C)");
    for (int i = 1; i <= 5; ++i) {
        Query q(db(), insert);
        q.bindText(QStringLiteral(":S"), QStringLiteral("20240315100%1").arg(i));
        if (i == 1)
            q.bindText(QStringLiteral(":R"), QStringLiteral("only the first"));
        q.bindText(QStringLiteral(":C"), QStringLiteral("car"));
        q.exec();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SBBSHEET WHERE REMK1 IS NOT NULL")), 1);
    if (backend() == Backend::PostgreSQL) {
        // pg_prepared_statements lists this session's prepared statements.
        Query prepared(db(), QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements WHERE statement LIKE :P"));
        prepared.bindText(QStringLiteral(":P"), QStringLiteral("%INSERT INTO SBBSHEET (SHEET_NO, REMK1, CAR_NO)%"));
        EXPECT_EQ(prepared.scalar().toInt(), 1);
    }
    {
        Query dup(db(), insert);
        dup.bindText(QStringLiteral(":S"), QStringLiteral("202403151001"));
        EXPECT_THROW(dup.exec(), DbError);
    }
    Query again(db(), insert);
    again.bindText(QStringLiteral(":S"), QStringLiteral("202403151009"));
    again.exec();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SBBSHEET")), 6);
}

// A statement that the server no longer accepts as prepared (its table
// dropped by an administrator) fails, and the caller goes on with the same
// Query, as a loop that reports a row's failure and writes the next row: it
// reads no row of the failed run, and once the table is there again the next
// row is written.
TEST_P(DatabaseTest, AQueryGoesOnAfterItsStatementFailed)
{
    exec(QStringLiteral("CREATE TABLE T_REMADE (A INTEGER)"));
    Query ins(db(), QStringLiteral("INSERT INTO T_REMADE (A) VALUES (:A)"));
    ins.bindInt(QStringLiteral(":A"), 1).exec();
    exec(QStringLiteral("DROP TABLE T_REMADE"));
    EXPECT_THROW(ins.bindInt(QStringLiteral(":A"), 2).exec(), DbError);
    EXPECT_FALSE(ins.next());
    EXPECT_THROW(ins.bindInt(QStringLiteral(":A"), 3).exec(), DbError);
    exec(QStringLiteral("CREATE TABLE T_REMADE (A INTEGER)"));
    ins.bindInt(QStringLiteral(":A"), 4).exec();
    EXPECT_EQ(ins.rowsAffected(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM T_REMADE WHERE A = 4")), 1);
}

TEST_P(DatabaseTest, ReusedStatementKeepsANameUsedTwiceAsOneParameter)
{
    exec(QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO, REMK1, CAR_NO) VALUES ('202403151001', 'a:b', 'x')"));
    exec(QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO, REMK1, CAR_NO) VALUES ('202403151002', 'y', 'x')"));
    const QString select = QStringLiteral(
        "SELECT COUNT(*) FROM SBBSHEET WHERE (REMK1 = :V OR CAR_NO = :V) AND REMK1 <> ':V'");
    for (int i = 0; i < 3; ++i) {
        Query q(db(), select);
        q.bindText(QStringLiteral(":V"), i == 1 ? QStringLiteral("y") : QStringLiteral("x"));
        EXPECT_EQ(q.scalar().toInt(), i == 1 ? 1 : 2) << "use " << i;
    }
}

// The connection counts what it sends: statements (a reused one is not
// prepared again), and each transaction's BEGIN and COMMIT or ROLLBACK apart.
TEST_P(DatabaseTest, TheConnectionCountsWhatItSends)
{
    const Database::Counts start = db().counts();
    {
        Transaction tx(db());
        for (int i = 1; i <= 3; ++i) {
            Query q(db(), QStringLiteral("INSERT INTO SAAKEMET (KEMECODE, KEMENAME) VALUES (:CODE, 'n')"));
            q.bindText(QStringLiteral(":CODE"), QStringLiteral("C%1").arg(i));
            q.exec();
        }
        tx.commit();
    }
    {
        Transaction tx(db());
        db().exec(QStringLiteral("DELETE FROM SAAKEMET"));
    }
    const Database::Counts used = db().counts() - start;
    EXPECT_EQ(used.statements, 4);
    EXPECT_EQ(used.prepared, 1);
    EXPECT_EQ(used.begins, 2);
    EXPECT_EQ(used.commits, 1);
    EXPECT_EQ(used.rollbacks, 1);
    EXPECT_EQ(used.roundTrips(), 8);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SAAKEMET")), 3);
}

// One column list makes the insert, its conflict clause and the update: a row
// written twice by the upsert holds the second values, keys and insert-only
// columns untouched; several rows go in one statement.
TEST_P(DatabaseTest, OneColumnListMakesTheInsertItsConflictClauseAndTheUpdate)
{
    const ColumnList counter(QStringLiteral("SAAWARET"),
                             {{"PLACE_CD", ":PLACE_CD", Column::Key}, {"DT_WORK", ":DT_WORK", Column::Key}, {"SEQ", ":SEQ"}});
    EXPECT_EQ(counter.insert(), QStringLiteral("INSERT INTO SAAWARET (PLACE_CD, DT_WORK, SEQ) VALUES (:PLACE_CD, :DT_WORK, :SEQ)"));
    EXPECT_EQ(counter.upsert(QStringLiteral("SAAWARET.SEQ < excluded.SEQ")),
              counter.insert() + QStringLiteral(" ON CONFLICT (PLACE_CD, DT_WORK) DO UPDATE SET SEQ = excluded.SEQ "
                                                "WHERE SAAWARET.SEQ < excluded.SEQ"));
    EXPECT_EQ(counter.update(QStringLiteral("SEQ < :SEQ")),
              QStringLiteral("UPDATE SAAWARET SET SEQ = :SEQ WHERE PLACE_CD = :PLACE_CD AND DT_WORK = :DT_WORK "
                             "AND SEQ < :SEQ"));
    const ColumnList sheet(QStringLiteral("SBBSHEET"), {{"SHEET_NO", ":SHEET_NO", Column::Key},
                                                        {"CAR_NO", ":CAR_NO"},
                                                        {"REMK1", "'first'", Column::InsertOnly}});
    EXPECT_EQ(sheet.insertRows(2), QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO, CAR_NO, REMK1) VALUES "
                                                  "(:SHEET_NO_0, :CAR_NO_0, 'first'), (:SHEET_NO_1, :CAR_NO_1, 'first')"));
    for (const char* car : {"A", "B"}) {
        Query q(db(), sheet.upsertRows(2));
        for (int j = 0; j < 2; ++j)
            q.bindText(QStringLiteral(":SHEET_NO_%1").arg(j), QStringLiteral("20240315100%1").arg(j))
                .bindText(QStringLiteral(":CAR_NO_%1").arg(j), QString::fromLatin1(car));
        q.exec();
    }
    Query u(db(), sheet.update());
    u.bindText(QStringLiteral(":SHEET_NO"), QStringLiteral("202403151001")).bindText(QStringLiteral(":CAR_NO"), QStringLiteral("C"));
    u.exec();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SBBSHEET WHERE CAR_NO = 'B' AND REMK1 = 'first'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SBBSHEET WHERE CAR_NO = 'C' AND REMK1 = 'first'")), 1);
}

// A writer with other values for some columns takes a copy of the one list;
// a column the list does not have is refused.
TEST(ColumnList, WithGivesTheNamedColumnsOtherValuesInACopy)
{
    const ColumnList flag(QStringLiteral("SBBSALEFLAG"), {{"SHEET_NO", ":SHEET_NO", Column::Key}, {"NOTS", "'0'"}});
    EXPECT_EQ(flag.with({{"NOTS", ":NOTS"}}).insert(),
              QStringLiteral("INSERT INTO SBBSALEFLAG (SHEET_NO, NOTS) VALUES (:SHEET_NO, :NOTS)"));
    EXPECT_EQ(flag.insert(), QStringLiteral("INSERT INTO SBBSALEFLAG (SHEET_NO, NOTS) VALUES (:SHEET_NO, '0')"));
    EXPECT_THROW(flag.with({{"SECT", ":SECT"}}), std::logic_error);
}

TEST_P(DatabaseTest, DatesGoInAndOutAsDigits)
{
    Query ins(db(), QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO, DT_IN_WARE, DT_REG) VALUES (:S, :D, :T)"));
    ins.bindText(QStringLiteral(":S"), QStringLiteral("202403151001"));
    ins.bindDate(QStringLiteral(":D"), QStringLiteral("20240315"));
    ins.bindDateTime(QStringLiteral(":T"), QStringLiteral("20240315140509"));
    ins.exec();
    // Bound date, the same date through TO_DATE, and the day before.
    Query q(db(), QStringLiteral("SELECT DT_IN_WARE, DT_REG, TO_CHAR(DT_IN_WARE, 'YYYYMMDD') AS D8, "
                                 "TO_CHAR(DT_REG, 'YYYYMMDDHH24MISS') AS T14 FROM SBBSHEET "
                                 "WHERE DT_IN_WARE = :D AND DT_IN_WARE = TO_DATE(:D8, 'YYYYMMDD') AND DT_REG > :PREV"));
    q.bindDate(QStringLiteral(":D"), QStringLiteral("20240315"));
    q.bindText(QStringLiteral(":D8"), QStringLiteral("20240315"));
    q.bindDate(QStringLiteral(":PREV"), QStringLiteral("20240314"));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.date(0), QStringLiteral("20240315"));
    EXPECT_EQ(q.dateTime(1), QStringLiteral("20240315140509"));
    EXPECT_EQ(q.text(QStringLiteral("D8")), QStringLiteral("20240315"));
    EXPECT_EQ(q.text(QStringLiteral("T14")), QStringLiteral("20240315140509"));
    EXPECT_EQ(q.text(0), QStringLiteral("2024-03-15"));
    EXPECT_EQ(q.text(1), QStringLiteral("2024-03-15 14:05:09"));
    EXPECT_FALSE(q.next());
}

TEST_P(DatabaseTest, NumbersReadTheSameOnBothBackends)
{
    exec(QStringLiteral("INSERT INTO SBBSHETT (SHEET_NO, SEQ, ORDER_SEQ, UNLOAD_AMT, DSTR_AMT, WEIGHT, CART) "
                        "VALUES ('202403151001', 0, 1, 1000, 250.5, 10, 3)"));
    exec(QStringLiteral("INSERT INTO SBBSHETT (SHEET_NO, SEQ, ORDER_SEQ, UNLOAD_AMT, DSTR_AMT, WEIGHT, CART) "
                        "VALUES ('202403151001', 0, 2, 500, 0.25, 2.5, 4)"));
    Query q(db(), QStringLiteral("SELECT SUM(UNLOAD_AMT), SUM(DSTR_AMT), MAX(WEIGHT), SUM(CART), COUNT(*), "
                                 "NVL(MAX(ORDER_SEQ), 0) + 1 FROM SBBSHETT"));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(0), QStringLiteral("1500"));
    EXPECT_EQ(q.text(1), QStringLiteral("250.75"));
    EXPECT_EQ(q.text(2), QStringLiteral("10"));
    EXPECT_EQ(q.text(3), QStringLiteral("7"));
    EXPECT_EQ(q.integer(4), 2);
    EXPECT_EQ(q.integer(5), 3);
    EXPECT_DOUBLE_EQ(q.number(1), 250.75);
}

TEST_P(DatabaseTest, TextsSortAndCompareByCodePoint)
{
    Query q(db(), QStringLiteral("INSERT INTO SAAKEMET (KEMECODE, KEMENAME) VALUES (:C, :N)"));
    const QStringList codes = {"a", "B", QStringLiteral("가"), QStringLiteral("10"),
                               QStringLiteral("9"), QStringLiteral("Z"), QStringLiteral(" x"), QStringLiteral("b"),
                               QStringLiteral("갂"), QStringLiteral("A")};
    for (const QString& c : codes) {
        q.bindText(QStringLiteral(":C"), c).bindText(QStringLiteral(":N"), c);
        q.exec();
    }
    Query s(db(), QStringLiteral("SELECT KEMECODE FROM SAAKEMET ORDER BY KEMECODE"));
    s.exec();
    QStringList sorted;
    while (s.next())
        sorted << s.text(0);
    EXPECT_EQ(sorted.join(QLatin1Char('|')), QStringLiteral(" x|10|9|A|B|Z|a|b|가|갂"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SAAKEMET WHERE KEMECODE > 'Z'")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SAAKEMET WHERE KEMECODE BETWEEN '5' AND 'B'")), 3);
    // LIKE is case-sensitive, as on Oracle.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SAAKEMET WHERE KEMECODE LIKE 'b%'")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(KEMENAME) FROM SAAKEMET WHERE KEMENAME < 'a'")).toString(),
              QStringLiteral("Z"));
}

TEST_P(DatabaseTest, ServerDateIsToday)
{
    const QString date = db().serverDate();
    const QString now = db().serverDateTime();
    ASSERT_EQ(date.size(), 8);
    ASSERT_EQ(now.size(), 14);
    EXPECT_TRUE(now.startsWith(date) || QDate::fromString(now.left(8), QStringLiteral("yyyyMMdd")).addDays(-1)
                                                == QDate::fromString(date, QStringLiteral("yyyyMMdd")));
    EXPECT_LE(qAbs(QDate::fromString(date, QStringLiteral("yyyyMMdd")).daysTo(QDate::currentDate())), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT TO_CHAR(SYSDATE(), 'YYYYMMDD') FROM DUAL")).toString().size(), 8);
}

TEST_P(DatabaseTest, CloseRemovesTheConnection)
{
    Database other;
    openSecond(other);
    const QString name = other.connectionName();
    EXPECT_TRUE(QSqlDatabase::contains(name));
    {
        Query q(other, QStringLiteral("SELECT COUNT(*) FROM SBBSHEET"));
        EXPECT_EQ(q.scalar().toInt(), 0);
    }
    other.close();
    EXPECT_FALSE(other.isOpen());
    EXPECT_FALSE(QSqlDatabase::contains(name));
    other.close();  // twice is harmless
    // The name can be used again; an open connection's name cannot.
    other.open(connectionString(), name, QString());
    Database third;
    EXPECT_THROW(third.open(connectionString(), name, QString()), DbError);
    EXPECT_FALSE(third.isOpen());
}

// The connection goes away under a desk (server restarted, backend ended): the
// failure carries a text, isOpen() then reports the connection as gone, and
// open() connects again under the same name.
TEST_P(DatabaseTest, LostConnectionIsReportedAndOpenedAgain)
{
    Database desk;
    openSecond(desk);
    const QString name = desk.connectionName();
    const QString select = QStringLiteral("SELECT COUNT(*) FROM SBBSHEET");
    EXPECT_EQ(Query(desk, select).scalar().toInt(), 0);  // prepared and kept
    if (backend() == Backend::PostgreSQL) {
        const qint64 pid = Query(desk, QStringLiteral("SELECT pg_backend_pid()")).scalar().toLongLong();
        Query kill(db(), QStringLiteral("SELECT pg_terminate_backend(:PID)"));
        kill.bindInt(QStringLiteral(":PID"), pid);
        ASSERT_TRUE(kill.scalar().toBool());
        EXPECT_TRUE(desk.isOpen());  // nothing has told the client yet
        for (const QString& statement : {select, QStringLiteral("SELECT 2")}) {
            try {
                Query(desk, statement).scalar();
                ADD_FAILURE() << "a statement on a dead connection succeeded";
            } catch (const DbError& e) {
                EXPECT_FALSE(e.message().trimmed().isEmpty());
                EXPECT_NE(e.message(), QStringLiteral("The statement could not be prepared."));
                EXPECT_NE(e.message(), QStringLiteral("The statement failed."));
            }
        }
        EXPECT_FALSE(desk.isOpen());
    } else {
        desk.close();
        EXPECT_THROW(Query(desk, select).scalar(), DbError);
        EXPECT_FALSE(desk.isOpen());
    }
    desk.open(connectionString(), name, QString());
    EXPECT_TRUE(desk.isOpen());
    EXPECT_EQ(Query(desk, select).scalar().toInt(), 0);
}

// Two desks take "largest plus one" numbers for the same place and day at the
// same moment: the lock makes the second wait for the first to commit, so the
// numbers differ.
// A COMMIT still on its way when the desk gave up its connection (delivered
// late, held on the way, or its answer held): the wait for its answer ends
// within the bound, reopen() ends the lost session before anything is read,
// so the locks it held are free at once and a COMMIT arriving afterwards finds
// no session left to commit; what the desk then reads is the final outcome.
TEST_P(DatabaseTest, ACommitStillOnItsWayIsSettledByReopen)
{
    if (backend() != Backend::PostgreSQL)
        GTEST_SKIP() << "a network between desk and server exists on PostgreSQL only";
    vln::dbtest::PgFaultProxy proxy(connectionString());
    using vln::dbtest::CommitFault;
    const std::pair<CommitFault, bool> cases[] = {
        {CommitFault::Late, false}, {CommitFault::Held, false}, {CommitFault::AnswerHeld, true}};
    int i = 0;
    for (const auto& [fault, committed] : cases) {
        SCOPED_TRACE(int(fault));
        const QString sheet = QStringLiteral("LATE%1").arg(++i);
        Database desk;
        OpenOptions o;
        o.answerTimeoutMs = 1000;
        desk.open(proxy.connectionString(connectionString()), Database::uniqueConnectionName(QStringLiteral("late")),
                  QString(), o);
        {
            Transaction tx(desk);
            tx.lock(QStringLiteral("LATE/LOCK"));
            Query q(desk, QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO) VALUES (:NO)"));
            q.bindText(QStringLiteral(":NO"), sheet);
            q.exec();
            proxy.cutNextCommit(fault);
            EXPECT_THROW(tx.commit(), CommitUnknown);
        }
        EXPECT_FALSE(desk.isOpen());
        desk.reopen();
        const QString stored = QStringLiteral("SELECT COUNT(*) FROM SBBSHEET WHERE SHEET_NO = '%1'").arg(sheet);
        EXPECT_EQ(count(stored), committed ? 1 : 0);
        EXPECT_EQ(Query(desk, stored).scalar().toInt(), committed ? 1 : 0);
        {
            // The lost session's lock is free: another desk takes it at once.
            Transaction other(db());
            db().exec(QStringLiteral("SET LOCAL lock_timeout = 100"));
            EXPECT_NO_THROW(other.lock(QStringLiteral("LATE/LOCK")));
        }
        // What was held or late goes on its way now, and changes nothing.
        EXPECT_TRUE(proxy.deliverEverything());
        EXPECT_EQ(count(stored), committed ? 1 : 0);
    }
}

// A second desk, in a process of its own, writes the row that the desk's
// transaction wrote while the answer to that transaction's COMMIT is lost,
// held or late: what the row holds afterwards says nothing of the desk's
// transaction, its own identity does. Every lost answer is settled as it
// was, and the same identity settles it again later, after further
// transactions and connections.
TEST_P(DatabaseTest, ALostCommitAnswerIsSettledByTheTransactionsOwnIdentity)
{
    using vln::dbtest::CommitFault;
    const bool pg = backend() == Backend::PostgreSQL;
    std::unique_ptr<vln::dbtest::PgFaultProxy> proxy;
    Database desk;
    if (pg) {
        proxy = std::make_unique<vln::dbtest::PgFaultProxy>(connectionString());
        OpenOptions o;
        o.answerTimeoutMs = 1000;
        desk.open(proxy->connectionString(connectionString()), Database::uniqueConnectionName(QStringLiteral("mark")),
                  QString(), o);
    } else {
        openSecond(desk);
    }
    // The other desk writes the sheet's remark and commits.
    auto otherDesk = [&](const QString& sheet) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(VLN_DESK_HELPER), {QStringLiteral("update"), connectionString(), sheet, QStringLiteral("other")});
        EXPECT_TRUE(p->waitForStarted());
        return p;
    };
    auto finished = [](QProcess& p) {
        EXPECT_TRUE(p.state() == QProcess::NotRunning || p.waitForFinished(20000));
        EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("ok"))
            << p.readAllStandardError().toStdString();
    };
    std::vector<std::pair<QString, bool>> settled;
    int i = 0;
    for (const auto& [fault, committed] : vln::dbtest::kEveryCommitFault) {
        if (!pg && vln::dbtest::NeedsNetwork(fault))
            continue; // an SQLite file has no network between desk and database
        SCOPED_TRACE(int(fault));
        const QString sheet = QStringLiteral("MARK%1").arg(++i);
        insertSheet(sheet, QStringLiteral("before"));
        // Committed, the sheet is free at once: the other desk writes it
        // before this desk hears anything (SQLite: once the commit is done;
        // PostgreSQL: while the desk waits for the held answer, or as soon as
        // the cut connection is noticed). Not committed, it waits for the
        // lost session and writes while the outcome is settled.
        std::unique_ptr<QProcess> other;
        QTimer whileWaiting;
        whileWaiting.setSingleShot(true);
        QObject::connect(&whileWaiting, &QTimer::timeout, [&] { finished(*(other = otherDesk(sheet))); });
        if (pg) {
            proxy->cutNextCommit(fault);
            if (fault == CommitFault::AnswerHeld)
                whileWaiting.start(100);
        } else {
            vln::dbtest::failNextCommit(desk, fault, 0, [&] {
                if (committed)
                    finished(*(other = otherDesk(sheet)));
            });
        }
        QString mark;
        try {
            Transaction tx(desk);
            Query q(desk, QStringLiteral("UPDATE SBBSHEET SET REMK1 = :REMK1 WHERE SHEET_NO = :SHEET_NO"));
            q.bindText(QStringLiteral(":REMK1"), QStringLiteral("mine")).bindText(QStringLiteral(":SHEET_NO"), sheet);
            q.exec();
            tx.commit();
            ADD_FAILURE() << "the COMMIT's answer arrived";
        } catch (const CommitUnknown& e) {
            mark = e.mark();
        }
        whileWaiting.stop();
        EXPECT_FALSE(mark.isEmpty());
        const bool waited = other != nullptr;
        if (!other)
            other = otherDesk(sheet);
        if (committed && !waited)
            finished(*other); // written before the outcome is asked
        EXPECT_EQ(settleCommit(desk, mark, 10000), committed ? CommitFate::Committed : CommitFate::NotCommitted);
        if (!committed)
            finished(*other);
        if (proxy) {
            EXPECT_TRUE(proxy->deliverEverything());
        }
        EXPECT_EQ(scalar(QStringLiteral("SELECT REMK1 FROM SBBSHEET WHERE SHEET_NO = '%1'").arg(sheet)).toString(),
                  QStringLiteral("other"));
        settled.emplace_back(mark, committed);
    }
    // Settled once more, later, on a connection opened since.
    desk.close();
    openSecond(desk);
    for (const auto& [mark, committed] : settled)
        EXPECT_EQ(settleCommit(desk, mark, 5000), committed ? CommitFate::Committed : CommitFate::NotCommitted) << mark.toStdString();
}

// A mark names the database it was made on: asked on another one (the
// connection changed meanwhile), the outcome cannot be told; a mark that is
// empty or no mark at all tells nothing either.
TEST_P(DatabaseTest, AMarkIsSettledOnlyOnTheDatabaseItWasMadeOn)
{
    const bool pg = backend() == Backend::PostgreSQL;
    std::unique_ptr<vln::dbtest::PgFaultProxy> proxy;
    Database desk;
    const QString mark = committedWithItsAnswerLost(desk, proxy, QStringLiteral("NAMED1"));
    // Another database with the same tables, whose marks are its own.
    QTemporaryDir otherDir;
    QString otherSchema;
    Database other;
    if (pg) {
        otherSchema = QStringLiteral("vt_named_%1").arg(QCoreApplication::applicationPid());
        db().exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(otherSchema));
        db().exec(QStringLiteral("CREATE SCHEMA %1").arg(otherSchema));
        other.open(vln::dbtest::postgresTestConnection() + QStringLiteral(";Search Path=") + otherSchema,
                   Database::uniqueConnectionName(QStringLiteral("named_other")), QString());
        createSchema(other, false);
    } else {
        OpenOptions o;
        o.createMissingFile = true;
        o.demoData = false;
        other.open(QStringLiteral("Provider=SQLite;Data Source=other.db"), Database::uniqueConnectionName(QStringLiteral("named_other")),
                   otherDir.path(), o);
    }
    {
        // It has committed marks of its own, in the same slot even.
        Transaction tx(other);
        Query(other, QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO) VALUES ('NAMED1')")).exec();
        tx.commit();
        Query(other, QStringLiteral("INSERT INTO VLN_COMMIT_MARK (SLOT, TOKEN, DT_MARK) VALUES (:SLOT, :TOKEN, '20240101000000')"))
            .bindText(QStringLiteral(":SLOT"), mark.section(QLatin1Char('/'), 1, 1))
            .bindText(QStringLiteral(":TOKEN"), mark.section(QLatin1Char('/'), 2, 2))
            .exec();
    }
    EXPECT_EQ(settleCommit(other, mark, 2000), CommitFate::Unknown);
    EXPECT_EQ(settleCommit(desk, mark, 10000), CommitFate::Committed);
    for (const QString& none : {QString(), QStringLiteral("x"), mark.section(QLatin1Char('/'), 1)})
        EXPECT_EQ(settleCommit(desk, none, 1000), CommitFate::Unknown) << none.toStdString();
    other.close();
    if (pg)
        db().exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(otherSchema));
}

// A lost answer's mark stays until it is settled, whatever the clocks of
// other desks say and however many connections come and go; a connection
// that closes with its last COMMIT answered takes its own mark away, so the
// marks do not pile up.
TEST_P(DatabaseTest, ALostAnswersMarkStaysAndAnsweredOnesGo)
{
    std::unique_ptr<vln::dbtest::PgFaultProxy> proxy;
    Database desk;
    const QString mark = committedWithItsAnswerLost(desk, proxy, QStringLiteral("KEEP1"));
    // Settled once, so that the COMMIT that lost its answer is over.
    EXPECT_EQ(settleCommit(desk, mark, 10000), CommitFate::Committed);
    // The mark was written long ago by the clock of the desk that wrote it
    // (or a desk whose clock runs a year ahead looks at it now).
    db().exec(QStringLiteral("UPDATE VLN_COMMIT_MARK SET DT_MARK = '20000101000000' WHERE SLOT <> '*'"));
    const QString marks = QStringLiteral("SELECT COUNT(*) FROM VLN_COMMIT_MARK");
    const qint64 before = scalar(marks).toLongLong();
    for (int i = 0; i < 3; ++i) {
        Database another;
        openSecond(another);
        Transaction tx(another);
        Query(another, QStringLiteral("UPDATE SBBSHEET SET REMK1 = :R WHERE SHEET_NO = 'KEEP1'"))
            .bindText(QStringLiteral(":R"), QStringLiteral("other%1").arg(i))
            .exec();
        tx.commit();
    }
    // A closing connection does not wait long for its row to go: it goes
    // soon after.
    QElapsedTimer waited;
    waited.start();
    while (scalar(marks).toLongLong() != before && waited.elapsed() < 10000)
        QThread::msleep(50);
    EXPECT_EQ(scalar(marks).toLongLong(), before);
    EXPECT_EQ(settleCommit(desk, mark, 10000), CommitFate::Committed);
}

// The connection of a transaction is lost and made again while the guard is
// still active: nothing runs outside the transaction in its name, and it
// cannot commit what was written since, nor what it wrote before.
TEST_P(DatabaseTest, ATransactionWhoseConnectionWasLostCannotCommit)
{
    const bool pg = backend() == Backend::PostgreSQL;
    Database desk;
    openSecond(desk);
    {
        Transaction tx(desk);
        Query(desk, QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO) VALUES ('LOST1')")).exec();
        if (pg) {
            endServerSession(desk.sql());
            EXPECT_THROW(Query(desk, QStringLiteral("SELECT 1")).exec(), DbError);
        }
        desk.close();  // a broken connection freed (closeIfBroken), or an SQLite file closed
        EXPECT_TRUE(desk.transactionLost());
        desk.reopen();
        EXPECT_THROW(Query(desk, QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO) VALUES ('LOST2')")).exec(), DbError);
        EXPECT_THROW(desk.exec(QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO) VALUES ('LOST3')")), DbError);
        EXPECT_THROW(Transaction another(desk), DbError);
        try {
            tx.commit();
            ADD_FAILURE() << "a transaction whose connection was lost committed";
        } catch (const CommitUnknown&) {
            ADD_FAILURE() << "its outcome is no question: nothing of it can be stored";
        } catch (const DbError&) {
        }
    }
    EXPECT_FALSE(desk.transactionLost());
    EXPECT_EQ(Query(desk, QStringLiteral("SELECT COUNT(*) FROM SBBSHEET WHERE SHEET_NO LIKE 'LOST%'")).scalar().toInt(), 0);
    {
        Transaction tx(desk);
        Query(desk, QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO) VALUES ('LOST4')")).exec();
        tx.commit();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SBBSHEET WHERE SHEET_NO LIKE 'LOST%'")).toInt(), 1);
}

// The server crashes (an immediate stop: a power cut, the out-of-memory
// killer) after a COMMIT that never reached it, and another desk writes the
// same sheet once it is back, before the lost answer is settled. Recovery may
// hand the other desk's transaction the lost one's number: only what the lost
// transaction itself wrote tells its outcome, and it wrote nothing that
// lasted.
TEST_P(DatabaseTest, ACrashBeforeTheSettlementDoesNotMakeALostCommitLookStored)
{
    if (backend() != Backend::PostgreSQL)
        GTEST_SKIP() << "a server that crashes and restarts: PostgreSQL";
    vln::dbtest::OwnServer server;
    ASSERT_FALSE(server.connectionString().isEmpty()) << server.error().toStdString();
    {
        Database admin;
        admin.open(server.connectionString(), Database::uniqueConnectionName(QStringLiteral("crash_admin")), QString());
        createSchema(admin, false);
        Transaction tx(admin);
        Query(admin, QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO, REMK1) VALUES ('CRASH1', 'before')")).exec();
        tx.commit();
    }
    vln::dbtest::PgFaultProxy proxy(server.connectionString());
    Database desk;
    OpenOptions o;
    o.answerTimeoutMs = 2000;
    desk.open(proxy.connectionString(server.connectionString()), Database::uniqueConnectionName(QStringLiteral("crash_desk")),
              QString(), o);
    QString mark;
    try {
        Transaction tx(desk);
        Query(desk, QStringLiteral("UPDATE SBBSHEET SET REMK1 = 'mine' WHERE SHEET_NO = 'CRASH1'")).exec();
        proxy.cutNextCommit(vln::dbtest::CommitFault::CommitLost);
        tx.commit();
        ADD_FAILURE() << "the COMMIT's answer arrived";
    } catch (const CommitUnknown& e) {
        mark = e.mark();
    }
    ASSERT_TRUE(server.crash()) << server.error().toStdString();
    ASSERT_TRUE(server.restart()) << server.error().toStdString();
    // Another desk, in a process of its own, writes the sheet.
    QProcess other;
    other.start(QStringLiteral(VLN_DESK_HELPER),
                {QStringLiteral("update"), server.connectionString(), QStringLiteral("CRASH1"), QStringLiteral("other")});
    ASSERT_TRUE(other.waitForFinished(30000));
    ASSERT_EQ(QString::fromUtf8(other.readAllStandardOutput()).trimmed(), QStringLiteral("ok"))
        << other.readAllStandardError().toStdString();
    EXPECT_EQ(settleCommit(desk, mark, 20000), CommitFate::NotCommitted);
    EXPECT_EQ(Query(desk, QStringLiteral("SELECT REMK1 FROM SBBSHEET WHERE SHEET_NO = 'CRASH1'")).scalar().toString(),
              QStringLiteral("other"));
    desk.close();
}

// The lost session of a desk whose COMMIT is held on the network cannot be
// ended in time (its server process does not run): reopen() gives up and
// leaves the connection closed, so nothing is read beside a session that may
// still commit; settling reports the outcome unknown meanwhile, never reading
// on such a connection. Once the session has ended, the outcome is settled.
TEST_P(DatabaseTest, AReopenThatCannotEndTheLostSessionLeavesNothingOpen)
{
    if (backend() != Backend::PostgreSQL)
        GTEST_SKIP() << "server sessions exist on PostgreSQL only";
    vln::dbtest::PgFaultProxy proxy(connectionString());
    Database desk;
    OpenOptions o;
    o.answerTimeoutMs = 1000;
    desk.open(proxy.connectionString(connectionString()), Database::uniqueConnectionName(QStringLiteral("stuck")),
              QString(), o);
    const pid_t backendPid = pid_t(Query(desk, QStringLiteral("SELECT pg_backend_pid()")).scalar().toLongLong());
    insertSheet(QStringLiteral("STUCK1"));
    QString mark;
    {
        Transaction tx(desk);
        Query q(desk, QStringLiteral("UPDATE SBBSHEET SET REMK1 = 'held' WHERE SHEET_NO = 'STUCK1'"));
        q.exec();
        proxy.cutNextCommit(vln::dbtest::CommitFault::Held);
        try {
            tx.commit();
            ADD_FAILURE() << "the COMMIT's answer arrived";
        } catch (const CommitUnknown& e) {
            mark = e.mark();
            EXPECT_EQ(e.message(), QString::fromUtf8("서버가 1초 안에 저장 완료(COMMIT)에 응답하지 않았습니다."));
        }
    }
    // The server process of the lost session stops running (an overloaded
    // machine, say): it cannot be ended until it runs again.
    if (::kill(backendPid, SIGSTOP) != 0)
        GTEST_SKIP() << "the test cannot stop the server's process";
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{backendPid};
    EXPECT_THROW(desk.reopen(300), DbError);
    EXPECT_FALSE(desk.isOpen());
    EXPECT_TRUE(desk.hasLostSessions());
    bool looked = false;
    EXPECT_FALSE(retryReconnecting(desk, 1000, [&] { looked = true; }));
    EXPECT_FALSE(looked);
    EXPECT_EQ(settleCommit(desk, mark, 1000), CommitFate::Unknown);
    EXPECT_FALSE(desk.isOpen());
    ::kill(backendPid, SIGCONT);
    EXPECT_EQ(settleCommit(desk, mark, 10000), CommitFate::NotCommitted);
    EXPECT_FALSE(desk.hasLostSessions());
    EXPECT_TRUE(proxy.deliverEverything()); // the held COMMIT finds no session
    EXPECT_EQ(scalar(QStringLiteral("SELECT REMK1 FROM SBBSHEET WHERE SHEET_NO = 'STUCK1'")).toString(), QStringLiteral("r"));
}

TEST_P(DatabaseTest, NumberingIsSerialisedAcrossDesks)
{
    const QString key = QStringLiteral("SBBINWAT/01/20240315");
    const QString next = QStringLiteral("SELECT NVL(MAX(IN_WARE_NO), 0) + 1 FROM SBBINWAT "
                                        "WHERE PLACE_CD = '01' AND DT_IN_WARE = TO_DATE('20240315', 'YYYYMMDD')");
    const QString reserve = QStringLiteral("INSERT INTO SBBINWAT (PLACE_CD, DT_IN_WARE, IN_WARE_NO, SHIP_CD) "
                                           "VALUES ('01', TO_DATE('20240315', 'YYYYMMDD'), :N, '000000')");

    Transaction first(db());
    first.lock(key);
    const int a = Query(db(), next).scalar().toInt();

    std::atomic<int> b{0};
    std::atomic<bool> secondDone{false};
    QString secondError;
    const QString cs = connectionString();
    std::thread desk2([&] {
        try {
            Database other;
            other.open(cs, Database::uniqueConnectionName(QStringLiteral("desk2")), QString());
            Transaction tx(other);  // SQLite waits here (BEGIN IMMEDIATE)
            tx.lock(key);           // PostgreSQL waits here
            const int n = Query(other, next).scalar().toInt();
            Query ins(other, reserve);
            ins.bindInt(QStringLiteral(":N"), n);
            ins.exec();
            tx.commit();
            b = n;
        } catch (const DbError& e) {
            secondError = e.message();
        }
        secondDone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(secondDone) << "the second desk did not wait";
    Query ins(db(), reserve);
    ins.bindInt(QStringLiteral(":N"), a);
    ins.exec();
    first.commit();
    desk2.join();
    EXPECT_TRUE(secondError.isEmpty()) << secondError.toStdString();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

VLN_DB_TEST_SUITE(DatabaseTest);

// A new SQLite file gets the schema and the demo code tables; an existing one
// is used as it is. The file name is relative to the program's folder.
TEST(SqliteFile, NewFileIsCreatedWithSchemaAndDemoData)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString cs = QStringLiteral("Provider=SQLite;Data Source=velan.db");
    {
        Database db;
        OpenOptions create;
        create.createMissingFile = true;
        db.open(cs, QStringLiteral("sqlite_file_test"), dir.path(), create);
        EXPECT_TRUE(hasSchema(db));
        EXPECT_GT(Query(db, QStringLiteral("SELECT COUNT(*) FROM SAAGOOST")).scalar().toInt(), 0);
        EXPECT_EQ(Query(db, QStringLiteral("PRAGMA journal_mode")).scalar().toString(), QStringLiteral("wal"));
        db.exec(QStringLiteral("DELETE FROM SAAGOOST"));
    }
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("velan.db"))));
    Database again;
    again.open(cs, QStringLiteral("sqlite_file_test"), dir.path());
    EXPECT_EQ(Query(again, QStringLiteral("SELECT COUNT(*) FROM SAAGOOST")).scalar().toInt(), 0);
}

// Several desks opening a new database file at the same moment: one creates
// the schema, the others find it, and no desk removes the file another one is
// using: every desk's saved row is there afterwards.
TEST(SqliteFile, DesksCreatingANewFileAtOnceShareIt)
{
    constexpr int kRounds = 4;
    constexpr int kDesks = 6;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir dir;
        const QString cs = QStringLiteral("Provider=SQLite;Data Source=velan.db");
        std::vector<std::unique_ptr<QProcess>> desks;
        for (int i = 0; i < kDesks; ++i) {
            auto p = std::make_unique<QProcess>();
            p->start(QStringLiteral(VLN_DESK_HELPER),
                     {QStringLiteral("open"), cs, dir.path(), QStringLiteral("2024031510%1").arg(i, 2, 10, QLatin1Char('0'))});
            ASSERT_TRUE(p->waitForStarted());
            desks.push_back(std::move(p));
        }
        for (auto& p : desks)
            p->write("go\n");
        for (auto& p : desks)
            p->waitForBytesWritten();  // all go at once
        for (auto& p : desks) {
            ASSERT_TRUE(p->waitForFinished(60000));
            EXPECT_EQ(p->readAllStandardOutput().trimmed().toStdString(), "ok");
        }
        Database db;
        db.open(cs, QStringLiteral("sqlite_race_check"), dir.path());
        EXPECT_EQ(Query(db, QStringLiteral("SELECT COUNT(*) FROM SBBSHEET")).scalar().toInt(), kDesks);
        EXPECT_GT(Query(db, QStringLiteral("SELECT COUNT(*) FROM SAAGOOST")).scalar().toInt(), 0);
    }
}

// A configured file that does not exist is an error naming it, and is not
// created; a file that is no database is named too. Committed transactions
// are written through (synchronous=FULL).
TEST(SqliteFile, MissingOrForeignFileIsAnErrorNamingIt)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("mistyped.db"));
    Database db;
    try {
        db.open(QStringLiteral("Provider=SQLite;Data Source=mistyped.db"), QStringLiteral("sqlite_missing"), dir.path());
        FAIL() << "a missing file was opened";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(missing)) << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(missing));

    const QString foreign = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    try {
        db.open(QStringLiteral("Provider=SQLite;Data Source=notes.txt"), QStringLiteral("sqlite_foreign"), dir.path());
        FAIL() << "a file that is no database was opened";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(foreign)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("not a database"))) << e.message().toStdString();
    }
    EXPECT_EQ(QFileInfo(foreign).size(), 4096);

    OpenOptions create;
    create.createMissingFile = true;
    db.open(QStringLiteral("Provider=SQLite;Data Source=velan.db"), QStringLiteral("sqlite_new"), dir.path(), create);
    EXPECT_EQ(Query(db, QStringLiteral("PRAGMA synchronous")).scalar().toInt(), 2);  // FULL
}

// The file is opened through a URI: folder names with blanks, Hangul, '#',
// '%' and '?' reach the same file, which a second open finds.
TEST(SqliteFile, FileNamesWithUriCharactersReachTheirFile)
{
    const char* folders[] = {"입하 자료", "a#b", "50%20", "q?x=1&y"};
    for (const char* folder : folders) {
        SCOPED_TRACE(folder);
        QTemporaryDir dir;
        const QString base = dir.filePath(QString::fromUtf8(folder));
        ASSERT_TRUE(QDir().mkpath(base));
        OpenOptions create;
        create.createMissingFile = true;
        {
            Database db;
            db.open(QStringLiteral("Provider=SQLite;Data Source=velan.db"), QStringLiteral("sqlite_uri"), base, create);
            db.exec(QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO) VALUES ('202403151001')"));
        }
        EXPECT_TRUE(QFileInfo::exists(base + QStringLiteral("/velan.db")));
        Database again;
        again.open(QStringLiteral("Provider=SQLite;Data Source=velan.db"), QStringLiteral("sqlite_uri"), base);
        EXPECT_EQ(Query(again, QStringLiteral("SELECT COUNT(*) FROM SBBSHEET")).scalar().toInt(), 1);
    }
}

TEST(SqliteFile, UnopenableFileFailsAndLeavesNothing)
{
    QTemporaryDir dir;
    Database db;
    try {
        db.open(QStringLiteral("Provider=SQLite;Data Source=no/such/folder/x.db"), QStringLiteral("bad_file"), dir.path());
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot open the database file"))) << e.message().toStdString();
    }
    EXPECT_FALSE(db.isOpen());
    EXPECT_FALSE(QSqlDatabase::contains(QStringLiteral("bad_file")));
}

TEST(PostgresServer, UnreachableServerFailsWithoutShowingThePassword)
{
    Database db;
    try {
        db.open(QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:1/none;User ID=nobody;Password=hunter2"),
                QStringLiteral("pg_unreachable"), QString());
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot connect to the PostgreSQL server 127.0.0.1:1")))
            << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QStringLiteral("hunter2")));
    }
    EXPECT_FALSE(QSqlDatabase::contains(QStringLiteral("pg_unreachable")));
}

TEST(OracleProvider, RefusedBeforeAnyConnection)
{
    Database db;
    EXPECT_THROW(db.open(QStringLiteral("Provider=MSDAORA.1;User ID=u;Data Source=orcl"), QStringLiteral("ora"), QString()),
                 DbError);
    EXPECT_FALSE(QSqlDatabase::contains(QStringLiteral("ora")));
}

} // namespace
