// A statement on a Database: prepared once per connection, bound and executed
// as often as needed. The prepared statement goes back to the Database when
// the Query ends (or prepares another text), and the next Query of the same
// text on that connection reuses it without preparing again, with every
// parameter unbound: bind all of them each time.
//
// Values reach SQL only as bound parameters (":NAME"). Texts are bound with
// empty -> NULL; dates as "YYYYMMDD" / "YYYYMMDDHHMMSS" texts converted
// explicitly (SqlValues.h). Failures throw DbError with the database's text.
// A Query must be destroyed (or finish()ed) before its Database is closed.
#pragma once
#include <QSqlQuery>
#include <QString>
#include <QVariant>

namespace vln::db {

class Database;

class Query {
public:
    explicit Query(Database& db);
    Query(Database& db, const QString& statement);  // prepares it (or reuses it)
    ~Query();
    Query(Query&& other) noexcept;  // the statement moves with it
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void prepare(const QString& statement);

    Query& bindText(const QString& name, const QString& text);     // empty -> NULL
    Query& bindInt(const QString& name, qint64 value);
    Query& bindDouble(const QString& name, double value);
    Query& bindDate(const QString& name, const QString& yyyymmdd);  // empty -> NULL
    Query& bindDateTime(const QString& name, const QString& digits);  // YYYYMMDD[HHMMSS]
    Query& bindNull(const QString& name);
    // Any value: a QString as bindText, a QDate/QDateTime as a date, others as is.
    Query& bindValue(const QString& name, const QVariant& value);

    void exec();
    // exec(), then the first column of the first row (a null QVariant when no row).
    QVariant scalar();

    bool next();
    QVariant value(int column) const;
    QVariant value(const QString& column) const;
    // Column as text (empty for NULL; numbers without trailing zeros).
    QString text(int column) const;
    QString text(const QString& column) const;
    double number(int column) const;
    double number(const QString& column) const;
    qint64 integer(int column) const;
    qint64 integer(const QString& column) const;
    QString date(int column) const;      // "YYYYMMDD" or empty
    QString date(const QString& column) const;
    QString dateTime(int column) const;  // "YYYYMMDDHHMMSS" or empty
    QString dateTime(const QString& column) const;

    int rowsAffected() const;
    void finish();
    // The underlying query. Preparing another text on it directly is allowed;
    // the statement is then not kept for reuse.
    QSqlQuery& sqlQuery() { return m_query; }

private:
    void fail(const char* what);
    void giveBack();

    Database& m_db;
    QSqlQuery m_query;
    QString m_statement;  // the text taken from the Database, empty when none
    bool m_spoiled = false; // its failure may have spoiled it: retired when the Query lets it go
};

// A statement that writes k rows at once: head, then rowTemplate k times
// separated by ", " with each of its ":NAME" placeholders (placeholderNames,
// Database.h) suffixed "_0", "_1", ... for its row, then tail. Row j binds
// ":NAME_j".
QString multiRowStatement(const QString& head, const QString& rowTemplate, int k, const QString& tail = {});

} // namespace vln::db
