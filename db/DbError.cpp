/*
 * Turns Qt SQL errors into DbError values and classifies them by their stored native code.
 * errorText gives any exception's text for display.
 */
#include "db/DbError.h"

#include <QSqlError>

namespace vln::db {

DbError::DbError(const QString& message, const QString& nativeCode)
    : std::runtime_error(message.toStdString()), m_message(message), m_nativeCode(nativeCode)
{
}

DbError DbError::fromSqlError(const QSqlError& error, const QString& fallback)
{
    QString text = error.databaseText().trimmed();
    // The texts are trimmed, so whitespace-only text counts as missing. If all three are empty,
    // the message is the fallback, which may itself be empty.
    if (text.isEmpty())
        text = error.driverText().trimmed();
    if (text.isEmpty())
        text = fallback;
    return DbError(text, error.nativeErrorCode());
}

bool DbError::isDuplicateKey() const
{
    // PostgreSQL unique_violation; SQLite SQLITE_CONSTRAINT_UNIQUE / _PRIMARYKEY.
    return m_nativeCode == QLatin1String("23505") || m_nativeCode == QLatin1String("2067")
        || m_nativeCode == QLatin1String("1555");
}

bool DbError::isConnectionBusy() const
{
    return m_nativeCode == QLatin1String(kBusyCode);
}

QString errorText(const std::exception& e)
{
    // The cast also matches subclasses such as CommitUnknown, so they yield message() too.
    if (const auto* db = dynamic_cast<const DbError*>(&e))
        return db->message();
    return QString::fromUtf8(e.what());
}

} // namespace vln::db
