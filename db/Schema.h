// The schema of db/sql on either backend.
#pragma once
#include <QString>
#include <QStringList>

namespace vln::db {

class Database;

// Creates tables, keys, indexes, views, the stand-in functions (PostgreSQL;
// SQLite registers them on every connection) and the empty-text triggers, with
// demoData the demo code tables and with demoHistory as well the recent past of
// both markets up to the server's date (DemoHistory.h), all in one
// transaction, in the current schema. PostgreSQL needs a UTF8 database; the
// trigram indexes are made only where pg_trgm can be had
// (trigramExtensionUnavailable). Throws DbError.
void createSchema(Database& db, bool demoData, bool demoHistory = false);

// The same, unless the database holds a table once this connection holds the
// write lock (several desks opening a new database at once: one creates the
// schema, the others find it). True when this call created it.
bool createSchemaIfEmpty(Database& db, bool demoData, bool demoHistory = false);

// Indexes that the schema gained after databases were already in use
// (sql/indexes.sql, on PostgreSQL also sql/pg_indexes.sql): a new database
// gets them with the schema, an existing one through upgradeSchema. True when
// the database (SQLite) or the current schema (PostgreSQL) lacks one of them
// that upgradeSchema can add on this connection, or the table of commit marks
// VLN_COMMIT_MARK or its row "*" (Database::ensureCommitMarks).
bool schemaNeedsUpgrade(Database& db);
// The names of those indexes that it lacks and upgradeSchema can add, upper
// case, in the order of the scripts; empty when it is current.
QStringList missingSchemaIndexes(Database& db);

// PostgreSQL: the trigram indexes of sql/pg_indexes.sql need the pg_trgm
// extension. Why this connection can neither use it in the database nor
// create it: it is installed in a schema the role may not use (no USAGE
// right on it), the server has no such extension, or the role may not create
// extensions in the database (no CREATE right on it); empty when it can, and
// on SQLite. The schema and its upgrade then make everything else and leave
// the trigram indexes out (missingSchemaIndexes does not name them): only the
// producer lookup by a part of a name is slower, reading every producer.
QString trigramExtensionUnavailable(Database& db);
// That reason (cause) together with what makes the extension available for
// it, and that alone, with the SQL to run in double quotes (remedy): the
// USAGE right on the schema it is installed in (creating it again would fail:
// a database holds an extension once), its files installed on the server (and
// created by the database's owner when the role may not), or its creation by
// the database's owner; both empty when it can be had, and on SQLite.
struct TrigramLack {
    QString cause, remedy;
};
TrigramLack trigramExtensionLack(Database& db);
// The trigram indexes the current schema lacks (PostgreSQL; empty on SQLite),
// whether the extension can be had or not.
QStringList missingTrigramIndexes(Database& db);
// Adds what the schema of an existing database lacks: the table of commit
// marks in a short transaction of its own first, then the indexes in one
// write transaction (SQLite: under the write lock, checked again once it is
// held); nothing when it is current. True when something was added. Throws
// DbError.
// SQLite databases are upgraded when they are opened (OpenOptions); a
// PostgreSQL schema by "vln-dbinit --upgrade".
bool upgradeSchema(Database& db);

// Fills the demo code tables (part of createSchema; separately for tests).
void loadDemoData(Database& db);

// The schema's tables exist (looks for SBBSHEET in the current schema).
bool hasSchema(Database& db);

// The database (SQLite) or the current schema (PostgreSQL) holds no table
// (VLN_COMMIT_MARK apart, which a connection makes before its first write).
bool hasAnyTable(Database& db);

// Splits a script into statements at ';' outside quotes, dollar-quoted bodies
// and comments; comments are dropped, empty statements left out.
QStringList splitSqlScript(const QString& script);

// tables.sql as run on the backend (PostgreSQL: VARCHAR(n) COLLATE "C").
QString tablesScript(bool postgres);

} // namespace vln::db
