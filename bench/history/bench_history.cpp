// bench_history: every clerk action on a generated market with 1, 30 and 300
// days of history (about 400 sheets a day per market, 12 lines a sheet, sale
// flags, arrival rows, ledger numbers, recorder rows, bids; 200,000 producers,
// 5,000 shippers, 5,000 items: db/testing/MarketHistory.h), on SQLite and on
// PostgreSQL, through the project's own data modules; each action with the
// plans of the statements it ran (EXPLAIN QUERY PLAN / EXPLAIN) and its
// median time against its goal: under 100 ms, or for the ledger numbering,
// the voucher query and the producer export within 1.5 times the bare work
// for the same rows, measured in the same run (for the numbering, the
// statements the click sent, recorded with their values and run raw, each
// prepared once, in one transaction; for the voucher query, the statements
// that read the rows; for the export, clicked in the window and timed until
// the workbook is written, its rows read raw - its statement reading only the
// columns the workbook shows, prepared once - plus the same cells written by
// libxlsxwriter alone). Where an action says which rows it writes, they are
// compared after its first run and its first bare run: a difference stops the
// benchmark.
//
//   bench_history [--days 1,30,300] [--runs N] [--cache DIR] [--sqlite-only | --pg-only]
//                 [--pg "<connection string>" | --pg-cluster PORT] [--only TEXT] [--no-plans]
//
// SQLite markets are generated once into the cache folder (default
// build/bench/history-cache, about 3 GB for 300 days) and reused; the actions
// undo what they write. Opening an older file upgrades its schema as the
// programs do. PostgreSQL markets are generated into a schema of their own by
// COPY (then VACUUM ANALYZE, as a served database has its statistics) and
// dropped at the end; --pg-cluster starts a throw-away cluster with fsync on
// (scripts/pg-test-cluster.sh, VLN_PG_FSYNC=on) on that port. Without --pg and
// --pg-cluster, VLN_TEST_PG_CONN is used when set.
#include "bench/history/HistoryActions.h"

#include "bench/support/Median.h"
#include "bench/support/PgScratchSchema.h"
#include "bench/support/PgTestCluster.h"
#include "bench/support/StoredRows.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/testing/StatementPlans.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace {

using vln::bench::HistoryAction;
using vln::bench::HistoryActions;
using vln::bench::HistoryContext;

// Raised whenever the generator writes different rows: cached files of an
// older generator are made again.
constexpr int kGeneratorVersion = 1;

QTextStream out(stdout);

struct Options {
    std::vector<int> days{1, 30, 300};
    int runs = 5;
    QString cache;
    bool sqlite = true, pg = true;
    QString pgConn;
    int pgClusterPort = 0;
    QString only;
    bool plans = true;
};

struct Result {
    double median = -1, bareMedian = -1;
    double goalMs = 0, goalRatio = 0;
};

// action name -> "SQLite 300" -> result
std::map<QString, std::map<QString, Result>> g_results;
std::vector<QString> g_actionOrder;

QString shortText(const QString& s)
{
    QString t = s.simplified();
    return t.size() > 400 ? t.left(400) + QStringLiteral(" ...") : t;
}

// ---------------------------------------------------------------------------
// Running the actions
// ---------------------------------------------------------------------------

// One run of the action; its time in ms.
double timedRun(HistoryAction& a)
{
    if (a.runTimed)
        return a.runTimed();
    QElapsedTimer t;
    t.start();
    a.run();
    return t.nsecsElapsed() / 1e6;
}

void runActions(HistoryActions actions, const QString& column, const QString& conn, const Options& o)
{
    vln::db::Database explain;
    explain.open(conn, QStringLiteral("bench_history_explain"), QString());
    for (HistoryAction& a : actions.actions) {
        if (!o.only.isEmpty() && !a.name.contains(o.only, Qt::CaseInsensitive))
            continue;
        if (std::find(g_actionOrder.begin(), g_actionOrder.end(), a.name) == g_actionOrder.end())
            g_actionOrder.push_back(a.name);
        if (a.prepare)
            a.prepare();
        // One traced run: the statements and the values of their first run.
        std::vector<vln::plans::Statement> traced;
        {
            std::unique_ptr<vln::plans::StatementLog> log;
            if (a.db)
                log = std::make_unique<vln::plans::StatementLog>(*a.db);
            timedRun(a);
            if (log)
                traced = log->statements();
        }
        if (a.reset)
            a.reset();
        std::vector<double> runs, bares;
        for (int i = 0; i < o.runs; ++i) {
            runs.push_back(timedRun(a));
            const bool compare = i == 0 && a.bare && a.written;
            const QStringList byRun = compare ? a.written() : QStringList();
            if (a.reset)
                a.reset();
            if (a.bare) {
                QElapsedTimer t;
                t.start();
                a.bare();
                bares.push_back(t.nsecsElapsed() / 1e6);
                if (compare) {
                    const QString diff = vln::bench::firstDifference(byRun, a.written());
                    if (!diff.isEmpty())
                        throw vln::db::DbError(QStringLiteral("%1: the bare statements wrote other rows than the action:\n%2")
                                                   .arg(a.name, diff));
                }
                if (a.reset)
                    a.reset();
            }
        }
        Result r;
        r.median = vln::bench::median(runs);
        r.bareMedian = vln::bench::median(bares);
        r.goalMs = a.goalMs;
        r.goalRatio = a.goalRatio;
        g_results[a.name][column] = r;

        QString verdict;
        if (a.goalRatio > 0 && r.bareMedian > 0)
            verdict = QStringLiteral("bare %1 ms, ratio %2 (goal %3): %4")
                          .arg(r.bareMedian, 0, 'f', 1)
                          .arg(r.median / r.bareMedian, 0, 'f', 2)
                          .arg(a.goalRatio, 0, 'f', 1)
                          .arg(r.median <= a.goalRatio * r.bareMedian ? QStringLiteral("met") : QStringLiteral("MISSED"));
        else
            verdict = QStringLiteral("goal < %1 ms: %2")
                          .arg(a.goalMs, 0, 'f', 0)
                          .arg(r.median < a.goalMs ? QStringLiteral("met") : QStringLiteral("MISSED"));
        out << QStringLiteral("\n[%1] %2: median %3 ms (%4 runs, %5..%6); %7\n")
                   .arg(column, a.detail.isEmpty() ? a.name : QStringLiteral("%1 (%2)").arg(a.name, a.detail))
                   .arg(r.median, 0, 'f', 1)
                   .arg(runs.size())
                   .arg(*std::min_element(runs.begin(), runs.end()), 0, 'f', 1)
                   .arg(*std::max_element(runs.begin(), runs.end()), 0, 'f', 1)
                   .arg(verdict);
        if (o.plans) {
            for (const vln::plans::Statement& t : traced) {
                out << QStringLiteral("    %1x %2\n").arg(t.count).arg(shortText(t.text));
                if (!vln::plans::explainable(t.text))
                    continue;
                for (const QString& line : vln::plans::planOf(explain, t))
                    out << QStringLiteral("        | %1\n").arg(line);
            }
        }
        out.flush();
    }
    actions.actions.clear();
    actions.owner.reset();
    explain.close();
}

void benchMarket(const QString& backend, int days, const QString& conn, const QString& folder, const Options& o)
{
    HistoryContext ctx;
    ctx.conn = conn;
    ctx.folder = folder;
    ctx.spec.days = days;
    const QString column = QStringLiteral("%1 %2").arg(backend).arg(days);
    runActions(deskHistoryActions(ctx), column, conn, o);
    runActions(producerHistoryActions(ctx), column, conn, o);
}

void generateInto(vln::db::Database& db, int days)
{
    vln::market::Spec spec;
    spec.days = days;
    QElapsedTimer t;
    t.start();
    vln::market::generate(db, spec, [&](int done, int total) {
        if (done == total || done % 25 == 0)
            QTextStream(stderr) << QStringLiteral("  generating %1 days: %2/%3 (%4 s)\n")
                                       .arg(days).arg(done).arg(total).arg(t.elapsed() / 1000.0, 0, 'f', 1);
    });
    out << QStringLiteral("generated %1 days on %2 in %3 s\n")
               .arg(days).arg(vln::db::backendName(db.backend())).arg(t.elapsed() / 1000.0, 0, 'f', 1);
    out.flush();
}

// A kept market made by an older build gets the schema's later indexes, as
// the programs (SQLite) or vln-dbinit --upgrade (PostgreSQL) give them.
void upgrade(vln::db::Database& db)
{
    QElapsedTimer t;
    t.start();
    if (vln::db::upgradeSchema(db)) {
        if (db.backend() == vln::db::Backend::PostgreSQL)
            db.exec(QStringLiteral("ANALYZE"));
        out << QStringLiteral("schema upgraded in %1 s\n").arg(t.elapsed() / 1000.0, 0, 'f', 1);
    }
}

// The cached SQLite market of that many days, generated when missing.
QString sqliteMarket(const Options& o, int days)
{
    QDir().mkpath(o.cache);
    const QString file = QDir(o.cache).filePath(QStringLiteral("market-%1d-g%2.db").arg(days).arg(kGeneratorVersion));
    if (QFileInfo::exists(file)) {
        vln::db::Database db;
        vln::db::OpenOptions asIs;
        asIs.upgradeSchema = false;
        db.open(QStringLiteral("Provider=SQLite;Data Source=%1").arg(file), QStringLiteral("bench_history_up"), QString(),
                asIs);
        upgrade(db);
        return file;
    }
    const QString tmp = file + QStringLiteral(".tmp");
    for (const QString& f : {tmp, tmp + QStringLiteral("-wal"), tmp + QStringLiteral("-shm")})
        QFile::remove(f);
    {
        vln::db::Database db;
        vln::db::OpenOptions create;
        create.createMissingFile = true;
        db.open(QStringLiteral("Provider=SQLite;Data Source=%1").arg(tmp), QStringLiteral("bench_history_gen"),
                QString(), create);
        generateInto(db, days);
        db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    if (!QFile::rename(tmp, file))
        throw vln::db::DbError(QStringLiteral("Cannot rename %1").arg(tmp));
    return file;
}

void vacuum(vln::db::Database& db)
{
    QElapsedTimer t;
    t.start();
    db.exec(QStringLiteral("VACUUM ANALYZE"));
    out << QStringLiteral("VACUUM ANALYZE in %1 s\n").arg(t.elapsed() / 1000.0, 0, 'f', 1);
}

// The kept PostgreSQL market of that many days on the --pg server (schema
// vlnhist_<days>d_g<version>), generated when missing; its connection string.
QString pgMarket(const Options& o, int days)
{
    const QString name = QStringLiteral("vlnhist_%1d_g%2").arg(days).arg(kGeneratorVersion);
    vln::db::Database admin;
    admin.open(o.pgConn, QStringLiteral("bench_history_admin"), QString());
    const QString conn = o.pgConn + QStringLiteral(";Search Path=") + name;
    {
        vln::db::Query q(admin, QStringLiteral("SELECT COUNT(*) FROM pg_namespace WHERE nspname = :N"));
        q.bindText(QStringLiteral(":N"), name);
        if (q.scalar().toInt() > 0) {
            vln::db::Database db;
            db.open(conn, QStringLiteral("bench_history_up"), QString());
            upgrade(db);
            return conn;
        }
    }
    const QString tmp = name + QStringLiteral("_tmp");
    admin.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(tmp));
    admin.exec(QStringLiteral("CREATE SCHEMA %1").arg(tmp));
    {
        vln::db::Database db;
        db.open(o.pgConn + QStringLiteral(";Search Path=") + tmp, QStringLiteral("bench_history_gen"), QString());
        vln::db::createSchema(db, true);
        generateInto(db, days);
        vacuum(db);
    }
    admin.exec(QStringLiteral("ALTER SCHEMA %1 RENAME TO %2").arg(tmp, name));
    return conn;
}

void printSummary(const Options& o)
{
    QStringList columns;
    for (const QString& backend : {QStringLiteral("SQLite"), QStringLiteral("PostgreSQL")})
        for (int d : o.days)
            columns << QStringLiteral("%1 %2").arg(backend).arg(d);
    out << "\nmedians, ms (ratio to the bare statements where that is the goal)\n";
    out << QStringLiteral("%1").arg(QStringLiteral("action"), -56);
    for (const QString& c : columns)
        out << QStringLiteral(" | %1").arg(c, 15);
    out << " | goal\n";
    for (const QString& name : g_actionOrder) {
        out << QStringLiteral("%1").arg(name, -56);
        QString goal;
        for (const QString& c : columns) {
            const auto it = g_results[name].find(c);
            QString cell;
            if (it != g_results[name].end()) {
                const Result& r = it->second;
                cell = QString::number(r.median, 'f', 1);
                if (r.goalRatio > 0 && r.bareMedian > 0)
                    cell += QStringLiteral(" (%1x)").arg(r.median / r.bareMedian, 0, 'f', 2);
                goal = r.goalRatio > 0 ? QStringLiteral("<= %1x bare").arg(r.goalRatio, 0, 'f', 1)
                                       : QStringLiteral("< %1 ms").arg(r.goalMs, 0, 'f', 0);
            }
            out << QStringLiteral(" | %1").arg(cell, 15);
        }
        out << " | " << goal << "\n";
    }
    out.flush();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream err(stderr);
    Options o;
    o.cache = QCoreApplication::applicationDirPath() + QStringLiteral("/history-cache");
    o.pgConn = qEnvironmentVariable("VLN_TEST_PG_CONN");
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--days") && hasValue) {
            o.days.clear();
            for (const QString& d : args[++i].split(u','))
                if (d.toInt() > 0)
                    o.days.push_back(d.toInt());
        } else if (a == QLatin1String("--runs") && hasValue) {
            o.runs = std::max(1, args[++i].toInt());
        } else if (a == QLatin1String("--cache") && hasValue) {
            o.cache = args[++i];
        } else if (a == QLatin1String("--pg") && hasValue) {
            o.pgConn = args[++i];
        } else if (a == QLatin1String("--pg-cluster") && hasValue) {
            o.pgClusterPort = args[++i].toInt();
        } else if (a == QLatin1String("--only") && hasValue) {
            o.only = args[++i];
        } else if (a == QLatin1String("--sqlite-only")) {
            o.pg = false;
        } else if (a == QLatin1String("--pg-only")) {
            o.sqlite = false;
        } else if (a == QLatin1String("--no-plans")) {
            o.plans = false;
        } else {
            err << "usage: bench_history [--days 1,30,300] [--runs N] [--cache DIR] [--sqlite-only | --pg-only]\n"
                   "                     [--pg \"<connection string>\" | --pg-cluster PORT] [--only TEXT] [--no-plans]\n";
            return 2;
        }
    }
    QTemporaryDir work;
    vln::bench::PgTestCluster cluster(QStringLiteral("bench_history"));
    if (o.pg && o.pgClusterPort > 0) {
        QByteArray error;
        if (!cluster.start(o.pgClusterPort, o.pgConn, error)) {
            err << "bench_history: the cluster did not start: " << error << "\n";
            return 1;
        }
    }
    int rc = 0;
    try {
        if (o.sqlite) {
            for (int d : o.days) {
                const QString file = sqliteMarket(o, d);
                benchMarket(QStringLiteral("SQLite"), d, QStringLiteral("Provider=SQLite;Data Source=%1").arg(file),
                            work.path(), o);
            }
        }
        if (o.pg && o.pgConn.isEmpty())
            out << "PostgreSQL skipped (no --pg, no --pg-cluster and no VLN_TEST_PG_CONN)\n";
        if (o.pg && !o.pgConn.isEmpty()) {
            for (int d : o.days) {
                // A cluster of the run: a schema of the run. A server given by
                // --pg or VLN_TEST_PG_CONN: a kept schema per market, reused.
                const bool keep = o.pgClusterPort == 0;
                std::unique_ptr<vln::bench::PgScratchSchema> scratch;
                QString conn;
                if (keep) {
                    conn = pgMarket(o, d);
                } else {
                    scratch = std::make_unique<vln::bench::PgScratchSchema>(
                        o.pgConn, QStringLiteral("bench_history_%1_%2").arg(QCoreApplication::applicationPid()).arg(d),
                        true);
                    conn = scratch->conn();
                    vln::db::Database db;
                    db.open(conn, QStringLiteral("bench_history_gen"), QString());
                    generateInto(db, d);
                    vacuum(db);
                }
                {
                    vln::db::Database db;
                    db.open(conn, QStringLiteral("bench_history_fsync"), QString());
                    vln::db::Query q(db, QStringLiteral("SELECT current_setting('fsync')"));
                    out << "PostgreSQL fsync " << q.scalar().toString() << "\n";
                }
                benchMarket(QStringLiteral("PostgreSQL"), d, conn, work.path(), o);
            }
        }
        printSummary(o);
    } catch (const std::exception& e) {
        err << "bench_history: " << e.what() << "\n";
        rc = 1;
    }
    return rc;
}
