/*
 * Records the statements run on a connection and asks the database for their plans. While a
 * StatementLog lives, the Database calls its observer on each run: a text seen before only has its
 * count raised, and a new text is added with the values bound on that run. The destructor clears
 * the observer so that the Database no longer calls into the gone log. planOf picks the plan
 * reader by backend. explainable keeps statements by their leading keyword, and leaves out those
 * that call set_config or pg_advisory.
 */
#include "db/testing/StatementPlans.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>

#include <map>

namespace vln::plans {

namespace {

// The plan of a failed statement is this single line with the driver's error.
QStringList noPlan(const QSqlQuery& q)
{
    return {QStringLiteral("(no plan: %1)").arg(q.lastError().text())};
}

QStringList sqlitePlan(vln::db::Database& db, const Statement& s)
{
    QSqlQuery q(db.sql());
    if (!q.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + s.text))
        return noPlan(q);
    for (const auto& [name, value] : s.bound)
        q.bindValue(name, value);
    if (!q.exec())
        return noPlan(q);
    // Rows come as id, parent, unused, detail. A step's depth is one more than its parent's, and
    // parent 0 marks a top-level step. For example, rows (2,0), (5,2), (7,5) give depths 0, 1, 2,
    // indented by 0, 2 and 4 spaces.
    std::map<int, int> depth;
    QStringList lines;
    while (q.next()) {
        const int id = q.value(0).toInt(), parent = q.value(1).toInt();
        const int d = parent == 0 ? 0 : depth[parent] + 1;
        depth[id] = d;
        lines << QString(2 * d, u' ') + q.value(3).toString();
    }
    return lines;
}

QStringList pgPlan(vln::db::Database& db, const Statement& s)
{
    // Gives each call its own prepared-statement name in this process, so that a name left
    // prepared by an earlier call does not clash with a later one.
    static int serial = 0;
    const QStringList names = vln::db::placeholderNames(s.text);
    std::map<QString, QVariant> values(s.bound.begin(), s.bound.end());
    QStringList literals;
    for (const QString& name : names) {
        // A name with no recorded value gets an invalid QVariant, and becomes the literal NULL.
        const QVariant& v = values[name];
        QSqlField f(name, v.metaType());
        f.setValue(v);
        literals << (v.isNull() ? QStringLiteral("NULL") : db.sql().driver()->formatValue(f));
    }
    QSqlQuery q(db.sql());
    auto read = [](QSqlQuery& r) {
        QStringList lines;
        while (r.next())
            lines << r.value(0).toString();
        return lines;
    };
    const QString name = QStringLiteral("vln_plan_%1").arg(++serial);
    // Each named placeholder becomes $n, where n is one more than its index in names. For example,
    // names [":NO", ":DAY"] turn :DAY into $2.
    const QString positional = vln::db::replacePlaceholders(
        s.text, [&](const QString& p) { return QStringLiteral("$%1").arg(names.indexOf(p) + 1); });
    if (q.exec(QStringLiteral("PREPARE %1 AS %2").arg(name, positional))) {
        const QString run = QStringLiteral("EXPLAIN EXECUTE %1").arg(name)
            + (literals.isEmpty() ? QString() : QStringLiteral("(%1)").arg(literals.join(QStringLiteral(", "))));
        QStringList lines;
        // Six runs let PostgreSQL's plan cache choose between custom and generic plans. Only the
        // last run's plan is kept, and the first failing run ends the loop with a "(no plan)"
        // line.
        for (int i = 0; i < 6; ++i) {
            if (!q.exec(run)) {
                lines = noPlan(q);
                break;
            }
            lines = read(q);
        }
        // The statement is freed on success and on failure alike, and the result of DEALLOCATE is
        // not checked.
        q.exec(QStringLiteral("DEALLOCATE %1").arg(name));
        return lines;
    }
    // Parameters whose type the statement alone does not tell: the values inline.
    const QString inlined =
        vln::db::replacePlaceholders(s.text, [&](const QString& p) { return literals.value(int(names.indexOf(p))); });
    if (!q.exec(QStringLiteral("EXPLAIN ") + inlined))
        return noPlan(q);
    return read(q);
}

} // namespace

StatementLog::StatementLog(vln::db::Database& db) : m_db(db)
{
    m_db.setStatementObserver([this](const QString& text, const vln::db::Database::BoundValues& bound) {
        for (Statement& s : m_statements)
            if (s.text == text) {
                ++s.count;
                return;
            }
        m_statements.push_back({text, bound, 1});
    });
}

StatementLog::~StatementLog()
{
    m_db.setStatementObserver({});
}

bool explainable(const QString& statement)
{
    static const QRegularExpression kind(QStringLiteral("^\\s*(SELECT|INSERT|UPDATE|DELETE|WITH)\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return kind.match(statement).hasMatch() && !statement.contains(QLatin1String("set_config"), Qt::CaseInsensitive)
        && !statement.contains(QLatin1String("pg_advisory"), Qt::CaseInsensitive);
}

QStringList planOf(vln::db::Database& db, const Statement& statement)
{
    return db.backend() == vln::db::Backend::PostgreSQL ? pgPlan(db, statement) : sqlitePlan(db, statement);
}

} // namespace vln::plans
