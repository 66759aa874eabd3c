// vln-dbinit "<connection string>" [--demo]
// vln-dbinit "<connection string>" --upgrade
//
// Creates the schema (tables, keys, indexes, views, stand-in functions,
// triggers) in the database that the connection string names; with --demo
// also the demo code tables. With --upgrade it adds to an existing schema what
// this build's schema has and it lacks (indexes), in one transaction; a
// PostgreSQL database needs this once per new build (SQLite files are upgraded
// by the programs when they open them). On PostgreSQL the schema goes into the current
// schema of the connection (normally public; see "Search Path"). A relative
// SQLite Data Source is taken relative to the folder of this program, like the
// deliverables beside it do. Refuses a database that holds the schema already.
// --demo also writes the recent past of both markets up to today (the previous
// working days and today's first arrivals, db/DemoHistory.h), as the built-in
// embedded database gets it on its first start.
// The password never goes on the command line (every user sees the process
// list): the PostgreSQL client reads it from PGPASSWORD or ~/.pgpass; a
// connection string with a Password key is refused (exit 2).
// On a PostgreSQL server where the pg_trgm extension cannot be had (the
// server lacks it, the role may not create extensions in the database, or it
// is installed in a schema the role may not use),
// both make everything else and say once what that leaves out (the trigram
// index of the producer lookup) and how to add it later, by the remedy that
// fits the reason.
// Exit code 0 on success (also when there was nothing to upgrade), 1 on
// failure, 2 on wrong usage.
#include "db/ConnectionString.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Schema.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

// What a schema without its trigram indexes lacks, and how to add them; empty
// when it has them (or is not PostgreSQL).
QString trigramNote(vln::db::Database& db, const QString& connectionString)
{
    const QStringList missing = vln::db::missingTrigramIndexes(db);
    if (missing.isEmpty())
        return {};
    const vln::db::TrigramLack lack = vln::db::trigramExtensionLack(db);
    return QStringLiteral(
               "Note: the trigram index %2 is left out, as the pg_trgm extension cannot be had: %1. Everything "
               "else is in place; only the producer lookup by a part of a name reads every producer (a scan) "
               "instead of finding them through that index. To add it later: %3; then run this program "
               "again:\n  %4 \"%5\" --upgrade\n")
        .arg(lack.cause, missing.join(QStringLiteral(", ")), lack.remedy, QCoreApplication::applicationFilePath(),
             connectionString);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    QTextStream out(stdout);
    QStringList args = app.arguments().mid(1);
    const bool demo = args.removeAll(QStringLiteral("--demo")) > 0;
    const bool upgrade = args.removeAll(QStringLiteral("--upgrade")) > 0;
    if (args.size() != 1 || args.first().startsWith(QLatin1String("--")) || (demo && upgrade)) {
        err << "usage: vln-dbinit \"<connection string>\" [--demo]\n"
               "       vln-dbinit \"<connection string>\" --upgrade\n"
               "  e.g. PGPASSWORD=... vln-dbinit \"Provider=PostgreSQL;Data Source=dbhost:5432/vln;User ID=vln\" --demo\n"
               "  (the password comes from PGPASSWORD or ~/.pgpass, never from the arguments)\n"
               "       vln-dbinit \"Provider=SQLite;Data Source=velan.db\" --demo\n";
        return 2;
    }
    try {
        if (vln::db::ConnectionString::parse(args.first()).contains(QStringLiteral("Password"))) {
            err << "vln-dbinit: do not put the password on the command line (every user can read it there); "
                   "leave Password out and set PGPASSWORD or use ~/.pgpass.\n";
            return 2;
        }
        vln::db::Database db;
        vln::db::OpenOptions options;
        options.createSchemaIfEmpty = false;
        options.upgradeSchema = false;
        options.createMissingFile = !upgrade;
        db.open(args.first(), QStringLiteral("vln-dbinit"), QCoreApplication::applicationDirPath(), options);
        if (upgrade) {
            if (!vln::db::hasSchema(db)) {
                err << "The database holds no schema to upgrade; create it first.\n";
                return 1;
            }
            const bool changed = vln::db::upgradeSchema(db);
            out << (changed ? "Schema upgraded" : "Schema already current") << " ("
                << vln::db::backendName(db.backend()) << ").\n"
                << trigramNote(db, args.first());
            return 0;
        }
        if (vln::db::hasSchema(db)) {
            err << "The database holds the schema already; nothing was changed.\n";
            return 1;
        }
        vln::db::createSchema(db, demo, demo);
        out << "Schema created" << (demo ? " with demo code tables and the markets' recent past" : "") << " ("
            << vln::db::backendName(db.backend()) << ").\n"
            << trigramNote(db, args.first());
        return 0;
    } catch (const vln::db::DbError& e) {
        err << "vln-dbinit: " << e.message() << "\n";
        return 1;
    }
}
