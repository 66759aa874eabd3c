// One database connection of a deliverable, opened from an ADO-style
// connection string (see ConnectionString.h).
//
// Each connection has its own QSqlDatabase connection name. close() (also run
// by the destructor) closes the connection and removes it with
// QSqlDatabase::removeDatabase; every Query on it must be gone by then. A
// library that opens a connection closes it before it returns to its caller.
//
// SQLite: WAL journal, a busy timeout, LIKE case-sensitive, the helper and
// stand-in functions registered on the connection; a database without tables
// (a new file) gets the schema and, unless switched off, the demo code tables.
// PostgreSQL: the schema is created once with vln-dbinit; the optional key
// "Search Path" selects the schema.
// Numeric columns arrive as floating-point numbers on both backends.
#pragma once
#include "db/ConnectionString.h"

#include <QSqlDatabase>
#include <QString>

namespace vln::db {

struct OpenOptions {
    bool createSchemaIfEmpty = true;  // SQLite only
    bool demoData = true;             // with a newly created SQLite schema
    int busyTimeoutMs = 5000;         // SQLite: wait for another desk's write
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
    void open(const QString& connectionString, const QString& connectionName,
              const QString& baseDir, const OpenOptions& options = {});
    // Closes and removes the connection; nothing happens when it is not open.
    void close();

    bool isOpen() const { return m_open; }
    Backend backend() const { return m_backend; }
    QString connectionName() const { return m_name; }
    // The connection (hold the copy no longer than the Database is open).
    QSqlDatabase sql() const;

    // Runs one statement without parameters (no result expected). Throws DbError.
    void exec(const QString& statement);

    // The server's current date "YYYYMMDD" and date and time "YYYYMMDDHHMMSS".
    QString serverDate();
    QString serverDateTime();

    // True while a Transaction guard is active on this connection.
    bool inTransaction() const { return m_inTransaction; }
    // Called for every failed statement: inside a transaction it leaves the
    // transaction fit only for rollback, on both backends alike.
    void statementFailed() { m_transactionFailed = m_inTransaction; }

    // A connection name not used yet in this process: prefix + "_" + number.
    static QString uniqueConnectionName(const QString& prefix);

private:
    friend class Transaction;
    void openSqlite(const ConnectionString& cs, const QString& baseDir, const OpenOptions& options);
    void openPostgres(const ConnectionString& cs);

    QString m_name;
    Backend m_backend = Backend::SQLite;
    bool m_open = false;
    bool m_inTransaction = false;
    bool m_transactionFailed = false;
};

} // namespace vln::db
