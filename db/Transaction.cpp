#include "db/Transaction.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"

namespace vln::db {

Transaction::Transaction(Database& db)
    : m_db(db)
{
    db.checkNotWaiting();
    if (!db.isOpen())
        throw DbError(QStringLiteral("The database connection is not open."));
    if (db.m_inTransaction || db.m_transactionLost)
        throw DbError(QStringLiteral("A transaction is already open on the connection %1.").arg(db.connectionName()));
    db.beginTransaction();
    db.m_inTransaction = true;
    db.m_transactionFailed = false;
    m_active = true;
}

Transaction::~Transaction()
{
    rollback();
}

void Transaction::commit()
{
    if (!m_active)
        throw DbError(QStringLiteral("The transaction is no longer active."));
    // The connection was closed under the transaction (and perhaps opened
    // again): what it wrote went with it, and nothing of it can be committed.
    m_db.checkNotLost();
    // PostgreSQL answers COMMIT of a transaction in which a statement failed
    // with a silent rollback, SQLite would commit the other statements: both
    // refuse here, so that such a transaction is only ever rolled back.
    if (m_db.m_transactionFailed)
        throw DbError(QStringLiteral("A statement of the transaction failed; it can only be rolled back."));
    // Also catches a failure outside this layer (the connection's own
    // transaction state on PostgreSQL, no round trip).
    if (m_db.transactionAborted()) {
        m_db.statementFailed();
        throw DbError(QStringLiteral("A statement of the transaction failed; it can only be rolled back."));
    }
    // The transaction's identity, for settling a lost answer (a failure here
    // leaves the transaction to the guard's rollback).
    const QString mark = m_db.markCommit();
    // A close() that an event asks for while the COMMIT waits is carried out
    // once the transaction has ended, however it ends.
    const Database::WaitSpan span(m_db);
    auto unknown = [&](const DbError& e) {
        m_active = false;
        m_db.transactionEnded(false);
        m_db.commitAnswerLost();
        return CommitUnknown(e.message(), e.nativeCode(), mark);
    };
    try {
        m_db.execControl(QStringLiteral("COMMIT"), &Database::Counts::commits);
    } catch (const CommitUnknown& e) {
        // No answer to tell the outcome (none in time, the connection lost).
        throw unknown(e);
    } catch (const DbError& e) {
        // The server refused the COMMIT and said so, or SQLite kept the
        // transaction open: a plain failure, rolled back.
        if (m_db.commitRefused()) {
            // A close() asked for meanwhile comes after the rollback, so that
            // it closes as after any refused save (the connection's own row
            // of VLN_COMMIT_MARK removed).
            if (m_db.m_closeDeferred)
                rollback();
            throw;
        }
        throw unknown(e);
    }
    m_active = false;
    m_db.transactionEnded(true);
}

void Transaction::rollback() noexcept
{
    if (!m_active)
        return;
    m_active = false;
    const bool lost = m_db.transactionLost();
    m_db.transactionEnded(false);
    try {
        if (!lost && m_db.isOpen() && !m_db.noTransactionOpen())
            m_db.execControl(QStringLiteral("ROLLBACK"), &Database::Counts::rollbacks);
    } catch (...) {
        // The connection is gone or the server ended the transaction itself.
    }
}

void Transaction::lock(const QString& key)
{
    if (!m_active)
        throw DbError(QStringLiteral("The transaction is no longer active."));
    if (key.isEmpty())
        throw DbError(QStringLiteral("A lock needs a key."));
    if (m_db.backend() != Backend::PostgreSQL)
        return;
    Query q(m_db, QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(:KEY))"));
    q.bindText(QStringLiteral(":KEY"), key);
    q.exec();
    q.finish();
}

} // namespace vln::db
