// The columns a statement writes into one table, each named once with the
// value it takes (a ":NAME" placeholder, a literal or an expression): the
// insert, its ON CONFLICT clause and the update of the same row are all made
// from that one list, so a column added or changed is added or changed in
// every one of them.
#pragma once
#include <QString>

#include <initializer_list>
#include <utility>
#include <vector>

namespace vln::db {

struct Column {
    enum Role {
        Value,      // written by the insert and by the update
        Key,        // identifies the row: the conflict target, the update's WHERE
        InsertOnly, // set when the row is created, left alone by an update
    };
    Column(const char* name, const char* value, Role role = Value)
        : name(QString::fromLatin1(name)), value(QString::fromLatin1(value)), role(role)
    {
    }
    QString name;
    QString value; // SQL text
    Role role = Value;
};

class ColumnList {
public:
    ColumnList(QString table, std::vector<Column> columns);

    const QString& table() const { return m_table; }
    const std::vector<Column>& columns() const { return m_columns; }
    // A copy in which the columns named take the values given (name, value);
    // a name that is not in the list throws std::logic_error.
    ColumnList with(std::initializer_list<std::pair<const char*, const char*>> values) const;

    // "INSERT INTO t (c1, c2) VALUES (v1, v2)".
    QString insert() const { return insertRows(0); }
    // The insert followed by "ON CONFLICT (keys) DO UPDATE SET c = excluded.c"
    // for every Value column, and " WHERE " + where when given (a row that
    // exists is updated only where it holds).
    QString upsert(const QString& where = {}) const { return upsertRows(0, where); }
    // "UPDATE t SET c = v, ... WHERE k = v AND ..." for the Value columns of the
    // row given by its keys, and " AND " + where when given.
    QString update(const QString& where = {}) const;

    // The same for k rows at once (k >= 1): row j binds ":NAME_j"
    // (multiRowStatement, Query.h).
    QString insertRows(int k) const;
    QString upsertRows(int k, const QString& where = {}) const;

private:
    QString m_table;
    std::vector<Column> m_columns;
};

} // namespace vln::db
