#include "db/StandIns.h"

#include "db/DbError.h"
#include "db/Schema.h"
#include "db/SqlFiles.h"

#include <QRegularExpression>

namespace vln::db {

namespace {

QList<StandIn> parseStandIns()
{
    static const QRegularExpression form(
        QStringLiteral("^CREATE\\s+FUNCTION\\s+(\\w+)\\s*\\(([^)]*)\\)\\s+RETURNS\\s+(\\w+)\\s+AS\\s+\\$\\$(.*)\\$\\$$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QList<StandIn> out;
    for (const QString& statement : splitSqlScript(QString::fromUtf8(sqlfiles::standins))) {
        const auto m = form.match(statement);
        if (!m.hasMatch())
            throw DbError(QStringLiteral("standins.sql: unexpected statement: %1").arg(statement.left(60)));
        StandIn f;
        f.name = m.captured(1);
        for (const QString& t : m.captured(2).split(QLatin1Char(','), Qt::SkipEmptyParts))
            f.argTypes << t.trimmed();
        f.returnType = m.captured(3);
        f.body = m.captured(4).trimmed();
        out << f;
    }
    return out;
}

} // namespace

const QList<StandIn>& standIns()
{
    static const QList<StandIn> all = parseStandIns();
    return all;
}

QString postgresFunction(const StandIn& f)
{
    return QStringLiteral("CREATE OR REPLACE FUNCTION %1(%2) RETURNS %3 LANGUAGE sql STABLE AS $$ %4 $$")
        .arg(f.name, f.argTypes.join(QStringLiteral(", ")), f.returnType, f.body);
}

QString sqliteBody(const StandIn& f)
{
    static const QRegularExpression param(QStringLiteral("\\$(\\d+)"));
    QString body = f.body;
    body.replace(param, QStringLiteral("?\\1"));
    return body;
}

} // namespace vln::db
