// The stand-ins for the stored functions give the same answers on both backends.
#include "db/DbError.h"
#include "db/Query.h"
#include "db/SqlValues.h"
#include "db/SqliteFunctions.h"
#include "db/StandIns.h"
#include "db/testing/DbTest.h"

#include <QSqlError>

using namespace vln::db;

namespace {

// SetUp adds three rows to the demo data; the case table below depends on them.
class StandInsTest : public vln::dbtest::DbTest {
protected:
    void SetUp() override
    {
        // The base SetUp may skip the test or fail, for example when a backend is unavailable.
        // Inserting afterwards would only add failures, so SetUp stops there.
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Beside the demo rows: a standard package with an end date, a second
        // renumbering of a place, a producer deleted on 2024-03-01.
        exec(QStringLiteral("INSERT INTO SAASTDPACG (GOOD_S, SPEC_CD, PACG_CD, WEIGHT, DT_APPL, DT_END) "
                            "VALUES ('120301', '2', '01', 15, '20230101', '20230630')"));
        // The cases below expect 330900 from an earlier mapping and 330950 from this row's date
        // onward.
        exec(QStringLiteral("INSERT INTO SAAPLACEMAP (PROD_PLACE, DT_APPL, MAP_PLACE) VALUES ('330800', '20240101', '330950')"));
        exec(QStringLiteral("INSERT INTO SAASHITT (PROD_CD, PROD_NM, SHIP_CD, CHULHAJA_ID, DT_DEL) "
                            "VALUES ('300001009', '김삭제', '300001', '110510000009', '20240301')"));
    }

    // Builds "SELECT F(:A0, :A1, ...) FROM DUAL" with one named placeholder per argument. Values,
    // including typed NULLs, are then bound instead of spliced into the SQL.
    QString call(const QString& function, const QVariantList& args)
    {
        QStringList names;
        for (int i = 0; i < args.size(); ++i)
            names << QStringLiteral(":A%1").arg(i);
        Query q(db(), QStringLiteral("SELECT %1(%2) FROM DUAL").arg(function, names.join(QStringLiteral(", "))));
        for (int i = 0; i < args.size(); ++i)
            q.bindValue(names[i], args[i]);
        const QVariant v = q.scalar();
        return v.isNull() ? QStringLiteral("<null>") : valueText(v);
    }
};

// A null QVariant that still carries the QString type, so the bound parameter is a text NULL.
const QVariant kNull = QVariant(QMetaType::fromType<QString>());

TEST_P(StandInsTest, AnswerByTheirRules)
{
    struct Case {
        const char* function;
        QVariantList args;
        const char* expected;
    };
    // The rules the cases encode: F_IS_STD_PACG_CD compares the weight with a small tolerance
    // (10.0004 still matches 10, 11 does not). A package counts through its mapped package. The
    // end date of a period is inclusive. GET_DEF_CHULA_SANJI ignores a dash in the zip code.
    // GET_CHULHAJA_ID returns a given 12-digit id as it is. For "0" or NULL it looks the producer
    // up by shipper and name, with trailing blanks trimmed, and answers "0" when none matches. A
    // deleted producer counts only for a sheet number that starts with a date before the deletion.
    const Case cases[] = {
        // Package mapping: the standard package of a package, or the package itself.
        {"GET_MAPPING_PACG", {QStringLiteral("02")}, "01"},
        {"GET_MAPPING_PACG", {QStringLiteral("01")}, "01"},
        {"GET_MAPPING_PACG", {QStringLiteral("77")}, "77"},
        {"GET_MAPPING_PACG", {kNull}, "<null>"},
        // Standard package: item, unit, mapped package, weight and period.
        {"F_IS_STD_PACG_CD", {QStringLiteral("20240101"), QStringLiteral("110101"), QStringLiteral("2"), QStringLiteral("01"), 10.0}, "1"},
        {"F_IS_STD_PACG_CD", {QStringLiteral("20240101"), QStringLiteral("110101"), QStringLiteral("2"), QStringLiteral("02"), 10.0}, "1"},
        {"F_IS_STD_PACG_CD", {QStringLiteral("20240101"), QStringLiteral("110101"), QStringLiteral("2"), QStringLiteral("01"), 10.0004}, "1"},
        {"F_IS_STD_PACG_CD", {QStringLiteral("20240101"), QStringLiteral("110101"), QStringLiteral("2"), QStringLiteral("01"), 11.0}, "0"},
        {"F_IS_STD_PACG_CD", {QStringLiteral("20240101"), QStringLiteral("110101"), QStringLiteral("1"), QStringLiteral("01"), 10.0}, "0"},
        {"F_IS_STD_PACG_CD", {QStringLiteral("20240101"), QStringLiteral("110101"), QStringLiteral("2"), QStringLiteral("03"), 10.0}, "0"},
        {"F_IS_STD_PACG_CD", {QStringLiteral("20191231"), QStringLiteral("110101"), QStringLiteral("2"), QStringLiteral("01"), 10.0}, "0"},
        {"F_IS_STD_PACG_CD", {QStringLiteral("20230630"), QStringLiteral("120301"), QStringLiteral("2"), QStringLiteral("01"), 15.0}, "1"},
        {"F_IS_STD_PACG_CD", {QStringLiteral("20230701"), QStringLiteral("120301"), QStringLiteral("2"), QStringLiteral("01"), 15.0}, "0"},
        // Default production place of a zip code.
        {"GET_DEF_CHULA_SANJI", {QStringLiteral("742801")}, "742800"},
        {"GET_DEF_CHULA_SANJI", {QStringLiteral("742-800")}, "742800"},
        {"GET_DEF_CHULA_SANJI", {QStringLiteral("999999")}, "<null>"},
        {"GET_DEF_CHULA_SANJI", {kNull}, "<null>"},
        // Production place as numbered on a date.
        {"GET_MAPPING_PLACE_POINTOF", {QStringLiteral("20221231"), QStringLiteral("330800")}, "330800"},
        {"GET_MAPPING_PLACE_POINTOF", {QStringLiteral("20230101"), QStringLiteral("330800")}, "330900"},
        {"GET_MAPPING_PLACE_POINTOF", {QStringLiteral("20240601"), QStringLiteral("330800")}, "330950"},
        {"GET_MAPPING_PLACE_POINTOF", {QStringLiteral("20240601"), QStringLiteral("742800")}, "742800"},
        {"GET_MAPPING_PLACE_POINTOF", {QStringLiteral("20240601"), kNull}, "<null>"},
        // Declaration number to print.
        {"GET_CHULHAJA_ID", {QStringLiteral("300001"), QStringLiteral("한지영"), QStringLiteral("110510000099"), QStringLiteral("202403151001")}, "110510000099"},
        {"GET_CHULHAJA_ID", {QStringLiteral("300001"), QStringLiteral("한지영"), QStringLiteral("0"), QStringLiteral("202403151001")}, "110510000005"},
        {"GET_CHULHAJA_ID", {QStringLiteral("300001"), QStringLiteral("한지영  "), kNull, QStringLiteral("202403151001")}, "110510000005"},
        {"GET_CHULHAJA_ID", {QStringLiteral("200001"), QStringLiteral("박철민"), QStringLiteral("0"), QStringLiteral("202403151001")}, "0"},
        {"GET_CHULHAJA_ID", {QStringLiteral("300001"), QStringLiteral("없는사람"), QStringLiteral("0"), QStringLiteral("202403151001")}, "0"},
        {"GET_CHULHAJA_ID", {QStringLiteral("300001"), QStringLiteral("김삭제"), QStringLiteral("0"), QStringLiteral("202403151001")}, "0"},
        {"GET_CHULHAJA_ID", {QStringLiteral("300001"), QStringLiteral("김삭제"), QStringLiteral("0"), QStringLiteral("202402281001")}, "110510000009"},
    };
    for (const Case& c : cases) {
        QStringList shown;
        for (const QVariant& a : c.args)
            shown << (a.isNull() ? QStringLiteral("NULL") : a.toString());
        // The trace shows the call as written, with NULL spelled out.
        SCOPED_TRACE(QStringLiteral("%1(%2)").arg(QLatin1String(c.function), shown.join(QLatin1Char(','))).toStdString());
        EXPECT_EQ(call(QLatin1String(c.function), c.args), QString::fromUtf8(c.expected));
    }
}

// As the shipper load of the registration form calls them: nested, per row.
TEST_P(StandInsTest, WorkInsideQueries)
{
    // Calls one function inside another for each row, with a bound date, as a real query would.
    Query q(db(), QStringLiteral("SELECT t.SHIP_CD, GET_MAPPING_PLACE_POINTOF(:D, GET_DEF_CHULA_SANJI(t.ZIP_CODE2)) AS ZIP_CODE2 "
                                 "FROM SAASHIPT t WHERE t.SHIP_CD IN ('400001', '300001', '500001') ORDER BY t.SHIP_CD"));
    q.bindText(QStringLiteral(":D"), QStringLiteral("20240315"));
    q.exec();
    QStringList rows;
    while (q.next())
        rows << q.text(0) + QLatin1Char('=') + q.text(QStringLiteral("ZIP_CODE2"));
    // Shipper 500001 has no default place, so the NULL reads as empty text after the equals sign.
    EXPECT_EQ(rows.join(QLatin1Char(' ')), QStringLiteral("300001=742800 400001=330950 500001="));

    // Another connection has them too (each SQLite connection registers its own).
    Database other;
    openSecond(other);
    // A fresh second connection must answer as well, proving that it got the functions when it
    // opened.
    Query o(other, QStringLiteral("SELECT GET_MAPPING_PACG('06') FROM DUAL"));
    EXPECT_EQ(o.scalar().toString(), QStringLiteral("01"));
}

// SQLite keeps each stand-in's statement between calls: it holds no read
// transaction once a call is over (another desk can checkpoint the whole
// journal), and the connection still closes cleanly.
TEST_P(StandInsTest, KeptStatementsHoldNothingBetweenCalls)
{
    // Only SQLite keeps prepared statements inside the functions; on PostgreSQL this test has
    // nothing to check.
    if (backend() != Backend::SQLite)
        GTEST_SKIP() << "PostgreSQL runs them as SQL functions";
    // The declaration number is read from the data instead of written into the test; it must have
    // 12 characters.
    const QString decl = scalar(QStringLiteral("SELECT CHULHAJA_ID FROM SAASHITT WHERE PROD_CD = '100001001'")).toString();
    ASSERT_EQ(decl.size(), 12);
    Database desk;
    openSecond(desk);
    // Three runs on the same connection reuse the kept statements; each run reads all 8 packages.
    for (int i = 0; i < 3; ++i) {
        Query q(desk, QStringLiteral("SELECT GET_MAPPING_PACG(p.PACG_CD), GET_CHULHAJA_ID('100001', :N, '0', '202403151001') "
                                     "FROM SAAPACGT p ORDER BY p.PACG_CD"));
        q.bindText(QStringLiteral(":N"), QString::fromUtf8("김영수"));
        q.exec();
        QStringList rows;
        while (q.next())
            rows << q.text(0) + QLatin1Char('/') + q.text(1);
        EXPECT_EQ(rows.first(), QStringLiteral("01/") + decl);
        EXPECT_EQ(rows.size(), 8);
    }
    // A write on the first connection adds frames to the WAL, so the checkpoint has work to do.
    exec(QStringLiteral("INSERT INTO SAAKEMET (KEMECODE, KEMENAME) VALUES ('K77', 'x')"));
    Query checkpoint(db(), QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    checkpoint.exec();
    ASSERT_TRUE(checkpoint.next());
    // The first column of wal_checkpoint is the SQLite busy flag. It is 1 if any reader still
    // holds a read transaction, including one left open by a kept statement on the second
    // connection.
    EXPECT_EQ(checkpoint.integer(0), 0) << "a reader still holds the journal";

    QSqlDatabase handle = desk.sql();
    // The kept statements are released before closing. The check below fails if close reports an
    // error.
    vln::db::releaseSqliteFunctions(handle);
    handle.close();
    EXPECT_FALSE(handle.lastError().isValid()) << handle.lastError().text().toStdString();
}

VLN_DB_TEST_SUITE(StandInsTest);

// Runs without a backend. It checks that the script yields the functions in order with their
// argument counts.
TEST(StandIns, ParsedFromTheScript)
{
    QStringList names;
    for (const StandIn& f : standIns())
        names << f.name + QLatin1Char('/') + QString::number(f.argTypes.size());
    EXPECT_EQ(names.join(QLatin1Char(' ')),
              QStringLiteral("GET_MAPPING_PACG/1 F_IS_STD_PACG_CD/5 GET_DEF_CHULA_SANJI/1 "
                             "GET_MAPPING_PLACE_POINTOF/2 GET_CHULHAJA_ID/4"));
    // The SQLite body may contain no PostgreSQL-style $n parameters. The PostgreSQL text must
    // begin with a full CREATE OR REPLACE header.
    EXPECT_FALSE(sqliteBody(standIns().first()).contains(QLatin1Char('$')));
    EXPECT_TRUE(postgresFunction(standIns().first()).startsWith(QStringLiteral("CREATE OR REPLACE FUNCTION GET_MAPPING_PACG(VARCHAR) RETURNS VARCHAR LANGUAGE sql STABLE")));
}

} // namespace
