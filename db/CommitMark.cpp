// The marks of committed transactions (VLN_COMMIT_MARK), BEGIN and COMMIT of
// a Transaction, and settling a COMMIT whose answer was lost: the part of
// Database that decides what a save's outcome is.
#include "db/Database.h"

#include "db/DbError.h"
#include "db/Query.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <vector>

namespace vln::db {

namespace {

// The marks of committed transactions, one row per connection (its slot),
// for settleCommit; the row "*" names the database with a random token. A
// connection removes its row when it closes with its last COMMIT answered;
// the row of a slot whose COMMIT's answer was lost stays, settled or not.
const char* const kMarkTable = "CREATE TABLE IF NOT EXISTS VLN_COMMIT_MARK (SLOT VARCHAR(16) NOT NULL PRIMARY KEY, "
                               "TOKEN VARCHAR(16) NOT NULL, DT_MARK VARCHAR(14) NOT NULL)";
const char* const kMarkNameInsert = "INSERT INTO VLN_COMMIT_MARK (SLOT, TOKEN, DT_MARK) VALUES ('*', :TOKEN, :NOW) "
                                    "ON CONFLICT (SLOT) DO NOTHING";
const char* const kMarkNameRead = "SELECT TOKEN FROM VLN_COMMIT_MARK WHERE SLOT = '*'";
const char* const kMarkSqliteWrite = "INSERT INTO VLN_COMMIT_MARK (SLOT, TOKEN, DT_MARK) "
                                     "VALUES (:SLOT, :TOKEN, strftime('%Y%m%d%H%M%S', 'now')) "
                                     "ON CONFLICT (SLOT) DO UPDATE SET TOKEN = excluded.TOKEN, DT_MARK = excluded.DT_MARK";
// A transaction that wrote nothing (no transaction id assigned) writes no
// mark either: nothing of it can be missing, and its COMMIT stays as cheap
// as a read's.
const char* const kMarkPgWrite = "INSERT INTO VLN_COMMIT_MARK (SLOT, TOKEN, DT_MARK) "
                                 "SELECT CAST($1 AS VARCHAR), CAST($2 AS VARCHAR), to_char(clock_timestamp(), 'YYYYMMDDHH24MISS') "
                                 "WHERE pg_current_xact_id_if_assigned() IS NOT NULL "
                                 "ON CONFLICT (SLOT) DO UPDATE SET TOKEN = EXCLUDED.TOKEN, DT_MARK = EXCLUDED.DT_MARK";
// The names of the mark's statements prepared on a PostgreSQL connection.
const char* const kPgWriteStatement = "vln_mark_write";
const char* const kPgNameStatement = "vln_mark_name";
// PostgreSQL: the table is missing (undefined_table).
const char* const kUndefinedTable = "42P01";

// Whether the table of marks exists: one row with the count.
QString markTableCountSql(Backend backend)
{
    return backend == Backend::PostgreSQL
               ? QStringLiteral("SELECT COUNT(*) FROM pg_class c WHERE c.oid = to_regclass('vln_commit_mark')")
               : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'VLN_COMMIT_MARK'");
}

// Runs one statement of the mark's bookkeeping: neither counted nor shown to
// a statement observer. Returns the first column of its first row.
QVariant runMarkStatement(Database& db, const QString& statement, const std::vector<std::pair<QString, QString>>& values = {})
{
    QSqlQuery q(db.sql());
    bool ok = false;
    if (values.empty()) {
        ok = q.exec(statement); // not prepared: PostgreSQL prepares no CREATE
    } else {
        ok = q.prepare(statement);
        for (const auto& [name, value] : values)
            q.bindValue(name, value);
        ok = ok && q.exec();
    }
    if (!ok) {
        db.statementFailed();
        throw db.errorOf(q.lastError(), QStringLiteral("The statement failed."));
    }
    const QVariant first = q.next() ? q.value(0) : QVariant();
    q.finish();
    return first;
}

// The text of a failed libpq result, else the connection's.
QString resultError(PGconn* c, const PGresult* r)
{
    QString t = r ? QString::fromUtf8(PQresultErrorMessage(r)).trimmed() : QString();
    if (t.isEmpty())
        t = QString::fromUtf8(PQerrorMessage(c)).trimmed();
    return t.isEmpty() ? QStringLiteral("The statement failed.") : t;
}

// Takes what the driver left unread of the last statement (a forward-only
// query read row by row, whose end it has not taken), as its next statement
// would; with a deadline, false when that did not come in time or the
// connection broke.
bool takeUnreadResults(PGconn* c, const QElapsedTimer* clock = nullptr, qint64 deadlineMs = 0)
{
    for (;;) {
        while (clock && PQisBusy(c)) {
            const qint64 left = deadlineMs - clock->elapsed();
            if (left <= 0)
                return false;
            pollfd p{PQsocket(c), POLLIN, 0};
            if (::poll(&p, 1, int(std::min<qint64>(left, 20))) > 0 && !PQconsumeInput(c))
                return false;
        }
        PGresult* r = PQgetResult(c);
        if (!r)
            return PQstatus(c) == CONNECTION_OK;
        PQclear(r);
    }
}

// What the statements of a pipeline answered, in their order, up to its end
// (the Sync).
struct PipelineAnswers {
    std::vector<ExecStatusType> status;
    QByteArray lastTag;   // the command tag of the last statement
    QString firstValue;   // the first column of a statement's first row
    QString error, code;  // the first failure
    bool synced = false;
    int gaps = 0;         // between the results of two statements

    bool more(PGconn* c) const { return !synced && PQstatus(c) == CONNECTION_OK && gaps < 8; }
    // Takes the next result (waiting for it unless PQisBusy said it is there).
    void take(PGconn* c)
    {
        PGresult* r = PQgetResult(c);
        if (!r) {
            ++gaps;
            return;
        }
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_PIPELINE_SYNC) {
            synced = true;
        } else {
            status.push_back(st);
            lastTag = PQcmdStatus(r);
            if (st == PGRES_TUPLES_OK && PQntuples(r) > 0 && firstValue.isEmpty())
                firstValue = QString::fromUtf8(PQgetvalue(r, 0, 0));
        }
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_PIPELINE_SYNC && st != PGRES_PIPELINE_ABORTED
            && error.isEmpty()) {
            error = resultError(c, r);
            code = QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE));
        }
        PQclear(r);
    }
    ExecStatusType of(size_t i) const { return i < status.size() ? status[i] : PGRES_FATAL_ERROR; }
};

} // namespace

DbError Database::pipelineError(const QString& text, const QString& code) const
{
    // As any statement's failure is told (a lock wait that ran out says so).
    return errorOf(QSqlError(QString(), text, QSqlError::StatementError, code), text);
}

QString Database::newMarkToken()
{
    return QStringLiteral("%1").arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

bool Database::ensureCommitMarks()
{
    checkNotWaiting();
    checkNotLost();
    if (m_inTransaction)
        throw DbError(QStringLiteral("The table VLN_COMMIT_MARK is made outside any transaction."));
    const QString countSql = markTableCountSql(m_backend), nameSql = QString::fromLatin1(kMarkNameRead);
    if (runMarkStatement(*this, countSql).toLongLong() > 0) {
        m_markDatabase = runMarkStatement(*this, nameSql).toString();
        if (!m_markDatabase.isEmpty())
            return false;
    }
    // A short transaction of its own: what it makes is stored before any
    // transaction is marked, whatever becomes of that one.
    try {
        runMarkStatement(*this, m_backend == Backend::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
        try {
            // Desks that make it at once wait for each other (SQLite: the
            // write lock is held already).
            if (m_backend == Backend::PostgreSQL)
                runMarkStatement(*this, "SELECT pg_advisory_xact_lock(hashtext(current_schema() || '.vln_commit_mark'))");
            runMarkStatement(*this, kMarkTable);
            runMarkStatement(*this, kMarkNameInsert,
                             {{QStringLiteral(":TOKEN"), newMarkToken()},
                              {QStringLiteral(":NOW"), QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"))}});
            runMarkStatement(*this, QStringLiteral("COMMIT"));
        } catch (...) {
            try {
                runMarkStatement(*this, QStringLiteral("ROLLBACK"));
            } catch (...) {
            }
            throw;
        }
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("The table VLN_COMMIT_MARK, which tells after a lost connection whether a save "
                                     "was stored, cannot be made: %1 Let the database's owner run "
                                     "vln-dbinit \"<connection string>\" --upgrade.")
                          .arg(e.message()),
                      e.nativeCode());
    }
    m_markDatabase = runMarkStatement(*this, nameSql).toString();
    if (m_markDatabase.isEmpty())
        throw DbError(QStringLiteral("The table VLN_COMMIT_MARK does not name its database."));
    return true;
}

void Database::beginTransaction()
{
    checkNotWaiting();
    checkNotLost();
    m_pendingToken.clear();
    // BEGIN reads the name; where the table or its name is missing (a new
    // connection to an older database, a table dropped) they are made first.
    bool madeAgain = false, preparedAgain = false;
    for (;;) {
        QString name;
        try {
            name = m_backend == Backend::SQLite ? beginSqlite() : beginPostgres();
        } catch (const DbError& e) {
            // The session forgot the mark's prepared statements (DEALLOCATE ALL):
            // prepared again, once.
            if (preparedAgain || !e.nativeCode().startsWith(QLatin1String("26")) || m_backend != Backend::PostgreSQL)
                throw;
            preparedAgain = true;
            continue;
        }
        if (!name.isEmpty()) {
            m_markDatabase = name; // learned again where the table was made anew
            return;
        }
        // The table or its name is missing (an older database, a table an
        // administrator dropped): made in a transaction of their own, then
        // this one begins afresh.
        if (madeAgain)
            throw DbError(QStringLiteral("The table VLN_COMMIT_MARK does not name its database."));
        madeAgain = true;
        m_markDatabase.clear();
        ensureCommitMarks();
    }
}

QString Database::beginSqlite()
{
    execControl(QStringLiteral("BEGIN IMMEDIATE"), &Counts::begins);
    sqlite3* lite = sqliteHandle(sql());
    m_changesAtBegin = lite ? sqlite3_total_changes(lite) : 0;
    auto rollBack = [&] {
        QSqlQuery r(sql());
        r.exec(QStringLiteral("ROLLBACK"));
    };
    bool ok = !m_nameQuery.lastQuery().isEmpty();
    if (!ok) {
        m_nameQuery = QSqlQuery(sql());
        m_nameQuery.setForwardOnly(true);
        ok = m_nameQuery.prepare(QString::fromLatin1(kMarkNameRead));
    }
    if (!ok || !m_nameQuery.exec()) {
        const QSqlError error = m_nameQuery.lastError();
        m_nameQuery = QSqlQuery();
        rollBack();
        if (error.databaseText().contains(QLatin1String("no such table")))
            return {}; // the table is gone: made again first
        throw errorOf(error, QStringLiteral("The statement failed."));
    }
    const QString name = m_nameQuery.next() ? m_nameQuery.value(0).toString() : QString();
    m_nameQuery.finish();
    if (name.isEmpty())
        rollBack();
    return name;
}

void Database::prepareMarkStatements()
{
    if (m_markPrepared)
        return;
    PGconn* c = pgHandle(sql());
    for (const auto& [statement, text, params] :
         {std::tuple{kPgWriteStatement, kMarkPgWrite, 2}, std::tuple{kPgNameStatement, kMarkNameRead, 0}}) {
        PGresult* r = PQprepare(c, statement, text, params, nullptr);
        // Prepared already (the session forgot only the other one).
        const bool ok = r && (PQresultStatus(r) == PGRES_COMMAND_OK
                              || QByteArray(PQresultErrorField(r, PG_DIAG_SQLSTATE)) == "42P05");
        const QString error = ok ? QString() : resultError(c, r);
        const QString code = r ? QString::fromLatin1(PQresultErrorField(r, PG_DIAG_SQLSTATE)) : QString();
        PQclear(r);
        if (!ok)
            throw pipelineError(error, code);
    }
    m_markPrepared = true;
}

QString Database::beginPostgres()
{
    PGconn* c = pgHandle(sql());
    if (!c || PQstatus(c) != CONNECTION_OK) {
        execControl(QStringLiteral("BEGIN"), &Counts::begins); // fails as the driver reports it
        throw DbError(QStringLiteral("The database connection is not open."));
    }
    ++m_counts.begins;
    takeUnreadResults(c);
    try {
        prepareMarkStatements();
    } catch (const DbError& e) {
        if (e.nativeCode() == QLatin1String(kUndefinedTable))
            return {}; // the table is gone (nothing has begun): made again first
        throw;
    }
    // BEGIN and the name in one round trip.
    if (!PQenterPipelineMode(c))
        throw DbError(resultError(c, nullptr));
    const bool sent = PQsendQueryParams(c, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0)
                      && PQsendQueryPrepared(c, kPgNameStatement, 0, nullptr, nullptr, nullptr, 0) && PQpipelineSync(c);
    PipelineAnswers a;
    while (sent && a.more(c))
        a.take(c);
    const bool begun = a.of(0) == PGRES_COMMAND_OK, named = a.of(1) == PGRES_TUPLES_OK;
    const QString name = a.firstValue, error = a.error, code = a.code;
    if (a.synced)
        PQexitPipelineMode(c);
    if (PQstatus(c) != CONNECTION_OK || PQpipelineStatus(c) != PQ_PIPELINE_OFF) {
        // Nothing to undo: the server ends a transaction whose client is gone.
        giveUp();
        throw DbError(error.isEmpty() ? resultError(c, nullptr) : error, code);
    }
    if (code.startsWith(QLatin1String("26")))
        statementsForgotten(); // the mark's are prepared again when BEGIN tries once more
    if (begun && named && !name.isEmpty()) {
        if (m_observer)
            m_observer(QStringLiteral("BEGIN"), {});
        return name;
    }
    if (PQtransactionStatus(c) != PQTRANS_IDLE)
        PQclear(PQexec(c, "ROLLBACK")); // no transaction is left open behind the failure
    if (begun && (named || code == QLatin1String(kUndefinedTable)))
        return {}; // the table or its name is gone
    throw pipelineError(error.isEmpty() ? QStringLiteral("The statement failed.") : error, code);
}

QString Database::markCommit()
{
    const QString token = newMarkToken();
    if (m_markDatabase.isEmpty())
        throw DbError(QStringLiteral("The transaction did not read the name of its database."));
    if (m_backend == Backend::PostgreSQL) {
        m_pendingToken = token; // written with the COMMIT
    } else if (sqlite3* lite = sqliteHandle(sql()); lite && sqlite3_total_changes(lite) != m_changesAtBegin) {
        if (m_markQuery.lastQuery().isEmpty()) {
            m_markQuery = QSqlQuery(sql());
            if (!m_markQuery.prepare(QString::fromLatin1(kMarkSqliteWrite))) {
                statementFailed();
                const DbError e = errorOf(m_markQuery.lastError(), QStringLiteral("The statement could not be prepared."));
                m_markQuery = QSqlQuery();
                throw e;
            }
        }
        m_markQuery.bindValue(QStringLiteral(":SLOT"), m_markSlot);
        m_markQuery.bindValue(QStringLiteral(":TOKEN"), token);
        if (!m_markQuery.exec()) {
            statementFailed();
            throw errorOf(m_markQuery.lastError(), QStringLiteral("The statement failed."));
        }
        m_markQuery.finish();
    }
    return m_markDatabase + QLatin1Char('/') + m_markSlot + QLatin1Char('/') + token;
}

void Database::commitAnswerLost()
{
    // The lost transaction's mark stays in its slot; this connection goes on
    // in a new one (and never removes the old).
    m_markSlot = newMarkToken();
    m_slotWritten = false;
}

void Database::transactionEnded(bool committed)
{
    m_inTransaction = false;
    m_transactionLost = false;
    m_pendingToken.clear();
    if (committed)
        m_slotWritten = true;
}

void Database::giveUp()
{
    rememberLostSession();
    if (PGconn* c = pgHandle(sql()); c && PQsocket(c) >= 0)
        ::shutdown(PQsocket(c), SHUT_RDWR);
    m_givenUp = true;
}

void Database::commitWithMark()
{
    PGconn* c = pgHandle(sql());
    if (!c || PQstatus(c) != CONNECTION_OK) {
        run(QStringLiteral("COMMIT")); // the driver's own way (its error is the one to report)
        return;
    }
    takeUnreadResults(c);
    // The mark's row and the COMMIT in one round trip: a pipeline of the two
    // statements, the mark's values bound.
    const QByteArray slot = m_markSlot.toLatin1(), token = m_pendingToken.toLatin1();
    const char* const values[2] = {slot.constData(), token.constData()};
    if (!PQenterPipelineMode(c)) {
        statementFailed();
        throw DbError(resultError(c, nullptr));
    }
    const bool sent = PQsendQueryPrepared(c, kPgWriteStatement, 2, values, nullptr, nullptr, 0)
                      && PQsendQueryParams(c, "COMMIT", 0, nullptr, nullptr, nullptr, nullptr, 0) && PQpipelineSync(c);
    const qint64 bound = m_options.answerTimeoutMs;
    QElapsedTimer waited;
    waited.start();
    // The results in their order: the mark's, the COMMIT's, the end of the
    // pipeline (with the transaction's state after it).
    PipelineAnswers a;
    bool timedOut = false;
    while (sent && a.more(c)) {
        if (PQisBusy(c)) {
            const qint64 left = bound > 0 ? bound - waited.elapsed() : 20;
            if (left <= 0) {
                // The bound ran out (perhaps while an event ran): what has
                // arrived meanwhile still counts, nothing more is awaited.
                if (PQconsumeInput(c) && PQisBusy(c)) {
                    timedOut = true;
                    break;
                }
                continue;
            }
            pollfd p{PQsocket(c), POLLIN, 0};
            if (::poll(&p, 1, int(std::min<qint64>(left, 20))) > 0 && !PQconsumeInput(c))
                break; // the connection broke
            if (PQisBusy(c))
                processEventsWhileWaiting();
            continue;
        }
        a.take(c);
    }
    const bool synced = a.synced;
    const QString error = a.error, code = a.code;
    const bool committed = a.status.size() == 2 && a.of(0) == PGRES_COMMAND_OK && a.of(1) == PGRES_COMMAND_OK
                           && a.lastTag == "COMMIT";
    const PGTransactionStatusType state = PQstatus(c) == CONNECTION_OK ? PQtransactionStatus(c) : PQTRANS_UNKNOWN;
    if (synced && (committed ? state == PQTRANS_IDLE : (state == PQTRANS_IDLE || state == PQTRANS_INERROR))
        && PQexitPipelineMode(c)) {
        if (!committed) {
            if (code.startsWith(QLatin1String("26")))
                statementsForgotten();
            // The server answered: the transaction is not committed, and the
            // guard's ROLLBACK ends what is left of it.
            statementFailed();
            throw pipelineError(error.isEmpty() ? QStringLiteral("The server did not commit the transaction.") : error, code);
        }
        if (m_observer)
            m_observer(QStringLiteral("COMMIT"), {});
        return;
    }
    // Whatever else, the connection cannot go on (no answer in time, a
    // connection that broke, a pipeline that cannot be left).
    const QString lost = timedOut ? QString::fromUtf8("서버가 %1초 안에 저장 완료(COMMIT)에 응답하지 않았습니다.").arg(bound / 1000.0)
                                  : resultError(c, nullptr);
    giveUp();
    if (committed) {
        // The server's answer to the COMMIT itself arrived: it is stored.
        if (m_observer)
            m_observer(QStringLiteral("COMMIT"), {});
        return;
    }
    throw CommitUnknown(error.isEmpty() ? lost : error, code, QString());
}

void Database::releaseSlot() noexcept
{
    if (!m_slotWritten)
        return;
    m_slotWritten = false;
    // A failure, or a server that does not answer within a moment, leaves
    // one row behind, nothing more: closing never waits long for it.
    constexpr int kReleaseMs = 1000;
    try {
        if (m_backend == Backend::SQLite) {
            if (sqlite3* lite = sqliteHandle(sql()))
                sqlite3_busy_timeout(lite, kReleaseMs); // the connection closes right after
            QSqlQuery q(sql());
            if (q.prepare(QStringLiteral("DELETE FROM VLN_COMMIT_MARK WHERE SLOT = :SLOT"))) {
                q.bindValue(QStringLiteral(":SLOT"), m_markSlot);
                q.exec();
            }
            return;
        }
        PGconn* c = pgHandle(sql());
        if (!c || PQstatus(c) != CONNECTION_OK || PQpipelineStatus(c) != PQ_PIPELINE_OFF)
            return;
        QElapsedTimer waited;
        waited.start();
        // A read's last result may still wait to be taken (the transaction
        // state says "active" until it is): taken first, within the bound.
        if (!takeUnreadResults(c, &waited, kReleaseMs) || PQtransactionStatus(c) != PQTRANS_IDLE)
            return;
        const QByteArray slot = m_markSlot.toLatin1();
        const char* const values[1] = {slot.constData()};
        if (!PQsendQueryParams(c, "DELETE FROM VLN_COMMIT_MARK WHERE SLOT = $1", 1, nullptr, values, nullptr, nullptr, 0))
            return;
        takeUnreadResults(c, &waited, kReleaseMs); // no answer in time: closed with the statement in flight
    } catch (...) {
    }
}

CommitFate settleCommit(Database& db, const QString& mark, int ms)
{
    const QStringList parts = mark.split(QLatin1Char('/'));
    if (parts.size() != 3 || parts.contains(QString()))
        return CommitFate::Unknown; // no transaction's identity
    if (db.waitingForAnswer())
        return CommitFate::Unknown; // from an event while the connection waits: asked again later
    CommitFate fate = CommitFate::Unknown;
    const bool answered = retryReconnecting(db, ms, [&] {
        // After reopen() the lost session is gone (PostgreSQL): the
        // transaction is committed or not, for good.
        Query table(db, markTableCountSql(db.backend()));
        if (table.scalar().toLongLong() == 0) {
            fate = CommitFate::Unknown; // not the database the mark was made on
            return;
        }
        Query q(db, QStringLiteral("SELECT (SELECT TOKEN FROM VLN_COMMIT_MARK WHERE SLOT = '*') AS NAME, "
                                   "(SELECT COUNT(*) FROM VLN_COMMIT_MARK WHERE SLOT = :SLOT AND TOKEN = :TOKEN) AS FOUND"));
        q.bindText(QStringLiteral(":SLOT"), parts[1]).bindText(QStringLiteral(":TOKEN"), parts[2]);
        q.exec();
        if (!q.next() || q.text(QStringLiteral("NAME")) != parts[0]) {
            fate = CommitFate::Unknown; // another database, or its table made anew since: it cannot tell
            return;
        }
        fate = q.integer(QStringLiteral("FOUND")) > 0 ? CommitFate::Committed : CommitFate::NotCommitted;
    });
    return answered ? fate : CommitFate::Unknown;
}

} // namespace vln::db
