/*
 * Makes a PostgreSQL database in which pg_trgm cannot be had, and removes it again. For
 * CreateRight and SchemaUsage, a role and a database with a random name are made on the test
 * server through its superuser connection, and the returned connection string reaches that
 * database as the role. For Extension, an OwnServer is started whose script is told to leave the
 * extension out. Any exception during setup becomes error() with an empty connection string. The
 * names already set stay, so the destructor still drops what was made.
 */
#include "db/testing/WithoutTrigrams.h"

#include "db/ConnectionString.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/testing/DbTest.h"
#include "db/testing/OwnServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>


namespace vln::dbtest {

using vln::db::ConnectionString;
using vln::db::Database;

namespace {

// The connection string with another database and, unless empty, another user.
QString reaching(const QString& connectionString, const QString& database, const QString& user = {})
{
    // The parsed form only supplies the host and the port. Every other element, such as the
    // password, passes through unchanged.
    const ConnectionString cs = ConnectionString::parse(connectionString);
    auto elements = ConnectionString::elements(connectionString);
    for (auto& [key, value] : elements) {
        // Keys are matched trimmed and without regard to case. For example, Data Source
        // "h:5432/postgres" with database "vt_notrgm_7_42" becomes "h:5432/vt_notrgm_7_42".
        if (key.trimmed().compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
            value = QStringLiteral("%1:%2/%3").arg(cs.host()).arg(cs.port()).arg(database);
        else if (!user.isEmpty() && key.trimmed().compare(QLatin1String("User ID"), Qt::CaseInsensitive) == 0)
            value = user;
    }
    return ConnectionString::build(elements);
}


} // namespace

DatabaseWithoutTrigrams::DatabaseWithoutTrigrams(Lack lack) : m_admin(postgresTestConnection())
{
    if (m_admin.isEmpty()) {
        m_error = QStringLiteral("VLN_TEST_PG_CONN is not set");
        return;
    }
    try {
        if (lack != Lack::Extension)
            onTestServer(lack);
        else
            onServerWithoutExtension();
    } catch (const std::exception& e) {
        m_error = vln::db::errorText(e);
        m_connectionString.clear();
    }
}

void DatabaseWithoutTrigrams::onTestServer(Lack lack)
{
    // The process id plus a random number below 1000000 keeps the names of parallel test processes
    // apart.
    const QString tag = QStringLiteral("%1_%2").arg(QCoreApplication::applicationPid()).arg(QRandomGenerator::global()->bounded(1000000));
    Database admin;
    admin.open(m_admin, Database::uniqueConnectionName(QStringLiteral("vlntest_notrgm")), QString());
    m_role = QStringLiteral("vt_nocreate_") + tag;
    // m_role is set before each CREATE runs, so if a later step throws, the destructor still drops
    // what was made.
    admin.exec(QStringLiteral("CREATE ROLE %1 LOGIN").arg(m_role));
    m_database = QStringLiteral("vt_notrgm_") + tag;
    // template0 lets the database take UTF8 whatever the template1 encoding is.
    admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(m_database));
    // Tables in its schema "public", but no CREATE right on the database.
    Database owner;
    // A superuser connection into the new database, because grants on its schema "public" and the
    // schema "ext" are made inside that database.
    owner.open(reaching(m_admin, m_database), Database::uniqueConnectionName(QStringLiteral("vlntest_notrgm")), QString());
    owner.exec(QStringLiteral("GRANT CREATE ON SCHEMA public TO %1").arg(m_role));
    if (lack == Lack::SchemaUsage) {
        owner.exec(QStringLiteral("CREATE SCHEMA ext"));
        owner.exec(QStringLiteral("CREATE EXTENSION pg_trgm SCHEMA ext"));
    }
    // Set only after every step has succeeded, so a failure midway leaves the connection string
    // empty.
    m_connectionString = reaching(m_admin, m_database, m_role);
}

void DatabaseWithoutTrigrams::asSuperuser(const QString& statement)
{
    Database owner;
    // The own server is reached as its superuser already.
    owner.open(m_cluster ? m_connectionString : reaching(m_admin, m_database),
               Database::uniqueConnectionName(QStringLiteral("vlntest_notrgm")), QString());
    owner.exec(statement);
}

void DatabaseWithoutTrigrams::onServerWithoutExtension()
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("VLN_PG_WITHOUT_EXTENSIONS"), QStringLiteral("pg_trgm"));
    // An OwnServer failure is thrown as a DbError so that the constructor reports it. m_cluster
    // stays set even then, and the destructor leaves stopping it to OwnServer.
    m_cluster = std::make_unique<OwnServer>(env);
    if (m_cluster->connectionString().isEmpty())
        throw vln::db::DbError(m_cluster->error());
    m_connectionString = m_cluster->connectionString();
}

DatabaseWithoutTrigrams::~DatabaseWithoutTrigrams()
{
    if (m_cluster)
        return; // the server goes with it
    if (m_database.isEmpty() && m_role.isEmpty())
        return;
    try {
        Database admin;
        admin.open(m_admin, Database::uniqueConnectionName(QStringLiteral("vlntest_notrgm")), QString());
        // The database goes first: a role that still owns tables in a database cannot be dropped.
        // WITH (FORCE) ends any sessions still connected to it.
        if (!m_database.isEmpty())
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_database));
        if (!m_role.isEmpty())
            admin.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(m_role));
    } catch (const std::exception& e) {
        // A destructor must not throw, so a failed drop is reported as a test failure instead.
        ADD_FAILURE() << "dropping the database without trigrams: " << vln::db::errorText(e).toStdString();
    }
}

} // namespace vln::dbtest
