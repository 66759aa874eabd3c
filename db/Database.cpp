#include "db/Database.h"

#include "db/DbError.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/SqliteFunctions.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QUrl>

#include <libpq-fe.h>
#include <sqlite3.h>


#include <algorithm>
#include <functional>
#include <utility>

namespace vln::db {

namespace {

QString errorText(const QSqlError& e)
{
    return DbError::fromSqlError(e).message();
}

// While a connection sets itself up (open(), reopen() ending lost
// sessions), a transaction guard whose connection was lost is set aside:
// the set-up's own statements run, and the guard stays refused afterwards.
class LostTransactionAside {
public:
    explicit LostTransactionAside(bool& lost) : m_lost(lost), m_was(std::exchange(lost, false)) {}
    ~LostTransactionAside() { m_lost = m_was; }
    LostTransactionAside(const LostTransactionAside&) = delete;
    LostTransactionAside& operator=(const LostTransactionAside&) = delete;

private:
    bool& m_lost;
    bool m_was;
};

// Waits ms milliseconds, running events() every 10 ms at most.
void waitWith(int ms, const std::function<void()>& events)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        events();
        const qint64 left = ms - t.elapsed();
        if (left <= 0)
            return;
        QThread::msleep(quint32(std::min<qint64>(left, 10)));
    }
}

// "file:" URI of a database file; mode "rw" never creates it.
QString sqliteUri(const QString& file, bool create)
{
    QString uri = QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
    return uri + (create ? QStringLiteral("?mode=rwc") : QStringLiteral("?mode=rw"));
}

} // namespace

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant h = db.isValid() && db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

PGconn* pgHandle(const QSqlDatabase& db)
{
    const QVariant h = db.isValid() && db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(h.constData());
}

Database::~Database()
{
    close();
}

QSqlDatabase Database::sql() const
{
    return QSqlDatabase::database(m_name, false);
}

bool Database::isOpen() const
{
    if (!m_open || m_givenUp)
        return false;
    if (m_backend != Backend::PostgreSQL)
        return true;
    PGconn* c = pgHandle(sql());
    return c && PQstatus(c) == CONNECTION_OK;
}

bool Database::noTransactionOpen() const
{
    if (!isOpen())
        return false;
    if (m_backend == Backend::PostgreSQL) {
        PGconn* c = pgHandle(sql());
        return c && PQtransactionStatus(c) == PQTRANS_IDLE;
    }
    sqlite3* s = sqliteHandle(sql());
    return s && sqlite3_get_autocommit(s) != 0;
}

bool Database::transactionAborted() const
{
    if (!m_open || m_backend != Backend::PostgreSQL)
        return false;
    PGconn* c = pgHandle(sql());
    return c && PQtransactionStatus(c) == PQTRANS_INERROR;
}

void Database::open(const QString& connectionString, const QString& connectionName,
                    const QString& baseDir, const OpenOptions& options)
{
    checkNotWaiting(); // the waiting code goes on with the connection as it is
    if (m_open) {
        if (isOpen())
            throw DbError(QStringLiteral("The connection %1 is already open.").arg(m_name));
        close();  // the server went away: connect again
    }
    const ConnectionString cs = ConnectionString::parse(connectionString);
    if (connectionName.isEmpty() || QSqlDatabase::contains(connectionName))
        throw DbError(QStringLiteral("The connection name \"%1\" is empty or already in use.").arg(connectionName));
    // Connecting again to the same database after the connection was lost,
    // the connection goes on in its slot of VLN_COMMIT_MARK: a slot whose last
    // COMMIT lost its answer was left at once (commitAnswerLost), so the row
    // holds an answered mark at most, which the next mark overwrites and a
    // normal close removes. A reconnection leaves no row.
    const bool sameSlot = m_slotWritten && connectionString == m_connectionString;
    m_name = connectionName;
    m_backend = cs.backend();
    m_connectionString = connectionString;
    m_baseDir = baseDir;
    m_options = options;
    m_session = Session{};
    if (!sameSlot) {
        m_markSlot = newMarkToken();
        m_slotWritten = false;
    }
    m_markDatabase.clear();
    m_markPrepared = false;
    m_givenUp = false;
    const LostTransactionAside aside(m_transactionLost);
    try {
        if (m_backend == Backend::SQLite)
            openSqlite(cs, baseDir, options);
        else
            openPostgres(cs, options);
    } catch (...) {
        close();
        throw;
    }
}

void Database::openSqlite(const ConnectionString& cs, const QString& baseDir, const OpenOptions& options)
{
    const QString file = cs.sqliteFile(baseDir);
    if (!options.createMissingFile && !QFileInfo::exists(file))
        throw DbError(QStringLiteral("Cannot open the database file %1: the file does not exist.").arg(file));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_open = true;  // from here on close() removes the connection
        if (!db.isValid())
            throw DbError(QStringLiteral("The SQLite driver of Qt (QSQLITE) is not available."));
        // Opened through a URI with mode=rw unless creating is allowed, so that
        // a file that vanishes meanwhile is not created either.
        db.setDatabaseName(sqliteUri(file, options.createMissingFile));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1;QSQLITE_OPEN_URI").arg(options.busyTimeoutMs));
        if (!db.open())
            throw DbError(QStringLiteral("Cannot open the database file %1: %2").arg(file, errorText(db.lastError())));
        db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        registerSqliteFunctions(db);
    }
    try {
        // Switching a new file to WAL needs a moment alone with it: SQLite then
        // answers "database is locked" at once, without its busy wait, while
        // another desk opens the same new file. Wait here instead.
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            try {
                exec(QStringLiteral("PRAGMA journal_mode=WAL"));
                break;
            } catch (const DbError& e) {
                const int code = e.nativeCode().toInt() & 0xff;
                if ((code != 5 && code != 6) || waited.elapsed() > options.busyTimeoutMs)  // SQLITE_BUSY, _LOCKED
                    throw;
                QThread::msleep(5);
            }
        }
        exec(QStringLiteral("PRAGMA synchronous=FULL"));
        exec(QStringLiteral("PRAGMA case_sensitive_like=ON"));
        if (options.createSchemaIfEmpty && !hasAnyTable(*this))
            createSchemaIfEmpty(*this, options.demoData, options.demoHistory);
        else if (options.upgradeSchema && hasSchema(*this) && schemaNeedsUpgrade(*this))
            upgradeSchema(*this);
    } catch (const DbError& e) {
        // Never remove the file: another desk may be using it already.
        throw DbError(QStringLiteral("Cannot open the database file %1: %2").arg(file, e.message()), e.nativeCode());
    }
}

void Database::openPostgres(const ConnectionString& cs, const OpenOptions& options)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        m_open = true;
        if (!db.isValid())
            throw DbError(QStringLiteral("The PostgreSQL driver of Qt (QPSQL) is not available."));
        db.setHostName(cs.host());
        db.setPort(cs.port());
        db.setDatabaseName(cs.database());
        if (!cs.userId().isEmpty())
            db.setUserName(cs.userId());
        if (!cs.password().isEmpty())
            db.setPassword(cs.password());
        // The connection's own bound on a network that stops carrying it: data
        // the server does not acknowledge (tcp_user_timeout) and a server that
        // falls silent while the desk waits for an answer (keep-alives) end
        // the connection instead of a wait as long as the network's.
        QString connectOptions = QStringLiteral("connect_timeout=10");
        if (options.answerTimeoutMs > 0) {
            const int idleS = std::max(1, options.answerTimeoutMs / 3000);
            connectOptions += QStringLiteral(";keepalives=1;keepalives_idle=%1;keepalives_interval=%1;"
                                             "keepalives_count=2;tcp_user_timeout=%2")
                                  .arg(idleS)
                                  .arg(options.answerTimeoutMs);
        }
        db.setConnectOptions(connectOptions);
        const bool ok = db.open();
        db.setPassword(QString());  // not kept in memory longer than needed
        if (!ok)
            throw DbError(QStringLiteral("Cannot connect to the PostgreSQL server %1:%2, database %3: %4")
                              .arg(cs.host())
                              .arg(cs.port())
                              .arg(cs.database(), errorText(db.lastError())));
        db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    }
    // Session settings in one round trip: no notices on stderr, the lock wait
    // limit, the idle-in-transaction limit, plans made for the values of each
    // run (a prepared statement's generic plan guesses the share of a bound
    // range of sheet numbers or dates and then reads whole tables), no
    // parallel workers (a desk's statements read a day's rows: starting
    // workers took longer than the reading, 44 ms instead of 14 for a day's
    // ledger check), the schema.
    m_lockTimeoutMs = std::max(options.lockTimeoutMs, 0);
    // The session's pid and start time name it for reopen().
    Query q(*this, QStringLiteral("SELECT set_config('client_min_messages', 'warning', false), "
                                  "set_config('lock_timeout', :LOCK_MS, false), "
                                  "set_config('idle_in_transaction_session_timeout', :IDLE_MS, false), "
                                  "set_config('plan_cache_mode', 'force_custom_plan', false), "
                                  "set_config('max_parallel_workers_per_gather', '0', false), "
                                  "set_config('search_path', COALESCE(:PATH, current_setting('search_path')), false), "
                                  "pg_backend_pid() AS BACKEND_PID, (SELECT a.backend_start::text FROM pg_stat_activity a "
                                  "WHERE a.pid = pg_backend_pid()) AS BACKEND_START"));
    q.bindText(QStringLiteral(":LOCK_MS"), QString::number(m_lockTimeoutMs))
        .bindText(QStringLiteral(":IDLE_MS"), QString::number(std::max(options.idleInTransactionTimeoutMs, 0)))
        .bindText(QStringLiteral(":PATH"), cs.searchPath());
    q.exec();
    if (q.next()) {
        m_session.pid = q.integer(QStringLiteral("BACKEND_PID"));
        m_session.start = q.text(QStringLiteral("BACKEND_START"));
    }
    // Without them a lost session could not be ended by reopen(), and a
    // COMMIT still in flight would be taken for one that failed.
    if (m_session.pid <= 0 || m_session.start.isEmpty())
        throw DbError(QStringLiteral("The server did not name the session of the connection."));
}

void Database::rememberLostSession()
{
    if (m_backend != Backend::PostgreSQL || m_session.pid <= 0)
        return;
    if (std::find(m_lost.begin(), m_lost.end(), m_session) == m_lost.end())
        m_lost.push_back(m_session);
    m_session = Session{};
}

void Database::reopen(int settleMs)
{
    checkNotWaiting();
    const WaitSpan span(*this);
    if (m_connectionString.isEmpty())
        throw DbError(QStringLiteral("The connection was never opened."));
    const QString cs = m_connectionString, name = m_name, baseDir = m_baseDir;
    const OpenOptions options = m_options;
    rememberLostSession();
    close();
    open(cs, name, baseDir, options); // in the same slot of VLN_COMMIT_MARK
    if (m_backend != Backend::PostgreSQL)
        return;
    const LostTransactionAside aside(m_transactionLost);
    try {
        endLostSessions(settleMs);
    } catch (...) {
        // A lost session may still commit: nothing is read beside it.
        close();
        throw;
    }
}

void Database::endLostSessions(int settleMs)
{
    if (m_lost.empty())
        throw DbError(QStringLiteral("The lost session of the server is not known: what it was doing cannot be settled."));
    // The lost session may still be working (a COMMIT that reached the
    // server, a transaction whose client vanished, a COMMIT still on its way):
    // end it and wait until it is gone. Ending a session never splits its
    // transaction, and a COMMIT arriving later finds no session to commit.
    Query end(*this, QStringLiteral("SELECT pg_terminate_backend(a.pid) FROM pg_stat_activity a "
                                    "WHERE a.pid = :PID AND a.backend_start::text = :START"));
    Query alive(*this, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity a "
                                      "WHERE a.pid = :PID AND a.backend_start::text = :START"));
    QElapsedTimer waited;
    waited.start();
    std::vector<Session> ended;
    while (!m_lost.empty()) {
        const Session lost = m_lost.front();
        alive.bindInt(QStringLiteral(":PID"), lost.pid).bindText(QStringLiteral(":START"), lost.start);
        if (alive.scalar().toLongLong() == 0) {
            m_lost.erase(m_lost.begin());
            continue;
        }
        if (waited.elapsed() > settleMs)
            throw DbError(QStringLiteral("The lost session %1 of the server is still running.").arg(lost.pid));
        if (std::find(ended.begin(), ended.end(), lost) == ended.end()) {
            end.bindInt(QStringLiteral(":PID"), lost.pid).bindText(QStringLiteral(":START"), lost.start);
            try {
                end.exec();
            } catch (const DbError&) {
                // Not allowed to end it: wait for the server to notice.
            }
            ended.push_back(lost);
        }
        this->waitProcessingEvents(20);
    }
}

bool Database::commitRefused() const
{
    // PostgreSQL, connected: the server answered the COMMIT with an error,
    // which ends the transaction as a rollback.
    if (m_backend == Backend::PostgreSQL)
        return isOpen();
    sqlite3* s = m_open ? sqliteHandle(sql()) : nullptr;
    return s && sqlite3_get_autocommit(s) == 0;  // the transaction is still open
}

void Database::close()
{
    if (m_eventDepth > 0) {
        // From an event while the connection waits for an answer: the
        // waiting code still uses the connection (or, inside a span, may
        // connect it again).
        if (m_open || m_waitSpans > 0)
            m_closeDeferred = true;
        return;
    }
    if (m_waitSpans == 0)
        m_closeDeferred = false; // else still asked for: the span carries it out when it ends
    if (!m_open)
        return;
    if (!isOpen())
        rememberLostSession(); // the connection broke or was given up: its session may live on
    else if (!m_inTransaction)
        releaseSlot();
    // A transaction guard still active on this connection can only be
    // rolled back now: whatever it wrote went with the connection.
    if (m_inTransaction)
        m_transactionLost = true;
    m_session = Session{};
    m_pendingToken.clear();
    // The prepared statements go after the connection: the driver would free
    // each on the server, one synchronous round trip apiece without a bound,
    // behind whatever is still in flight (a statement the server never
    // answered). Closing the session frees them on the server all the same.
    std::list<std::pair<QString, QSqlQuery>> statements;
    statements.swap(m_statements);
    std::vector<QSqlQuery> retired;
    retired.swap(m_retired);
    QSqlQuery markQuery = std::exchange(m_markQuery, QSqlQuery());
    QSqlQuery nameQuery = std::exchange(m_nameQuery, QSqlQuery());
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (m_backend == Backend::SQLite) {
            // SQLite frees them itself, at once; the functions go first.
            statements.clear();
            retired.clear();
            markQuery = QSqlQuery();
            nameQuery = QSqlQuery();
            releaseSqliteFunctions(db);
        } else if (PGconn* c = pgHandle(db); c && PQstatus(c) == CONNECTION_OK) {
            // The farewell to the server never waits for it.
            PQsetnonblocking(c, 1);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name); // the driver goes with it
    m_open = false;
    m_givenUp = false;
    m_inTransaction = false;
    m_transactionFailed = false;
}

void Database::checkNotLost() const
{
    if (m_transactionLost)
        throw DbError(QStringLiteral("The connection to the database was lost inside a transaction; "
                                     "the transaction can only be rolled back."));
}

void Database::exec(const QString& statement)
{
    checkNotWaiting();
    checkNotLost();
    ++m_counts.statements;
    run(statement);
}

void Database::execControl(const QString& statement, qint64 Counts::*counter)
{
    ++(m_counts.*counter);
    if (counter == &Counts::commits && m_backend == Backend::PostgreSQL && !m_pendingToken.isEmpty())
        commitWithMark();
    else
        run(statement);
}

void Database::closeIfBroken()
{
    if (m_eventDepth > 0)
        return; // a statement refused while the connection waits: nothing is wrong with it
    if (!isOpen()) {
        close(); // the client knows the server is gone: free the connection
        return;
    }
    if (inTransaction())
        return;
    try {
        exec(QStringLiteral("SELECT 1"));
    } catch (const std::exception&) {
        close();
    }
}

bool retryReconnecting(Database& db, int ms, const std::function<void()>& find)
{
    const Database::WaitSpan span(db);
    QElapsedTimer t;
    t.start();
    for (;;) {
        try {
            // Also an open connection: beside a lost session that may still
            // commit, nothing is read until reopen() has seen it ended.
            if (!db.isOpen() || db.hasLostSessions())
                db.reopen(std::max(ms - int(t.elapsed()), 0));
            find();
            return true;
        } catch (const std::exception&) {
            // A failure of the statement itself on a good connection: the
            // connection is checked once more before the next try.
            if (db.isOpen())
                db.closeIfBroken();
        }
        if (t.elapsed() >= ms)
            return false;
        db.waitProcessingEvents(200);
    }
}

void readReconnecting(Database& db, const std::function<void()>& read)
{
    db.checkNotWaiting();
    if (db.inTransaction()) {
        read();
        return;
    }
    const Database::WaitSpan span(db);
    if (!db.isOpen())
        db.reopen();
    try {
        read();
        return;
    } catch (const std::exception&) {
        db.closeIfBroken();
        if (db.isOpen())
            throw; // the statement's own failure
    }
    db.reopen();
    read();
}

void processEventsWhileWaiting()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Database::checkNotWaiting() const
{
    if (m_eventDepth > 0)
        throw DbError(QStringLiteral("The connection %1 is waiting for the database's answer to another statement; "
                                     "nothing else can run on it until that answer has come.")
                          .arg(m_name),
                      QString::fromLatin1(DbError::kBusyCode));
}

void Database::processEventsWhileWaiting()
{
    ++m_eventDepth;
    vln::db::processEventsWhileWaiting();
    --m_eventDepth;
}

void Database::waitProcessingEvents(int ms)
{
    waitWith(ms, [this] { processEventsWhileWaiting(); });
}

void Database::closeIfDeferred()
{
    if (m_closeDeferred && m_eventDepth == 0 && m_waitSpans == 0)
        close();
}

void waitProcessingEvents(int ms)
{
    waitWith(ms, [] { processEventsWhileWaiting(); });
}

Database::Counts Database::Counts::operator-(const Counts& since) const
{
    return Counts{statements - since.statements, prepared - since.prepared, begins - since.begins,
                  commits - since.commits, rollbacks - since.rollbacks};
}

void Database::run(const QString& statement)
{
    QSqlQuery q(sql());
    if (!q.exec(statement)) {
        statementFailed();
        throw errorOf(q.lastError(), QStringLiteral("The statement failed."));
    }
    if (m_observer)
        m_observer(statement, {});
}

DbError Database::errorOf(const QSqlError& error, const QString& what) const
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty() && m_backend == Backend::PostgreSQL) {
        // The driver lost the server's text (connection gone): libpq keeps it.
        if (PGconn* c = pgHandle(sql()))
            text = QString::fromUtf8(PQerrorMessage(c)).trimmed();
    }
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = what;
    if (m_backend == Backend::PostgreSQL && error.nativeErrorCode() == QLatin1String("55P03")) {
        // lock_not_available: the lock wait limit ran out.
        text = QStringLiteral("The database is locked: another desk has held the lock for more than %1 s. "
                              "Try again. (%2)")
                   .arg(m_lockTimeoutMs / 1000.0)
                   .arg(text);
    }
    return DbError(text, error.nativeErrorCode());
}

namespace {

// Calls found(from, to) for each ":NAME" placeholder of a statement (the
// characters from..to-1), outside quoted literals (a PostgreSQL cast "::type"
// is no placeholder).
template <typename Found>
void scanPlaceholders(const QString& statement, Found found)
{
    const int n = int(statement.size());
    QChar quote;
    for (int i = 0; i < n; ++i) {
        const QChar c = statement[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        if (c != QLatin1Char(':'))
            continue;
        if (i + 1 < n && statement[i + 1] == QLatin1Char(':')) {
            ++i;
            continue;
        }
        int j = i + 1;
        while (j < n && (statement[j].isLetterOrNumber() || statement[j] == QLatin1Char('_')))
            ++j;
        if (j > i + 1)
            found(i, j);
        i = j - 1;
    }
}

} // namespace

QStringList placeholderNames(const QString& statement)
{
    QStringList names;
    QSet<QString> seen; // a statement of many rows has thousands of names
    scanPlaceholders(statement, [&](int from, int to) {
        const QString name = statement.mid(from, to - from);
        if (!seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    });
    return names;
}

QString replacePlaceholders(const QString& statement, const std::function<QString(const QString& name)>& replace)
{
    QString out;
    int copied = 0;
    scanPlaceholders(statement, [&](int from, int to) {
        out += QStringView(statement).mid(copied, from - copied);
        out += replace(statement.mid(from, to - from));
        copied = to;
    });
    out += QStringView(statement).mid(copied);
    return out;
}

bool Database::takeStatement(const QString& statement, QSqlQuery& q)
{
    checkNotWaiting();
    for (auto it = m_statements.begin(); it != m_statements.end(); ++it) {
        if (it->first == statement) {
            q = std::move(it->second);
            m_statements.erase(it);
            // A reused statement starts with every parameter unbound (null).
            // By name: a name used twice in the text is one parameter, and
            // binding by position would switch the query to positional binding.
            for (const QString& name : placeholderNames(statement))
                q.bindValue(name, QVariant());
            return true;
        }
    }
    q = QSqlQuery(sql());
    q.setForwardOnly(true);
    ++m_counts.prepared;
    return q.prepare(statement);
}

void Database::giveBackStatement(QSqlQuery&& q)
{
    if (!m_open || !q.driver() || q.driver() != sql().driver())
        return;  // a statement of a connection closed meanwhile
    const QString statement = q.lastQuery();
    if (statement.isEmpty())
        return;
    q.finish();
    m_statements.emplace_front(statement, std::move(q));
    while (int(m_statements.size()) > statementCacheLimit)
        m_statements.pop_back();
}

void Database::retireStatement(QSqlQuery&& q)
{
    // Beyond it they are freed on the server at once; a whole cache that the
    // session forgot fits.
    constexpr size_t kRetiredLimit = statementCacheLimit;
    if (!m_open || !q.driver() || q.driver() != sql().driver())
        return; // a statement of a connection closed meanwhile: nothing left on a server
    if (m_backend == Backend::PostgreSQL && m_retired.size() < kRetiredLimit)
        m_retired.push_back(std::move(q));
}

void Database::statementsForgotten()
{
    if (m_backend != Backend::PostgreSQL)
        return;
    m_markPrepared = false;
    for (auto& [text, q] : m_statements)
        retireStatement(std::move(q));
    m_statements.clear();
}


QString Database::serverDate()
{
    return serverDateTime().left(8);
}

QString Database::serverDateTime()
{
    Query q(*this, m_backend == Backend::SQLite
                       ? QStringLiteral("SELECT strftime('%Y%m%d%H%M%S', 'now', 'localtime')")
                       : QStringLiteral("SELECT to_char(clock_timestamp(), 'YYYYMMDDHH24MISS')"));
    return q.scalar().toString();
}

QString Database::uniqueConnectionName(const QString& prefix)
{
    static QAtomicInt counter;
    QString name;
    do {
        name = prefix + QLatin1Char('_') + QString::number(counter.fetchAndAddRelaxed(1) + 1);
    } while (QSqlDatabase::contains(name));
    return name;
}

} // namespace vln::db
