// bench_sheet_save: the save of the registration form (TSheetSave) for a new
// 14-line sheet and for the re-save after one changed line, on SQLite and on
// PostgreSQL, beside the same rows written the fastest plain way straight on
// QtSql, in the same run: a new sheet by one multi-row INSERT per table in one
// transaction, a re-save by one UPDATE per changed row in one transaction (on
// PostgreSQL either as one statement, its writes in data-modifying WITH
// clauses: one round trip that commits by itself), every statement prepared
// once per connection.
// After the new sheets and after the re-saves the bare baseline's sheet is
// checked to hold the same rows as the save's (keys and times apart).
//
//   bench_sheet_save [--saves N] [--pg "<connection string>" | --pg-cluster PORT]
//
// --pg-cluster starts a throw-away PostgreSQL cluster with fsync on
// (scripts/pg-test-cluster.sh, VLN_PG_FSYNC=on) on that port and stops it at the
// end; --pg takes a server as it is (its fsync setting is printed). Without
// either, VLN_TEST_PG_CONN is used when set. Printed per save, as the
// connection counted what the save sent: statements, round trips (statements
// plus BEGIN and COMMIT of each transaction; after the first save every
// statement comes prepared from the connection's cache), commits, the median
// milliseconds, and the ratio save / bare (goal: at most 1.5). Save and bare
// take turns save by save.
#include "receiving/sheet/SheetSave.h"
#include "receiving/sheet/SheetVerify.h"

#include "bench/support/DeskModule.h"
#include "bench/support/Median.h"
#include "bench/support/PgScratchSchema.h"
#include "bench/support/PgTestCluster.h"
#include "bench/support/SheetFill.h"
#include "bench/support/StoredRows.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/SqlValues.h"
#include "platform/Dialogs.h"
#include "platform/Utf8.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

namespace {

using vln::u;

constexpr int kLines = 14;
// The save's sheets are of one day, the bare baseline's of the next: each
// takes its own arrival numbers.
const QString kSaveDay = QStringLiteral("20300101");
const QString kBareDay = QStringLiteral("20300102");
const QString kProducer = u("김영수");

struct Figures {
    std::vector<double> samples; // milliseconds per save
    double statements = 0, roundTrips = 0, commits = 0;
    double median() const { return vln::bench::median(samples); }
};

// The save of the form: new sheets, then re-saves of the last one with one
// line changed each time. Each call is one save.
class SaveRunner {
public:
    explicit SaveRunner(TdmIpHa& dm) : m_dm(dm) {}
    void newSheet(Figures& f, bool count)
    {
        vln::bench::fillSheet(m_rows, m_h, kSaveDay, kLines,
                              {QStringLiteral("100001"), kProducer, QStringLiteral("110510000001")});
        m_mst = TMstPart{};
        m_snaps.clear();
        m_stamp = TSheetStamp{};
        one(f, count);
    }
    void resave(Figures& f, bool count)
    {
        const int r = 5;
        m_rows.setText(r, colQty, QString::number(100 + m_i++));
        m_rows.setEdited(r, true);
        m_h.totalQuantity += 1;
        one(f, count);
    }
    // The sheet saved last.
    QString sheetNo() const { return m_h.sheetNo; }
    int inWareNo() const { return m_h.inWareNo.toInt(); }

private:
    void one(Figures& f, bool count)
    {
        TSheetSave save(m_dm);
        save.loadedStamp = m_stamp;
        QElapsedTimer t;
        t.start();
        const std::vector<TRecBuff> lines = LinesOf(m_rows); // as the grid model hands them over
        const TSaveOutcome o = save.run(m_h, lines, CountChanges(m_h, m_mst, lines, m_snaps, true));
        const double ms = t.nsecsElapsed() / 1e6;
        if (o.result.Code != CM_OK)
            throw vln::db::DbError(o.result.Message);
        ApplySaveOutcome(m_rows, o);
        m_stamp = o.stamp;
        m_h.sheetNo = o.sheetNo;
        m_h.inWareNo = o.inWareNo;
        m_mst = MstPartOf(m_h);
        m_snaps = TakeRowSnapshot(m_rows);
        if (count) {
            f.samples.push_back(ms);
            f.statements = save.stats.statements;
            f.commits = save.stats.commits;
            f.roundTrips = save.stats.roundTrips;
        }
    }
    TdmIpHa& m_dm;
    TSheetRows m_rows;
    THeaderValues m_h;
    TMstPart m_mst;
    TSheetStamp m_stamp;
    std::vector<TRecBuff> m_snaps;
    int m_i = 0;
};

// The same rows written the fastest plain way, every statement prepared once
// on this connection: a new sheet with one multi-row INSERT per table, a
// re-save with one UPDATE per row it changes, each in one transaction; on
// PostgreSQL each as one statement (the writes in data-modifying WITH
// clauses), one round trip that commits by itself.
class BareRunner {
public:
    explicit BareRunner(vln::db::Database& db)
        : pg(db.backend() == vln::db::Backend::PostgreSQL), sql(db.sql()), tx(sql), day(vln::db::dateValue(kBareDay))
    {
    // Every column the save writes, in the sheet lines and the arrival lines:
    // line k has ORDER_SEQ k and quantity (CART) k.
    QString lineRows, flagRows, arrLineRows;
    for (int k = 1; k <= kLines; ++k) {
        const QString sep = k > 1 ? QStringLiteral(", ") : QString();
        lineRows += sep + QStringLiteral("(:S, 0, %1, :P, '110101', '2', '01', '02', '01', '742800', NULL, 'N', 'N', 10, %1, "
                                         "0, 0, 0, 0, 0, 0, 0, 5, 0, NULL, NULL, :D, '1', '5', '1', '110510000001')").arg(k);
        flagRows += sep + QStringLiteral("(:S, %1, '01', '0')").arg(k);
        arrLineRows += sep + QStringLiteral("('01', :D, :N, %1, :P, '110101', '2', '01', '02', '01', '742800', 10, %1, "
                                            "NULL, 'N', 'N')").arg(k);
    }
    const QStringList inserts{
        QStringLiteral("INSERT INTO SAAWARET (PLACE_CD, DT_WORK, SEQ) VALUES ('01', :D, :NEXT) "
                       "ON CONFLICT (PLACE_CD, DT_WORK) DO UPDATE SET SEQ = excluded.SEQ"),
        QStringLiteral("INSERT INTO SBBINWAT (PLACE_CD, DT_IN_WARE, IN_WARE_NO, SHIP_CD, TOT_IN_QTY, CAR_NO, DSTR_AMT, "
                       "DT_DSTR, REG_SABUN) VALUES ('01', :D, :N, '100001', 105, '0000', 0, :D, '02000001')"),
        QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO, PLACE_CD, DT_IN_WARE, IN_WARE_NO, SHIP_NO, TOT_IN_QTY, TOT_SA_QTY, "
                       "TOT_SA_AMT, TOT_TR_AMT, TOT_DSTR_AMT, TOT_UNLOAD_AMT, TOT_COMP_AMT, ETC_DED, CAR_NO, DS_AUCT, "
                       "DS_HOLD, DS_EXCT, DS_EXG, UPT_CNT, DT_REG, REG_SABUN) VALUES (:S, '01', :D, :N, '100001', 105, "
                       "0, 0, 0, 0, 0, 0, 0, '0000', '1', NULL, NULL, 'Y', 0, SYSDATE(), '02000001')"),
        QStringLiteral("INSERT INTO SBBSHETT (SHEET_NO, SEQ, ORDER_SEQ, PROD_NM, GOOD_S, SPEC_CD, PACG_CD, SIZE_CD, "
                       "QUAL_CD, PROD_PLACE, PACK_CD, YN_TESTI, YN_PALLET, WEIGHT, CART, CONTR_PR, SA_AMT, DSTR_AMT, "
                       "TR_AMT, UNLOAD_AMT, COMP_AMT, ETC_DED, TR_RATE, TRUST_AMT, BRO_CD, DS_HOLD, DT_SALE, DS_AUCT, "
                       "DS_SEND, KYU_CHECK, CHULHAJA_ID) VALUES ") + lineRows,
        QStringLiteral("INSERT INTO SBBSALEFLAG (SHEET_NO, ORDER_SEQ, SECT, NOTS) VALUES ") + flagRows,
        QStringLiteral("INSERT INTO SBBINWTT (PLACE_CD, DT_IN_WARE, IN_WARE_NO, SEQ, PROD_NM, GOOD_S, SPEC_CD, PACG_CD, "
                       "SIZE_CD, QUAL_CD, PROD_PLACE, WEIGHT, CART, PACK_CD, YN_TESTI, YN_PALLET) VALUES ") + arrLineRows};
    addStatements(newSheetInserts, inserts);
    const QStringList updates{
        QStringLiteral("UPDATE SBBSHEET SET PLACE_CD = '01', DT_IN_WARE = :D, IN_WARE_NO = :N, SHIP_NO = '100001', "
                  "TOT_IN_QTY = :Q, TOT_SA_QTY = 0, TOT_SA_AMT = 0, TOT_TR_AMT = 0, TOT_DSTR_AMT = 0, TOT_UNLOAD_AMT = 0, "
                  "TOT_COMP_AMT = 0, ETC_DED = 0, CAR_NO = '0000', DS_AUCT = '1', DS_HOLD = NULL, DS_EXCT = NULL, "
                  "DS_EXG = 'Y', DT_REG = SYSDATE(), REG_SABUN = '02000001' WHERE SHEET_NO = :S"),
        QStringLiteral("UPDATE SBBINWAT SET SHIP_CD = '100001', TOT_IN_QTY = :Q, CAR_NO = '0000', DSTR_AMT = 0, "
                   "DT_DSTR = :D2, REG_SABUN = '02000001' WHERE PLACE_CD = '01' AND DT_IN_WARE = :D AND IN_WARE_NO = :N"),
        QStringLiteral("UPDATE SBBSHETT SET PROD_NM = :P, GOOD_S = '110101', SPEC_CD = '2', PACG_CD = '01', SIZE_CD = '02', "
                "QUAL_CD = '01', PROD_PLACE = '742800', PACK_CD = NULL, YN_TESTI = 'N', YN_PALLET = 'N', WEIGHT = 10, "
                "CART = :C, CONTR_PR = 0, SA_AMT = 0, DSTR_AMT = 0, TR_AMT = 0, UNLOAD_AMT = 0, COMP_AMT = 0, ETC_DED = 0, "
                "TR_RATE = 5, TRUST_AMT = 0, BRO_CD = NULL, DS_HOLD = NULL, DT_SALE = :D, DS_AUCT = '1', DS_SEND = '5', "
                "KYU_CHECK = '1', CHULHAJA_ID = '110510000001' WHERE SHEET_NO = :S AND SEQ = 0 AND ORDER_SEQ = :O"),
        QStringLiteral("UPDATE SBBSALEFLAG SET SECT = '01', NOTS = '0' WHERE SHEET_NO = :S AND ORDER_SEQ = :O"),
        QStringLiteral("UPDATE SBBINWTT SET PROD_NM = :P, GOOD_S = '110101', SPEC_CD = '2', PACG_CD = '01', "
                   "SIZE_CD = '02', QUAL_CD = '01', PROD_PLACE = '742800', WEIGHT = 10, CART = :C, PACK_CD = NULL, "
                   "YN_TESTI = 'N', YN_PALLET = 'N' WHERE PLACE_CD = '01' AND DT_IN_WARE = :D AND IN_WARE_NO = :N "
                   "AND SEQ = :O")};
    addStatements(resaveUpdates, updates);
    }
    ~BareRunner()
    {
        for (auto* statements : {&newSheetInserts, &resaveUpdates})
            for (Prepared& p : *statements)
                p.q.finish();
        tx.finish();
    }

    void newSheet(Figures& fresh, bool count)
    {
        const int no = ++m_no;
        const QString sheet = kBareDay + QStringLiteral("1%1").arg(no, 3, 10, QLatin1Char('0'));
        const std::map<QString, QVariant> values{{QStringLiteral(":D"), day},
                                                 {QStringLiteral(":N"), no},
                                                 {QStringLiteral(":NEXT"), no + 1},
                                                 {QStringLiteral(":S"), sheet},
                                                 {QStringLiteral(":P"), kProducer}};
        QElapsedTimer t;
        t.start();
        runAll(newSheetInserts, values);
        if (count)
            counted(fresh, newSheetInserts, t);
        lastSheet = sheet;
        lastNo = no;
    }

    void resave(Figures& resave, bool count)
    {
        const int i = m_i++;
        // As the save's re-save: one more in the total, the changed line's quantity 100, 101, ...
        const std::map<QString, QVariant> values{{QStringLiteral(":Q"), 105 + i + 1},
                                                 {QStringLiteral(":S"), lastSheet},
                                                 {QStringLiteral(":D"), day},
                                                 {QStringLiteral(":D2"), day},
                                                 {QStringLiteral(":N"), lastNo},
                                                 {QStringLiteral(":C"), 100 + i},
                                                 {QStringLiteral(":P"), kProducer},
                                                 {QStringLiteral(":O"), 6}};
        QElapsedTimer t;
        t.start();
        runAll(resaveUpdates, values);
        if (count)
            counted(resave, resaveUpdates, t);
    }

private:
    static void prep(QSqlQuery& q, const QString& s)
    {
        if (!q.prepare(s))
            throw vln::db::DbError(q.lastError().text());
    }
    static void run(QSqlQuery& q)
    {
        if (!q.exec())
            throw vln::db::DbError(q.lastError().text());
    }
public:
    QString lastSheet;
    int lastNo = 0;

private:
    struct Prepared {
        QSqlQuery q;
        QStringList names; // its placeholders
    };
    // The writes of one save: on PostgreSQL one statement, each write but the
    // last in a WITH clause of its own.
    void addStatements(std::vector<Prepared>& to, const QStringList& writes)
    {
        QStringList texts = writes;
        if (pg) {
            QString with = QStringLiteral("WITH ");
            for (qsizetype i = 0; i + 1 < writes.size(); ++i)
                with += QStringLiteral("w%1 AS (%2), ").arg(i).arg(writes[i]);
            with.chop(2);
            texts = {with + QLatin1Char(' ') + writes.back()};
        }
        for (const QString& text : texts) {
            Prepared p{QSqlQuery(sql), vln::db::placeholderNames(text)};
            prep(p.q, text);
            to.push_back(std::move(p));
        }
    }
    // One save's statements with their values, in one transaction: on SQLite
    // BEGIN and COMMIT around them, on PostgreSQL the one statement's own.
    void runAll(std::vector<Prepared>& statements, const std::map<QString, QVariant>& values)
    {
        if (!pg)
            begin();
        for (Prepared& p : statements) {
            for (const QString& name : p.names)
                p.q.bindValue(name, values.at(name));
            run(p.q);
        }
        if (!pg)
            commit();
    }
    void counted(Figures& f, const std::vector<Prepared>& statements, const QElapsedTimer& t) const
    {
        f.samples.push_back(t.nsecsElapsed() / 1e6);
        f.statements = double(statements.size());
        f.roundTrips = pg ? f.statements : f.statements + 2;
        f.commits = 1;
    }
    void begin() { exec("BEGIN IMMEDIATE"); }
    void commit() { exec("COMMIT"); }
    void exec(const char* s)
    {
        if (!tx.exec(QString::fromLatin1(s)))
            throw vln::db::DbError(tx.lastError().text());
    }
    bool pg;
    QSqlDatabase sql;
    QSqlQuery tx;
    std::vector<Prepared> newSheetInserts, resaveUpdates;
    QVariant day;
    int m_no = 0, m_i = 0;
};



// The rows of one sheet in every table a save writes, its own keys (number,
// arrival number, day, the counter after it) and its registration time shown
// as names.
QStringList sheetRows(vln::db::Database& db, const QString& day, const QString& sheetNo, int inWareNo)
{
    using vln::bench::tableRows;
    const QVariant date = vln::db::dateValue(day);
    const QString dayText = vln::db::valueText(date);
    vln::bench::RowKeys k;
    for (const char* c : {"DT_IN_WARE", "DT_WORK", "DT_SALE", "DT_DSTR"})
        k.keys[QString::fromLatin1(c)] = dayText;
    k.keys[QStringLiteral("SHEET_NO")] = sheetNo;
    k.keys[QStringLiteral("IN_WARE_NO")] = QString::number(inWareNo);
    k.times << QStringLiteral("DT_REG");
    vln::bench::RowKeys counter = k;
    counter.keys[QStringLiteral("SEQ")] = QString::number(inWareNo + 1);
    const vln::db::Database::BoundValues sheet{{QStringLiteral(":S"), sheetNo}};
    const vln::db::Database::BoundValues arrival{{QStringLiteral(":D"), date}, {QStringLiteral(":N"), inWareNo}};
    const QString arrivalKey = QStringLiteral("PLACE_CD = '01' AND DT_IN_WARE = :D AND IN_WARE_NO = :N");
    QStringList rows;
    rows << tableRows(db, QStringLiteral("SAAWARET"), QStringLiteral("PLACE_CD = '01' AND DT_WORK = :D"),
                      {{QStringLiteral(":D"), date}}, QStringLiteral("DT_WORK"), counter)
         << tableRows(db, QStringLiteral("SBBINWAT"), arrivalKey, arrival, QStringLiteral("IN_WARE_NO"), k)
         << tableRows(db, QStringLiteral("SBBINWTT"), arrivalKey, arrival, QStringLiteral("SEQ"), k)
         << tableRows(db, QStringLiteral("SBBSHEET"), QStringLiteral("SHEET_NO = :S"), sheet, QStringLiteral("SHEET_NO"), k)
         << tableRows(db, QStringLiteral("SBBSHETT"), QStringLiteral("SHEET_NO = :S"), sheet,
                      QStringLiteral("SEQ, ORDER_SEQ"), k)
         << tableRows(db, QStringLiteral("SBBSALEFLAG"), QStringLiteral("SHEET_NO = :S"), sheet,
                      QStringLiteral("ORDER_SEQ"), k)
         << tableRows(db, QStringLiteral("SHEET_GONGJE"), QStringLiteral("SHEET_NO = :S"), sheet,
                      QStringLiteral("SHEET_NO"), k);
    return rows;
}

// The bare baseline's last sheet holds the same rows as the save's last sheet.
void checkSameRows(vln::db::Database& db, const SaveRunner& save, const BareRunner& bare, const QString& what)
{
    const QString diff = vln::bench::firstDifference(sheetRows(db, kSaveDay, save.sheetNo(), save.inWareNo()),
                                                     sheetRows(db, kBareDay, bare.lastSheet, bare.lastNo));
    if (!diff.isEmpty())
        throw vln::db::DbError(QStringLiteral("%1: the bare baseline wrote other rows than the save:\n%2").arg(what, diff));
}

void report(QTextStream& out, const QString& backend, const QString& what, const Figures& save, const Figures& bare)
{
    auto line = [&](const QString& who, const Figures& f) {
        out << QStringLiteral("%1  %2  %3  statements %4  round trips %5  commits %6  %7 ms\n")
                   .arg(backend, -10)
                   .arg(what, -26)
                   .arg(who, -5)
                   .arg(f.statements, 5, 'f', 1)
                   .arg(f.roundTrips, 5, 'f', 1)
                   .arg(f.commits, 3, 'f', 1)
                   .arg(f.median(), 8, 'f', 3);
    };
    line(QStringLiteral("save"), save);
    line(QStringLiteral("bare"), bare);
    out << QStringLiteral("%1  %2  save / bare = %3\n").arg(backend, -10).arg(what, -26).arg(save.median() / bare.median(), 0, 'f', 2);
    out.flush();
}

void benchBackend(QTextStream& out, const QString& backend, const QString& conn, const QString& workDir, int n)
{
    TdmIpHa dm(vln::bench::deskOptions(workDir));
    if (!vln::bench::connectDesk(dm, conn))
        throw vln::db::DbError(QStringLiteral("no connection"));
    // Save and bare take turns, so that the load of the machine meets both alike;
    // the first of each warms the statement caches.
    Figures fresh, resave, bareFresh, bareResave;
    SaveRunner save(dm);
    BareRunner bare(dm.Db());
    for (int i = 0; i <= n; ++i) {
        save.newSheet(fresh, i > 0);
        bare.newSheet(bareFresh, i > 0);
    }
    checkSameRows(dm.Db(), save, bare, QStringLiteral("new 14-line sheet"));
    for (int i = 0; i <= n; ++i) {
        save.resave(resave, i > 0);
        bare.resave(bareResave, i > 0);
    }
    checkSameRows(dm.Db(), save, bare, QStringLiteral("re-save"));
    report(out, backend, QStringLiteral("new 14-line sheet"), fresh, bareFresh);
    report(out, backend, QStringLiteral("re-save, one line changed"), resave, bareResave);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    int n = 30;
    QString pg = qEnvironmentVariable("VLN_TEST_PG_CONN");
    int clusterPort = 0;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--saves") && i + 1 < args.size())
            n = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--pg") && i + 1 < args.size())
            pg = args[++i];
        else if (args[i] == QLatin1String("--pg-cluster") && i + 1 < args.size())
            clusterPort = args[++i].toInt();
        else {
            err << "usage: bench_sheet_save [--saves N] [--pg \"<connection string>\" | --pg-cluster PORT]\n";
            return 2;
        }
    }
    vln::setMessageHandler([&](const vln::MsgRequest& r) {
        err << "message: " << r.text << "\n";
        err.flush();
        return int(vln::MsgOk);
    });
    QTemporaryDir work;
    vln::bench::PgTestCluster cluster(QStringLiteral("bench_sheet_save"));
    if (clusterPort > 0) {
        QByteArray error;
        if (!cluster.start(clusterPort, pg, error)) {
            err << "bench_sheet_save: the cluster did not start: " << error << "\n";
            return 1;
        }
    }
    int rc = 0;
    try {
        const QString sqlite = QStringLiteral("Provider=SQLite;Data Source=%1").arg(work.filePath(QStringLiteral("bench.db")));
        {
            vln::db::Database create;
            vln::db::OpenOptions o;
            o.createMissingFile = true;
            create.open(sqlite, QStringLiteral("bench_create"), work.path(), o);
        }
        benchBackend(out, QStringLiteral("SQLite"), sqlite, work.path(), n);
        if (pg.isEmpty()) {
            out << "PostgreSQL  skipped (no --pg, no --pg-cluster and no VLN_TEST_PG_CONN)\n";
        } else {
            vln::bench::PgScratchSchema schema(pg, QStringLiteral("bench_save_%1").arg(QCoreApplication::applicationPid()), true);
            {
                vln::db::Query q(schema.admin(), QStringLiteral("SELECT current_setting('fsync')"));
                out << "PostgreSQL  fsync " << q.scalar().toString() << "\n";
            }
            try {
                benchBackend(out, QStringLiteral("PostgreSQL"), schema.conn(), work.path(), n);
            } catch (const vln::db::DbError& e) {
                err << "bench_sheet_save: " << e.message() << "\n";
                rc = 1;
            }
        }
    } catch (const vln::db::DbError& e) {
        err << "bench_sheet_save: " << e.message() << "\n";
        rc = 1;
    }
    return rc;
}
