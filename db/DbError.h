// Failure of a database operation. The message is the database's own text or
// ours; it never contains a password.
#pragma once
#include <QString>
#include <stdexcept>

class QSqlError;

namespace vln::db {

class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, const QString& nativeCode = {});
    // The database's text of a Qt SQL error (the driver's when it has none).
    static DbError fromSqlError(const QSqlError& error, const QString& fallback = {});
    QString message() const { return m_message; }
    // The driver's error code: SQLSTATE on PostgreSQL, the extended result
    // code on SQLite; empty for errors of this layer.
    QString nativeCode() const { return m_nativeCode; }
    // A unique or primary key refused the row.
    bool isDuplicateKey() const;
    // Refused before it reached the database: the statement was started
    // (from an event, a repaint, a timer) while the same connection waited for
    // the answer to another statement, a COMMIT or the settling of a lost one.
    // Nothing was sent; the same statement can run once that wait is over.
    bool isConnectionBusy() const;
    static constexpr const char* kBusyCode = "VLN_BUSY";

private:
    QString m_message;
    QString m_nativeCode;
};

// COMMIT failed in a way that leaves its outcome open: the connection was lost
// after COMMIT left the client (the server may have committed before it could
// answer), or SQLite reported an error after the transaction had ended. The
// caller finds out by the transaction's own identity, mark(), with
// settleCommit (Database.h), whatever other desks wrote meanwhile.
class CommitUnknown : public DbError {
public:
    CommitUnknown(const QString& message, const QString& nativeCode, const QString& mark)
        : DbError(message, nativeCode), m_mark(mark)
    {
    }
    // The transaction's identity: the mark it wrote with its COMMIT,
    // "<database>/<slot>/<token>" (Database.h).
    QString mark() const { return m_mark; }

private:
    QString m_mark;
};

// The text of an exception for the clerk: a DbError's message, else what().
QString errorText(const std::exception& e);

} // namespace vln::db
