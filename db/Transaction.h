// Transaction guard: rolls back unless committed.
//
// A Transaction is a write transaction: BEGIN IMMEDIATE on SQLite (the desk
// takes the database's write lock at once, other desks wait up to the busy
// timeout), BEGIN on PostgreSQL. One transaction at a time per connection.
#pragma once
#include <QString>

namespace vln::db {

class Database;

class Transaction {
public:
    explicit Transaction(Database& db);  // throws DbError
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Throws DbError when the commit fails (also when a statement of the
    // transaction failed on PostgreSQL); the guard then still rolls back.
    // Throws CommitUnknown when the transaction may have been committed all
    // the same (see DbError.h): nothing is rolled back then.
    void commit();
    // Rolls back now; does nothing when already finished. Never throws.
    void rollback() noexcept;
    bool isActive() const { return m_active; }

    // Serialises this transaction against every other transaction, on any
    // connection, that locks the same key, until commit or rollback; used for
    // numbers taken as "largest plus one" (e.g. key "SBBINWAT/01/20240315").
    // PostgreSQL: pg_advisory_xact_lock(hashtext(key)). SQLite: nothing more
    // is needed, BEGIN IMMEDIATE already serialises all writers.
    void lock(const QString& key);

private:
    Database& m_db;
    bool m_active = false;
};

} // namespace vln::db
