// Values going into and coming out of SQL, the same on both backends.
//
// Dates travel as the texts "YYYYMMDD" (date) and "YYYYMMDDHHMMSS" (date and
// time) and are converted here explicitly, never through a session format:
// into SQL as 'YYYY-MM-DD' / 'YYYY-MM-DD HH:MM:SS' (stored as such on SQLite,
// read as DATE / TIMESTAMP by PostgreSQL); out of SQL from a QDate/QDateTime
// (PostgreSQL) or those texts (SQLite).
//
// An empty text is NULL, as in Oracle.
#pragma once
#include <QString>
#include <QVariant>

namespace vln::db {

// A text value for binding: NULL when empty. Throws DbError when the text
// holds a NUL character.
QVariant textValue(const QString& text);

// "YYYYMMDD" -> 'YYYY-MM-DD' for binding; NULL when empty.
// Throws DbError when the text is not a valid date of 8 digits.
QVariant dateValue(const QString& yyyymmdd);

// "YYYYMMDDHHMMSS" (or "YYYYMMDD", midnight) -> 'YYYY-MM-DD HH:MM:SS'; NULL
// when empty. Throws DbError when the text is no valid date and time.
QVariant dateTimeValue(const QString& digits);

// A column value -> "YYYYMMDD"; empty for NULL or a value that holds no date.
QString dateText(const QVariant& value);

// A column value -> "YYYYMMDDHHMMSS"; empty for NULL or no date.
QString dateTimeText(const QVariant& value);

// The smallest text above every text that begins with prefix: its last
// character below U+FFFF raised by one, what follows dropped (empty when there
// is none). "col >= prefix AND col < prefixEnd(prefix)" selects the rows of
// "col LIKE 'prefix%'" (a prefix without wildcards, binary text order) as one
// key range, which an index serves also where a LIKE gets none (a bound
// pattern in a PostgreSQL generic plan).
QString prefixEnd(const QString& prefix);

// A column value as text; empty for NULL. Numbers are written without
// trailing zeros ("2.5", "1000"), dates as 'YYYY-MM-DD' and date-times as
// 'YYYY-MM-DD HH:MM:SS', whatever the backend.
QString valueText(const QVariant& value);

} // namespace vln::db
