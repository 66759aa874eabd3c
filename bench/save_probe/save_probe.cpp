// bench_save_probe: desks in processes of their own (vln_save_desk probe) register
// new sheets and save each once more after a change, pressing F5 again after a
// failure as a clerk would, while faults are injected; then the database is
// checked. A probe run by hand, not a test.
//
//   bench_save_probe [--desks N] [--sheets M] [--writers W] [--lose-every K] [--kill-ms T]
//                    [--answer-ms A] [--late-ms MIN,MAX] [--crash-every C] [--slow-every S]
//                    [--bound-s B] [--pg "<connection string>" | --pg-cluster PORT]
//
// SQLite: every K-th COMMIT of each desk loses its answer after it was
// committed (the write-ahead log hook). PostgreSQL (--pg, or VLN_TEST_PG_CONN,
// or a throw-away cluster with fsync on at PORT; a scratch schema is created
// and dropped): the desks connect through a proxy that meets every K-th
// COMMIT with the next fault in turn - its answer lost after it committed,
// delivered late (MIN to MAX ms, 200 to 2500 by default) after the desk was
// cut, held on the network with the desk waiting, its answer held so, the
// COMMIT lost - and every T ms one desk's server session is ended
// (pg_terminate_backend), every fifth time instead every connection through
// the proxy is dropped at once; every fourth time what the proxy holds goes
// on its way. On a cluster of its own (--pg-cluster) every C-th of these
// faults (8 by default, 0: never) is a crash instead: right after a COMMIT
// was lost on the network the server is stopped at once (an immediate stop,
// as a power cut or the out-of-memory killer stops it) and started again, and
// the desks go on.
// A desk waits at most A ms (1000 by default) for a COMMIT's answer, and runs
// events while it waits, as its window would: every 50 to 100 ms a read of a
// producer-list page on its own connection, and at every S-th save's COMMIT
// (4 by default, 0: never) a slow event that takes about what is left of the
// bound, so that answers arrive at the bound while it runs.
// Beside them W second desks (vln_save_desk writer, 1 by default) keep loading
// the same sheets and saving a changed freight, through the same faults.
// A desk still running B s after the start (600 by default) is killed, a
// second desk 60 s after it was told to stop: reported as hung.
// Printed per backend: saves told as stored, failed, refused, unknown; faults
// injected; sheets lost (told stored, missing or not as told), duplicated (one
// sheet stored twice), inconsistent (header totals not the sums of the lines),
// reservations left behind, sheets given up; every COMMIT whose answer a desk
// did not hear (the reservation's or the save's), by its transaction: what the
// desk was told against what is stored (its mark in VLN_COMMIT_MARK, read
// straight from the table); every save's COMMIT, told against stored by a row
// its transaction wrote (VLN_PROBE_SAVE); the reads run from events during
// the waits (in a COMMIT's wait), refused as "connection busy" or failed
// otherwise; and the desks killed. Exit status 3 when a desk was told
// otherwise than stored or had to be killed.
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

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

namespace {

// COMMITs told against stored: by the layer's mark (those whose answer a desk
// did not hear) or by the row of a save's transaction (every save's).
struct Tally {
    int count = 0, storedAsTold = 0, notStoredAsTold = 0;
    int toldStoredNot = 0, toldNotStored = 0, toldUnsure = 0; // told otherwise than stored
    int unknownFirst = 0, leftUnknown = 0;
    int toldOtherwise() const { return toldStoredNot + toldNotStored + toldUnsure; }
};

struct Figures {
    int saved = 0, failed = 0, refused = 0, unknown = 0, gaveUp = 0;
    int faults = 0, lost = 0, duplicated = 0, inconsistent = 0, placeholders = 0, told = 0;
    // The second desks' saves.
    int writerSaved = 0, writerFailed = 0, writerRefused = 0, writerUnknown = 0;
    Tally unheard; // COMMITs whose answer a desk did not hear, by their mark
    Tally saves;   // every save's COMMIT, by its row
    int storedUntold = 0; // a save's row stored, nothing told of it (its desk killed)
    // The COMMITs told otherwise than stored, by what was told and stored.
    std::map<QString, QStringList> toldOtherwise;
    // Reads from the desks' events during their waits.
    int reads = 0, readsInCommit = 0, readsRan = 0, readsBusy = 0, readsFailed = 0, slowEvents = 0;
    QStringList readFailures; // the desks' first texts of reads that failed otherwise
    QStringList killed;
    int crashes = 0;
    qint64 ms = 0;
};

struct Options {
    int desks = 6, sheets = 20, writers = 1, loseEvery = 7, killMs = 700, answerMs = 1000, lateMin = 200, lateMax = 2500;
    int crashEvery = 8, slowEvery = 4, boundS = 600;
};

// Whether the transaction of a COMMIT is stored: 1 yes, 0 no, -1 the database
// cannot say.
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

// What a desk was told of one COMMIT: first and last (1 stored, 0 not
// stored, -1 not found out), and the text it was told first.
struct Told {
    int first = 0, last = 0;
    QString text;
};

// The COMMITs told against stored, into t; each told otherwise into cases,
// under what it was told and what is stored.
void tally(const std::map<QString, Told>& told, const StoredOf& storedOf, const QString& kind, Tally& t,
           std::map<QString, QStringList>& cases)
{
    auto said = [](int v) { return v > 0 ? QStringLiteral("stored") : v == 0 ? QStringLiteral("not stored") : QStringLiteral("unknown"); };
    for (const auto& [id, toldAs] : told) {
        ++t.count;
        if (toldAs.first < 0)
            ++t.unknownFirst;
        if (toldAs.last < 0) {
            ++t.leftUnknown;
            continue;
        }
        const int stored = storedOf(id);
        if (stored == toldAs.last) {
            ++(stored ? t.storedAsTold : t.notStoredAsTold);
            continue;
        }
        ++(stored < 0 ? t.toldUnsure : toldAs.last ? t.toldStoredNot : t.toldNotStored);
        cases[QStringLiteral("%1 told %2%3, %4%5")
                  .arg(kind, said(toldAs.last),
                       toldAs.first != toldAs.last ? QStringLiteral(" (at first %1)").arg(said(toldAs.first)) : QString(),
                       stored < 0 ? QStringLiteral("the database cannot say") : said(stored),
                       toldAs.text.isEmpty() ? QString() : QStringLiteral(" (\"%1\")").arg(toldAs.text))]
            << id;
    }
}

// Runs the desks on conn; fault() is called every killMs while they run.
// settle() runs once the desks are done, before the database is checked.
Figures run(const QString& conn, const QString& folder, const Options& o, int loseEvery,
            const std::function<void()>& fault, vln::db::Database& check, const StoredOf& storedOf,
            const std::function<void()>& settle = {})
{
    Figures f;
    // Every save's transaction writes its row here before its COMMIT.
    check.exec(QStringLiteral("CREATE TABLE VLN_PROBE_SAVE (ID VARCHAR(40) NOT NULL PRIMARY KEY)"));
    QElapsedTimer t;
    t.start();
    const QString stop = QDir(folder).filePath(QStringLiteral("stop"));
    QFile::remove(stop);
    struct Desk {
        std::unique_ptr<QProcess> p;
        QString name;
    };
    std::vector<Desk> desks, writers;
    auto start = [&](std::vector<Desk>& to, const QString& name, const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(VLN_SAVE_DESK), args);
        p->waitForStarted();
        to.push_back(Desk{std::move(p), name});
    };
    for (int i = 1; i <= o.desks; ++i)
        start(desks, QStringLiteral("desk %1").arg(i),
              {QStringLiteral("probe"), conn, folder, QString::number(i), QString::number(o.sheets),
               QString::number(loseEvery), QStringLiteral("15000"), QString::number(o.answerMs),
               QString::number(o.slowEvery)});
    for (int i = 1; i <= o.writers; ++i)
        start(writers, QStringLiteral("second desk %1").arg(1000 + i),
              {QStringLiteral("writer"), conn, folder, QString::number(1000 + i), QString::number(loseEvery),
               QString::number(o.answerMs), QString::number(o.slowEvery)});
    auto running = [](const std::vector<Desk>& ds) {
        for (auto& d : ds)
            if (d.p->state() != QProcess::NotRunning)
                return true;
        return false;
    };
    // A desk that does not finish in time hangs: it is killed and reported.
    auto killRunning = [&](std::vector<Desk>& ds) {
        for (auto& d : ds) {
            if (d.p->state() == QProcess::NotRunning)
                continue;
            d.p->kill();
            d.p->waitForFinished(5000);
            f.killed << d.name;
        }
    };
    QElapsedTimer tick;
    tick.start();
    const qint64 bound = qint64(o.boundS) * 1000;
    qint64 stoppedAt = -1;
    while (running(desks) || running(writers)) {
        if (stoppedAt < 0 && (!running(desks) || t.elapsed() > bound)) {
            QFile(stop).open(QIODevice::WriteOnly); // the second desks finish their round and stop
            stoppedAt = t.elapsed();
        }
        if (t.elapsed() > bound)
            killRunning(desks);
        if (stoppedAt >= 0 && t.elapsed() > stoppedAt + 60000)
            killRunning(writers);
        for (auto* ds : {&desks, &writers})
            for (auto& d : *ds)
                d.p->waitForFinished(10);
        if (fault && tick.elapsed() >= o.killMs) {
            fault();
            tick.restart();
        }
    }
    f.ms = t.elapsed();
    if (settle)
        settle();
    std::map<QString, double> told; // vehicle -> quantity total told stored
    std::map<QString, Told> commits, saves; // by mark, by the save's row
    // What one desk printed: "commit <mark> <told>", "save <row> <told> [<code>
    // <text>]", its counts of reads so far ("reads ..."; a desk killed has
    // printed its last), and its own outcome lines.
    auto readOutput = [&](QProcess& p) {
        p.waitForFinished(1000);
        QStringList reads;
        for (const QString& raw : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            const QStringList w = line.split(QLatin1Char(' '));
            if (w.size() == 3 && w[0] == QLatin1String("commit")) {
                auto [it, isNew] = commits.try_emplace(w[1], Told{w[2].toInt(), w[2].toInt(), QString()});
                it->second.last = w[2].toInt();
            } else if (w.size() >= 3 && w[0] == QLatin1String("save")) {
                auto [it, isNew] = saves.try_emplace(w[1], Told{w[2].toInt(), w[2].toInt(), line.section(QLatin1Char(' '), 4)});
                it->second.last = w[2].toInt();
            } else if (w.size() >= 7 && w[0] == QLatin1String("reads")) {
                reads = w;
            } else if (w.size() == 5 && w[0] == QLatin1String("writer")) {
                f.writerSaved += w[1].toInt();
                f.writerFailed += w[2].toInt();
                f.writerRefused += w[3].toInt();
                f.writerUnknown += w[4].toInt();
            } else if (w.size() == 4 && w[0] == QLatin1String("ok")) {
                told[w[1]] = w[3].toDouble();
            } else if (w.size() == 2 && w[0] == QLatin1String("gaveup")) {
                ++f.gaveUp;
            } else if (w.size() == 6 && w[0] == QLatin1String("outcomes")) {
                f.saved += w[1].toInt();
                f.failed += w[2].toInt();
                f.refused += w[3].toInt();
                f.unknown += w[4].toInt();
                f.faults += w[5].toInt();
            }
        }
        if (reads.isEmpty())
            return;
        f.reads += reads[1].toInt();
        f.readsInCommit += reads[2].toInt();
        f.readsRan += reads[3].toInt();
        f.readsBusy += reads[4].toInt();
        f.readsFailed += reads[5].toInt();
        f.slowEvents += reads[6].toInt();
        if (const QString text = reads.mid(7).join(QLatin1Char(' ')); !text.isEmpty() && !f.readFailures.contains(text))
            f.readFailures << text;
    };
    for (auto* ds : {&writers, &desks})
        for (auto& d : *ds)
            readOutput(*d.p);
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
    tally(commits, storedOf, QStringLiteral("unheard COMMITs"), f.unheard, f.toldOtherwise);
    // Every save's COMMIT, by the row its transaction wrote.
    std::set<QString> rows;
    vln::db::readReconnecting(check, [&] {
        rows.clear();
        vln::db::Query stored(check, QStringLiteral("SELECT ID FROM VLN_PROBE_SAVE"));
        stored.exec();
        while (stored.next())
            rows.insert(stored.text(0));
    });
    tally(saves, [&](const QString& id) { return rows.count(id) ? 1 : 0; }, QStringLiteral("saves"), f.saves, f.toldOtherwise);
    for (const QString& id : rows)
        f.storedUntold += saves.count(id) ? 0 : 1;
    return f;
}

void printTally(QTextStream& out, const Tally& t)
{
    out << "told stored and stored " << t.storedAsTold << ", told not stored and not stored " << t.notStoredAsTold
        << ", told otherwise than stored " << t.toldOtherwise() << " (told stored, not stored " << t.toldStoredNot
        << "; told not stored, stored " << t.toldNotStored << "; the database cannot say " << t.toldUnsure
        << "); told unknown at first " << t.unknownFirst << " (left unknown " << t.leftUnknown << ")";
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
        << "  COMMITs whose answer a desk did not hear " << f.unheard.count << " (by the mark in VLN_COMMIT_MARK): ";
    printTally(out, f.unheard);
    out << "\n  every save's COMMIT " << f.saves.count << " (by the row its transaction wrote): ";
    printTally(out, f.saves);
    out << "; stored with nothing told of it " << f.storedUntold << "\n"
        << "  reads from events during the desks' waits " << f.reads << " (in a COMMIT's wait " << f.readsInCommit
        << "; slow events " << f.slowEvents << ", answer bound " << o.answerMs << " ms): ran " << f.readsRan
        << ", refused as connection busy " << f.readsBusy << ", failed otherwise " << f.readsFailed
        << (f.readFailures.isEmpty() ? QString() : QStringLiteral(" (\"%1\")").arg(f.readFailures.join(QStringLiteral("\", \""))))
        << "\n"
        << "  desks killed (hung) " << f.killed.size() << (f.killed.isEmpty() ? QString() : QStringLiteral(": ") + f.killed.join(QStringLiteral(", ")))
        << "\n";
    if (f.crashes > 0)
        out << "  server crashes (immediate stop and restart, each right after a COMMIT lost on the network) "
            << f.crashes << "\n";
    out.flush();
}

// The COMMITs told otherwise than stored, grouped by what was told and is
// stored (the first few of each).
void printCases(QTextStream& out, const Figures& f)
{
    const int shown = 12;
    for (const auto& [what, ids] : f.toldOtherwise)
        out << "  told otherwise " << ids.size() << ": " << what << ": " << ids.mid(0, shown).join(QStringLiteral(", "))
            << (ids.size() > shown ? QStringLiteral(" and %1 more").arg(ids.size() - shown) : QString()) << "\n";
    out.flush();
}

// A run with a desk told otherwise than stored, or a desk that hung.
bool faulty(const Figures& f)
{
    return f.unheard.toldOtherwise() > 0 || f.saves.toldOtherwise() > 0 || !f.killed.isEmpty();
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
    const std::pair<const char*, int*> numbers[] = {
        {"--desks", &o.desks},           {"--sheets", &o.sheets},         {"--writers", &o.writers},
        {"--lose-every", &o.loseEvery},  {"--kill-ms", &o.killMs},        {"--answer-ms", &o.answerMs},
        {"--crash-every", &o.crashEvery}, {"--slow-every", &o.slowEvery}, {"--bound-s", &o.boundS},
        {"--pg-cluster", &clusterPort}};
    for (int i = 1; i < a.size(); i += 2) {
        const QString k = a[i], v = i + 1 < a.size() ? a[i + 1] : QString();
        const auto number = std::find_if(std::begin(numbers), std::end(numbers),
                                         [&](const auto& n) { return k == QLatin1String(n.first); });
        bool ok = i + 1 < a.size();
        if (ok && number != std::end(numbers)) {
            *number->second = v.toInt(&ok);
            ok = ok && *number->second >= 0;
        } else if (ok && k == QLatin1String("--late-ms") && v.contains(QLatin1Char(','))) {
            o.lateMin = v.section(QLatin1Char(','), 0, 0).toInt();
            o.lateMax = v.section(QLatin1Char(','), 1, 1).toInt();
        } else if (ok && k == QLatin1String("--pg")) {
            pg = v;
        } else {
            ok = false;
        }
        if (!ok) {
            err << "usage: bench_save_probe [--desks N] [--sheets M] [--writers W] [--lose-every K] [--kill-ms T]\n"
                   "                        [--answer-ms A] [--late-ms MIN,MAX] [--crash-every C] [--slow-every S]\n"
                   "                        [--bound-s B] [--pg \"<conn>\" | --pg-cluster PORT]\n";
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
    bool bad = false; // a desk told otherwise than stored, or hung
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
            printCases(out, f);
            bad = faulty(f);
        }
        if (pg.isEmpty()) {
            out << "PostgreSQL: skipped (no --pg and no VLN_TEST_PG_CONN)\n";
            return bad ? 3 : 0;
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
            printCases(out, f);
            bad = bad || faulty(f);
        }
    } catch (const std::exception& e) {
        err << "bench_save_probe: " << e.what() << "\n";
        return 1;
    }
    return bad ? 3 : 0;
}
