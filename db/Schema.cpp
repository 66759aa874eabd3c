#include "db/Schema.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/DemoHistory.h"
#include "db/Query.h"
#include "db/SqlFiles.h"
#include "db/StandIns.h"
#include "db/Transaction.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include <utility>
#include <vector>

namespace vln::db {

namespace {

void runScript(Database& db, const QString& script)
{
    for (const QString& statement : splitSqlScript(script))
        db.exec(statement);
}

// SQLite has no length limit on VARCHAR(n) and keeps '' as such: per table, a
// trigger refuses texts longer than their column (as PostgreSQL does) and one
// turns '' into NULL (as Oracle does).
void createSqliteTriggers(Database& db)
{
    static const QRegularExpression varchar(QStringLiteral("^VARCHAR\\((\\d+)\\)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    {
        Query q(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                   "AND name NOT LIKE 'sqlite%' ORDER BY name"));
        q.exec();
        while (q.next())
            tables << q.text(0);
    }
    for (const QString& table : tables) {
        QStringList tooLong, checks, blank, nullify;
        {
            Query q(db, QStringLiteral("SELECT name, type FROM pragma_table_info(:T)"));
            q.bindText(QStringLiteral(":T"), table);
            q.exec();
            while (q.next()) {
                const auto m = varchar.match(q.text(1).trimmed());
                if (!m.hasMatch())
                    continue;
                const QString col = q.text(0);
                const QString n = m.captured(1);
                tooLong << QStringLiteral("length(NEW.\"%1\") > %2").arg(col, n);
                checks << QStringLiteral("SELECT RAISE(ABORT, 'value too long for %1.%2 (at most %3 characters)') "
                                         "WHERE length(NEW.\"%2\") > %3;")
                              .arg(table, col, n);
                blank << QStringLiteral("NEW.\"%1\" = ''").arg(col);
                nullify << QStringLiteral("\"%1\" = NULLIF(\"%1\", '')").arg(col);
            }
        }
        if (tooLong.isEmpty())
            continue;
        for (const char* event : {"INSERT", "UPDATE"}) {
            db.exec(QStringLiteral("CREATE TRIGGER \"%1_len_%2\" BEFORE %2 ON \"%1\" WHEN %3 BEGIN %4 END")
                        .arg(table, event, tooLong.join(QStringLiteral(" OR ")), checks.join(QLatin1Char(' '))));
            db.exec(QStringLiteral("CREATE TRIGGER \"%1_empty_%2\" AFTER %2 ON \"%1\" WHEN %3 BEGIN "
                                   "UPDATE \"%1\" SET %4 WHERE rowid = NEW.rowid; END")
                        .arg(table, event, blank.join(QStringLiteral(" OR ")), nullify.join(QStringLiteral(", "))));
        }
    }
}

} // namespace

QString tablesScript(bool postgres)
{
    QString script = QString::fromUtf8(sqlfiles::tables);
    if (postgres) {
        static const QRegularExpression varchar(QStringLiteral("\\bVARCHAR\\((\\d+)\\)"));
        script.replace(varchar, QStringLiteral("VARCHAR(\\1) COLLATE \"C\""));
    }
    return script;
}

namespace {

// The statements of a script of added indexes with the names of their indexes.
std::vector<std::pair<QString, QString>> indexStatements(const char* script, const char* file)
{
    static const QRegularExpression name(QStringLiteral("^CREATE\\s+INDEX\\s+IF\\s+NOT\\s+EXISTS\\s+(\\w+)\\s"),
                                         QRegularExpression::CaseInsensitiveOption);
    std::vector<std::pair<QString, QString>> v;
    for (const QString& statement : splitSqlScript(QString::fromUtf8(script))) {
        const auto m = name.match(statement);
        if (!m.hasMatch())
            throw DbError(QStringLiteral("%1 holds a statement that adds no index: %2").arg(QLatin1String(file), statement));
        v.emplace_back(m.captured(1).toUpper(), statement);
    }
    return v;
}

// PostgreSQL: the indexes of pg_indexes.sql.
const std::vector<std::pair<QString, QString>>& trigramIndexes()
{
    static const auto list = indexStatements(sqlfiles::pg_indexes, "pg_indexes.sql");
    return list;
}

} // namespace

TrigramLack trigramExtensionLack(Database& db)
{
    if (db.backend() != Backend::PostgreSQL)
        return {};
    // Installed in a schema the role may use (its operator classes are named
    // by that schema); or the server has it and the role may create it: a
    // superuser, or (pg_trgm being a trusted extension) a role with the
    // CREATE right on the database. Installed in a schema the role may not
    // use, it cannot be had: a database holds an extension once, so creating
    // it again fails and only the USAGE right on that schema helps.
    Query q(db, QStringLiteral(
        "SELECT CASE WHEN EXISTS (SELECT 1 FROM pg_extension WHERE extname = 'pg_trgm') THEN 1 ELSE 0 END, "
        "CASE WHEN EXISTS (SELECT 1 FROM pg_available_extensions WHERE name = 'pg_trgm') THEN 1 ELSE 0 END, "
        "CASE WHEN current_setting('is_superuser') = 'on' OR (has_database_privilege(current_database(), 'CREATE') "
        "AND EXISTS (SELECT 1 FROM pg_available_extension_versions v JOIN pg_available_extensions a "
        "ON a.name = v.name AND a.default_version = v.version WHERE v.name = 'pg_trgm' AND v.trusted)) THEN 1 ELSE 0 END, "
        "current_user, current_database(), "
        "(SELECT n.nspname FROM pg_extension e JOIN pg_namespace n ON n.oid = e.extnamespace WHERE e.extname = 'pg_trgm'), "
        "(SELECT CASE WHEN has_schema_privilege(e.extnamespace, 'USAGE') THEN 1 ELSE 0 END FROM pg_extension e "
        "WHERE e.extname = 'pg_trgm'), "
        "CASE WHEN current_setting('is_superuser') = 'on' OR has_database_privilege(current_database(), 'CREATE') "
        "THEN 1 ELSE 0 END, "
        "quote_ident(current_user), "
        "(SELECT quote_ident(n.nspname) FROM pg_extension e JOIN pg_namespace n ON n.oid = e.extnamespace "
        "WHERE e.extname = 'pg_trgm')"));
    q.exec();
    if (!q.next())
        throw DbError(QStringLiteral("The server did not say whether it has the pg_trgm extension."));
    const QString role = q.text(3), database = q.text(4);
    const QString create = QStringLiteral("as the owner of the database %1 or a superuser, run "
                                          "\"CREATE EXTENSION pg_trgm SCHEMA public;\" in it")
                               .arg(database);
    if (q.integer(0) == 1) {
        if (q.integer(6) == 1)
            return {};
        return {QStringLiteral("it is installed in the schema %1, which the role %2 may not use (it lacks the USAGE right on it)")
                    .arg(q.text(5), role),
                QStringLiteral("as the owner of the schema %1 or a superuser, run \"GRANT USAGE ON SCHEMA %2 TO %3;\" "
                               "in the database %4")
                    .arg(q.text(5), q.text(9), q.text(8), database)};
    }
    if (q.integer(1) == 0) {
        QString remedy = QStringLiteral("install the extension's files on the server (PostgreSQL's contrib modules)");
        if (q.integer(7) == 0)
            remedy += QStringLiteral("; then, as the role %1 may not create it, ").arg(role) + create;
        return {QStringLiteral("the server has no pg_trgm extension (its files are not installed)"), remedy};
    }
    if (q.integer(2) == 0)
        return {QStringLiteral("the role %1 may not create extensions in the database %2 (it lacks the CREATE right on it)")
                    .arg(role, database),
                create};
    return {};
}

QString trigramExtensionUnavailable(Database& db)
{
    return trigramExtensionLack(db).cause;
}

namespace {

bool isTrigramIndex(const QString& name)
{
    return std::any_of(trigramIndexes().begin(), trigramIndexes().end(), [&](const auto& t) { return t.first == name; });
}

// PostgreSQL: adds the trigram indexes, with pg_trgm installed in "public"
// first when the database lacks it (trigramExtensionUnavailable tells first
// whether it can). Schemas of one database are made and
// upgraded side by side (markets, tests): the first to miss it installs it,
// the others wait for its transaction under the same lock and then find it.
void addTrigramIndexes(Database& db, Transaction& tx, const std::vector<std::pair<QString, QString>>& indexes)
{
    if (indexes.empty())
        return;
    const QString find = QStringLiteral("SELECT n.nspname FROM pg_extension e JOIN pg_namespace n ON n.oid = e.extnamespace "
                                        "WHERE e.extname = 'pg_trgm'");
    QString schema = Query(db, find).scalar().toString();
    if (schema.isEmpty()) {
        tx.lock(QStringLiteral("pg_trgm"));
        schema = Query(db, find).scalar().toString();
        if (schema.isEmpty()) {
            db.exec(QStringLiteral("CREATE EXTENSION pg_trgm SCHEMA public"));
            schema = Query(db, find).scalar().toString();
        }
    }
    const QString ops = QLatin1Char('"') + QString(schema).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QStringLiteral("\".gin_trgm_ops");
    for (const auto& index : indexes)
        db.exec(QString(index.second).replace(QStringLiteral("gin_trgm_ops"), ops));
}

// Creates the schema in one transaction; with onlyIfEmpty nothing happens when
// the database already holds a table once the write lock is held.
bool createSchemaIn(Database& db, bool demoData, bool demoHistory, bool onlyIfEmpty)
{
    const bool pg = db.backend() == Backend::PostgreSQL;
    if (pg) {
        Query q(db, QStringLiteral("SELECT current_setting('server_encoding')"));
        const QString encoding = q.scalar().toString();
        if (encoding.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) != 0)
            throw DbError(QStringLiteral("The database uses the encoding %1; the schema needs a UTF8 database "
                                         "(createdb -E UTF8 -T template0 ...).")
                              .arg(encoding));
    }
    Transaction tx(db);
    if (onlyIfEmpty && hasAnyTable(db))
        return false;  // another desk created it while this one waited for the lock
    if (pg)
        runScript(db, QString::fromUtf8(sqlfiles::pg_support));
    runScript(db, tablesScript(pg));
    runScript(db, QString::fromUtf8(sqlfiles::indexes));
    if (pg) {
        // Without pg_trgm everything else is made: the trigram indexes only
        // speed up the producer lookup.
        if (trigramExtensionUnavailable(db).isEmpty())
            addTrigramIndexes(db, tx, trigramIndexes());
        for (const StandIn& f : standIns())
            db.exec(postgresFunction(f));
        runScript(db, QString::fromUtf8(sqlfiles::pg_triggers));
    } else {
        createSqliteTriggers(db);
    }
    if (demoData) {
        loadDemoData(db);
        if (demoHistory)
            loadDemoHistory(db, db.serverDate());
    }
    tx.commit();
    return true;
}

} // namespace

namespace {

// The indexes added since databases were in use (name, statement): those of
// indexes.sql, on PostgreSQL followed by those of pg_indexes.sql.
const std::vector<std::pair<QString, QString>>& addedIndexes(bool pg)
{
    static const auto both = indexStatements(sqlfiles::indexes, "indexes.sql");
    static const auto withTrigrams = [] {
        auto v = both;
        v.insert(v.end(), trigramIndexes().begin(), trigramIndexes().end());
        return v;
    }();
    return pg ? withTrigrams : both;
}

// The indexes (name, statement) that the database or current schema lacks;
// with addable alone, only those that upgradeSchema can add on this
// connection (not the trigram indexes while pg_trgm cannot be had).
std::vector<std::pair<QString, QString>> missingIndexes(Database& db, bool addable = true)
{
    const bool pg = db.backend() == Backend::PostgreSQL;
    Query q(db, pg ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()")
                   : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"));
    q.exec();
    QSet<QString> present;
    while (q.next())
        present.insert(q.text(0).toUpper());
    std::vector<std::pair<QString, QString>> missing;
    for (const auto& index : addedIndexes(pg))
        if (!present.contains(index.first))
            missing.push_back(index);
    const auto trigram = [](const auto& index) { return isTrigramIndex(index.first); };
    if (addable && std::any_of(missing.begin(), missing.end(), trigram) && !trigramExtensionUnavailable(db).isEmpty())
        missing.erase(std::remove_if(missing.begin(), missing.end(), trigram), missing.end());
    return missing;
}

} // namespace

namespace {

// Tables of the SQLite database or of the current PostgreSQL schema; only the
// one named (in upper case) when name is not empty. Without a name the table
// of commit marks does not count: a connection makes it before its first
// transaction, also the one that creates the schema.
int countTables(Database& db, const QString& name)
{
    const bool pg = db.backend() == Backend::PostgreSQL;
    QString sql = pg ? QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = current_schema()")
                     : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table'");
    if (!name.isEmpty())
        sql += pg ? QStringLiteral(" AND table_name = :NAME") : QStringLiteral(" AND name = :NAME");
    else
        sql += pg ? QStringLiteral(" AND table_name <> 'vln_commit_mark'") : QStringLiteral(" AND name <> 'VLN_COMMIT_MARK'");
    Query q(db, sql);
    if (!name.isEmpty())
        q.bindText(QStringLiteral(":NAME"), pg ? name.toLower() : name);
    return q.scalar().toInt();
}

} // namespace

namespace {

// The table of commit marks or its row "*" (the database's name) is missing.
bool commitMarksMissing(Database& db)
{
    return countTables(db, QStringLiteral("VLN_COMMIT_MARK")) == 0
        || Query(db, QStringLiteral("SELECT COUNT(*) FROM VLN_COMMIT_MARK WHERE SLOT = '*'")).scalar().toInt() == 0;
}

} // namespace

bool schemaNeedsUpgrade(Database& db)
{
    return commitMarksMissing(db) || !missingIndexes(db).empty();
}

QStringList missingSchemaIndexes(Database& db)
{
    QStringList names;
    for (const auto& index : missingIndexes(db))
        names << index.first;
    return names;
}

QStringList missingTrigramIndexes(Database& db)
{
    QStringList names;
    for (const auto& index : missingIndexes(db, false))
        if (isTrigramIndex(index.first))
            names << index.first;
    return names;
}

bool upgradeSchema(Database& db)
{
    // A schema older than the marks of committed transactions gets their
    // table and the database's name, so that desks whose role may not create
    // tables can save.
    const bool madeMarks = db.ensureCommitMarks();
    Transaction tx(db);
    const auto missing = missingIndexes(db);
    if (missing.empty())
        return madeMarks;
    std::vector<std::pair<QString, QString>> trigrams;
    for (const auto& index : missing) {
        if (isTrigramIndex(index.first))
            trigrams.push_back(index);
        else
            db.exec(index.second);
    }
    addTrigramIndexes(db, tx, trigrams);
    tx.commit();
    return true;
}

void createSchema(Database& db, bool demoData, bool demoHistory)
{
    createSchemaIn(db, demoData, demoHistory, false);
}

bool createSchemaIfEmpty(Database& db, bool demoData, bool demoHistory)
{
    return createSchemaIn(db, demoData, demoHistory, true);
}

void loadDemoData(Database& db)
{
    QString script = QString::fromUtf8(sqlfiles::demo);
    script.replace(QStringLiteral("{{TODAY}}"), db.backend() == Backend::PostgreSQL
                                                    ? QStringLiteral("CURRENT_DATE")
                                                    : QStringLiteral("date('now', 'localtime')"));
    runScript(db, script);
}


bool hasSchema(Database& db)
{
    return countTables(db, QStringLiteral("SBBSHEET")) > 0;
}

bool hasAnyTable(Database& db)
{
    return countTables(db, QString()) > 0;
}

QStringList splitSqlScript(const QString& script)
{
    QStringList out;
    QString current;
    const int n = script.size();
    int i = 0;
    auto flush = [&] {
        const QString s = current.trimmed();
        if (!s.isEmpty())
            out << s;
        current.clear();
    };
    while (i < n) {
        const QChar c = script[i];
        const QChar next = i + 1 < n ? script[i + 1] : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {  // line comment
            while (i < n && script[i] != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {  // block comment
            const int end = script.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            current += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {  // quoted text or name; '' and "" stay inside
            int j = i + 1;
            while (j < n) {
                if (script[j] == c) {
                    if (j + 1 < n && script[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            current += script.mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (c == QLatin1Char('$')) {  // dollar quoting: $$ or $tag$
            static const QRegularExpression tag(QStringLiteral("\\$[A-Za-z_]*\\$"));
            const auto m = tag.match(script, i, QRegularExpression::NormalMatch,
                                     QRegularExpression::AnchorAtOffsetMatchOption);
            if (m.hasMatch()) {
                const QString t = m.captured(0);
                const int end = script.indexOf(t, i + t.size());
                const int stop = end < 0 ? n : end + t.size();
                current += script.mid(i, stop - i);
                i = stop;
                continue;
            }
        }
        if (c == QLatin1Char(';')) {
            flush();
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    flush();
    return out;
}

} // namespace vln::db
