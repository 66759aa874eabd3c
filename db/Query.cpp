/*
 * Wraps a QSqlQuery so that prepared statements are borrowed from the Database by their text and
 * handed back when the Query ends or prepares another text. prepare takes a statement through
 * takeStatement. giveBack returns it only while the QSqlQuery still holds that text, and retires
 * it instead once a failure has marked it spoiled. exec checks the Database's state, counts the
 * statement and, after success, shows the text and its bound values to the Database's observer.
 * fail uses PostgreSQL's error state to decide whether the prepared statement stays reusable, then
 * throws the database's error.
 */
#include "db/Query.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/SqlValues.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
#include <QSqlRecord>

#include <utility>

namespace vln::db {

Query::Query(Database& db)
    : m_db(db), m_query(db.sql())
{
    m_query.setForwardOnly(true);
}

Query::Query(Database& db, const QString& statement)
    : m_db(db)
{
    prepare(statement);
}

// The moved-from Query is left with no statement and not spoiled, so its destructor neither gives
// back nor retires anything.
Query::Query(Query&& other) noexcept
    : m_db(other.m_db), m_query(std::move(other.m_query)), m_statement(std::move(other.m_statement)),
      m_spoiled(std::exchange(other.m_spoiled, false))
{
    other.m_statement.clear();
}

Query::~Query()
{
    giveBack();
}

void Query::giveBack()
{
    if (m_spoiled) {
        // Not before now: the caller may still run or read the Query.
        m_spoiled = false;
        // The spoiled statement is retired and a fresh QSqlQuery on the same connection takes its
        // place, so m_query stays usable; fail already cleared m_statement, so nothing is given
        // back.
        m_db.retireStatement(std::exchange(m_query, QSqlQuery(m_db.sql())));
        return;
    }
    if (m_statement.isEmpty())
        return;
    // If the caller prepared another text directly through sqlQuery(), the texts differ and the
    // statement is not kept for reuse.
    if (m_query.lastQuery() == m_statement)
        m_db.giveBackStatement(std::move(m_query));
    m_statement.clear();
}

void Query::fail(const char* what)
{
    m_db.statementFailed();
    const QSqlError error = m_query.lastError();
    // A statement the server no longer accepts as prepared (its plan went stale,
    // the session lost it, a syntax or object error) is not reused: the next
    // Query prepares it afresh. Other failures (a duplicate key, a lock wait)
    // leave the prepared statement as good as before.
    const QString state = error.nativeErrorCode();
    // Every failure on other backends spoils the statement, as does an empty state. For example,
    // "23505" (a duplicate key) keeps it reusable, while "42P01" spoils it.
    if (m_db.backend() != Backend::PostgreSQL || state == QLatin1String("0A000") || state.startsWith(QLatin1String("26"))
        || state.startsWith(QLatin1String("42")) || state.startsWith(QLatin1String("08")) || state.isEmpty()) {
        m_statement.clear();
        m_spoiled = true;
        // Class 26 also tells the Database that the session's prepared statements are gone.
        if (state.startsWith(QLatin1String("26")))
            m_db.statementsForgotten();
    }
    // The statement is only marked here; it is retired later in giveBack, because the caller may
    // still read the Query after catching.
    throw m_db.errorOf(error, QString::fromLatin1(what));
}

void Query::prepare(const QString& statement)
{
    // The earlier statement goes back before takeStatement overwrites m_query.
    giveBack();
    if (!m_db.takeStatement(statement, m_query))
        fail("The statement could not be prepared.");
    // This is set only after a successful take, because fail throws first and leaves nothing to
    // give back.
    m_statement = statement;
}

Query& Query::bindText(const QString& name, const QString& text)
{
    m_query.bindValue(name, textValue(text));
    return *this;
}

Query& Query::bindInt(const QString& name, qint64 value)
{
    m_query.bindValue(name, value);
    return *this;
}

Query& Query::bindDouble(const QString& name, double value)
{
    m_query.bindValue(name, value);
    return *this;
}

Query& Query::bindDate(const QString& name, const QString& yyyymmdd)
{
    m_query.bindValue(name, dateValue(yyyymmdd));
    return *this;
}

Query& Query::bindDateTime(const QString& name, const QString& digits)
{
    m_query.bindValue(name, dateTimeValue(digits));
    return *this;
}

Query& Query::bindNull(const QString& name)
{
    // The null is typed as text, so the driver gets a typed NULL.
    m_query.bindValue(name, QVariant(QMetaType::fromType<QString>()));
    return *this;
}

Query& Query::bindValue(const QString& name, const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QString:
        return bindText(name, value.toString());
    case QMetaType::QDate:
        // Dates go through bindDate's text form, so they get the same explicit conversion and
        // empty-to-NULL rule as "YYYYMMDD" texts.
        return bindDate(name, value.toDate().toString(QStringLiteral("yyyyMMdd")));
    case QMetaType::QDateTime:
        return bindDateTime(name, value.toDateTime().toString(QStringLiteral("yyyyMMddHHmmss")));
    default:
        m_query.bindValue(name, value);
        return *this;
    }
}

void Query::exec()
{
    m_db.checkNotWaiting();
    m_db.checkNotLost();
    ++m_db.m_counts.statements;
    if (!m_query.exec())
        fail("The statement failed.");
    // The observer gets only the named placeholders found in the statement text, and only after a
    // successful run.
    if (m_db.statementObserver()) {
        const QString statement = m_query.lastQuery();
        Database::BoundValues bound;
        for (const QString& name : placeholderNames(statement))
            bound.emplace_back(name, m_query.boundValue(name));
        m_db.statementObserver()(statement, bound);
    }
}

QVariant Query::scalar()
{
    exec();
    QVariant v;
    if (m_query.next())
        v = m_query.value(0);
    // The result is released at once, so the statement can run again or be given back without an
    // open result.
    m_query.finish();
    return v;
}

bool Query::next()
{
    return m_query.next();
}

QVariant Query::value(int column) const
{
    return m_query.value(column);
}

QVariant Query::value(const QString& column) const
{
    const int i = m_query.record().indexOf(column);
    // An unknown column name throws DbError rather than returning a null value.
    if (i < 0)
        throw DbError(QStringLiteral("The result has no column %1.").arg(column));
    return m_query.value(i);
}

QString Query::text(int column) const { return valueText(value(column)); }
QString Query::text(const QString& column) const { return valueText(value(column)); }
double Query::number(int column) const { return value(column).toDouble(); }
double Query::number(const QString& column) const { return value(column).toDouble(); }
qint64 Query::integer(int column) const { return value(column).toLongLong(); }
qint64 Query::integer(const QString& column) const { return value(column).toLongLong(); }
QString Query::date(int column) const { return dateText(value(column)); }
QString Query::date(const QString& column) const { return dateText(value(column)); }
QString Query::dateTime(int column) const { return dateTimeText(value(column)); }
QString Query::dateTime(const QString& column) const { return dateTimeText(value(column)); }

int Query::rowsAffected() const
{
    return m_query.numRowsAffected();
}

void Query::finish()
{
    m_query.finish();
}

// With k = 2 and rowTemplate "(:A, :B)", this yields head + "(:A_0, :B_0), (:A_1, :B_1)" + tail.
// With k = 0, it yields only head + tail.
QString multiRowStatement(const QString& head, const QString& rowTemplate, int k, const QString& tail)
{
    QString text = head;
    for (int j = 0; j < k; ++j) {
        const QString suffix = QStringLiteral("_%1").arg(j);
        text += (j ? QStringLiteral(", ") : QString())
            + replacePlaceholders(rowTemplate, [&](const QString& name) { return name + suffix; });
    }
    return text + tail;
}

} // namespace vln::db
