// Functions registered on every SQLite connection so that the same SQL runs
// on SQLite and PostgreSQL:
//   NVL(a, b)                 b when a is NULL
//   SYSDATE()                 local date and time 'YYYY-MM-DD HH:MM:SS'
//   TO_DATE(text, format)     -> 'YYYY-MM-DD' (the time part is dropped, as
//                               PostgreSQL's to_date does)
//   TO_TIMESTAMP(text, format) -> 'YYYY-MM-DD HH:MM:SS'
//   TO_CHAR(date, format)     date or date-time text -> formatted text
//   CONCAT(a, ...)            concatenation, NULL arguments skipped
// Formats know YYYY, YY, MM, DD, HH24, HH12, HH, MI, SS (any case); other
// characters are copied (TO_CHAR) or must match (TO_DATE, TO_TIMESTAMP).
// An invalid date raises an error, as on PostgreSQL.
// Also the stand-ins of db/sql/standins.sql (StandIns.h).
#pragma once

class QSqlDatabase;

namespace vln::db {

// Registers the functions on the connection's sqlite3 handle and switches on
// extended result codes. Throws DbError when the handle is not available.
void registerSqliteFunctions(QSqlDatabase& db);
// Finalizes the statements that the connection's stand-ins keep between
// calls; called before the connection closes (a kept statement would stop the
// handle from closing).
void releaseSqliteFunctions(const QSqlDatabase& db);

} // namespace vln::db
