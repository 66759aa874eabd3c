// The stand-in functions of db/sql/standins.sql, parsed once.
#pragma once
#include <QList>
#include <QString>
#include <QStringList>

namespace vln::db {

struct StandIn {
    QString name;         // as written, e.g. GET_MAPPING_PACG
    QStringList argTypes; // PostgreSQL argument types
    QString returnType;
    QString body;         // one SELECT with $1..$n
};

// All stand-ins. Throws DbError when standins.sql does not follow its format.
const QList<StandIn>& standIns();

// CREATE OR REPLACE FUNCTION ... LANGUAGE sql STABLE for PostgreSQL.
QString postgresFunction(const StandIn& f);

// The body for SQLite, with ?1..?n in place of $1..$n.
QString sqliteBody(const StandIn& f);

} // namespace vln::db
