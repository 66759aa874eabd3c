#include "db/ConnectionString.h"

#include "db/DbError.h"

#include <QDir>

namespace vln::db {

namespace {

const QString kDataSource = QStringLiteral("data source");

QString canonicalKey(const QString& key)
{
    const QString k = key.simplified().toLower();
    if (k == QLatin1String("uid") || k == QLatin1String("user"))
        return QStringLiteral("user id");
    if (k == QLatin1String("pwd"))
        return QStringLiteral("password");
    return k;
}

// Splits "a=b;c='d;e'" into key/value pairs. Throws on an element without '='
// or an unterminated quote; the message names the element by number only, so
// that a malformed password is never echoed.
QList<QPair<QString, QString>> splitElements(const QString& text)
{
    QList<QPair<QString, QString>> out;
    int i = 0;
    int element = 0;
    const int n = text.size();
    while (i < n) {
        ++element;
        // key
        QString key;
        while (i < n && text[i] != QLatin1Char('=') && text[i] != QLatin1Char(';'))
            key += text[i++];
        if (i >= n || text[i] == QLatin1Char(';')) {
            if (key.trimmed().isEmpty()) {  // empty element ";;" or trailing ';'
                ++i;
                continue;
            }
            throw DbError(QStringLiteral("Invalid connection string: element %1 has no '='.").arg(element));
        }
        ++i;  // '='
        while (i < n && text[i].isSpace())
            ++i;
        QString value;
        if (i < n && (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\''))) {
            const QChar quote = text[i++];
            bool closed = false;
            while (i < n) {
                if (text[i] == quote) {
                    if (i + 1 < n && text[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += text[i++];
            }
            if (!closed)
                throw DbError(QStringLiteral("Invalid connection string: unterminated quote in element %1.").arg(element));
            while (i < n && text[i] != QLatin1Char(';')) {
                if (!text[i].isSpace())
                    throw DbError(QStringLiteral("Invalid connection string: text after the quoted value of element %1.").arg(element));
                ++i;
            }
        } else {
            while (i < n && text[i] != QLatin1Char(';'))
                value += text[i++];
            value = value.trimmed();
        }
        ++i;  // ';'
        out.append({key.trimmed(), value});
    }
    return out;
}

// A Data Source for messages: a user and password written before '@' (URI
// form) are replaced by "****".
QString maskedSource(const QString& source)
{
    const int at = source.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return source;
    const int scheme = source.indexOf(QLatin1String("://"));
    const int start = scheme >= 0 && scheme < at ? scheme + 3 : 0;
    return source.left(start) + QStringLiteral("****") + source.mid(at);
}

bool isOracleProvider(const QString& p)
{
    const QString l = p.toLower();
    return l.startsWith(QLatin1String("msdaora")) || l.startsWith(QLatin1String("oraoledb"))
        || l.contains(QLatin1String("oracle"));
}

} // namespace

QString backendName(Backend backend)
{
    return backend == Backend::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

QString defaultConnectionString()
{
    return QStringLiteral("Provider=SQLite;Data Source=velan.db");
}

ConnectionString ConnectionString::parse(const QString& text)
{
    ConnectionString cs;
    cs.m_order = elements(text);
    for (const auto& kv : cs.m_order)
        cs.m_values.insert(canonicalKey(kv.first), kv.second);

    const QString provider = cs.value(QStringLiteral("provider"));
    if (provider.isEmpty())
        throw DbError(QStringLiteral("The connection string names no Provider. "
                                     "Use Provider=SQLite or Provider=PostgreSQL."));
    if (isOracleProvider(provider))
        throw DbError(QStringLiteral("The Oracle provider \"%1\" is not available on this system. "
                                     "Use Provider=SQLite;Data Source=<file> or "
                                     "Provider=PostgreSQL;Data Source=<host>[:<port>]/<database>;User ID=<user>.")
                          .arg(provider));
    const QString p = provider.toLower();
    if (p == QLatin1String("sqlite") || p == QLatin1String("sqlite3"))
        cs.m_backend = Backend::SQLite;
    else if (p == QLatin1String("postgresql") || p == QLatin1String("postgres") || p == QLatin1String("pgsql"))
        cs.m_backend = Backend::PostgreSQL;
    else
        throw DbError(QStringLiteral("Unknown provider \"%1\". Use Provider=SQLite or Provider=PostgreSQL.")
                          .arg(provider));

    const QString source = cs.value(kDataSource);
    if (source.isEmpty())
        throw DbError(QStringLiteral("The connection string has no Data Source."));

    if (cs.m_backend == Backend::PostgreSQL) {
        // <host>[:<port>]/<database>; an IPv6 host is written in brackets. A URI
        // ("postgresql://user:password@host/db") is refused without showing it.
        if (source.contains(QLatin1String("://")) || source.contains(QLatin1Char('@')))
            throw DbError(QStringLiteral("The Data Source \"%1\" is a URI; write Data Source=<host>[:<port>]/<database> "
                                         "and the user and password as User ID= and Password=.")
                              .arg(maskedSource(source)));
        const int slash = source.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0 || slash == source.size() - 1)
            throw DbError(QStringLiteral("The Data Source \"%1\" is not of the form <host>[:<port>]/<database>.")
                              .arg(maskedSource(source)));
        QString hostPort = source.left(slash);
        cs.m_database = source.mid(slash + 1);
        QString portText;
        if (hostPort.startsWith(QLatin1Char('['))) {
            const int close = hostPort.indexOf(QLatin1Char(']'));
            if (close < 0)
                throw DbError(QStringLiteral("The Data Source \"%1\" has an unclosed '['.").arg(maskedSource(source)));
            cs.m_host = hostPort.mid(1, close - 1);
            const QString rest = hostPort.mid(close + 1);
            if (rest.startsWith(QLatin1Char(':')))
                portText = rest.mid(1);
            else if (!rest.isEmpty())
                throw DbError(QStringLiteral("The Data Source \"%1\" is not of the form <host>[:<port>]/<database>.")
                                  .arg(maskedSource(source)));
        } else {
            const int colon = hostPort.lastIndexOf(QLatin1Char(':'));
            if (colon >= 0) {
                portText = hostPort.mid(colon + 1);
                hostPort = hostPort.left(colon);
            }
            cs.m_host = hostPort;
        }
        if (cs.m_host.isEmpty())
            throw DbError(QStringLiteral("The Data Source \"%1\" names no host.").arg(maskedSource(source)));
        if (!portText.isNull()) {
            bool ok = false;
            const int port = portText.toInt(&ok);
            if (!ok || port <= 0 || port > 65535)
                throw DbError(QStringLiteral("The Data Source \"%1\" has an invalid port.").arg(maskedSource(source)));
            cs.m_port = port;
        }
    }
    return cs;
}

QString ConnectionString::value(const QString& key) const
{
    return m_values.value(canonicalKey(key));
}

bool ConnectionString::contains(const QString& key) const
{
    return m_values.contains(canonicalKey(key));
}

QString ConnectionString::sqliteFile(const QString& baseDir) const
{
    const QString source = value(kDataSource);
    if (QDir::isAbsolutePath(source))
        return QDir::cleanPath(source);
    return QDir::cleanPath(QDir(baseDir).absoluteFilePath(source));
}

QString ConnectionString::displayText() const
{
    QList<QPair<QString, QString>> shown;
    for (const auto& kv : m_order) {
        const QString key = canonicalKey(kv.first);
        QString value = kv.second;
        if (key == QLatin1String("password"))
            value = QStringLiteral("****");
        else if (key == kDataSource)
            value = maskedSource(value);
        shown.append({kv.first, value});
    }
    return build(shown);
}

QList<QPair<QString, QString>> ConnectionString::elements(const QString& text)
{
    return splitElements(text);
}

QString ConnectionString::quoteValue(const QString& value)
{
    const bool plain = !value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('"'))
        && !value.contains(QLatin1Char('\'')) && value.trimmed() == value;
    if (plain)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString ConnectionString::build(const QList<QPair<QString, QString>>& elements)
{
    QStringList parts;
    for (const auto& kv : elements)
        parts << kv.first + QLatin1Char('=') + quoteValue(kv.second);
    return parts.join(QLatin1Char(';'));
}

} // namespace vln::db
