/*
 * Builds INSERT, upsert and UPDATE statements for one table from a single column list. with()
 * makes a copy whose named columns take new SQL values. upsertRows extends insertRows with an ON
 * CONFLICT clause keyed by the Key columns. update instead puts Value columns in SET and Key
 * columns in WHERE.
 */
#include "db/ColumnList.h"

#include "db/Query.h"

#include <QStringList>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace vln::db {

ColumnList::ColumnList(QString table, std::vector<Column> columns)
    : m_table(std::move(table)), m_columns(std::move(columns))
{
}

ColumnList ColumnList::with(std::initializer_list<std::pair<const char*, const char*>> values) const
{
    // The copy is modified and returned, so the list it came from keeps its values.
    ColumnList copy = *this;
    for (const auto& [name, value] : values) {
        const auto c = std::find_if(copy.m_columns.begin(), copy.m_columns.end(),
                                    [&](const Column& col) { return col.name == QLatin1String(name); });
        // The error message names both the unknown column and the table.
        if (c == copy.m_columns.end())
            throw std::logic_error(std::string("no column ") + name + " in " + m_table.toStdString());
        c->value = QString::fromLatin1(value);
    }
    return copy;
}

// k 0: one row with the placeholders as they are.
QString ColumnList::insertRows(int k) const
{
    QStringList names, values;
    for (const Column& c : m_columns) {
        names << c.name;
        values << c.value;
    }
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(m_table, names.join(QStringLiteral(", ")));
    const QString row = QLatin1Char('(') + values.join(QStringLiteral(", ")) + QLatin1Char(')');
    // For k >= 1 the row is handed to multiRowStatement together with k.
    return k == 0 ? head + row : multiRowStatement(head, row, k);
}

QString ColumnList::upsertRows(int k, const QString& where) const
{
    QStringList keys, set;
    for (const Column& c : m_columns) {
        // InsertOnly columns land neither in the conflict target nor in SET, so an existing row
        // keeps their stored values.
        if (c.role == Column::Key)
            keys << c.name;
        else if (c.role == Column::Value)
            set << QStringLiteral("%1 = excluded.%1").arg(c.name);
    }
    // E.g. key A and value B on t give "INSERT INTO t (A, B) VALUES (:A, :B) ON CONFLICT (A) DO
    // UPDATE SET B = excluded.B".
    return insertRows(k) + QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2").arg(keys.join(QStringLiteral(", ")),
                                                                                    set.join(QStringLiteral(", "))) +
           (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where);
}

QString ColumnList::update(const QString& where) const
{
    QStringList keys, set;
    for (const Column& c : m_columns) {
        // Keys become "name = value" conditions; an extra where is joined to them with AND.
        if (c.role == Column::Key)
            keys << QStringLiteral("%1 = %2").arg(c.name, c.value);
        else if (c.role == Column::Value)
            set << QStringLiteral("%1 = %2").arg(c.name, c.value);
    }
    if (!where.isEmpty())
        keys << where;
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(m_table, set.join(QStringLiteral(", ")),
                                                           keys.join(QStringLiteral(" AND ")));
}

} // namespace vln::db
