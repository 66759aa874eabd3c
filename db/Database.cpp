#include "db/Database.h"

#include "db/DbError.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/SqliteFunctions.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace vln::db {

namespace {

QString errorText(const QSqlError& e)
{
    return DbError::fromSqlError(e).message();
}

void removeDatabaseFile(const QString& file)
{
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(file + QLatin1String(suffix));
}

} // namespace

Database::~Database()
{
    close();
}

QSqlDatabase Database::sql() const
{
    return QSqlDatabase::database(m_name, false);
}

void Database::open(const QString& connectionString, const QString& connectionName,
                    const QString& baseDir, const OpenOptions& options)
{
    if (m_open)
        throw DbError(QStringLiteral("The connection %1 is already open.").arg(m_name));
    const ConnectionString cs = ConnectionString::parse(connectionString);
    if (connectionName.isEmpty() || QSqlDatabase::contains(connectionName))
        throw DbError(QStringLiteral("The connection name \"%1\" is empty or already in use.").arg(connectionName));
    m_name = connectionName;
    m_backend = cs.backend();
    try {
        if (m_backend == Backend::SQLite)
            openSqlite(cs, baseDir, options);
        else
            openPostgres(cs);
    } catch (...) {
        close();
        throw;
    }
}

void Database::openSqlite(const ConnectionString& cs, const QString& baseDir, const OpenOptions& options)
{
    const QString file = cs.sqliteFile(baseDir);
    const bool existed = QFileInfo::exists(file);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_open = true;  // from here on close() removes the connection
        if (!db.isValid())
            throw DbError(QStringLiteral("The SQLite driver of Qt (QSQLITE) is not available."));
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(options.busyTimeoutMs));
        if (!db.open())
            throw DbError(QStringLiteral("Cannot open the database file %1: %2").arg(file, errorText(db.lastError())));
        db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        registerSqliteFunctions(db);
    }
    try {
        exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
        exec(QStringLiteral("PRAGMA case_sensitive_like=ON"));
        if (options.createSchemaIfEmpty && !hasAnyTable(*this))
            createSchema(*this, options.demoData);
    } catch (...) {
        if (!existed) {
            close();
            removeDatabaseFile(file);
        }
        throw;
    }
}

void Database::openPostgres(const ConnectionString& cs)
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
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        const bool ok = db.open();
        db.setPassword(QString());  // not kept in memory longer than needed
        if (!ok)
            throw DbError(QStringLiteral("Cannot connect to the PostgreSQL server %1:%2, database %3: %4")
                              .arg(cs.host())
                              .arg(cs.port())
                              .arg(cs.database(), errorText(db.lastError())));
        db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    }
    exec(QStringLiteral("SET client_min_messages TO warning"));  // no notices on stderr
    if (!cs.searchPath().isEmpty()) {
        Query q(*this, QStringLiteral("SELECT set_config('search_path', :PATH, false)"));
        q.bindText(QStringLiteral(":PATH"), cs.searchPath());
        q.exec();
    }
}

void Database::close()
{
    if (!m_open)
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    m_open = false;
    m_inTransaction = false;
    m_transactionFailed = false;
}

void Database::exec(const QString& statement)
{
    QSqlQuery q(sql());
    if (!q.exec(statement)) {
        statementFailed();
        throw DbError::fromSqlError(q.lastError());
    }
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
