#include "db/ConnectionString.h"
#include "db/DbError.h"

#include <gtest/gtest.h>

using vln::db::Backend;
using vln::db::ConnectionString;
using vln::db::DbError;

namespace {

QString parseError(const QString& text)
{
    try {
        ConnectionString::parse(text);
    } catch (const DbError& e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(ConnectionString, SqliteFileRelativeToBaseFolder)
{
    const auto cs = ConnectionString::parse(QStringLiteral("Provider=SQLite;Data Source=velan.db"));
    EXPECT_EQ(cs.backend(), Backend::SQLite);
    EXPECT_EQ(cs.sqliteFile(QStringLiteral("/opt/vln/bin")), QStringLiteral("/opt/vln/bin/velan.db"));
    EXPECT_EQ(ConnectionString::parse(QStringLiteral("provider=sqlite; data source = /var/lib/vln/a.db"))
                  .sqliteFile(QStringLiteral("/opt/vln/bin")),
              QStringLiteral("/var/lib/vln/a.db"));
    EXPECT_EQ(ConnectionString::parse(QStringLiteral("Provider=SQLite;Data Source=data/../x.db"))
                  .sqliteFile(QStringLiteral("/opt/vln/bin/")),
              QStringLiteral("/opt/vln/bin/x.db"));
}

TEST(ConnectionString, PostgresParts)
{
    struct Case {
        const char* text;
        const char* host;
        int port;
        const char* database;
        const char* user;
    } cases[] = {
        {"Provider=PostgreSQL;Data Source=dbhost:5433/vln;User ID=clerk", "dbhost", 5433, "vln", "clerk"},
        {"Provider=PostgreSQL;Data Source=10.0.0.5/market;User ID=clerk", "10.0.0.5", 5432, "market", "clerk"},
        {"Provider=postgresql;Data Source=[::1]:6000/vln;UID=desk1", "::1", 6000, "vln", "desk1"},
        {"PROVIDER=PostgreSQL;DATA SOURCE=h/d", "h", 5432, "d", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto cs = ConnectionString::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(cs.backend(), Backend::PostgreSQL);
        EXPECT_EQ(cs.host(), QString::fromUtf8(c.host));
        EXPECT_EQ(cs.port(), c.port);
        EXPECT_EQ(cs.database(), QString::fromUtf8(c.database));
        EXPECT_EQ(cs.userId(), QString::fromUtf8(c.user));
    }
}

TEST(ConnectionString, QuotedValuesAndPasswordNeverShown)
{
    const auto cs = ConnectionString::parse(
        QStringLiteral("Provider=PostgreSQL;Data Source=h:1/d;User ID=u;Password=\"se;cr\"\"et\";Search Path='vt_1'"));
    EXPECT_EQ(cs.password(), QStringLiteral("se;cr\"et"));
    EXPECT_EQ(cs.searchPath(), QStringLiteral("vt_1"));
    EXPECT_FALSE(cs.displayText().contains(QStringLiteral("se;cr")));
    EXPECT_TRUE(cs.displayText().contains(QStringLiteral("Password=****")));
    EXPECT_EQ(ConnectionString::parse(QStringLiteral("Provider=PostgreSQL;Data Source=h/d;Pwd=abc")).password(),
              QStringLiteral("abc"));
}

TEST(ConnectionString, Errors)
{
    struct Case {
        const char* text;
        const char* expectedPart;
    } cases[] = {
        // The built-in string of the older installations names the Oracle provider.
        {"Provider=MSDAORA.1;Password=x;User ID=y;Data Source=orcl;Persist Security Info=True",
         "Oracle provider \"MSDAORA.1\" is not available"},
        {"Provider=OraOLEDB.Oracle;Data Source=orcl", "Oracle provider"},
        {"Provider=SQLite", "no Data Source"},
        {"Provider=SQLite;Data Source=", "no Data Source"},
        {"Provider=PostgreSQL;User ID=u", "no Data Source"},
        {"Provider=Jet;Data Source=x.mdb", "Unknown provider \"Jet\""},
        {"Data Source=x.db", "names no Provider"},
        {"", "names no Provider"},
        {"Provider=SQLite;Data Source", "element 2 has no '='"},
        {"Provider=SQLite;Data Source=\"x.db", "unterminated quote"},
        {"Provider=PostgreSQL;Data Source=dbhost", "not of the form"},
        {"Provider=PostgreSQL;Data Source=dbhost:54x/vln", "invalid port"},
        {"Provider=PostgreSQL;Data Source=dbhost:70000/vln", "invalid port"},
        {"Provider=PostgreSQL;Data Source=:5432/vln", "names no host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString message = parseError(QString::fromUtf8(c.text));
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.expectedPart))) << message.toStdString();
    }
    // A malformed element is named by number, never echoed (it may be a password).
    EXPECT_FALSE(parseError(QStringLiteral("Provider=PostgreSQL;Data Source=h/d;hunter2")).contains(QStringLiteral("hunter2")));
}

// A user and password written into the Data Source as a URI are never shown,
// whichever message the string leads to.
TEST(ConnectionString, PasswordInAUriDataSourceIsNeverShown)
{
    const char* sources[] = {
        "postgresql://desk:s3cret@dbhost/vln",
        "postgresql://desk:s3cret@dbhost:5432/vln",
        "postgresql://desk:s3cret@dbhost:x/vln",
        "desk:s3cret@dbhost:5432/vln",
    };
    for (const char* source : sources) {
        SCOPED_TRACE(source);
        const QString message = parseError(QStringLiteral("Provider=PostgreSQL;Data Source=") + QString::fromUtf8(source));
        EXPECT_FALSE(message.isEmpty());
        EXPECT_FALSE(message.contains(QStringLiteral("s3cret"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("****@dbhost"))) << message.toStdString();
    }
    const auto sqlite = ConnectionString::parse(QStringLiteral("Provider=SQLite;Data Source=a:pw@b.db"));
    EXPECT_FALSE(sqlite.displayText().contains(QStringLiteral("pw")));
}

// Values holding ';', quotes or outer blanks are quoted when a string is
// built, and read back unchanged: no value can add or change another key.
TEST(ConnectionString, BuiltValuesReadBackUnchanged)
{
    const QString values[] = {
        QStringLiteral("plain"),         QStringLiteral("ab;cd"),        QStringLiteral("x;Data Source=other:5432/db"),
        QStringLiteral("say \"hi\""),     QStringLiteral("it's"),         QStringLiteral(" padded "),
        QStringLiteral("\"quoted\""),     QStringLiteral("'single'"),     QStringLiteral("=eq"),
        QString(),
    };
    for (const QString& v : values) {
        SCOPED_TRACE(v.toStdString());
        const QString text = ConnectionString::build({{QStringLiteral("Provider"), QStringLiteral("PostgreSQL")},
                                                      {QStringLiteral("Data Source"), QStringLiteral("h:5432/d")},
                                                      {QStringLiteral("Password"), v}});
        const auto cs = ConnectionString::parse(text);
        EXPECT_EQ(cs.password(), v) << text.toStdString();
        EXPECT_EQ(cs.value(QStringLiteral("Data Source")), QStringLiteral("h:5432/d"));
        EXPECT_EQ(ConnectionString::elements(text).size(), 3);
    }
}

TEST(ConnectionString, DefaultIsEmbeddedSqlite)
{
    const auto cs = ConnectionString::parse(vln::db::defaultConnectionString());
    EXPECT_EQ(cs.backend(), Backend::SQLite);
    EXPECT_FALSE(cs.value(QStringLiteral("Data Source")).isEmpty());
}
