// The statements a piece of code runs on a connection, and the plans the
// database makes for them: for benchmarks that print what each action ran,
// and for tests that check that a statement is served by a key range rather
// than by reading a whole table.
#pragma once
#include "db/Database.h"

#include <QStringList>

#include <vector>

namespace vln::plans {

struct Statement {
    QString text;
    vln::db::Database::BoundValues bound; // the values of its first run
    int count = 0;                        // runs while recorded
};

// Records every statement run on the connection while it lives (one recorder
// per connection at a time).
class StatementLog {
public:
    explicit StatementLog(vln::db::Database& db);
    ~StatementLog();
    StatementLog(const StatementLog&) = delete;
    StatementLog& operator=(const StatementLog&) = delete;

    const std::vector<Statement>& statements() const { return m_statements; }

private:
    vln::db::Database& m_db;
    std::vector<Statement> m_statements;
};

// A SELECT, INSERT, UPDATE, DELETE or WITH statement that has a plan.
bool explainable(const QString& statement);

// The plan of the statement with its recorded values, one line per step, on
// the given connection (the one it ran on, or another to the same database):
// SQLite's EXPLAIN QUERY PLAN, indented by depth; on PostgreSQL the EXPLAIN of
// the statement prepared as the driver prepares it (PREPARE, then EXECUTE
// with the values), after six executions, when the plan cache has chosen
// between custom and generic plans. A line "(no plan: ...)" when there is none.
QStringList planOf(vln::db::Database& db, const Statement& statement);

} // namespace vln::plans
