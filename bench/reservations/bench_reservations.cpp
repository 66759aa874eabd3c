// bench_receiving: arrival-number reservations per second with 1 and 8 desks
// reserving at once for the same market and day, on SQLite (a new file in a
// temporary folder) and on PostgreSQL (a throw-away schema), each desk a thread
// with its own data module and connection.
//
//   bench_receiving [--seconds N] [--pg "<connection string>"]
//
// On each backend the same work is also done by a bare transaction of
// statements prepared once per connection straight on QtSql (begin, lock,
// read the largest number, insert the placeholder, commit), in the same run;
// the ratio data module / bare is printed (goal on PostgreSQL with 8 desks: at
// least 0.5). On SQLite the bare transaction also runs with
// synchronous=NORMAL, to show what FULL (in use) costs. Without --pg the PostgreSQL run uses VLN_TEST_PG_CONN and is
// skipped when that is not set either. Every run also checks that no number
// was handed out twice.
#include "receiving/datamodule/udmIpHa.h"

#include "bench/support/DeskModule.h"
#include "bench/support/PgScratchSchema.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

#include <atomic>
#include <cstdio>
#include <latch>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct RunResult {
    qint64 reservations = 0;
    qint64 failures = 0;
    double seconds = 0;
};

// Reservations per day stay below the fruit market's limit of 4999.
constexpr qint64 kPerDay = 4000;

// One worker per desk: each sets itself up, waits at the latch for the others
// and works until the time is up; the counts and the time measured.
template <class Worker>
RunResult timedRun(int desks, double seconds, Worker&& work)
{
    std::atomic<qint64> total{0}, failures{0};
    std::latch ready(desks + 1);
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < desks; ++i)
        threads.emplace_back([&, i] { work(i, ready, stop, total, failures); });
    ready.arrive_and_wait();
    QElapsedTimer timer;
    timer.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(qint64(seconds * 1000)));
    stop = true;
    for (auto& t : threads)
        t.join();
    return RunResult{total.load(), failures.load(), timer.nsecsElapsed() / 1e9};
}

RunResult runDesks(const QString& connStr, const QString& workDir, int desks, double seconds, int runNo)
{
    const QDate base(2030 + runNo, 1, 1);
    return timedRun(desks, seconds, [&](int, std::latch& ready, const std::atomic<bool>& stop,
                                         std::atomic<qint64>& total, std::atomic<qint64>& failures) {
        TdmIpHa dm(vln::bench::deskOptions(workDir));
        const bool ok = vln::bench::connectDesk(dm, connStr);
        ready.arrive_and_wait();
        while (ok && !stop.load()) {
            const QString day = base.addDays(int(total.load() / kPerDay)).toString(QStringLiteral("yyyyMMdd"));
            TCMResult r;
            dm.ReserveInWareNo(day, r);
            if (r.Code == 1) {
                ++total;
                dm.PendingInWareNo = 0;
            } else {
                ++failures;
            }
        }
    });
}

// The baseline: the reservation's statements prepared once per connection and
// run straight on QtSql, no data module and no database layer in between.
// With syncNormal the SQLite connections run with synchronous=NORMAL (what a
// committed reservation costs with FULL, the setting in use, shows beside it).
RunResult runBare(const QString& connStr, const QString& workDir, int desks, double seconds, int runNo,
                  bool syncNormal = false)
{
    const QDate base(2030 + runNo, 1, 1);
    return timedRun(desks, seconds, [&](int i, std::latch& ready, const std::atomic<bool>& stop,
                                         std::atomic<qint64>& total, std::atomic<qint64>& failures) {
        vln::db::Database db;  // connection set-up only
        bool ok = true;
        try {
            db.open(connStr, QStringLiteral("bench_bare_%1").arg(i), workDir);
            if (syncNormal)
                db.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        } catch (const vln::db::DbError&) {
            ok = false;
        }
        const bool pg = db.backend() == vln::db::Backend::PostgreSQL;
        {
            QSqlDatabase sql = db.sql();
            QSqlQuery begin(sql), commit(sql), rollback(sql), lock(sql), next(sql), ins(sql);
            if (ok) {
                lock.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(:KEY))"));
                next.prepare(QStringLiteral("SELECT COALESCE(MAX(IN_WARE_NO), 0) + 1 FROM SBBINWAT "
                                            "WHERE PLACE_CD = :PLACE_CD AND DT_IN_WARE = :DT_IN_WARE"));
                ins.prepare(QStringLiteral("INSERT INTO SBBINWAT (PLACE_CD, DT_IN_WARE, IN_WARE_NO, SHIP_CD, "
                                           "TOT_IN_QTY, DSTR_AMT, REG_SABUN) VALUES (:PLACE_CD, :DT_IN_WARE, "
                                           ":IN_WARE_NO, '000000', 0, 0, '02000001')"));
            }
            ready.arrive_and_wait();
            while (ok && !stop.load()) {
                const QDate day = base.addDays(int(total.load() / kPerDay));
                bool done = begin.exec(pg ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
                if (done && pg) {
                    lock.bindValue(QStringLiteral(":KEY"), QStringLiteral("SBBINWAT/01/") + day.toString(QStringLiteral("yyyyMMdd")));
                    done = lock.exec();
                    lock.finish();
                }
                qint64 n = 0;
                if (done) {
                    next.bindValue(QStringLiteral(":PLACE_CD"), QStringLiteral("01"));
                    next.bindValue(QStringLiteral(":DT_IN_WARE"), day);
                    done = next.exec() && next.next();
                    n = done ? next.value(0).toLongLong() : 0;
                    next.finish();
                }
                if (done) {
                    ins.bindValue(QStringLiteral(":PLACE_CD"), QStringLiteral("01"));
                    ins.bindValue(QStringLiteral(":DT_IN_WARE"), day);
                    ins.bindValue(QStringLiteral(":IN_WARE_NO"), n);
                    done = ins.exec() && commit.exec(QStringLiteral("COMMIT"));
                }
                if (done) {
                    ++total;
                } else {
                    rollback.exec(QStringLiteral("ROLLBACK"));
                    ++failures;
                }
            }
        }
    });
}

// Arrival numbers of the runs, each exactly once per market and day.
bool numbersUnique(vln::db::Database& db)
{
    vln::db::Query q(db, QStringLiteral("SELECT COUNT(*) FROM (SELECT DT_IN_WARE, COUNT(*) AS N, MAX(IN_WARE_NO) AS M "
                                        "FROM SBBINWAT GROUP BY DT_IN_WARE) x WHERE x.N <> x.M"));
    return q.scalar().toInt() == 0;
}

void report(QTextStream& out, const QString& backend, const QString& who, int desks, const RunResult& r, bool unique)
{
    out << QStringLiteral("%1  %2  %3 desk(s)  %4 reservations in %5 s  %6 per second  failures %7  numbers %8\n")
               .arg(backend, -10)
               .arg(who, -11)
               .arg(desks)
               .arg(r.reservations, 7)
               .arg(r.seconds, 0, 'f', 2)
               .arg(r.reservations / r.seconds, 8, 'f', 0)
               .arg(r.failures)
               .arg(unique ? QStringLiteral("unique") : QStringLiteral("DUPLICATED"));
    out.flush();
}

// Runs the data module and the bare baseline with the same desks in turns
// (five slices each, alternating, so that a change of load on the machine
// meets both alike), and prints both and their ratio.
bool compare(QTextStream& out, vln::db::Database& check, const QString& backend, const QString& connStr,
             const QString& workDir, int desks, double seconds, int& runNo)
{
    constexpr int kSlices = 5;
    const bool sqlite = backend == QLatin1String("SQLite");
    RunResult dm, bare, normal;
    bool dmUnique = true, bareUnique = true;
    auto add = [](RunResult& sum, const RunResult& r) {
        sum.reservations += r.reservations;
        sum.failures += r.failures;
        sum.seconds += r.seconds;
    };
    for (int slice = 0; slice < kSlices; ++slice) {
        add(dm, runDesks(connStr, workDir, desks, seconds / kSlices, runNo++));
        dmUnique = numbersUnique(check) && dmUnique;
        add(bare, runBare(connStr, workDir, desks, seconds / kSlices, runNo++));
        bareUnique = numbersUnique(check) && bareUnique;
        if (sqlite) {
            add(normal, runBare(connStr, workDir, desks, seconds / kSlices, runNo++, true));
            bareUnique = numbersUnique(check) && bareUnique;
        }
    }
    report(out, backend, QStringLiteral("data module"), desks, dm, dmUnique);
    report(out, backend, QStringLiteral("bare"), desks, bare, bareUnique);
    const double ratio = bare.reservations > 0 ? (dm.reservations / dm.seconds) / (bare.reservations / bare.seconds) : 0;
    out << QStringLiteral("%1  %2 desk(s)  data module / bare = %3\n").arg(backend, -10).arg(desks).arg(ratio, 0, 'f', 2);
    if (sqlite && normal.reservations > 0) {
        report(out, backend, QStringLiteral("bare NORMAL"), desks, normal, bareUnique);
        out << QStringLiteral("%1  %2 desk(s)  synchronous FULL / NORMAL = %3\n")
                   .arg(backend, -10)
                   .arg(desks)
                   .arg((bare.reservations / bare.seconds) / (normal.reservations / normal.seconds), 0, 'f', 2);
    }
    out.flush();
    return dmUnique && bareUnique;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    double seconds = 3;
    QString pg = qEnvironmentVariable("VLN_TEST_PG_CONN");
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--seconds") && i + 1 < args.size())
            seconds = args[++i].toDouble();
        else if (args[i] == QLatin1String("--pg") && i + 1 < args.size())
            pg = args[++i];
        else {
            err << "usage: bench_receiving [--seconds N] [--pg \"<connection string>\"]\n";
            return 2;
        }
    }
    vln::setMessageHandler([&](const vln::MsgRequest& r) {
        static std::mutex mu;
        std::lock_guard<std::mutex> g(mu);
        err << "message: " << r.text << "\n";
        err.flush();
        return int(vln::MsgOk);
    });

    QTemporaryDir work;
    const QList<int> deskCounts = {1, 8};
    int runNo = 0;
    bool allUnique = true;
    try {
        // SQLite: one file shared by the desks.
        const QString sqlite = QStringLiteral("Provider=SQLite;Data Source=%1").arg(work.filePath(QStringLiteral("bench.db")));
        vln::db::Database check;
        vln::db::OpenOptions create;
        create.createMissingFile = true;
        check.open(sqlite, QStringLiteral("bench_check"), work.path(), create);
        for (int desks : deskCounts)
            allUnique = compare(out, check, QStringLiteral("SQLite"), sqlite, work.path(), desks, seconds, runNo)
                && allUnique;
        check.close();

        if (pg.isEmpty()) {
            out << "PostgreSQL  skipped (no --pg and no VLN_TEST_PG_CONN)\n";
        } else {
            const vln::bench::PgScratchSchema schema(pg, QStringLiteral("bench_%1").arg(QCoreApplication::applicationPid()), true);
            {
                vln::db::Database db;
                db.open(schema.conn(), QStringLiteral("bench_pg"), QString());
                for (int desks : deskCounts)
                    allUnique = compare(out, db, QStringLiteral("PostgreSQL"), schema.conn(), work.path(), desks, seconds, runNo)
                        && allUnique;
            }
        }
    } catch (const vln::db::DbError& e) {
        err << "bench_receiving: " << e.message() << "\n";
        return 1;
    }
    return allUnique ? 0 : 1;
}
