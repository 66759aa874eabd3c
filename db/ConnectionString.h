// ADO-style connection strings: "Key=Value;Key=Value;...".
//
//   Provider=SQLite;Data Source=<file>            (relative to the program's folder)
//   Provider=PostgreSQL;Data Source=<host>[:<port>]/<database>;User ID=<user>
//            [;Password=<password>][;Search Path=<schema>]
//
// Keys are case-insensitive; a value may be quoted with "..." or '...' (a
// doubled quote inside stands for one). Without Password the PostgreSQL client
// reads ~/.pgpass. The Oracle provider of older installations ("MSDAORA.1",
// "OraOLEDB.Oracle") is not available and is refused with a clear message.
#pragma once
#include <QMap>
#include <QString>

namespace vln::db {

enum class Backend { SQLite, PostgreSQL };

QString backendName(Backend backend);

// The built-in connection string used when the settings hold none.
QString defaultConnectionString();

class ConnectionString {
public:
    // Throws DbError for a malformed string, a missing or unknown provider,
    // the Oracle provider, or a missing or malformed Data Source.
    static ConnectionString parse(const QString& text);

    Backend backend() const { return m_backend; }
    // Value of a key (case-insensitive), empty when absent.
    QString value(const QString& key) const;
    bool contains(const QString& key) const;

    // SQLite: the database file, a relative Data Source resolved against baseDir.
    QString sqliteFile(const QString& baseDir) const;

    // PostgreSQL parts.
    QString host() const { return m_host; }
    int port() const { return m_port; }  // 5432 when not given
    QString database() const { return m_database; }
    QString userId() const { return value(QStringLiteral("user id")); }
    QString password() const { return value(QStringLiteral("password")); }
    QString searchPath() const { return value(QStringLiteral("search path")); }

    // The string with the password replaced by "****", for logs and messages
    // (also a user and password written into the Data Source).
    QString displayText() const;

    // The "Key=Value" elements of a string in their order, values unquoted.
    // Throws DbError for an element without '=' or an unterminated quote.
    static QList<QPair<QString, QString>> elements(const QString& text);
    // A value as written in a connection string: quoted with "..." (a quote
    // inside doubled) when it holds ';', a quote, or outer blanks; else as it
    // is. elements() reads it back unchanged.
    static QString quoteValue(const QString& value);
    // "Key=Value;..." of the elements, values quoted as needed.
    static QString build(const QList<QPair<QString, QString>>& elements);

private:
    Backend m_backend = Backend::SQLite;
    QMap<QString, QString> m_values;   // lower-case key -> value
    QList<QPair<QString, QString>> m_order;  // keys as written, for displayText
    QString m_host;
    int m_port = 5432;
    QString m_database;
};

} // namespace vln::db
