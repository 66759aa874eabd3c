// Test support for PostgreSQL: an empty UTF8 database in which the pg_trgm
// extension cannot be had through the connection string given, in one of the
// ways the world has it:
// - Lack::CreateRight: on the test server (VLN_TEST_PG_CONN) a database of
//   its own and a role of its own that may create tables in the schema
//   "public" but not extensions in the database (no CREATE right on it);
// - Lack::SchemaUsage: the same, with the extension installed by the test
//   server's superuser in a schema of its own, "ext", that the role may not
//   use (no USAGE right on it);
// - Lack::Extension: a server of its own whose installation lacks the
//   extension's files (scripts/pg-test-cluster.sh with
//   VLN_PG_WITHOUT_EXTENSIONS=pg_trgm, on a free port), reached as its
//   superuser.
// The database and the role are dropped, the server stopped, when it goes.
#pragma once
#include <QString>
#include <QTemporaryDir>

#include "db/testing/OwnServer.h"

#include <memory>

namespace vln::dbtest {

class DatabaseWithoutTrigrams {
public:
    enum class Lack { CreateRight, SchemaUsage, Extension };
    // Needs VLN_TEST_PG_CONN (a superuser's connection to the test server)
    // and, for Lack::Extension, VLN_SOURCE_DIR (the checkout, for the
    // script). error() says why it could not be made.
    explicit DatabaseWithoutTrigrams(Lack lack);
    ~DatabaseWithoutTrigrams();
    DatabaseWithoutTrigrams(const DatabaseWithoutTrigrams&) = delete;
    DatabaseWithoutTrigrams& operator=(const DatabaseWithoutTrigrams&) = delete;

    // Empty when it could not be made.
    QString connectionString() const { return m_connectionString; }
    QString error() const { return m_error; }
    // Runs a statement in the database as the server's superuser (an
    // administrator doing what a note told: giving the role the USAGE right
    // on the extension's schema, creating the extension).
    void asSuperuser(const QString& statement);

private:
    void onTestServer(Lack lack);
    void onServerWithoutExtension();

    QString m_connectionString, m_error;
    QString m_admin;            // the test server's superuser connection string
    QString m_database, m_role; // Lack::CreateRight, SchemaUsage: made on the test server
    std::unique_ptr<OwnServer> m_cluster; // Lack::Extension: the server
};

} // namespace vln::dbtest
