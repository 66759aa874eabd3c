// Real faults for tests and probes of what happens when a COMMIT's answer is
// lost or the server goes away.
//
// PostgreSQL: PgFaultProxy, a TCP proxy between the client (libpq) and the
// server on loopback. It forwards both ways and reads the client's simple
// queries; it can cut a connection right after passing a COMMIT on to the
// server (the server commits, its answer never reaches the client), cut it in
// place of the COMMIT, cut the client and deliver its COMMIT later (a COMMIT
// still in flight when the client has given up), hold a COMMIT or its answer
// with the client still connected and waiting (a network that stops carrying
// the connection), and it can play a server that is down (every connection
// closed, new ones refused).
//
// SQLite: loseCommitAnswers makes a connection report an error for COMMITs
// that SQLite has carried out all the same: the write-ahead log hook, which
// runs after a transaction has been committed, answers with an I/O error.
// damageTables damages the file under the connections (a failing disk): their
// reads of those tables fail.
#pragma once
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace vln::db {
class Database;
}

namespace vln::dbtest {

// Where a COMMIT's answer goes missing.
enum class CommitFault {
    AnswerLost, // the transaction is committed, the client hears nothing
    CommitLost, // the COMMIT never takes effect, the client hears nothing
    // PostgreSQL only:
    Late,       // the client is cut at once; the COMMIT reaches the server
                // later (setLateDelay), unless its session was ended first
    Held,       // the COMMIT is held on its way, the client stays connected
                // and hears nothing; the server's session stays inside its
                // transaction (holding its locks) until releaseHeld()
    AnswerHeld, // the COMMIT reaches the server (it commits), its answer is
                // held, the client stays connected and hears nothing
};

// Whether the fault needs a network between desk and database (PostgreSQL).
inline bool NeedsNetwork(CommitFault f) { return f != CommitFault::AnswerLost && f != CommitFault::CommitLost; }

// Every fault with whether the transaction is stored when it strikes.
struct CommitFaultCase {
    CommitFault fault;
    bool committed;
};
inline constexpr CommitFaultCase kEveryCommitFault[] = {{CommitFault::AnswerLost, true}, {CommitFault::CommitLost, false},
                                                        {CommitFault::Late, false},      {CommitFault::Held, false},
                                                        {CommitFault::AnswerHeld, true}};

// SQLite: the COMMIT after `skip` further ones on db (that write) fails with
// the fault (AnswerLost or CommitLost; the network's faults throw): AnswerLost through the write-ahead log hook (an I/O error after
// the commit), CommitLost through the commit hook (the COMMIT turns into a
// rollback). Either way the transaction is over when the error arrives.
// AnswerLost runs meanwhile (if any) after the commit, once the write lock is
// free and before the error reaches the desk: another desk's write while the
// answer is on its way.
void failNextCommit(vln::db::Database& db, CommitFault fault, int skip = 0, std::function<void()> meanwhile = {});

// From now on every n-th COMMIT that writes on db reports SQLITE_IOERR after it
// was committed (n = 0: none). A test hook: it replaces the connection's
// automatic checkpoint, which it does itself. Returns the counter of answers
// lost so far (owned by the connection's hook; valid while db is open).
const std::atomic<int>* loseCommitAnswers(vln::db::Database& db, int every);

// SQLite: the root page of each table is overwritten in the database file,
// as a failing disk leaves it, after db has moved the journal into the file
// (no other connection may be reading meanwhile); db then writes once, so
// that every connection drops the pages it holds. From then on every read of
// those tables fails ("database disk image is malformed"). Throws DbError.
void damageTables(vln::db::Database& db, const QStringList& tables);

class PgFaultProxy {
public:
    // Listens on 127.0.0.1, on the first free port from firstPort to
    // firstPort + 8, and forwards to 127.0.0.1:serverPort. Throws
    // std::runtime_error when no port is free.
    PgFaultProxy(int serverPort, int firstPort);
    // In front of the server that serverConnection names, from the port in
    // VLN_TEST_PROXY_PORT on (set it where test runs share a machine), else
    // from defaultFirstPort.
    explicit PgFaultProxy(const QString& serverConnection, int defaultFirstPort = 55521);
    ~PgFaultProxy();
    PgFaultProxy(const PgFaultProxy&) = delete;
    PgFaultProxy& operator=(const PgFaultProxy&) = delete;

    int port() const;
    // base ("Provider=PostgreSQL;Data Source=127.0.0.1:<port>/db;...") with the
    // proxy's port in place of the server's.
    QString connectionString(const QString& base) const;
    // The server's port named by a PostgreSQL connection string (0 if none).
    static int serverPortOf(const QString& connectionString);

    // Cut the connection after passing on every n-th COMMIT, counted over all
    // connections (0: never).
    void cutAfterCommit(int every);
    // Once: the COMMIT after `skip` further ones meets the fault: passed on
    // and the connection cut (AnswerLost), the connection cut in its place
    // (CommitLost), delivered late (Late), held or its answer held (Held,
    // AnswerHeld). With downAfter the proxy is down from that moment on.
    void cutNextCommit(CommitFault fault, int skip = 0, bool downAfter = false);
    // Every n-th COMMIT, counted over all connections, meets the next of the
    // faults in turn (every 0: none; replaces cutAfterCommit).
    void faultEveryCommit(std::vector<CommitFault> faults, int every);
    // How late a Late COMMIT reaches the server: a delay drawn from minMs to
    // maxMs (2000 ms by default).
    void setLateDelay(int minMs, int maxMs);
    // What is held goes on its way: a held COMMIT to the server (where a
    // session ended meanwhile no longer commits it), a held answer to the
    // client (when it still listens).
    void releaseHeld();
    // COMMITs or answers held now, and Late COMMITs not yet delivered.
    int held() const;
    int lateInFlight() const;
    // Releases what is held and waits until nothing is held or late any more
    // and the server has had a moment to act on it; false when that took
    // longer than timeoutMs.
    bool deliverEverything(int timeoutMs = 10000);
    // From now on nothing the server sends reaches the clients (a network
    // that stops carrying the server's answers, each client still connected
    // and waiting), until holdEveryAnswer(false) passes it all on.
    void holdEveryAnswer(bool hold);
    // Down: close every connection now and refuse new ones; up again: forward.
    void setDown(bool down);
    // Close every connection now (a network drop), whatever is in flight.
    void dropAll();

    int commitsSeen() const;
    int commitsCut() const;
    // COMMITs that met this fault so far.
    int commitsFaulted(CommitFault fault) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The COMMIT of db after `skip` further ones is committed, and its answer
// reaches the desk only after `meanwhile` (another desk's write) has run.
// PostgreSQL (db connected through proxy): the proxy holds the answer, and
// meanwhile runs from the thread's events while the desk waits for it (a desk
// processes them while it waits). SQLite (no proxy): the answer is lost after
// the commit (failNextCommit), and meanwhile runs then. Keep the object until
// that COMMIT is over.
class AnswerHeldWhile {
public:
    AnswerHeldWhile(vln::db::Database& db, PgFaultProxy* proxy, std::function<void()> meanwhile, int skip = 0);
    ~AnswerHeldWhile();
    AnswerHeldWhile(const AnswerHeldWhile&) = delete;
    AnswerHeldWhile& operator=(const AnswerHeldWhile&) = delete;

private:
    std::unique_ptr<QTimer> m_whileHeld;
};

} // namespace vln::dbtest
