/*
 * Finds the sheet number a navigation step reaches among one day's sheet-number ranges with a
 * single aggregate query. Each range becomes a branch that takes MIN or MAX within its bounds,
 * optionally bounded by the current number, and an outer aggregate of the same kind picks the
 * answer.
 */
#include "receiving/sheet/SheetNavigation.h"

#include "db/Query.h"
#include "receiving/datamodule/udmIpHa_lookupsql.h"

using vln::db::Query;

QString FindSheetNo(TdmIpHa& dm, const QString& date, const QString& current, TNavStep step)
{
    // A day without ranges returns empty text at once, so no query with an empty FROM list is
    // built.
    const auto ranges = DaySheetRanges(dm, date);
    if (ranges.empty())
        return {};
    // Previous and Last want the largest qualifying number, First and Next the smallest. First and
    // Last add no relation and bind no current number, so they span the whole day.
    const bool backwards = step == TNavStep::Previous || step == TNavStep::Last;
    const QString agg = backwards ? QStringLiteral("MAX") : QStringLiteral("MIN");
    QString relation;
    if (step == TNavStep::Previous)
        relation = QStringLiteral(" AND t.SHEET_NO < :CUR%1");
    else if (step == TNavStep::Next)
        relation = QStringLiteral(" AND t.SHEET_NO > :CUR%1");

    // One branch per range, so that each one can use the key's range scan.
    QStringList branches;
    // Each branch takes its own numbered parameters (:FROM0, :TO0, :CUR0, ...). For example, Next
    // over two ranges yields "> :CUR0" and "> :CUR1", both bound to the same trimmed current
    // number.
    for (size_t i = 0; i < ranges.size(); ++i)
        branches << QStringLiteral("SELECT %1(t.SHEET_NO) AS XSHEET_NO FROM SBBSHEET t "
                                   "WHERE (t.SHEET_NO BETWEEN :FROM%2 AND :TO%2)")
                            .arg(agg)
                            .arg(i) +
                        (relation.isEmpty() ? QString() : relation.arg(i));
    Query q(dm.Db(), QStringLiteral("SELECT %1(v.XSHEET_NO) AS XSHEET_NO FROM (").arg(agg) +
                         branches.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") v"));
    const QString cur = current.trimmed();
    for (size_t i = 0; i < ranges.size(); ++i) {
        q.bindText(QStringLiteral(":FROM%1").arg(i), ranges[i].first);
        q.bindText(QStringLiteral(":TO%1").arg(i), ranges[i].second);
        if (!relation.isEmpty())
            q.bindText(QStringLiteral(":CUR%1").arg(i), cur); // empty: NULL, matches nothing
    }
    // A branch that finds no sheet yields NULL, which the outer MIN or MAX ignores.
    return q.scalar().toString().trimmed();
}
