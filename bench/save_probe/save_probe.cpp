// bench_save_probe: desks in processes of their own (vln_save_desk probe) register
// new sheets and save each once more after a change, pressing F5 again after a
// failure as a clerk would, while faults are injected; then the database is
// checked. A probe run by hand, not a test.
//
//   bench_save_probe [--desks N] [--sheets M] [--writers W] [--lose-every K] [--kill-ms T]
//                    [--answer-ms A] [--late-ms MIN,MAX] [--crash-every C]
//                    [--pg "<connection string>" | --pg-cluster PORT]
//
// SQLite: every K-th COMMIT of each desk loses its answer after it was
// committed (the write-ahead log hook). PostgreSQL (--pg, or VLN_TEST_PG_CONN,
// or a throw-away cluster with fsync on at PORT; a scratch schema is created
// and dropped): the desks connect through a proxy that meets every K-th
// COMMIT with the next fault in turn - its answer lost after it committed,
// delivered late (MIN to MAX ms, 200 to 2500 by default) after the desk was
// cut, held on the network with the desk waiting (it gives up after A ms,
// 2000 by default), its answer held so, the COMMIT lost - and every T ms one
// desk's server session is ended (pg_terminate_backend), every fifth time
// instead every connection through the proxy is dropped at once; every fourth
// time what the proxy holds goes on its way. On a cluster of its own
// (--pg-cluster) every C-th of these faults (8 by default, 0: never) is a
// crash instead: right after a COMMIT was lost on the network the server is
// stopped at once (an immediate stop, as a power cut or the out-of-memory
// killer stops it) and started again, and the desks go on.
// Beside them W second desks (vln_save_desk writer, 1 by default) keep loading
// the same sheets and saving a changed freight, through the same faults.
// Printed per backend: saves told as stored, failed, refused, unknown; faults
// injected; sheets lost (told stored, missing or not as told), duplicated (one
// sheet stored twice), inconsistent (header totals not the sums of the lines),
// reservations left behind, sheets given up; and every COMMIT whose answer a
// desk did not hear (the reservation's or the save's), by its transaction:
// what the desk was told against what is stored (its mark in VLN_COMMIT_MARK,
// read straight from the table).
#include "receiving/testing/DeskSheet.h"

#include "bench/support/PgScratchSchema.h"
#include "bench/support/PgTestCluster.h"
#include "db/Database.h"
#include "db/Query.h"
#include "db/testing/Faults.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

struct Figures {
    int saved = 0, failed = 0, refused = 0, unknown = 0, gaveUp = 0;
    int faults = 0, lost = 0, duplicated = 0, inconsistent = 0, placeholders = 0, told = 0;
    // The second desks' saves.
    int writerSaved = 0, writerFailed = 0, writerRefused = 0, writerUnknown = 0;
    // COMMITs whose answer a desk did not hear, by what it was told and what is stored.
    int unheard = 0, storedAsTold = 0, notStoredAsTold = 0, toldWrongly = 0, unknownFirst = 0, leftUnknown = 0;
    int crashes = 0;
    qint64 ms = 0;
};

struct Options {
    int desks = 6, sheets = 20, writers = 1, loseEvery = 7, killMs = 700, answerMs = 2000, lateMin = 200, lateMax = 2500;
    int crashEvery = 8;
};

// Whether the transaction of a COMMIT whose answer was lost is stored: 1 yes,
// 0 no, -1 the database cannot say (not settled).
using StoredOf = std::function<int(const QString& commit)>;

// Whether a transaction's mark ("<database>/<slot>/<token>") is in the
// database's VLN_COMMIT_MARK: 1 yes, 0 no, -1 not this database's mark.
int markStored(vln::db::Database& check, const QString& commit)
{
    const QStringList part = commit.split(QLatin1Char('/'));
    if (part.size() != 3)
        return -1;
    int stored = -1;
    vln::db::readReconnecting(check, [&] {
        vln::db::Query q(check, QStringLiteral("SELECT (SELECT TOKEN FROM VLN_COMMIT_MARK WHERE SLOT = '*'), "
                                               "(SELECT COUNT(*) FROM VLN_COMMIT_MARK WHERE SLOT = :SLOT AND TOKEN = :TOKEN)"));
        q.bindText(QStringLiteral(":SLOT"), part[1]).bindText(QStringLiteral(":TOKEN"), part[2]);
        q.exec();
        stored = q.next() && q.text(0) == part[0] ? (q.integer(1) > 0 ? 1 : 0) : -1;
    });
    return stored;
}

qint64 scalar(vln::db::Database& db, const QString& sql)
{
    vln::db::Query q(db, sql);
    return q.scalar().toLongLong();
}

// Runs the desks on conn; fault() is called every killMs while they run.
// settle() runs once the desks are done, before the database is checked.
Figures run(const QString& conn, const QString& folder, const Options& o, int loseEvery,
            const std::function<void()>& fault, vln::db::Database& check, const StoredOf& storedOf,
            const std::function<void()>& settle = {})
{
    Figures f;
    QElapsedTimer t;
    t.start();
    const QString stop = QDir(folder).filePath(QStringLiteral("stop"));
    QFile::remove(stop);
    std::vector<std::unique_ptr<QProcess>> desks, writers;
    for (int i = 1; i <= o.desks; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(VLN_SAVE_DESK),
                 {QStringLiteral("probe"), conn, folder, QString::number(i), QString::number(o.sheets),
                  QString::number(loseEvery), QStringLiteral("15000"), QString::number(o.answerMs)});
        p->waitForStarted();
        desks.push_back(std::move(p));
    }
    for (int i = 1; i <= o.writers; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(VLN_SAVE_DESK), {QStringLiteral("writer"), conn, folder, QString::number(1000 + i),
                                                 QString::number(loseEvery), QString::number(o.answerMs)});
        p->waitForStarted();
        writers.push_back(std::move(p));
    }
    auto running = [](const std::vector<std::unique_ptr<QProcess>>& ps) {
        for (auto& p : ps)
            if (p->state() != QProcess::NotRunning)
                return true;
        return false;
    };
    QElapsedTimer tick;
    tick.start();
    bool stopped = false;
    while ((running(desks) || running(writers)) && t.elapsed() < 900000) {
        if (!stopped && (!running(desks) || t.elapsed() > 600000)) {
            QFile(stop).open(QIODevice::WriteOnly); // the second desks finish their round and stop
            stopped = true;
        }
        for (auto* ps : {&desks, &writers})
            for (auto& p : *ps)
                p->waitForFinished(10);
        if (fault && tick.elapsed() >= o.killMs) {
            fault();
            tick.restart();
        }
    }
    f.ms = t.elapsed();
    if (settle)
        settle();
    std::map<QString, double> told; // vehicle -> quantity total told stored
    std::map<QString, std::pair<int, int>> commits; // identity -> first and last told
    auto commitLine = [&](const QStringList& w) {
        if (w.size() != 3 || w[0] != QLatin1String("commit"))
            return false;
        auto [it, isNew] = commits.try_emplace(w[1], w[2].toInt(), w[2].toInt());
        if (!isNew)
            it->second.second = w[2].toInt();
        return true;
    };
    for (auto& p : writers) {
        p->waitForFinished(1000);
        for (const QString& line : QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QStringList w = line.trimmed().split(QLatin1Char(' '));
            if (commitLine(w))
                continue;
            if (w.size() == 5 && w[0] == QLatin1String("writer")) {
                f.writerSaved += w[1].toInt();
                f.writerFailed += w[2].toInt();
                f.writerRefused += w[3].toInt();
                f.writerUnknown += w[4].toInt();
            }
        }
    }
    for (auto& p : desks) {
        p->waitForFinished(1000);
        for (const QString& line : QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QStringList w = line.trimmed().split(QLatin1Char(' '));
            if (commitLine(w))
                continue;
            if (w.size() == 4 && w[0] == QLatin1String("ok"))
                told[w[1]] = w[3].toDouble();
            else if (w.size() == 2 && w[0] == QLatin1String("gaveup"))
                ++f.gaveUp;
            else if (w.size() == 6 && w[0] == QLatin1String("outcomes")) {
                f.saved += w[1].toInt();
                f.failed += w[2].toInt();
                f.refused += w[3].toInt();
                f.unknown += w[4].toInt();
                f.faults += w[5].toInt();
            }
        }
    }
    f.told = int(told.size());
    for (const auto& [car, total] : told) {
        vln::db::Query q(check, QStringLiteral("SELECT COUNT(*), MAX(TOT_IN_QTY) FROM SBBSHEET WHERE CAR_NO = :CAR"));
        q.bindText(QStringLiteral(":CAR"), car);
        q.exec();
        q.next();
        if (q.integer(0) == 0 || q.number(1) != total)
            ++f.lost;
    }
    f.duplicated = int(scalar(check, QStringLiteral(
        "SELECT COUNT(*) FROM (SELECT CAR_NO FROM SBBSHEET GROUP BY CAR_NO HAVING COUNT(*) > 1) d")));
    f.inconsistent = int(scalar(check, desksheet::inconsistentSheetsSql()));
    f.placeholders = int(scalar(check, QStringLiteral("SELECT COUNT(*) FROM SBBINWAT WHERE SHIP_CD = '000000'")));
    // Every COMMIT a desk did not hear: what it was told at last against what is stored.
    for (const auto& [commit, toldAs] : commits) {
        ++f.unheard;
        if (toldAs.first < 0)
            ++f.unknownFirst;
        const int last = toldAs.second;
        if (last < 0) {
            ++f.leftUnknown;
            continue;
        }
        const int stored = storedOf(commit);
        if (stored == last)
            ++(stored ? f.storedAsTold : f.notStoredAsTold);
        else
            ++f.toldWrongly;
    }
    return f;
}

void print(QTextStream& out, const QString& backend, const Options& o, const Figures& f)
{
    out << backend << ": " << o.desks << " desks x " << o.sheets << " sheets (saved, then changed and saved again), "
        << f.ms / 1000.0 << " s\n"
        << "  saves told stored " << f.saved << ", failed " << f.failed << ", refused " << f.refused << ", unknown "
        << f.unknown << "; sheets told stored " << f.told << ", given up " << f.gaveUp << "\n"
        << "  faults injected " << f.faults << "\n"
        << "  lost " << f.lost << ", duplicated " << f.duplicated << ", inconsistent " << f.inconsistent
        << ", reservations left " << f.placeholders << "\n"
        << "  second desks " << o.writers << " on the same sheets: saves told stored " << f.writerSaved << ", failed "
        << f.writerFailed << ", refused " << f.writerRefused << ", unknown " << f.writerUnknown << "\n"
        << "  COMMITs whose answer a desk did not hear " << f.unheard << ": told stored and stored " << f.storedAsTold
        << ", told not stored and not stored " << f.notStoredAsTold << ", told otherwise than stored " << f.toldWrongly
        << "; told unknown at first " << f.unknownFirst << " (left unknown " << f.leftUnknown << ")\n";
    if (f.crashes > 0)
        out << "  server crashes (immediate stop and restart, each right after a COMMIT lost on the network) "
            << f.crashes << "\n";
    out.flush();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    Options o;
    QString pg = qEnvironmentVariable("VLN_TEST_PG_CONN");
    int clusterPort = 0;
    const QStringList a = app.arguments();
    for (int i = 1; i + 1 < a.size(); i += 2) {
        const QString k = a[i], v = a[i + 1];
        if (k == QLatin1String("--desks"))
            o.desks = v.toInt();
        else if (k == QLatin1String("--sheets"))
            o.sheets = v.toInt();
        else if (k == QLatin1String("--writers"))
            o.writers = v.toInt();
        else if (k == QLatin1String("--lose-every"))
            o.loseEvery = v.toInt();
        else if (k == QLatin1String("--kill-ms"))
            o.killMs = v.toInt();
        else if (k == QLatin1String("--answer-ms"))
            o.answerMs = v.toInt();
        else if (k == QLatin1String("--late-ms") && v.contains(QLatin1Char(','))) {
            o.lateMin = v.section(QLatin1Char(','), 0, 0).toInt();
            o.lateMax = v.section(QLatin1Char(','), 1, 1).toInt();
        } else if (k == QLatin1String("--pg"))
            pg = v;
        else if (k == QLatin1String("--pg-cluster"))
            clusterPort = v.toInt();
        else {
            err << "usage: bench_save_probe [--desks N] [--sheets M] [--writers W] [--lose-every K] [--kill-ms T]\n"
                   "                        [--answer-ms A] [--late-ms MIN,MAX] [--crash-every C]\n"
                   "                        [--pg \"<conn>\" | --pg-cluster PORT]\n";
            return 2;
        }
    }
    vln::bench::PgTestCluster cluster(QStringLiteral("bench_save_probe"));
    if (clusterPort > 0) {
        QByteArray error;
        if (!cluster.start(clusterPort, pg, error)) {
            err << "bench_save_probe: the cluster did not start: " << error << "\n";
            return 1;
        }
    }
    try {
        {
            QTemporaryDir work;
            const QString conn = QStringLiteral("Provider=SQLite;Data Source=%1").arg(work.filePath(QStringLiteral("probe.db")));
            vln::db::Database check;
            vln::db::OpenOptions open;
            open.createMissingFile = true;
            check.open(conn, QStringLiteral("probe_check"), work.path(), open);
            const StoredOf marked = [&](const QString& commit) { return markStored(check, commit); };
            const Figures f = run(conn, work.path(), o, o.loseEvery, {}, check, marked);
            print(out, QStringLiteral("SQLite"), o, f);
        }
        if (pg.isEmpty()) {
            out << "PostgreSQL: skipped (no --pg and no VLN_TEST_PG_CONN)\n";
            return 0;
        }
        QTemporaryDir work;
        const QString schema = QStringLiteral("save_probe_%1").arg(QCoreApplication::applicationPid());
        vln::bench::PgScratchSchema scratch(pg, schema, true);
        vln::dbtest::PgFaultProxy proxy(pg);
        using vln::dbtest::CommitFault;
        const CommitFault faults[] = {CommitFault::AnswerLost, CommitFault::Late, CommitFault::Held,
                                      CommitFault::AnswerHeld, CommitFault::CommitLost};
        proxy.faultEveryCommit(std::vector<CommitFault>(std::begin(faults), std::end(faults)), o.loseEvery);
        proxy.setLateDelay(o.lateMin, o.lateMax);
        int kills = 0, drops = 0, ticks = 0, crashes = 0;
        const bool mayCrash = clusterPort > 0 && o.crashEvery > 0;
        {
            vln::db::Database check;
            check.open(scratch.conn(), QStringLiteral("probe_check_pg"), QString());
            const qint64 adminPid = vln::db::Query(scratch.admin(), QStringLiteral("SELECT pg_backend_pid()")).scalar().toLongLong();
            auto crash = [&] {
                // Right after a COMMIT lost on the network, before its desk
                // can settle it: the server stops at once and starts again.
                const int lost = proxy.commitsFaulted(CommitFault::CommitLost);
                QElapsedTimer waited;
                waited.start();
                while (proxy.commitsFaulted(CommitFault::CommitLost) == lost && waited.elapsed() < 5000)
                    QThread::msleep(1);
                QByteArray error;
                if (!cluster.crashAndRestart(error))
                    throw std::runtime_error("the cluster did not restart: " + error.toStdString());
                check.reopen(); // its session went with the server
                ++crashes;
            };
            auto fault = [&] {
                if (++ticks % 4 == 0)
                    proxy.releaseHeld(); // the network carries what it held, late
                if (mayCrash && ticks % o.crashEvery == 0) {
                    crash();
                    return;
                }
                if ((kills + drops) % 5 == 4) {
                    proxy.dropAll();
                    ++drops;
                    return;
                }
                vln::db::readReconnecting(check, [&] {
                    vln::db::Query q(check, QStringLiteral(
                        "SELECT COUNT(*) FROM (SELECT pg_terminate_backend(a.pid) FROM pg_stat_activity a "
                        "WHERE a.datname = current_database() AND a.pid <> pg_backend_pid() "
                        "AND a.backend_type = 'client backend' AND a.pid <> :ADMIN ORDER BY random() LIMIT 1) t"));
                    q.bindInt(QStringLiteral(":ADMIN"), adminPid);
                    kills += int(q.scalar().toLongLong());
                });
            };
            const StoredOf byMark = [&](const QString& commit) { return markStored(check, commit); };
            // What the network still holds arrives before the check.
            Figures f = run(proxy.connectionString(scratch.conn()), work.path(), o, 0, fault, check, byMark,
                            [&] { proxy.deliverEverything(); });
            f.faults = proxy.commitsCut() + kills + drops + crashes;
            f.crashes = crashes;
            print(out, QStringLiteral("PostgreSQL"), o, f);
            out << "  (COMMITs met by a fault " << proxy.commitsCut() << " of " << proxy.commitsSeen() << ": answer lost "
                << proxy.commitsFaulted(CommitFault::AnswerLost) << ", late " << proxy.commitsFaulted(CommitFault::Late)
                << ", held " << proxy.commitsFaulted(CommitFault::Held) << ", answer held "
                << proxy.commitsFaulted(CommitFault::AnswerHeld) << ", lost " << proxy.commitsFaulted(CommitFault::CommitLost)
                << "; sessions ended " << kills << ", all connections dropped " << drops << " times)\n";
        }
    } catch (const std::exception& e) {
        err << "bench_save_probe: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
