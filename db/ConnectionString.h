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

    // The string with the password replaced by "****", for logs and messages.
    QString displayText() const;

private:
    Backend m_backend = Backend::SQLite;
    QMap<QString, QString> m_values;   // lower-case key -> value
    QList<QPair<QString, QString>> m_order;  // keys as written, for displayText
    QString m_host;
    int m_port = 5432;
    QString m_database;
};

} // namespace vln::db
