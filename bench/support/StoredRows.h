// Rows as the program or a bare baseline left them, read back as text: the
// benchmarks check with it that their bare baseline writes the same rows as
// the program they measure.
#pragma once

#include "db/Database.h"
#include "db/Query.h"
#include "db/SqlValues.h"

#include <QSqlRecord>
#include <QStringList>

#include <algorithm>
#include <map>
#include <vector>

namespace vln::bench {

// What tells one write of the rows from another write of the same rows.
struct RowKeys {
    // Column -> the value (as valueText gives it) this write gave it: shown as
    // "<COLUMN>" when it holds that value, so that the rows of two sheets
    // compare equal while a wrong key still shows.
    std::map<QString, QString> keys;
    // Columns that hold the time of the write: shown as "<set>" when not NULL.
    QStringList times;
};

// The rows of a table that `where` selects (its ":NAME" placeholders bound
// from `bound`), in the order of orderBy: one line per row, every column of
// the table as "NAME=value" in the table's order, NULL as "NULL". The table's
// name heads the list with the number of rows.
inline QStringList tableRows(vln::db::Database& db, const QString& table, const QString& where,
                             const vln::db::Database::BoundValues& bound, const QString& orderBy, const RowKeys& k)
{
    vln::db::Query q(db, QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3").arg(table, where, orderBy));
    for (const auto& [name, value] : bound)
        q.bindValue(name, value);
    q.exec();
    QStringList rows;
    while (q.next()) {
        const QSqlRecord r = q.sqlQuery().record();
        QStringList cells;
        for (int c = 0; c < r.count(); ++c) {
            const QString name = r.fieldName(c).toUpper();
            const QVariant v = q.value(c);
            const QString text = vln::db::valueText(v);
            QString shown = v.isNull() ? QStringLiteral("NULL") : text;
            if (!v.isNull() && k.times.contains(name))
                shown = QStringLiteral("<set>");
            else if (const auto key = k.keys.find(name); key != k.keys.end() && !v.isNull() && text == key->second)
                shown = QLatin1Char('<') + name + QLatin1Char('>');
            cells << name + QLatin1Char('=') + shown;
        }
        rows << cells.join(QStringLiteral(", "));
    }
    q.finish();
    rows.prepend(QStringLiteral("%1: %2 rows").arg(table).arg(rows.size()));
    return rows;
}

// The first line where two such lists differ, or empty when they are the same.
inline QString firstDifference(const QStringList& a, const QStringList& b)
{
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString x = i < a.size() ? a[i] : QStringLiteral("(none)");
        const QString y = i < b.size() ? b[i] : QStringLiteral("(none)");
        if (x != y)
            return x + QStringLiteral("\n    against\n") + y;
    }
    return {};
}

} // namespace vln::bench
