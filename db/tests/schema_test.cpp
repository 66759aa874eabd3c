// The schema on both backends: the columns the programs use, the keys they
// rely on, the demo code tables; the script splitter; vln-dbinit.
#include "db/ConnectionString.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/testing/DbTest.h"
#include "db/testing/WithoutTrigrams.h"

#include <QDate>
#include <QFileInfo>
#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace vln::db;

namespace {

class SchemaTest : public vln::dbtest::DbTest {};

// Every table with the columns that the desk programs read or write.
const struct {
    const char* table;
    const char* columns;
} kColumns[] = {
    {"SBBSHEET", "SHEET_NO, PLACE_CD, DT_IN_WARE, IN_WARE_NO, SHIP_NO, TOT_IN_QTY, TOT_SA_QTY, TOT_SA_AMT, TOT_TR_AMT, "
                 "TOT_DSTR_AMT, TOT_UNLOAD_AMT, TOT_COMP_AMT, ETC_DED, CAR_NO, DS_AUCT, DS_HOLD, DS_EXCT, DS_EXG, "
                 "UPT_CNT, DT_REG, REG_SABUN, ACTN_ODR, REMK1"},
    {"SBBSHETT", "SHEET_NO, SEQ, ORDER_SEQ, PROD_NM, GOOD_S, SPEC_CD, PACG_CD, SIZE_CD, QUAL_CD, PROD_PLACE, PACK_CD, "
                 "YN_TESTI, YN_PALLET, WEIGHT, CART, CONTR_PR, SA_AMT, DSTR_AMT, TR_AMT, UNLOAD_AMT, COMP_AMT, ETC_DED, "
                 "TR_RATE, TRUST_AMT, BRO_CD, DS_HOLD, DT_SALE, DS_AUCT, DS_SEND, KYU_CHECK, CHULHAJA_ID"},
    {"SBBSALEFLAG", "SHEET_NO, ORDER_SEQ, SECT, NOTS"},
    {"SBBINWAT", "PLACE_CD, DT_IN_WARE, IN_WARE_NO, SHIP_CD, TOT_IN_QTY, CAR_NO, DSTR_AMT, DT_DSTR, REG_SABUN"},
    {"SBBINWTT", "PLACE_CD, DT_IN_WARE, IN_WARE_NO, SEQ, PROD_NM, GOOD_S, SPEC_CD, PACG_CD, SIZE_CD, QUAL_CD, "
                 "PROD_PLACE, WEIGHT, CART, PACK_CD, YN_TESTi, YN_PALLET"},
    {"SHEET_GONGJE", "SHEET_NO, UNL_VAL, FRE_VAL, ETC_VAL, UNL_IND, FRE_IND, ETC_IND, REG_USER"},
    {"SAAWARET", "PLACE_CD, DT_WORK, SEQ"},
    {"SBJANGNM", "NDATE, NEWSHEET_NO, PROD_PLACE, SHEET_NO, SEQ, ORDER_SEQ"},
    {"SBBRCDER", "SHEET_NO, KMCD, RECORDER, EVNTDATE"},
    {"UNGCHALDATA", "KMDT, IPNO, SERL, NAKN, KMCD, JMCD1, UCHL1"},
    {"SBBSHETT_HIS", "SHEET_NO, ORDER_SEQ, CRT_TIME"},
    {"V_REAUCT_RELA_T1", "SHEET_NO, CRT_TIME, N_CRT_TIME, O_ORDER_SEQ, C_ORDER_SEQ, J_SAUE"},
    {"V_REAUCT_RELA_T2", "SHEET_NO, CRT_TIME, N_CRT_TIME, O_ORDER_SEQ, C_ORDER_SEQ, J_SAUE"},
    {"V_SAASIZEX", "SIZE_CD, SIZE_NM, SIZE_EX"},
    {"SAAGOOST", "GOOD_S, GOOD_S_NM1, GOOD_S_NM2, GOOD_S_UN, GOOD_L, DT_DEL, DT_REG, GOOD_RATE"},
    {"SAAEXCDT", "EX_CD, BOL_CD, EX_NM1, EX_NM2"},
    {"SAAQUALT", "QUAL_CD, QUAL_NM, DT_DEL"},
    {"SAAPLACT", "PROD_PLACE, PROD_PLACE_NM, ZONE, ADMN_PLACE"},
    {"SAAPACGT", "PACG_CD, PACG_NM, DT_DEL"},
    {"SAARATET", "PRM_GU, BASE_RATE, GOOD_RATE, DT_APPL"},
    {"SAASPECT", "SPEC_CD, SPEC_NM, DT_DEL"},
    {"SAASIZET", "SIZE_CD, SIZE_NM"},
    {"SAAUNLDT", "GOOD_S"},
    {"SAASHIPT", "SHIP_CD, SHIP_NM, TELL_NO1, TELL_NO2, DS_SHIP, BASE_RATE, RB_RATE, ZIP_CODE2, ADDR1, ADDR11, "
                 "ACCOUNT_NO, DT_DEL"},
    {"SAASHITT", "PROD_CD, PROD_NM, SHIP_CD, SHIP_NM, ID_NO, TEL1, TEL2, TEL3, FAX, ZIPCODE, ADDR1, ADDR2, ADDR3, "
                 "BANK1, ACCOUNT_CD1, ACCOUNT_NM1, BANK2, ACCOUNT_CD2, ACCOUNT_NM2, BANK3, ACCOUNT_CD3, ACCOUNT_NM3, "
                 "BANK4, ACCOUNT_CD4, ACCOUNT_NM4, ACCOUNT_YN, JANGRYU_YN, UNLOAD_YN, DT_REG, REG_SABUN, CHULHAJA_ID, "
                 "BIGO, DT_DEL"},
    {"SAADENYGOODS", "PROD_CD, GOOD_S, TAG1, DT_BEGIN, DT_END, CHULHAJA_ID, DT_DEL, REMK1, REMK2, REG_SABUN, REG_DATE"},
    {"SAACLOST", "DS_PLACE_C, DT_WORK, PLACE_CD"},
    {"SAADATET", "DT_WORK, DS_DAY"},
    {"SAAKEMET", "KEMECODE, KEMENAME"},
    {"SAAPLACT_VELAN", "ZIPCODE, SIDO, DONG"},
    {"DUAL", "DUMMY"},
};

TEST_P(SchemaTest, TablesAndViewsHaveTheColumnsTheProgramsUse)
{
    for (const auto& t : kColumns) {
        SCOPED_TRACE(t.table);
        EXPECT_NO_THROW(exec(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0")
                                 .arg(QLatin1String(t.columns), QLatin1String(t.table))));
    }
    EXPECT_TRUE(hasSchema(db()));
}

// The keys on which numbering and saving rely refuse a second row.
TEST_P(SchemaTest, KeysRefuseDuplicates)
{
    const char* rows[] = {
        "INSERT INTO SBBSHEET (SHEET_NO, PLACE_CD) VALUES ('202403151001', '01')",
        "INSERT INTO SBBINWAT (PLACE_CD, DT_IN_WARE, IN_WARE_NO, SHIP_CD) VALUES ('01', TO_DATE('20240315', 'YYYYMMDD'), 1, '000000')",
        "INSERT INTO SAAWARET (PLACE_CD, DT_WORK, SEQ) VALUES ('01', TO_DATE('20240315', 'YYYYMMDD'), 2)",
        "INSERT INTO SBBSHETT (SHEET_NO, SEQ, ORDER_SEQ) VALUES ('202403151001', 0, 1)",
        "INSERT INTO SBBSALEFLAG (SHEET_NO, ORDER_SEQ, SECT, NOTS) VALUES ('202403151001', 1, '01', '0')",
        "INSERT INTO SBBINWTT (PLACE_CD, DT_IN_WARE, IN_WARE_NO, SEQ) VALUES ('01', TO_DATE('20240315', 'YYYYMMDD'), 1, 1)",
        "INSERT INTO SHEET_GONGJE (SHEET_NO, UNL_VAL) VALUES ('202403151001', -1)",
        "INSERT INTO SAASHITT (PROD_CD, PROD_NM) VALUES ('100001999', 'x')",
        "INSERT INTO SBBRCDER (SHEET_NO, KMCD, RECORDER) VALUES ('202403151001', 'K001', 'R001')",
    };
    for (const char* row : rows) {
        SCOPED_TRACE(row);
        exec(QString::fromUtf8(row));
        try {
            exec(QString::fromUtf8(row));
            ADD_FAILURE() << "second row accepted";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.isDuplicateKey()) << e.message().toStdString();
        }
    }
    // Other revisions and other lines of the same sheet are separate rows.
    exec(QStringLiteral("INSERT INTO SBBSHETT (SHEET_NO, SEQ, ORDER_SEQ) VALUES ('202403151001', 1, 1)"));
    exec(QStringLiteral("INSERT INTO SBBSHETT (SHEET_NO, SEQ, ORDER_SEQ) VALUES ('202403151001', 0, 2)"));
    exec(QStringLiteral("INSERT INTO SAAWARET (PLACE_CD, DT_WORK, SEQ) VALUES ('02', TO_DATE('20240315', 'YYYYMMDD'), 2)"));
    // The ledger table has no key: the assignment itself numbers each line
    // once (under the market's lock), the table does not refuse a repeat.
    const QString ledger = QStringLiteral("INSERT INTO SBJANGNM (NDATE, NEWSHEET_NO, PROD_PLACE, SHEET_NO, SEQ, ORDER_SEQ) "
                                          "VALUES ('20240315', '100000000001', '100001', '202403151001', 0, 1)");
    exec(ledger);
    EXPECT_NO_THROW(exec(ledger));
}

TEST_P(SchemaTest, DemoCodeTablesAreReadyForWork)
{
    auto count = [&](const char* sql) { return scalar(QString::fromUtf8(sql)).toInt(); };
    EXPECT_GE(count("SELECT COUNT(*) FROM SAAGOOST g, SAAEXCDT b WHERE g.GOOD_L = b.BOL_CD AND b.EX_CD = '07' "
                    "AND b.BOL_CD <> '00' AND g.DT_DEL IS NULL"), 10);
    EXPECT_GE(count("SELECT COUNT(*) FROM SAAEXCDT WHERE EX_CD = '01' AND BOL_CD <> '00'"), 5);  // banks
    EXPECT_EQ(scalar(QStringLiteral("SELECT NVL(MAX(x.EX_NM1), '1') FROM SAAEXCDT x WHERE x.EX_CD = '25' "
                                    "AND x.BOL_CD = '01'")).toString(),
              QStringLiteral("1"));  // line-number step
    EXPECT_GE(count("SELECT COUNT(*) FROM SAASPECT WHERE SPEC_CD <> '0' AND DT_DEL IS NULL"), 3);
    EXPECT_GE(count("SELECT COUNT(*) FROM SAAPACGT WHERE DT_DEL IS NULL"), 3);
    EXPECT_GE(count("SELECT COUNT(*) FROM V_SAASIZEX"), 3);
    EXPECT_GE(count("SELECT COUNT(*) FROM SAAQUALT WHERE DT_DEL IS NULL"), 3);
    EXPECT_GE(count("SELECT COUNT(*) FROM SAAPLACT"), 3);
    EXPECT_GE(count("SELECT COUNT(*) FROM SAAUNLDT"), 1);
    EXPECT_GE(count("SELECT COUNT(*) FROM SAASHIPT WHERE DT_DEL IS NULL"), 5);
    EXPECT_GE(count("SELECT COUNT(*) FROM SAASHITT h, SAASHIPT s WHERE h.SHIP_CD = s.SHIP_CD AND h.DT_DEL IS NULL"), 5);
    EXPECT_GE(count("SELECT COUNT(*) FROM SAAKEMET"), 2);
    EXPECT_GE(count("SELECT COUNT(*) FROM SAARATET WHERE PRM_GU = '2' AND DT_APPL <= SYSDATE()"), 1);
    // Every producer's declaration number is 12 digits or "0".
    EXPECT_EQ(count("SELECT COUNT(*) FROM SAASHITT WHERE CHULHAJA_ID <> '0' AND LENGTH(CHULHAJA_ID) <> 12"), 0);
    // Today is an open business day of both markets.
    Query today(db(), QStringLiteral("SELECT COUNT(*) FROM SAADATET d, SAACLOST c WHERE d.DT_WORK = :D "
                                     "AND d.DS_DAY = 'N' AND c.DT_WORK = d.DT_WORK AND c.DS_PLACE_C = 'N'"));
    today.bindDate(QStringLiteral(":D"), db().serverDate());
    EXPECT_EQ(today.scalar().toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT DUMMY FROM DUAL")).toString(), QStringLiteral("X"));
}

// The indexes of the schema (the current schema on PostgreSQL), upper case.
QStringList indexNames(Database& db)
{
    Query q(db, db.backend() == Backend::PostgreSQL
                    ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()")
                    : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
    q.exec();
    QStringList names;
    while (q.next())
        names << q.text(0).toUpper();
    return names;
}

// The indexes added since databases were in use, as an older database lacks
// them (PostgreSQL also the producer names' trigrams).
QStringList addedIndexes(Backend backend)
{
    QStringList names = {QStringLiteral("IX_SBBSHEET_PLACE_SHEET"), QStringLiteral("IX_SBBSHETT_PROD_NM")};
    if (backend == Backend::PostgreSQL)
        names << QStringLiteral("IX_SAASHITT_PROD_NM_TRGM");
    return names;
}

void dropAddedIndexes(Database& db)
{
    for (const QString& name : addedIndexes(db.backend()))
        db.exec(QStringLiteral("DROP INDEX ") + name);
}

// A database made before the indexes were added gets them from the upgrade,
// once; a current one is left alone.
TEST_P(SchemaTest, UpgradeAddsTheIndexesAnOlderDatabaseLacks)
{
    for (const QString& name : addedIndexes(backend()))
        EXPECT_TRUE(indexNames(db()).contains(name)) << name.toStdString();
    EXPECT_FALSE(schemaNeedsUpgrade(db()));
    EXPECT_FALSE(upgradeSchema(db()));

    dropAddedIndexes(db());
    EXPECT_TRUE(schemaNeedsUpgrade(db()));
    EXPECT_TRUE(upgradeSchema(db()));
    for (const QString& name : addedIndexes(backend()))
        EXPECT_TRUE(indexNames(db()).contains(name)) << name.toStdString();
    EXPECT_FALSE(schemaNeedsUpgrade(db()));
    EXPECT_FALSE(upgradeSchema(db()));

    // A schema older than the marks of committed transactions gets their
    // table, naming the database; one that has the table without its name
    // gets the name. SQLite files get them as they are opened.
    for (const char* older : {"DROP TABLE VLN_COMMIT_MARK", "DELETE FROM VLN_COMMIT_MARK WHERE SLOT = '*'"}) {
        SCOPED_TRACE(older);
        db().exec(QString::fromLatin1(older));
        EXPECT_TRUE(schemaNeedsUpgrade(db()));
        Database desk;
        openSecond(desk);
        if (backend() == Backend::PostgreSQL)
            EXPECT_TRUE(upgradeSchema(desk));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM VLN_COMMIT_MARK WHERE SLOT = '*'")).toInt(), 1);
        EXPECT_FALSE(schemaNeedsUpgrade(desk));
        EXPECT_FALSE(upgradeSchema(desk));
    }
}

// The programs' own connections upgrade an older SQLite file when they open it.
TEST_P(SchemaTest, OpeningAnOlderSqliteFileUpgradesIt)
{
    if (backend() != Backend::SQLite)
        GTEST_SKIP() << "PostgreSQL schemas are upgraded by vln-dbinit --upgrade";
    dropAddedIndexes(db());
    {
        Database other;
        openSecond(other);
        EXPECT_FALSE(schemaNeedsUpgrade(other));
    }
    EXPECT_FALSE(schemaNeedsUpgrade(db()));
    for (const QString& name : addedIndexes(backend()))
        EXPECT_TRUE(indexNames(db()).contains(name)) << name.toStdString();
}

VLN_DB_TEST_SUITE(SchemaTest);

class EmptySchemaTest : public vln::dbtest::DbTest {
protected:
    bool withDemoData() const override { return false; }
};

TEST_P(EmptySchemaTest, CodeTablesStartEmptyWithoutDemoData)
{
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SAAGOOST")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM SAASHIPT")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM DUAL")).toInt(), 1);
    loadDemoData(db());
    EXPECT_GT(scalar(QStringLiteral("SELECT COUNT(*) FROM SAAGOOST")).toInt(), 0);
}

VLN_DB_TEST_SUITE(EmptySchemaTest);

TEST(SqlScript, SplitsAtSemicolonsOutsideQuotesAndComments)
{
    const QString script = QStringLiteral(
        "-- heading; not a statement\n"
        "CREATE TABLE A (X VARCHAR(2)); /* block; comment */\n"
        "INSERT INTO A VALUES ('a;b'), ('it''s;');\n"
        "CREATE FUNCTION F() RETURNS int AS $$ SELECT 1; $$;\n"
        "DO $body$ BEGIN PERFORM 1; END $body$;\n"
        "SELECT \"a;b\" FROM A -- trailing; comment\n"
        ";;\n");
    const QStringList s = splitSqlScript(script);
    ASSERT_EQ(s.size(), 5);
    EXPECT_EQ(s[0], QStringLiteral("CREATE TABLE A (X VARCHAR(2))"));
    EXPECT_EQ(s[1], QStringLiteral("INSERT INTO A VALUES ('a;b'), ('it''s;')"));
    EXPECT_EQ(s[2], QStringLiteral("CREATE FUNCTION F() RETURNS int AS $$ SELECT 1; $$"));
    EXPECT_EQ(s[3], QStringLiteral("DO $body$ BEGIN PERFORM 1; END $body$"));
    EXPECT_EQ(s[4], QStringLiteral("SELECT \"a;b\" FROM A"));
}

TEST(SqlScript, PostgresTextColumnsSortByCodePoint)
{
    const QString pg = splitSqlScript(tablesScript(true)).join(QLatin1Char(';'));
    EXPECT_TRUE(pg.contains(QStringLiteral("SHEET_NO        VARCHAR(12) COLLATE \"C\"  NOT NULL")));
    EXPECT_FALSE(splitSqlScript(tablesScript(false)).join(QLatin1Char(';')).contains(QStringLiteral("COLLATE")));
    EXPECT_EQ(pg.count(QStringLiteral("VARCHAR(")), pg.count(QStringLiteral("COLLATE \"C\"")));
}

// vln-dbinit creates the schema once and refuses a second time.
void runDbInit(const QString& connectionString)
{
    const QString tool = qEnvironmentVariable("VLN_BIN_DIR") + QStringLiteral("/vln-dbinit");
    QProcess p;
    p.start(tool, {connectionString, QStringLiteral("--demo")});
    ASSERT_TRUE(p.waitForFinished(60000)) << tool.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    p.start(tool, {connectionString});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(p.readAllStandardError().contains("holds the schema already"));
    p.start(tool, {});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);
    // --upgrade: nothing to do on the new schema; the indexes an older one
    // lacks are added.
    p.start(tool, {connectionString, QStringLiteral("--upgrade")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(p.readAllStandardOutput().contains("already current"));
    {
        Database db;
        OpenOptions asIs;
        asIs.upgradeSchema = false;
        db.open(connectionString, QStringLiteral("dbinit_old"), QString(), asIs);
        dropAddedIndexes(db);
        EXPECT_TRUE(schemaNeedsUpgrade(db));
    }
    p.start(tool, {connectionString, QStringLiteral("--upgrade")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(p.readAllStandardOutput().contains("Schema upgraded"));
    Database db;
    OpenOptions asIs;
    asIs.upgradeSchema = false;
    db.open(connectionString, QStringLiteral("dbinit_new"), QString(), asIs);
    EXPECT_FALSE(schemaNeedsUpgrade(db));
}

// Where the pg_trgm extension cannot be had - a role without the CREATE right
// on the database, the extension in a schema the role may not use, a server
// without the extension - vln-dbinit makes the schema all the same, with
// everything but the trigram index, and says once what that leaves out and
// how to add it: the one remedy that fits the reason (creating the extension
// fails where the database holds it in another schema); the upgrade adds the
// other indexes an older schema lacks and says the same; nothing then asks
// for an upgrade that cannot add anything, and the lookup's statement finds
// its rows. Once an administrator has run the command the note names, the
// upgrade adds the index with the operator class of the extension's schema.
TEST(DbInit, WithoutTheTrigramExtensionEverythingElseIsMade)
{
    if (vln::dbtest::postgresTestConnection().isEmpty())
        GTEST_SKIP() << "VLN_TEST_PG_CONN is not set";
    using Lack = vln::dbtest::DatabaseWithoutTrigrams::Lack;
    const struct {
        const char* what;
        Lack lack;
        const char* reason;
        // The one command the note names ({role}: the role), or none.
        const char* command;
        // The note asks for the extension's files to be installed on the server.
        bool installFiles;
        // The schema of the index's operator class once the command has run.
        const char* opclassSchema;
    } cases[] = {
        {"a role without the CREATE right on the database", Lack::CreateRight, "may not create extensions",
         "CREATE EXTENSION pg_trgm SCHEMA public;", false, "public"},
        {"the extension in a schema the role may not use", Lack::SchemaUsage,
         "it is installed in the schema ext, which the role", "GRANT USAGE ON SCHEMA ext TO {role};", false, "ext"},
        // Reached as the superuser, who creates the extension once its files are there.
        {"a server without the extension", Lack::Extension, "the server has no pg_trgm extension", nullptr, true,
         nullptr},
    };
    const QString tool = qEnvironmentVariable("VLN_BIN_DIR") + QStringLiteral("/vln-dbinit");
    const QString trigram = QStringLiteral("IX_SAASHITT_PROD_NM_TRGM");
    const QStringList others = addedIndexes(Backend::SQLite);
    // The SQL commands a note names: its double-quoted texts that end a statement.
    const QRegularExpression quotedCommand(QStringLiteral("\"([^\"]*;)\""));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vln::dbtest::DatabaseWithoutTrigrams place(c.lack);
        const QString cs = place.connectionString();
        ASSERT_FALSE(cs.isEmpty()) << place.error().toStdString();
        const QString command = c.command ? QString::fromLatin1(c.command).replace(QLatin1String("{role}"),
                                                                                  ConnectionString::parse(cs).userId())
                                          : QString();
        // Its output: done, and the note once, naming the reason and the way;
        // the commands it names.
        auto run = [&](const QStringList& args, const char* done) {
            QProcess p;
            p.start(tool, QStringList{cs} + args);
            EXPECT_TRUE(p.waitForFinished(120000));
            const QString out = QString::fromUtf8(p.readAllStandardOutput());
            EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString() << out.toStdString();
            EXPECT_TRUE(out.startsWith(QLatin1String(done))) << out.toStdString();
            EXPECT_EQ(out.count(QStringLiteral("Note:")), 1) << out.toStdString();
            EXPECT_EQ(out.count(QStringLiteral("IX_SAASHITT_PROD_NM_TRGM")), 1) << out.toStdString();
            EXPECT_TRUE(out.contains(QLatin1String(c.reason))) << out.toStdString();
            QStringList named;
            for (const auto& m : quotedCommand.globalMatch(out))
                named << m.captured(1);
            EXPECT_EQ(named.join(QStringLiteral(" | ")).toStdString(), command.toStdString()) << out.toStdString();
            EXPECT_EQ(out.contains(QLatin1String("install the extension's files on the server")), c.installFiles)
                << out.toStdString();
            EXPECT_TRUE(out.contains(QStringLiteral("\"%1\" --upgrade").arg(cs))) << out.toStdString();
            return named;
        };
        run({QStringLiteral("--demo")}, "Schema created with demo code tables");
        Database db;
        OpenOptions asIs;
        asIs.upgradeSchema = false;
        db.open(cs, QStringLiteral("notrgm"), QString(), asIs);
        EXPECT_GT(Query(db, QStringLiteral("SELECT COUNT(*) FROM SBJANGNM")).scalar().toInt(), 0);
        for (const QString& name : others)
            EXPECT_TRUE(indexNames(db).contains(name)) << name.toStdString();
        EXPECT_FALSE(indexNames(db).contains(trigram));
        EXPECT_FALSE(trigramExtensionUnavailable(db).isEmpty());
        EXPECT_EQ(missingTrigramIndexes(db), QStringList{trigram});
        EXPECT_TRUE(missingSchemaIndexes(db).isEmpty());
        EXPECT_FALSE(schemaNeedsUpgrade(db));
        Query lookup(db, QStringLiteral("SELECT PROD_CD FROM SAASHITT WHERE PROD_NM LIKE :N AND DT_DEL IS NULL"));
        lookup.bindText(QStringLiteral(":N"), QString::fromUtf8("%영수%"));
        EXPECT_EQ(lookup.scalar().toString(), QStringLiteral("100001001"));

        // An older schema: the upgrade adds the others.
        for (const QString& name : others)
            db.exec(QStringLiteral("DROP INDEX ") + name);
        EXPECT_EQ(missingSchemaIndexes(db), others);
        run({QStringLiteral("--upgrade")}, "Schema upgraded");
        for (const QString& name : others)
            EXPECT_TRUE(indexNames(db).contains(name)) << name.toStdString();
        EXPECT_FALSE(schemaNeedsUpgrade(db));
        const QStringList named = run({QStringLiteral("--upgrade")}, "Schema already current");

        // The administrator runs what the note named.
        if (command.isEmpty())
            continue;
        try {
            for (const QString& statement : named)
                place.asSuperuser(statement);
        } catch (const DbError& e) {
            ADD_FAILURE() << "the note's command failed: " << e.message().toStdString();
            continue;
        }
        EXPECT_TRUE(trigramExtensionUnavailable(db).isEmpty());
        EXPECT_EQ(missingSchemaIndexes(db), QStringList{trigram});
        QProcess p;
        p.start(tool, {cs, QStringLiteral("--upgrade")});
        EXPECT_TRUE(p.waitForFinished(120000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        EXPECT_TRUE(out.startsWith(QLatin1String("Schema upgraded"))) << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("Note:"))) << out.toStdString();
        EXPECT_TRUE(indexNames(db).contains(trigram));
        EXPECT_EQ(Query(db, QStringLiteral("SELECT n.nspname FROM pg_index i JOIN pg_class c ON c.oid = i.indexrelid "
                                           "JOIN pg_opclass o ON o.oid = i.indclass[0] "
                                           "JOIN pg_namespace n ON n.oid = o.opcnamespace WHERE c.relname = :N"))
                      .bindText(QStringLiteral(":N"), trigram.toLower())
                      .scalar()
                      .toString(),
                  QLatin1String(c.opclassSchema));
        EXPECT_FALSE(schemaNeedsUpgrade(db));
    }
}

// A password on vln-dbinit's command line is refused before anything is
// done, and not repeated (the client takes it from PGPASSWORD or ~/.pgpass).
TEST(DbInit, PasswordIsNeverTakenFromTheArguments)
{
    const QString tool = qEnvironmentVariable("VLN_BIN_DIR") + QStringLiteral("/vln-dbinit");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pw.db"));
    QProcess p;
    p.start(tool, {QStringLiteral("Provider=SQLite;Data Source=%1;Password=hunter2").arg(file)});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 2);
    const QByteArray err = p.readAllStandardError();
    EXPECT_TRUE(err.contains("PGPASSWORD")) << err.toStdString();
    EXPECT_FALSE(err.contains("hunter2"));
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST(DbInit, CreatesSchemaOnSqlite)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("init.db"));
    runDbInit(QStringLiteral("Provider=SQLite;Data Source=") + file);
    Database db;
    db.open(QStringLiteral("Provider=SQLite;Data Source=") + file, QStringLiteral("dbinit_sqlite"), QString());
    EXPECT_GT(Query(db, QStringLiteral("SELECT COUNT(*) FROM SAASHIPT")).scalar().toInt(), 0);
    // --demo: the markets' recent past too.
    EXPECT_GT(Query(db, QStringLiteral("SELECT COUNT(*) FROM SBJANGNM")).scalar().toInt(), 0);
}

TEST(DbInit, CreatesSchemaOnPostgres)
{
    const QString base = vln::dbtest::postgresTestConnection();
    if (base.isEmpty())
        GTEST_SKIP() << "VLN_TEST_PG_CONN is not set";
    Database admin;
    admin.open(base, QStringLiteral("dbinit_admin"), QString());
    const QString schema = QStringLiteral("vt_dbinit_%1").arg(QCoreApplication::applicationPid());
    admin.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
    admin.exec(QStringLiteral("CREATE SCHEMA %1").arg(schema));
    const QString cs = base + QStringLiteral(";Search Path=") + schema;
    runDbInit(cs);
    {
        Database db;
        db.open(cs, QStringLiteral("dbinit_pg"), QString());
        EXPECT_GT(Query(db, QStringLiteral("SELECT COUNT(*) FROM SAASHIPT")).scalar().toInt(), 0);
        EXPECT_GT(Query(db, QStringLiteral("SELECT COUNT(*) FROM SBJANGNM")).scalar().toInt(), 0);
    }
    admin.exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
}

} // namespace
