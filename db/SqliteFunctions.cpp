#include "db/SqliteFunctions.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/StandIns.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QTime>

#include <sqlite3.h>

#include <map>
#include <mutex>
#include <vector>

namespace vln::db {

namespace {

QString argText(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void resultError(sqlite3_context* ctx, const QString& s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_error(ctx, u.constData(), int(u.size()));
}

// Format tokens, longest first so that HH24 is not read as HH.
enum class Token { Year4, Year2, Month, Day, Hour24, Hour12, Minute, Second, Literal };

struct FormatItem {
    Token token;
    QChar literal;
};

QList<FormatItem> parseFormat(const QString& format)
{
    static const struct {
        const char* text;
        Token token;
    } tokens[] = {{"YYYY", Token::Year4}, {"HH24", Token::Hour24}, {"HH12", Token::Hour12},
                  {"YY", Token::Year2},   {"MM", Token::Month},    {"DD", Token::Day},
                  {"HH", Token::Hour12},  {"MI", Token::Minute},   {"SS", Token::Second}};
    QList<FormatItem> items;
    int i = 0;
    while (i < format.size()) {
        bool matched = false;
        for (const auto& t : tokens) {
            const QLatin1String text(t.text);
            if (format.mid(i, text.size()).compare(text, Qt::CaseInsensitive) == 0) {
                items.append({t.token, QChar()});
                i += text.size();
                matched = true;
                break;
            }
        }
        if (!matched)
            items.append({Token::Literal, format[i++]});
    }
    return items;
}

// Reads a date (and time) text as written by TO_DATE/TO_TIMESTAMP/SYSDATE or
// stored by this layer: 'YYYY-MM-DD', 'YYYY-MM-DD HH:MM:SS', 'YYYY-MM-DDTHH:MM:SS'.
QDateTime readStored(const QString& text)
{
    const QString t = text.trimmed();
    const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return {};
    if (t.size() == 10)
        return QDateTime(d, QTime(0, 0));
    const QTime time = QTime::fromString(t.mid(11, 8), QStringLiteral("HH:mm:ss"));
    if (t.size() < 19 || (t[10] != QLatin1Char(' ') && t[10] != QLatin1Char('T')) || !time.isValid())
        return {};
    return QDateTime(d, time);
}

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

QString formatDate(const QDateTime& dt, const QString& format)
{
    QString out;
    for (const FormatItem& f : parseFormat(format)) {
        switch (f.token) {
        case Token::Year4: out += QStringLiteral("%1").arg(dt.date().year(), 4, 10, QLatin1Char('0')); break;
        case Token::Year2: out += twoDigits(dt.date().year() % 100); break;
        case Token::Month: out += twoDigits(dt.date().month()); break;
        case Token::Day: out += twoDigits(dt.date().day()); break;
        case Token::Hour24: out += twoDigits(dt.time().hour()); break;
        case Token::Hour12: out += twoDigits(dt.time().hour() % 12 == 0 ? 12 : dt.time().hour() % 12); break;
        case Token::Minute: out += twoDigits(dt.time().minute()); break;
        case Token::Second: out += twoDigits(dt.time().second()); break;
        case Token::Literal: out += f.literal; break;
        }
    }
    return out;
}

// Parses text by format; fails on a missing digit, a mismatching character, an
// invalid date or time, or text left over.
bool parseDate(const QString& text, const QString& format, QDateTime* out)
{
    int year = -1, month = -1, day = -1, hour = 0, minute = 0, second = 0;
    int pos = 0;
    auto digits = [&](int width, int* value) {
        if (pos + width > text.size())
            return false;
        int v = 0;
        for (int k = 0; k < width; ++k) {
            const QChar c = text[pos + k];
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
            v = v * 10 + (c.unicode() - '0');
        }
        pos += width;
        *value = v;
        return true;
    };
    for (const FormatItem& f : parseFormat(format)) {
        bool ok = true;
        switch (f.token) {
        case Token::Year4: ok = digits(4, &year); break;
        case Token::Year2: ok = digits(2, &year); if (ok) year += 2000; break;
        case Token::Month: ok = digits(2, &month); break;
        case Token::Day: ok = digits(2, &day); break;
        case Token::Hour24: ok = digits(2, &hour); break;
        case Token::Hour12: ok = digits(2, &hour); if (ok && (hour < 1 || hour > 12)) ok = false; break;
        case Token::Minute: ok = digits(2, &minute); break;
        case Token::Second: ok = digits(2, &second); break;
        case Token::Literal: ok = pos < text.size() && text[pos] == f.literal; ++pos; break;
        }
        if (!ok)
            return false;
    }
    if (pos != text.size() || year < 0 || month < 0 || day < 0)
        return false;
    const QDate d(year, month, day);
    const QTime t(hour, minute, second);
    if (!d.isValid() || !t.isValid())
        return false;
    *out = QDateTime(d, t);
    return true;
}

void fnNvl(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
}

void fnSysdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

template <bool withTime>
void fnToDate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString text = argText(argv[0]);
    QDateTime dt;
    if (!parseDate(text, argText(argv[1]), &dt)) {
        resultError(ctx, QStringLiteral("invalid value \"%1\" for the date format \"%2\"").arg(text, argText(argv[1])));
        return;
    }
    resultText(ctx, withTime ? dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                             : dt.toString(QStringLiteral("yyyy-MM-dd")));
}

void fnToChar(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDateTime dt = readStored(argText(argv[0]));
    if (!dt.isValid()) {
        resultError(ctx, QStringLiteral("TO_CHAR: \"%1\" is not a date").arg(argText(argv[0])));
        return;
    }
    resultText(ctx, formatDate(dt, argText(argv[1])));
}

void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    QByteArray out;
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) != SQLITE_NULL)
            out.append(reinterpret_cast<const char*>(sqlite3_value_text(argv[i])), sqlite3_value_bytes(argv[i]));
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

// A stand-in of one connection: its SELECT, prepared on the first call and
// kept for the calls after it (a report row calls a stand-in per row), reset
// after every call so that it holds no read transaction between calls.
// releaseSqliteFunctions finalizes it before the connection closes; the
// connection deletes the stand-in itself (xDestroy) when it goes.
struct StandInCall {
    const QByteArray* sql;
    sqlite3_stmt* stmt = nullptr;
};

// The stand-ins registered on each open connection, for releaseSqliteFunctions.
std::mutex g_callsMutex;
std::map<sqlite3*, std::vector<StandInCall*>> g_calls;

void finalizeCall(StandInCall* call)
{
    sqlite3_finalize(call->stmt);
    call->stmt = nullptr;
}

void deleteCall(void* p)
{
    auto* call = static_cast<StandInCall*>(p);
    finalizeCall(call);
    delete call;
}

// Runs the stand-in's SELECT on the calling connection with the arguments
// bound to ?1..?n and returns the first column of the first row (NULL when
// there is none).
void fnStandIn(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto* call = static_cast<StandInCall*>(sqlite3_user_data(ctx));
    sqlite3* db = sqlite3_context_db_handle(ctx);
    // A call from inside a running call of the same stand-in gets a statement
    // of its own.
    sqlite3_stmt* own = nullptr;
    sqlite3_stmt* stmt = call->stmt && !sqlite3_stmt_busy(call->stmt) ? call->stmt : nullptr;
    if (!stmt) {
        if (sqlite3_prepare_v2(db, call->sql->constData(), int(call->sql->size()), &own, nullptr) != SQLITE_OK) {
            sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
            return;
        }
        stmt = own;
        if (!call->stmt) {
            call->stmt = own;
            own = nullptr;
        }
    }
    for (int i = 0; i < argc; ++i)
        sqlite3_bind_value(stmt, i + 1, argv[i]);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        sqlite3_result_value(ctx, sqlite3_column_value(stmt, 0));
    else if (rc == SQLITE_DONE)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_error(ctx, sqlite3_errmsg(db), -1);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    sqlite3_finalize(own);
}

// The stand-in bodies, alive as long as the library; the connections that use
// them are closed before (see Database::close).
const std::vector<QByteArray>& standInBodies()
{
    static const std::vector<QByteArray> bodies = [] {
        std::vector<QByteArray> v;
        for (const StandIn& f : standIns())
            v.push_back(sqliteBody(f).toUtf8());
        return v;
    }();
    return bodies;
}

} // namespace

void registerSqliteFunctions(QSqlDatabase& db)
{
    if (!db.driver() || !db.driver()->handle().isValid())
        throw DbError(QStringLiteral("The SQLite connection handle is not available."));
    sqlite3* h = sqliteHandle(db);
    if (!h)
        throw DbError(QStringLiteral("The SQLite connection is not open."));
    sqlite3_extended_result_codes(h, 1);

    constexpr int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct Helper {
        const char* name;
        int args;
        int flags;
        void (*fn)(sqlite3_context*, int, sqlite3_value**);
    };
    const Helper helpers[] = {
        {"NVL", 2, pure, fnNvl},
        {"SYSDATE", 0, SQLITE_UTF8, fnSysdate},
        {"TO_DATE", 2, pure, fnToDate<false>},
        {"TO_TIMESTAMP", 2, pure, fnToDate<true>},
        {"TO_CHAR", 2, pure, fnToChar},
        {"CONCAT", -1, pure, fnConcat},
    };
    for (const Helper& f : helpers)
        if (sqlite3_create_function_v2(h, f.name, f.args, f.flags, nullptr, f.fn, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw DbError(QStringLiteral("Cannot register the SQL function %1.").arg(QLatin1String(f.name)));

    const QList<StandIn>& all = standIns();
    const std::vector<QByteArray>& bodies = standInBodies();
    {
        // A handle of a connection closed before: its stand-ins are gone.
        const std::lock_guard<std::mutex> lock(g_callsMutex);
        g_calls[h].clear();
    }
    for (qsizetype i = 0; i < all.size(); ++i) {
        const QByteArray name = all[i].name.toUtf8();
        auto* call = new StandInCall{&bodies[size_t(i)]};
        // On failure SQLite has called deleteCall already.
        if (sqlite3_create_function_v2(h, name.constData(), int(all[i].argTypes.size()), SQLITE_UTF8, call,
                                       fnStandIn, nullptr, nullptr, deleteCall) != SQLITE_OK)
            throw DbError(QStringLiteral("Cannot register the SQL function %1.").arg(all[i].name));
        const std::lock_guard<std::mutex> lock(g_callsMutex);
        g_calls[h].push_back(call);
    }
}

void releaseSqliteFunctions(const QSqlDatabase& db)
{
    sqlite3* h = sqliteHandle(db);
    if (!h)
        return;
    const std::lock_guard<std::mutex> lock(g_callsMutex);
    const auto it = g_calls.find(h);
    if (it == g_calls.end())
        return;
    for (StandInCall* call : it->second)
        finalizeCall(call);
    g_calls.erase(it);
}

} // namespace vln::db
