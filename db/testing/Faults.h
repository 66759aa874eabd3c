// Real faults for tests and probes of what happens when a COMMIT's answer is
// lost or the server goes away.
//
// PostgreSQL: PgFaultProxy, a TCP proxy between the client (libpq) and the
// server on loopback. It forwards both ways and reads the client's simple
// queries; it can cut a connection right after passing a COMMIT on to the
// server (the server commits, its answer never reaches the client), and it can
// play a server that is down (every connection closed, new ones refused).
//
// SQLite: loseCommitAnswers makes a connection report an error for COMMITs
// that SQLite has carried out all the same: the write-ahead log hook, which
// runs after a transaction has been committed, answers with an I/O error.
#pragma once
#include <QString>

#include <atomic>
#include <memory>

namespace vln::db {
class Database;
}

namespace vln::dbtest {

// Where a COMMIT's answer goes missing.
enum class CommitFault {
    AnswerLost, // the transaction is committed, the client hears nothing
    CommitLost, // the COMMIT never takes effect, the client hears nothing
};

// SQLite: the COMMIT after `skip` further ones on db (that write) fails with
// the fault: AnswerLost through the write-ahead log hook (an I/O error after
// the commit), CommitLost through the commit hook (the COMMIT turns into a
// rollback). Either way the transaction is over when the error arrives.
void failNextCommit(vln::db::Database& db, CommitFault fault, int skip = 0);

// From now on every n-th COMMIT that writes on db reports SQLITE_IOERR after it
// was committed (n = 0: none). A test hook: it replaces the connection's
// automatic checkpoint, which it does itself. Returns the counter of answers
// lost so far (owned by the connection's hook; valid while db is open).
const std::atomic<int>* loseCommitAnswers(vln::db::Database& db, int every);

class PgFaultProxy {
public:
    // Listens on 127.0.0.1, on the first free port from firstPort to
    // firstPort + 8, and forwards to 127.0.0.1:serverPort. Throws
    // std::runtime_error when no port is free.
    PgFaultProxy(int serverPort, int firstPort);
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
    // Once: the COMMIT after `skip` further ones is passed on and the
    // connection cut (AnswerLost), or the connection is cut in its place
    // (CommitLost). With downAfter the proxy is down from that moment on.
    void cutNextCommit(CommitFault fault, int skip = 0, bool downAfter = false);
    // Down: close every connection now and refuse new ones; up again: forward.
    void setDown(bool down);
    // Close every connection now (a network drop), whatever is in flight.
    void dropAll();

    int commitsSeen() const;
    int commitsCut() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace vln::dbtest
