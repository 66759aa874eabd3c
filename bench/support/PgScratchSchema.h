// A benchmark's own schema on a PostgreSQL server: created with the system's
// tables on construction, dropped again (with everything in it) when the
// object goes, also when the benchmark stops on an error. Connections opened
// on conn() must be closed before the object goes.
#pragma once

#include "db/Database.h"
#include "db/Schema.h"

#include <QString>

namespace vln::bench {

class PgScratchSchema {
public:
    // pg: the server's connection string; name: a schema name of the run.
    PgScratchSchema(const QString& pg, const QString& name, bool demoData)
        : m_name(name), m_conn(pg + QStringLiteral(";Search Path=") + name)
    {
        m_admin.open(pg, QStringLiteral("bench_admin_") + name, QString());
        m_admin.exec(QStringLiteral("CREATE SCHEMA %1").arg(name));
        try {
            vln::db::Database db;
            db.open(m_conn, QStringLiteral("bench_create_") + name, QString());
            vln::db::createSchema(db, demoData);
        } catch (...) {
            drop();
            throw;
        }
    }
    ~PgScratchSchema() { drop(); }
    PgScratchSchema(const PgScratchSchema&) = delete;
    PgScratchSchema& operator=(const PgScratchSchema&) = delete;

    const QString& conn() const { return m_conn; }
    vln::db::Database& admin() { return m_admin; }

private:
    void drop() noexcept
    {
        try {
            // The server may have gone and come back meanwhile.
            vln::db::readReconnecting(m_admin, [&] { m_admin.exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_name)); });
        } catch (...) {
        }
    }

    vln::db::Database m_admin;
    QString m_name;
    QString m_conn;
};

} // namespace vln::bench
