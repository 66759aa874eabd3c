// One database connection of a deliverable, opened from an ADO-style
// connection string (see ConnectionString.h).
//
// Each connection has its own QSqlDatabase connection name. close() (also run
// by the destructor) closes the connection and removes it with
// QSqlDatabase::removeDatabase; every Query on it must be gone by then. A
// library that opens a connection closes it before it returns to its caller.
//
// SQLite: WAL journal with synchronous=FULL (a committed transaction survives
// a power cut), a busy timeout, LIKE case-sensitive, the helper and stand-in
// functions registered on the connection. A missing file is an error unless
// OpenOptions::createMissingFile allows creating it; a database without tables
// gets the schema (and, unless switched off, the demo code tables) under the
// write lock, so that desks opening a new file at once create it only once.
// No database file is ever removed.
// PostgreSQL: the schema is created once with vln-dbinit; the optional key
// "Search Path" selects the schema. Each session gets a lock wait limit and an
// idle-in-transaction limit (OpenOptions), so that a frozen desk holding a
// lock neither blocks the others for ever nor keeps its lock.
// Numeric columns arrive as floating-point numbers on both backends.
#pragma once
#include "db/ConnectionString.h"
#include "db/DbError.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>
#include <list>
#include <utility>
#include <vector>

struct sqlite3;
struct pg_conn;

namespace vln::db {

struct OpenOptions {
    bool createSchemaIfEmpty = true;  // SQLite only
    bool demoData = true;             // with a newly created SQLite schema
    // With the demo code tables also the recent past of both markets up to
    // today (the built-in embedded database, which stands in for a market
    // that has been running; DemoHistory.h).
    bool demoHistory = false;
    // SQLite: an existing schema gets what this build's schema adds
    // (upgradeSchema, Schema.h) when the file is opened.
    bool upgradeSchema = true;
    // SQLite: create the file when it does not exist. Only the built-in
    // embedded database may be created on first use; a configured file that is
    // missing (a mistyped path, a share not mounted) is an error naming it.
    bool createMissingFile = false;
    int busyTimeoutMs = 5000;         // SQLite: wait for another desk's write
    // PostgreSQL: longest wait for a lock held by another desk (lock_timeout),
    // then the statement fails with "The database is locked ...".
    int lockTimeoutMs = 5000;
    // PostgreSQL: a session that stays idle this long inside a transaction is
    // ended by the server and its locks are freed
    // (idle_in_transaction_session_timeout); 0 = no limit.
    int idleInTransactionTimeoutMs = 60000;
    // PostgreSQL: longest wait for the server's answer to a COMMIT, and the
    // bound of the connection itself on data the server does not acknowledge
    // and on a server that falls silent (tcp_user_timeout, keep-alives); 0 =
    // no bound. A COMMIT not answered in time gives up the connection: its
    // outcome is then unknown and found out as for a lost answer, after
    // reopen() has ended the session, also when the answer arrives just as
    // the bound runs out. While waiting for a COMMIT the thread's events are
    // processed, user input apart, so that a window repaints; a statement
    // they start on this connection is refused (DbError::isConnectionBusy).
    int answerTimeoutMs = 15000;
};

class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens the connection under the given connection name. A relative SQLite
    // Data Source is taken relative to baseDir (the host program's folder).
    // Throws DbError; the connection name is free again after a failure.
    // Refused from an event while the connection waits (waitingForAnswer()).
    void open(const QString& connectionString, const QString& connectionName,
              const QString& baseDir, const OpenOptions& options = {});
    // Closes and removes the connection; nothing happens when it is not open.
    // Bounded whatever the server does: removing this connection's row of
    // VLN_COMMIT_MARK waits at most a second, and nothing else is waited for
    // (the server frees the prepared statements with the session). Called
    // from an event while the connection waits for an answer, it is carried
    // out once that wait is over.
    void close();
    // After a failed statement outside a transaction: when the connection no
    // longer answers (server gone, session ended; the client learns it only
    // from a statement), it is closed, so that the next connect or reopen()
    // makes it again.
    void closeIfBroken();
    // Connects again as the last open() did, after the connection was lost.
    // PostgreSQL: then waits until the server has ended every lost session
    // (ending it itself when it still runs, at most settleMs), so that what
    // that session was doing - a COMMIT in flight included - is settled before
    // anything is read; when it cannot be sure of that (a lost session still
    // running after the wait, or none known to end), it closes the connection
    // again and throws DbError: nothing is read on a connection beside a lost
    // session that may still commit. A session is known as lost once the
    // connection to it was closed broken, given up, or reopened; it stays
    // known until a reopen() saw it ended.
    // Throws DbError when no open() came before or connecting fails.
    void reopen(int settleMs = 10000);
    // PostgreSQL: a lost session of this connection may still be running (not
    // yet seen ended by a reopen()).
    bool hasLostSessions() const { return !m_lost.empty(); }

    // Open and, as far as the client knows, still connected (false after a
    // statement found the server gone, or a COMMIT's wait gave the connection
    // up; open() then connects again).
    bool isOpen() const;
    Backend backend() const { return m_backend; }
    QString connectionName() const { return m_name; }
    // The connection (hold the copy no longer than the Database is open).
    QSqlDatabase sql() const;

    // Runs one statement without parameters (no result expected). Throws DbError.
    void exec(const QString& statement);

    // The server's current date "YYYYMMDD" and date and time "YYYYMMDDHHMMSS".
    QString serverDate();
    QString serverDateTime();

    // The failure of a statement on this connection as a DbError: the
    // database's own text, else the connection's (server gone), else what.
    // A lock wait that ran out says so plainly.
    DbError errorOf(const QSqlError& error, const QString& what) const;

    // True while a Transaction guard is active on this connection.
    bool inTransaction() const { return m_inTransaction; }
    // A Transaction guard whose connection was closed under it (a broken
    // connection freed, a reconnect): it can only be rolled back, and nothing
    // runs on the connection until it has been.
    bool transactionLost() const { return m_transactionLost; }
    // Throws when a statement would run outside the transaction it belongs to.
    void checkNotLost() const;
    // Called for every failed statement: inside a transaction it leaves the
    // transaction fit only for rollback, on both backends alike.
    void statementFailed() { m_transactionFailed = m_inTransaction; }
    // PostgreSQL: the server's transaction of this connection has failed (only
    // rollback is possible), whoever ran the failing statement.
    bool transactionAborted() const;
    // No transaction is open on the connection as the database sees it (it
    // refused the COMMIT and ended the transaction itself): nothing to roll
    // back. False when it cannot tell.
    bool noTransactionOpen() const;

    // While the connection waits for the server (a COMMIT's answer, a lost
    // COMMIT being settled, a lost session to end) the thread's events run
    // (processEventsWhileWaiting): no statement they start may reach the
    // connection, whose answer is still on its way. Every statement, BEGIN
    // and reconnection checks this first and is refused with a DbError whose
    // isConnectionBusy() is true; nothing is sent.
    bool waitingForAnswer() const { return m_eventDepth > 0; }
    void checkNotWaiting() const;
    // The thread's events (user input apart) while this connection waits, and
    // the same for ms milliseconds: see waitingForAnswer().
    void processEventsWhileWaiting();
    void waitProcessingEvents(int ms);
    // A wait made of several steps (settling a lost COMMIT: connecting again,
    // ending the lost session, asking for the mark): a close() asked for
    // during any of them is carried out when the outermost span ends, neither
    // taken back by a reconnection in between nor left for a later wait.
    class WaitSpan {
    public:
        explicit WaitSpan(Database& db) : m_db(db) { ++m_db.m_waitSpans; }
        ~WaitSpan()
        {
            --m_db.m_waitSpans;
            m_db.closeIfDeferred();
        }
        WaitSpan(const WaitSpan&) = delete;
        WaitSpan& operator=(const WaitSpan&) = delete;

    private:
        Database& m_db;
    };

    // The table VLN_COMMIT_MARK and its row "*" (the database's random name)
    // exist before any transaction is marked: made where missing by a short
    // transaction of their own (never inside the transaction being marked,
    // whose loss would take them along), the name read. True when this call
    // made either. Run by a transaction's BEGIN that finds them missing and by
    // the schema's upgrade; a role that may not make the table gets
    // a DbError naming the upgrade command. Throws DbError.
    bool ensureCommitMarks();

    // A connection name not used yet in this process: prefix + "_" + number.
    static QString uniqueConnectionName(const QString& prefix);

    // Prepared statements kept for reuse on this connection (Query takes one
    // out and gives it back), so that a statement is prepared once per
    // connection: on PostgreSQL every later run is one round trip. At most
    // statementCacheLimit statements are kept, the least recently used go.
    static constexpr int statementCacheLimit = 128;
    // A prepared statement of this text, from the cache or newly prepared
    // (false when preparing failed: q.lastError() says why).
    bool takeStatement(const QString& statement, QSqlQuery& q);
    void giveBackStatement(QSqlQuery&& q);
    // A prepared statement not to be used again (its failure may have spoiled
    // it): PostgreSQL keeps it until the connection closes, which frees it
    // with the session, rather than freeing it on the server now, one more
    // round trip to a server that may be gone or inside a failed transaction.
    void retireStatement(QSqlQuery&& q);
    // PostgreSQL: the session no longer knows a statement this connection
    // prepared (DEALLOCATE ALL, run by an administrator's tool or a pooler):
    // it forgot them all, so none kept is used again (each would fail one
    // save or read) and the mark's are prepared again.
    void statementsForgotten();
    int cachedStatements() const { return int(m_statements.size()); }

    // What this connection has sent to the database since the Database was
    // created (kept across close() and reopen()): a caller takes the
    // difference around its work.
    struct Counts {
        qint64 statements = 0; // run through a Query or exec(), BEGIN, COMMIT and ROLLBACK of a Transaction apart
        qint64 prepared = 0;   // statements prepared, not taken from the cache
        qint64 begins = 0, commits = 0, rollbacks = 0; // of a Transaction, sent
        // Each statement, BEGIN, COMMIT and ROLLBACK is one round trip to the
        // server (a statement taken from the cache is not prepared again).
        qint64 roundTrips() const { return statements + begins + commits + rollbacks; }
        Counts operator-(const Counts& since) const;
    };
    const Counts& counts() const { return m_counts; }

    // Benchmarks: called after every statement that ran successfully on this
    // connection through a Query or exec(), with its text and the values bound
    // to its placeholders (by name, in the order of their first appearance).
    using BoundValues = std::vector<std::pair<QString, QVariant>>;
    using StatementObserver = std::function<void(const QString& statement, const BoundValues& bound)>;
    void setStatementObserver(StatementObserver observer) { m_observer = std::move(observer); }
    const StatementObserver& statementObserver() const { return m_observer; }

private:
    friend class Transaction;
    friend class Query; // counts the statements it runs
    // BEGIN of a Transaction, which reads the database's name (row "*" of
    // VLN_COMMIT_MARK) as the transaction sees it: the table cannot be made
    // anew under it until it ends (its lock), so its mark names the table it
    // goes into. PostgreSQL sends both in one round trip. A connection whose
    // table was made anew meanwhile learns the new name here; where the table
    // or its name is gone, they are made again (ensureCommitMarks) before the
    // transaction begins.
    void beginTransaction();
    // Right before a Transaction's COMMIT: the transaction's identity for
    // settleCommit, "<database>/<slot>/<token>". A transaction that wrote
    // anything writes its mark, a new random token in this connection's row
    // (its slot) of VLN_COMMIT_MARK, so that the mark is stored exactly when
    // the transaction is (one that wrote nothing is settled as not stored:
    // nothing of it is); <database> is the name read at BEGIN. SQLite writes
    // the mark here; PostgreSQL sends it with the COMMIT, in the same round
    // trip (commitWithMark). Throws DbError (the transaction can then only be
    // rolled back).
    QString markCommit();
    // The answer of a COMMIT marked so was lost: the connection takes a new
    // slot, so that the lost transaction's mark stays as it is until settled.
    void commitAnswerLost();
    // The transaction ended: committed (true) or not (rolled back, refused,
    // or its outcome unknown).
    void transactionEnded(bool committed);
    void openSqlite(const ConnectionString& cs, const QString& baseDir, const OpenOptions& options);
    void openPostgres(const ConnectionString& cs, const OpenOptions& options);
    // BEGIN, COMMIT or ROLLBACK of a Transaction, counted under `counter`.
    void execControl(const QString& statement, qint64 Counts::*counter);
    void run(const QString& statement);
    // After a failed COMMIT: the transaction is still there (or the server
    // refused it and said so), so it was not committed.
    bool commitRefused() const;

    QString m_name;
    Backend m_backend = Backend::SQLite;
    bool m_open = false;
    int m_lockTimeoutMs = 0;
    // What open() was given, for reopen().
    QString m_connectionString, m_baseDir;
    OpenOptions m_options;
    // A COMMIT on PostgreSQL with the mark's row before it, in one round trip,
    // its wait bounded by answerTimeoutMs (0: no bound). The outcome is the
    // COMMIT's own result and the transaction's state after the pipeline's
    // end: a refusal the server answered (the mark or the COMMIT failed, the
    // transaction ended or failed) throws DbError on a connection still fit
    // for the ROLLBACK; anything else that is not an answered COMMIT (no
    // answer in time, a connection that broke, a state that does not fit)
    // gives the connection up and throws CommitUnknown (without its mark,
    // which Transaction adds).
    void commitWithMark();
    // PostgreSQL: BEGIN and the database's name in one round trip; the name
    // read, empty when the table or its row "*" is gone (the transaction is
    // then rolled back already). Throws DbError.
    QString beginPostgres();
    // SQLite: BEGIN IMMEDIATE and the name, the same way.
    QString beginSqlite();
    // PostgreSQL: the mark's statements prepared on this connection, once.
    void prepareMarkStatements();
    // Carries out a close() that an event asked for during a wait, once the
    // waiting code is done with the connection (the outermost WaitSpan ends).
    void closeIfDeferred();
    // The failure of a statement sent by libpq itself, told as errorOf does.
    DbError pipelineError(const QString& text, const QString& code) const;
    // The connection is given up in the middle of a COMMIT's wait: its
    // session is remembered as lost and its socket shut, so that nothing more
    // is sent on it or read from it; isOpen() is false from then on.
    void giveUp();
    // Removes this connection's slot from VLN_COMMIT_MARK when its last
    // COMMIT was answered (close()): nobody needs that mark any more. Waits
    // at most a second in all.
    void releaseSlot() noexcept;
    // A new random token: 16 hexadecimal digits.
    static QString newMarkToken();
    // The connection's server session is lost: remembered for reopen().
    void rememberLostSession();
    // PostgreSQL, on the connection reopen() made: ends every lost session
    // and waits until it is gone (see reopen()). Throws DbError.
    void endLostSessions(int settleMs);

    // PostgreSQL: a server session (pid and start time).
    struct Session {
        qint64 pid = 0;
        QString start;
        bool operator==(const Session&) const = default;
    };
    Session m_session;              // of the open connection
    std::vector<Session> m_lost;    // lost, not yet seen ended
    // This connection's slot of VLN_COMMIT_MARK, whether it holds a mark that
    // was answered, the database's name (row "*") as the open or last
    // transaction read it, and the open transaction's mark waiting to go with
    // its COMMIT (PostgreSQL).
    QString m_markSlot;
    bool m_slotWritten = false;
    QString m_markDatabase;
    QString m_pendingToken;
    QSqlQuery m_markQuery; // SQLite: the prepared statement writing the mark
    QSqlQuery m_nameQuery; // SQLite: the prepared statement reading the name
    bool m_markPrepared = false; // PostgreSQL: the mark's statements are prepared
    bool m_givenUp = false;      // a COMMIT's wait gave the connection up
    int m_eventDepth = 0;        // events running while the connection waits
    bool m_closeDeferred = false;
    int m_waitSpans = 0;         // WaitSpans open on this connection
    qint64 m_changesAtBegin = 0; // SQLite: the changes counted when the transaction began
    bool m_inTransaction = false;
    bool m_transactionFailed = false;
    bool m_transactionLost = false;
    std::list<std::pair<QString, QSqlQuery>> m_statements;  // most recently used first
    std::vector<QSqlQuery> m_retired; // PostgreSQL: freed with the connection
    StatementObserver m_observer;
    Counts m_counts;
};

// The ":NAME" placeholders of a statement, each once, in the order of their
// first appearance, outside quoted literals (a PostgreSQL cast "::type" is no
// placeholder).
QStringList placeholderNames(const QString& statement);
// The statement with each of those placeholders replaced by replace(name).
QString replacePlaceholders(const QString& statement, const std::function<QString(const QString& name)>& replace);

// The native connection under a QtSql connection: SQLite's handle of a QSQLITE
// connection, libpq's (PGconn) of a QPSQL one; nullptr for another driver or
// none.
sqlite3* sqliteHandle(const QSqlDatabase& db);

pg_conn* pgHandle(const QSqlDatabase& db);

// While a desk waits for the database (an answer, a lost session to end): the
// thread's pending events, user input apart, when it is the application's
// thread, so that its windows repaint and keys wait for the answer.
void processEventsWhileWaiting();
// Waits ms milliseconds so.
void waitProcessingEvents(int ms);

// Runs find until it runs through, for at most ms, waiting between tries as
// waitProcessingEvents does; false when the database could not be reached in
// time. Before each try it connects again (reopen()) when the connection is
// gone or a lost PostgreSQL session may still be running, so that find never
// reads beside a session that may still commit.
bool retryReconnecting(Database& db, int ms, const std::function<void()>& find);

// A read outside a transaction, on a connection the server may have dropped
// meanwhile (restarted, the session ended; the client learns it only from a
// statement): runs read, connecting again first when the connection is known
// to be gone; when read fails and the connection turns out broken
// (closeIfBroken), connects again (reopen()) and runs it once more. Other
// failures, a failed reconnection and every failure inside a transaction are
// thrown as they are. read must do nothing that a second run would double.
void readReconnecting(Database& db, const std::function<void()>& read);

// What became of a transaction whose COMMIT's answer was lost.
enum class CommitFate {
    Committed,    // it is stored
    NotCommitted, // nothing of it is stored, and nothing of it will be
    Unknown,      // the database could not be asked in time
};

// Settles a lost COMMIT answer by the transaction's own identity
// (CommitUnknown::mark()), never by the rows it wrote, which other desks may
// have changed since: connects again where needed (PostgreSQL: reopen() ends
// the lost session first, so that a COMMIT still in flight can no longer take
// effect), then asks the database, for at most ms, whether the transaction's
// mark is stored. The mark names its database: asked on another one (the
// connection changed meanwhile), or empty or malformed, the outcome is
// Unknown. Runs again later with the same mark as long as the outcome is
// Unknown (a desk that stays out of reach).
CommitFate settleCommit(Database& db, const QString& mark, int ms);

} // namespace vln::db
