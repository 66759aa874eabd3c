/*
 * Fills a database with a reproducible market history: code tables of shippers, producers, goods
 * and staff, then for each day its sheets, sheet lines, sale flags, arrivals, bids, deductions,
 * recorder rows and ledger numbers. Every value is derived from hashOf over fixed keys, so the
 * same Spec yields the same rows on every run. Generator writes rows only through the Loader and
 * Table interfaces: SqliteLoader runs one prepared INSERT per table, and CopyLoader buffers each
 * table's rows as COPY text and sends them at commit. generate picks the loader by backend, writes
 * the code tables in one transaction and then each day in a transaction of its own.
 */
#include "db/testing/MarketHistory.h"

#include "db/Database.h"
#include "db/DbError.h"

#include <QByteArray>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace vln::market {

namespace {

using vln::db::DbError;

// ---------------------------------------------------------------------------
// Reproducible numbers
// ---------------------------------------------------------------------------

quint64 mix(quint64 x)
{
    // Adds a constant, then alternates xor-shifts with multiplications, so that neighbouring
    // inputs such as 5 and 6 give unrelated 64-bit outputs. It is a pure function, so equal inputs
    // always give equal outputs.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

// Chains mix over up to four keys, and each key is mixed into the result of the ones before it, so
// key order matters. Keys left out are 0, so hashOf(7, s) equals hashOf(7, s, 0, 0). Callers keep
// their streams apart with a distinct leading key (3, 7, 11, 13, 17) or a trailing one (5, 100 +
// l).
quint64 hashOf(quint64 a, quint64 b = 0, quint64 c = 0, quint64 d = 0)
{
    return mix(mix(mix(mix(a) ^ b) ^ c) ^ d);
}

// Zero-pads n to width: digits(7, 3) gives "007". Longer numbers are not cut, so digits(12345, 3)
// gives "12345".
QString digits(qint64 n, int width)
{
    return QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------

const char* const kSurnames[] = {"김", "이", "박", "최", "정", "강", "조", "윤", "장", "임",
                                 "한", "오", "서", "신", "권", "황", "안", "송", "류", "전",
                                 "홍", "고", "문", "양", "손", "배", "백", "허", "유", "남"};
const char* const kSyllables[] = {"영", "수", "민", "준", "서", "현", "지", "우", "은", "희",
                                  "정", "호", "성", "철", "경", "미", "진", "숙", "상", "동",
                                  "혜", "재", "태", "석", "용", "순", "자", "옥", "선", "연"};
const char* const kPlaces[] = {"상주", "나주", "제주", "천안", "춘천", "영천", "김해", "밀양",
                               "청도", "성주", "고령", "논산", "의성", "안동", "해남", "고창"};
const char* const kGoods[] = {"사과", "배", "포도", "딸기", "참외", "수박", "감귤", "복숭아",
                              "배추", "무", "양파", "대파", "감자", "오이", "토마토", "상추"};
const char* const kProdPlaces[] = {"407330", "742800", "520800", "690800", "330800", "200800"};
const char* const kZips[] = {"407330", "742800", "742801", "520800", "690800", "330800", "200800"};

// Chooses list[h % N]. To draw independent choices from one hash, callers pass a shifted or
// divided h.
template <size_t N>
QString pick(const char* const (&list)[N], quint64 h)
{
    return QString::fromUtf8(list[h % N]);
}

// Both lists hold 30 entries, so the surname and the two syllables use three successive base-30
// digits of h. For h = 931 that is 931 % 30 = 1, 931 / 30 % 30 = 1 and 931 / 900 % 30 = 1.
QString personName(quint64 h)
{
    return pick(kSurnames, h) + pick(kSyllables, h / 30) + pick(kSyllables, h / 900);
}

// ---------------------------------------------------------------------------
// Bulk writing: SQLite through its own prepared statements, PostgreSQL
// through COPY (a day's rows per table, written at the day's commit).
// ---------------------------------------------------------------------------

class Table {
public:
    virtual ~Table() = default;
    // Each call fills the next column in the order given to Loader::table, and calls chain. An
    // empty string is written as NULL by both implementations, so no text column can hold an empty
    // string.
    virtual Table& text(const QString& value) = 0; // empty: NULL
    virtual Table& integer(qint64 value) = 0;
    virtual Table& real(double value) = 0;
    virtual Table& null() = 0;
    // Finishes the current row. The next call then starts again at the first column.
    virtual void end() = 0;
    // Turns "20240105" into "2024-01-05". The caller must pass exactly eight digits.
    Table& date(const QString& yyyymmdd) // DATE column
    {
        return text(yyyymmdd.left(4) + u'-' + yyyymmdd.mid(4, 2) + u'-' + yyyymmdd.mid(6, 2));
    }
    // Turns fourteen digits, "20240105103015", into "2024-01-05 10:30:15".
    Table& stamp(const QString& digits14) // TIMESTAMP column
    {
        return text(digits14.left(4) + u'-' + digits14.mid(4, 2) + u'-' + digits14.mid(6, 2) + u' '
                    + digits14.mid(8, 2) + u':' + digits14.mid(10, 2) + u':' + digits14.mid(12, 2));
    }
};

class Loader {
public:
    virtual ~Loader() = default;
    // Both implementations cache tables by name, so later calls return the same Table and its rows
    // accumulate. columns is used only on the first call for a name.
    virtual Table& table(const char* name, const char* columns) = 0;
    // begin and commit bracket a transaction. Generator rows are written between them.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void exec(const char* sql) = 0;
};

// Wraps the project's handle accessor and turns a null handle into a DbError, so the loaders never
// hold a null connection.
sqlite3* sqliteHandle(vln::db::Database& db)
{
    sqlite3* h = vln::db::sqliteHandle(db.sql());
    if (!h)
        throw DbError(QStringLiteral("The SQLite connection handle is not available."));
    return h;
}

PGconn* pgHandle(vln::db::Database& db)
{
    PGconn* c = vln::db::pgHandle(db.sql());
    if (!c)
        throw DbError(QStringLiteral("The PostgreSQL connection handle is not available."));
    return c;
}

class SqliteTable : public Table {
public:
    SqliteTable(sqlite3* h, const char* name, const char* columns) : m_h(h)
    {
        // Counts the columns by their commas, so "A, B, C" gives 3 and the statement ends with
        // "VALUES (?,?,?)". A column list must therefore contain commas only as separators.
        const int n = int(QByteArray(columns).count(',')) + 1;
        QByteArray sql = QByteArray("INSERT INTO ") + name + " (" + columns + ") VALUES (";
        for (int i = 0; i < n; ++i)
            sql += i ? ",?" : "?";
        sql += ")";
        // Prepared once per table and reused for every row until the destructor finalizes it.
        if (sqlite3_prepare_v2(h, sql.constData(), -1, &m_st, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(h)));
    }
    ~SqliteTable() override { sqlite3_finalize(m_st); }
    Table& text(const QString& value) override
    {
        if (value.isEmpty())
            return null();
        const QByteArray u = value.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because u is destroyed when text returns.
        // SQLite numbers parameters from 1, hence the pre-increment of m_col.
        sqlite3_bind_text(m_st, ++m_col, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Table& integer(qint64 value) override
    {
        sqlite3_bind_int64(m_st, ++m_col, value);
        return *this;
    }
    Table& real(double value) override
    {
        sqlite3_bind_double(m_st, ++m_col, value);
        return *this;
    }
    Table& null() override
    {
        sqlite3_bind_null(m_st, ++m_col);
        return *this;
    }
    void end() override
    {
        // Resets the statement and the column counter before checking rc, so the statement is
        // ready for the next row even after a failed step raises DbError.
        const int rc = sqlite3_step(m_st);
        sqlite3_reset(m_st);
        m_col = 0;
        if (rc != SQLITE_DONE)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(m_h)));
    }

private:
    sqlite3* m_h;
    sqlite3_stmt* m_st = nullptr;
    int m_col = 0;
};

class SqliteLoader : public Loader {
public:
    explicit SqliteLoader(vln::db::Database& db) : m_h(sqliteHandle(db))
    {
        // Bulk-load settings for the loader's lifetime. With synchronous OFF, SQLite does not wait
        // for each commit to reach the disk. A negative cache_size counts KiB, so -262144 is 256
        // MiB.
        exec("PRAGMA synchronous=OFF");
        exec("PRAGMA cache_size=-262144");
    }
    ~SqliteLoader() override
    {
        // Finalizes every prepared INSERT first, then restores synchronous FULL and a 2000 KiB
        // cache. It calls sqlite3_exec directly and ignores the result, because exec throws and a
        // destructor must not.
        m_tables.clear();
        sqlite3_exec(m_h, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
        sqlite3_exec(m_h, "PRAGMA cache_size=-2000", nullptr, nullptr, nullptr);
    }
    Table& table(const char* name, const char* columns) override
    {
        // Keyed by table name. The first use prepares the INSERT, and later uses return the same
        // statement.
        auto& t = m_tables[name];
        if (!t)
            t = std::make_unique<SqliteTable>(m_h, name, columns);
        return *t;
    }
    // IMMEDIATE takes the write lock when the transaction begins, not at its first write.
    void begin() override { exec("BEGIN IMMEDIATE"); }
    void commit() override { exec("COMMIT"); }
    void exec(const char* sql) override
    {
        char* msg = nullptr;
        // msg may stay null on failure, hence the fallback text. It is freed only after its text
        // has been copied.
        if (sqlite3_exec(m_h, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
            const QString text = QString::fromUtf8(msg ? msg : "failed");
            sqlite3_free(msg);
            throw DbError(text);
        }
    }

private:
    sqlite3* m_h;
    std::map<QByteArray, std::unique_ptr<SqliteTable>> m_tables;
};

class CopyTable : public Table {
public:
    CopyTable(const char* name, const char* columns) : m_name(name), m_columns(columns) {}
    // Escapes the characters that COPY's text format treats specially. A value a<TAB>b is buffered
    // as a\tb, so the tab is not read as a column break. An empty value becomes \N, which COPY
    // reads as NULL.
    Table& text(const QString& value) override
    {
        if (value.isEmpty())
            return null();
        sep();
        const QByteArray u = value.toUtf8();
        for (char c : u) {
            switch (c) {
            case '\\': m_data += "\\\\"; break;
            case '\t': m_data += "\\t"; break;
            case '\n': m_data += "\\n"; break;
            case '\r': m_data += "\\r"; break;
            default: m_data += c;
            }
        }
        return *this;
    }
    Table& integer(qint64 value) override
    {
        sep();
        m_data += QByteArray::number(value);
        return *this;
    }
    Table& real(double value) override
    {
        sep();
        // Fifteen significant digits, so 1234.5 is written as "1234.5" and 0.065 * 100000 as
        // "6500".
        m_data += QByteArray::number(value, 'g', 15);
        return *this;
    }
    Table& null() override
    {
        sep();
        m_data += "\\N";
        return *this;
    }
    // A newline ends the row. Resetting m_first keeps a tab from being written before the next
    // row's first field.
    void end() override
    {
        m_data += '\n';
        m_first = true;
    }
    // Sends the whole buffer as one COPY ... FROM STDIN: it starts the COPY, puts the data, ends
    // it, then reads every result. A table with no rows since the last flush sends nothing.
    void flush(PGconn* c)
    {
        if (m_data.isEmpty())
            return;
        const QByteArray sql = "COPY " + m_name + " (" + m_columns + ") FROM STDIN";
        PGresult* r = PQexec(c, sql.constData());
        const bool started = PQresultStatus(r) == PGRES_COPY_IN;
        PQclear(r);
        if (!started)
            throw DbError(QString::fromUtf8(PQerrorMessage(c)));
        if (PQputCopyData(c, m_data.constData(), int(m_data.size())) != 1 || PQputCopyEnd(c, nullptr) != 1)
            throw DbError(QString::fromUtf8(PQerrorMessage(c)));
        QString error;
        // Reads results until PQgetResult returns null, so the connection is free for the next
        // command. The last failing result's message is kept.
        while ((r = PQgetResult(c)) != nullptr) {
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                error = QString::fromUtf8(PQresultErrorMessage(r));
            PQclear(r);
        }
        // The buffer is cleared before the error is raised, so failed rows are never sent twice.
        m_data.clear();
        if (!error.isEmpty())
            throw DbError(QStringLiteral("COPY %1: %2").arg(QString::fromLatin1(m_name), error));
    }

private:
    // Puts a tab before every field except a row's first.
    void sep()
    {
        if (!m_first)
            m_data += '\t';
        m_first = false;
    }
    QByteArray m_name, m_columns, m_data;
    bool m_first = true;
};

class CopyLoader : public Loader {
public:
    explicit CopyLoader(vln::db::Database& db) : m_c(pgHandle(db)) {}
    Table& table(const char* name, const char* columns) override
    {
        // A linear search by name over a vector, which keeps the tables in order of first use.
        // commit flushes them in that order.
        auto it = std::find_if(m_tables.begin(), m_tables.end(), [&](const auto& t) { return t.first == name; });
        if (it == m_tables.end()) {
            m_tables.emplace_back(QByteArray(name), std::make_unique<CopyTable>(name, columns));
            return *m_tables.back().second;
        }
        return *it->second;
    }
    void begin() override { exec("BEGIN"); }
    // Rows reach the server only here. Each table's COPY runs inside the open transaction, just
    // before COMMIT, so a whole day's rows stay in memory until then.
    void commit() override
    {
        for (auto& [name, t] : m_tables)
            t->flush(m_c);
        exec("COMMIT");
    }
    void exec(const char* sql) override
    {
        PGresult* r = PQexec(m_c, sql);
        // TUPLES_OK is accepted as well, so statements that return rows also pass.
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        if (!ok)
            throw DbError(QString::fromUtf8(PQerrorMessage(m_c)));
    }

private:
    PGconn* m_c;
    std::vector<std::pair<QByteArray, std::unique_ptr<CopyTable>>> m_tables; // in order of first use
};

// ---------------------------------------------------------------------------
// The market
// ---------------------------------------------------------------------------

constexpr int kShippersPerClass = 1000;
// auctioneerOf and recorderOf assign staff by shipper: shipper 23 gets K004 (1 + 23 % 10) and R004
// (1 + 23 % 20).
constexpr int kAuctioneers = 10, kRecorders = 20;
const QString kRegSabun[] = {QStringLiteral("02000001"), QStringLiteral("02000002")};

QString auctioneerOf(int shipper) { return QStringLiteral("K") + digits(1 + shipper % kAuctioneers, 3); }
QString recorderOf(int shipper) { return QStringLiteral("R") + digits(1 + shipper % kRecorders, 3); }

struct Line {
    int orderSeq = 0;
    int item = 0;
    QString spec, pacg, size, qual, place, nots, broCd;
    // trust stays -1 when a line has no trust amount. sheet writes a negative trust as NULL.
    double weight = 0, unload = 0, freight = 0, price = 0, amount = 0, trust = -1;
    int cart = 0;
};

// Builds one sheet's lines, each from hashOf(day, market, n, 100 + l). Each field reads its own
// bit range of that one hash.
std::vector<Line> linesOf(const Spec& spec, int day, int market, int n, const SheetFacts& f)
{
    std::vector<Line> lines;
    // linesPerSheet is clamped to 1..14, so every sheet has at least one line.
    const int count = std::clamp(spec.linesPerSheet, 1, 14);
    for (int l = 1; l <= count; ++l) {
        const quint64 h = hashOf(day, market, n, 100 + l);
        Line x;
        x.orderSeq = l;
        x.item = int(h % quint64(spec.items));
        x.spec = QStringLiteral("2");
        x.pacg = QStringLiteral("0%1").arg(1 + (h >> 8) % 4);
        x.size = QStringLiteral("0%1").arg(1 + (h >> 12) % 5);
        x.qual = QStringLiteral("0%1").arg(1 + (h >> 16) % 4);
        x.place = pick(kProdPlaces, h >> 20);
        x.weight = double(5 * (1 + (h >> 24) % 4));
        x.cart = int(1 + (h >> 28) % 50);
        // Items whose index is a multiple of 7 carry 250 unloading per package. About one line in
        // three carries 500 freight per package.
        x.unload = (x.item % 7 == 0) ? 250.0 * x.cart : 0;
        x.freight = ((h >> 34) % 3 == 0) ? 500.0 * x.cart : 0;
        // Prices run from 1000 to 50000 in steps of 1000. A price of 3000 and 4 packages give an
        // amount of 12000.
        x.price = double(1000 * (1 + (h >> 36) % 50));
        x.amount = x.price * x.cart;
        // One line in five has no trust amount. The others carry the full amount.
        x.trust = ((h >> 42) % 5 == 0) ? -1 : x.amount;
        x.broCd = QStringLiteral("B") + digits(1 + (h >> 44) % 300, 3);
        if (f.fixedPrice)
            x.nots = QStringLiteral("1");
        else {
            // On auction sheets k in 0..9 maps 0-6 to "2", 7-8 to "1" and 9 to "5", a 7:2:1 split.
            // On fixed-price sheets every line is "1".
            const int k = int((h >> 50) % 10);
            x.nots = k < 7 ? QStringLiteral("2") : k < 9 ? QStringLiteral("1") : QStringLiteral("5");
        }
        lines.push_back(x);
    }
    return lines;
}

// Market 1 gives "01". Markets above 9 would get three digits.
QString placeCd(int market) { return QStringLiteral("0%1").arg(market); }

class Generator {
public:
    Generator(Loader& load, const Spec& spec) : L(load), S(spec)
    {
        // Each market's ledger counter is incremented before use and carries over from day to day.
        // Market 1's first number is 100000000001, written with 12 digits.
        m_next[0] = 100000000000LL;
        m_next[1] = 200000000000LL;
    }

    // Writes each shipper's row followed by its producersPerShipper producer rows, then the goods
    // and the staff names.
    void codeTables()
    {
        Table& ship = L.table("SAASHIPT", "SHIP_CD, SHIP_NM, DS_SHIP, TELL_NO1, TELL_NO2, ZIP_CODE2, ADDR1, ADDR11, "
                                          "ACCOUNT_NO, BASE_RATE, RB_RATE");
        Table& prod = L.table("SAASHITT", "PROD_CD, PROD_NM, SHIP_CD, SHIP_NM, ID_NO, TEL1, TEL2, TEL3, FAX, ZIPCODE, "
                                          "ADDR1, ADDR2, ADDR3, BANK1, ACCOUNT_CD1, ACCOUNT_NM1, ACCOUNT_YN, JANGRYU_YN, "
                                          "UNLOAD_YN, DT_REG, REG_SABUN, CHULHAJA_ID, BIGO, DT_DEL");
        for (int s = 0; s < S.shippers; ++s) {
            const quint64 h = hashOf(7, s);
            const QString zip = pick(kZips, h);
            ship.text(shipperCode(s)).text(shipperName(s)).text(QString::number(1 + s / kShippersPerClass))
                .text(QStringLiteral("054-%1-%2").arg(digits(h % 1000, 3), digits(s % 10000, 4)))
                .text(QStringLiteral("010-%1-%2").arg(digits((h >> 10) % 10000, 4), digits(s % 10000, 4)))
                .text(zip).text(pick(kPlaces, h >> 20) + QStringLiteral(" 읍내리")).text(QStringLiteral(" %1").arg(s))
                .text(QStringLiteral("11-%1").arg(digits(s, 6))).real(0).real(0);
            ship.end();
            for (int k = 0; k < S.producersPerShipper; ++k) {
                const quint64 p = hashOf(11, s, k);
                // A producer with a declaration number always gets an ID number. One without a
                // declaration (declarationNo "0") gets one only when p is odd, about half the
                // time.
                prod.text(producerCode(s, k)).text(producerName(s, k)).text(shipperCode(s)).text(shipperName(s))
                    // A declaration number goes with a resident number.
                    .text(declarationNo(s, k) != QLatin1String("0") || p % 2 ? idNo(s, k) : QString())
                    .text(QStringLiteral("054-%1-%2").arg(digits(p % 1000, 3), digits((p >> 10) % 10000, 4)))
                    .text(QStringLiteral("010-%1-%2").arg(digits((p >> 20) % 10000, 4), digits((p >> 34) % 10000, 4)))
                    .null().null().text(zip).text(pick(kPlaces, p >> 40)).text(QStringLiteral("중앙로 %1").arg(k))
                    .null().text(QStringLiteral("11")).text(QStringLiteral("%1-%2").arg(digits(s, 6), digits(k, 3)))
                    .text(producerName(s, k)).text(QStringLiteral("Y")).text(QStringLiteral("N")).text(QStringLiteral("N"))
                    .text(QStringLiteral("20200101")).text(QStringLiteral("GEN")).text(declarationNo(s, k)).null()
                    .text(k == kDeletedProducer ? QStringLiteral("20250101") : QString());
                prod.end();
            }
        }
        Table& goods = L.table("SAAGOOST", "GOOD_S, GOOD_S_NM1, GOOD_S_NM2, GOOD_S_UN, GOOD_L, GOOD_RATE, DT_REG");
        for (int i = 0; i < S.items; ++i) {
            // Goods names cycle through the 16 entries of kGoods. Item 17 is named after kGoods[1]
            // with "(17)" appended, and the first eight names fall in GOOD_L "01".
            const int g = i % int(std::size(kGoods));
            goods.text(itemCode(i)).text(QString::fromUtf8(kGoods[g]))
                .text(QString::fromUtf8(kGoods[g]) + QStringLiteral("(%1)").arg(i))
                .text(QStringLiteral("0")).text(g < 8 ? QStringLiteral("01") : QStringLiteral("02")).real(0)
                .date(QStringLiteral("20200101"));
            goods.end();
        }
        Table& staff = L.table("SAAKEMET", "KEMECODE, KEMENAME");
        // Staff rows start at K003 and R003, while auctioneerOf and recorderOf also hand out K001,
        // K002, R001 and R002.
        for (int k = 3; k <= kAuctioneers; ++k) {
            staff.text(QStringLiteral("K") + digits(k, 3)).text(QStringLiteral("경매사%1").arg(k));
            staff.end();
        }
        for (int r = 3; r <= kRecorders; ++r) {
            staff.text(QStringLiteral("R") + digits(r, 3)).text(QStringLiteral("기록사%1").arg(r));
            staff.end();
        }
    }

    void day(int d)
    {
        const QString date = dayText(S, d);
        // Only the last generated day is a work day. It is the only day written as not closed, and
        // the only day that gets no ledger numbers.
        const bool workDay = d == S.days - 1;
        Table& days = L.table("SAADATET", "DT_WORK, DS_DAY");
        days.date(date).text(QStringLiteral("N"));
        days.end();
        // Bid serials restart each day and count across both markets.
        m_serial = 0;
        for (int m = 1; m <= 2; ++m) {
            Table& closed = L.table("SAACLOST", "DT_WORK, PLACE_CD, DS_PLACE_C");
            closed.date(date).text(placeCd(m)).text(workDay ? QStringLiteral("N") : QStringLiteral("Y"));
            closed.end();
            Table& counter = L.table("SAAWARET", "PLACE_CD, DT_WORK, SEQ");
            // SEQ holds the number after the day's last sheet: sheetsPerDay + 1.
            counter.text(placeCd(m)).date(date).integer(S.sheetsPerDay + 1);
            counter.end();
            std::vector<Numbered> numbered;
            for (int n = 1; n <= S.sheetsPerDay; ++n)
                sheet(d, m, n, date, numbered);
            if (!workDay)
                ledger(m, date, numbered);
        }
    }

private:
    struct Numbered {
        QString ship, kmcd, recorder, sheetNo, sect;
        bool fixedPrice = false;
        int seq = 0;
        int lines = 0;
    };

    void sheet(int d, int m, int n, const QString& date, std::vector<Numbered>& numbered)
    {
        const SheetFacts f = sheetFacts(S, d, m, n);
        const std::vector<Line> lines = linesOf(S, d, m, n, f);
        const quint64 h = hashOf(d, m, n, 5);
        const QString ship = shipperCode(f.shipper);
        const QString prodNm = producerName(f.shipper, f.producer).left(5);
        const QString decl = declarationNo(f.shipper, f.producer);
        // Three sheets in ten carry the car number "0000".
        const QString carNo = (h % 10) < 3 ? QStringLiteral("0000") : digits(h % 10000, 4);
        // Hours run from 5 upward as n grows: with 100 sheets, sheet 50 gets hour 5 + 300 / 100 =
        // "08". std::max keeps a zero sheetsPerDay from dividing by zero.
        const QString time = digits(5 + n * 6 / std::max(S.sheetsPerDay, 1), 2) + digits((h >> 8) % 60, 2)
            + digits((h >> 16) % 60, 2);
        double qty = 0, amount = 0, unload = 0, freight = 0;
        for (const Line& x : lines) {
            qty += x.cart;
            amount += x.amount;
            unload += x.unload;
            freight += x.freight;
        }
        // The commission is 6.5% of the amount, rounded: 100000 gives 6500. The settled amount is
        // the amount less commission, freight and unloading.
        const double fee = std::round(amount * 0.065);

        Table& header = L.table("SBBSHEET",
            "SHEET_NO, PLACE_CD, DT_IN_WARE, IN_WARE_NO, SHIP_NO, TOT_IN_QTY, TOT_SA_QTY, TOT_SA_AMT, TOT_TR_AMT, "
            "TOT_DSTR_AMT, TOT_UNLOAD_AMT, TOT_COMP_AMT, ETC_DED, CAR_NO, DS_AUCT, DS_HOLD, DS_EXCT, DS_EXG, UPT_CNT, "
            "DT_REG, REG_SABUN, ACTN_ODR, REMK1");
        header.text(f.sheetNo).text(placeCd(m)).date(date).integer(n).text(ship).real(qty).real(qty).real(amount)
            .real(fee).real(freight).real(unload).real(amount - fee - freight - unload).real(0).text(carNo)
            .text(f.fixedPrice ? QStringLiteral("2") : QStringLiteral("1")).null().null().text(QStringLiteral("Y"))
            .integer(f.uptCnt).stamp(date + time).text(kRegSabun[m - 1]).null()
            .text((h >> 24) % 10 == 0 ? QStringLiteral("비고 %1").arg(n) : QString());
        header.end();

        Table& line = L.table("SBBSHETT",
            "SHEET_NO, SEQ, ORDER_SEQ, PROD_NM, GOOD_S, SPEC_CD, PACG_CD, SIZE_CD, QUAL_CD, PROD_PLACE, PACK_CD, "
            "YN_TESTI, YN_PALLET, WEIGHT, CART, CONTR_PR, SA_AMT, DSTR_AMT, TR_AMT, UNLOAD_AMT, COMP_AMT, ETC_DED, "
            "TR_RATE, TRUST_AMT, BRO_CD, DS_HOLD, DT_SALE, DS_AUCT, DS_SEND, KYU_CHECK, CHULHAJA_ID");
        // Writes one copy of every line for each revision seq 0..uptCnt. Earlier revisions hold
        // one package less, at least 1. The last revision holds the full count, which matches the
        // header's totals.
        for (int seq = 0; seq <= f.uptCnt; ++seq) {
            for (const Line& x : lines) {
                // An earlier revision held one package less on every line.
                const int cart = seq < f.uptCnt ? std::max(x.cart - 1, 1) : x.cart;
                const double lineFee = std::round(x.price * cart * 0.065);
                line.text(f.sheetNo).integer(seq).integer(x.orderSeq).text(prodNm).text(itemCode(x.item))
                    .text(x.spec).text(x.pacg).text(x.size).text(x.qual).text(x.place).null()
                    .text(QStringLiteral("N")).text(QStringLiteral("N")).real(x.weight).integer(cart).real(x.price)
                    .real(x.price * cart).real(x.freight).real(lineFee).real(x.unload)
                    .real(x.price * cart - lineFee - x.freight - x.unload).real(0).real(6.5);
                if (x.trust < 0)
                    line.null();
                else
                    line.real(x.trust);
                line.text(x.broCd).null().date(date).text(f.fixedPrice ? QStringLiteral("2") : QStringLiteral("1"))
                    .text(QStringLiteral("5")).text(QStringLiteral("1")).text(decl);
                line.end();
            }
        }
        Table& flag = L.table("SBBSALEFLAG", "SHEET_NO, ORDER_SEQ, SECT, NOTS");
        Table& arrivalLine = L.table("SBBINWTT", "PLACE_CD, DT_IN_WARE, IN_WARE_NO, SEQ, PROD_NM, GOOD_S, SPEC_CD, "
                                                 "PACG_CD, SIZE_CD, QUAL_CD, PROD_PLACE, WEIGHT, CART, PACK_CD, YN_TESTI, "
                                                 "YN_PALLET");
        Table& bid = L.table("UNGCHALDATA", "KMDT, IPNO, SERL, NAKN, KMCD, JMCD1, UCHL1");
        for (const Line& x : lines) {
            flag.text(f.sheetNo).integer(x.orderSeq).text(f.sect).text(x.nots);
            flag.end();
            arrivalLine.text(placeCd(m)).date(date).integer(n).integer(x.orderSeq).text(prodNm)
                .text(itemCode(x.item)).text(x.spec).text(x.pacg).text(x.size).text(x.qual).text(x.place)
                .real(x.weight).integer(x.cart).null().text(QStringLiteral("N")).text(QStringLiteral("N"));
            arrivalLine.end();
            // KMDT is the date, an hour from 10 to 13 chosen by orderSeq % 4, and the sheet time's
            // minutes and seconds. IPNO is the sheet number's last four characters followed by the
            // two-digit line number.
            bid.text(date + digits(10 + x.orderSeq % 4, 2) + time.right(4)).text(f.sheetNo.right(4) + digits(x.orderSeq, 2))
                .integer(++m_serial).text(QString::number(x.orderSeq)).text(auctioneerOf(f.shipper)).text(x.broCd)
                .real(x.price);
            bid.end();
        }
        Table& arrival = L.table("SBBINWAT", "PLACE_CD, DT_IN_WARE, IN_WARE_NO, SHIP_CD, TOT_IN_QTY, CAR_NO, DSTR_AMT, "
                                             "DT_DSTR, REG_SABUN");
        arrival.text(placeCd(m)).date(date).integer(n).text(ship).real(qty).text(carNo).real(freight).date(date)
            .text(kRegSabun[m - 1]);
        arrival.end();
        // Only sheets with unloading or freight get a deduction row. -1 marks each amount or
        // indicator that is absent.
        if (unload > 0 || freight > 0) {
            Table& deduction = L.table("SHEET_GONGJE", "SHEET_NO, UNL_VAL, FRE_VAL, ETC_VAL, UNL_IND, FRE_IND, ETC_IND, "
                                                       "REG_USER");
            deduction.text(f.sheetNo).real(unload > 0 ? unload : -1).real(freight > 0 ? freight : -1).real(-1)
                .integer(-1).integer(-1).integer(-1).text(kRegSabun[m - 1]);
            deduction.end();
        }
        // Only sheets with a recorder enter the ledger numbering. seq takes the sheet's last
        // revision number, f.uptCnt.
        if (f.recorder) {
            Table& rcder = L.table("SBBRCDER", "SHEET_NO, KMCD, RECORDER, EVNTDATE");
            rcder.text(f.sheetNo).text(auctioneerOf(f.shipper)).text(recorderOf(f.shipper))
                .stamp(date + QStringLiteral("10") + time.right(4));
            rcder.end();
            numbered.push_back({ship, auctioneerOf(f.shipper), recorderOf(f.shipper), f.sheetNo, f.sect, f.fixedPrice,
                                f.uptCnt, int(lines.size())});
        }
    }

    // The day's ledger numbers as the numbering writes them with the check box
    // ticked: auction sheets, then fixed-price sheets, each in shipper,
    // auctioneer, recorder and sheet order; a new number with every shipper,
    // auctioneer/recorder pair, after 15 lines and (auction sheets) with every
    // sector.
    void ledger(int m, const QString& date, std::vector<Numbered>& sheets)
    {
        Table& ledger = L.table("SBJANGNM", "NDATE, NEWSHEET_NO, PROD_PLACE, SHEET_NO, SEQ, ORDER_SEQ");
        // false sorts before true, so auction sheets come before fixed-price sheets. The stable
        // sort keeps generation order among equal keys.
        std::stable_sort(sheets.begin(), sheets.end(), [](const Numbered& a, const Numbered& b) {
            return std::tie(a.fixedPrice, a.ship, a.kmcd, a.recorder, a.sheetNo)
                 < std::tie(b.fixedPrice, b.ship, b.kmcd, b.recorder, b.sheetNo);
        });
        qint64& next = m_next[m - 1];
        QString ship, kmcd, recorder, sect;
        bool first = true, fixed = false;
        int lines = 0;
        for (const Numbered& s : sheets) {
            // The sector is cleared with every new group, so a group's first line never starts a
            // number for a sector change.
            if (first || s.fixedPrice != fixed || s.ship != ship || s.kmcd != kmcd || s.recorder != recorder) {
                ++next;
                lines = 0;
                sect.clear();
            }
            first = false;
            fixed = s.fixedPrice;
            ship = s.ship;
            kmcd = s.kmcd;
            recorder = s.recorder;
            for (int l = 1; l <= s.lines; ++l) {
                if (lines >= 15 || (!fixed && !sect.isEmpty() && s.sect != sect)) {
                    ++next;
                    lines = 0;
                }
                if (!fixed)
                    sect = s.sect;
                ++lines;
                ledger.text(date).text(digits(next, 12)).text(s.ship).text(s.sheetNo).integer(s.seq).integer(l);
                ledger.end();
            }
        }
    }

    Loader& L;
    const Spec& S;
    qint64 m_next[2];
    int m_serial = 0;
};

} // namespace

// Maps the day index so that days - 1 is lastDay: with 30 days, day 0 is lastDay minus 29 days.
QString dayText(const Spec& spec, int day)
{
    return spec.lastDay.addDays(day - (spec.days - 1)).toString(QStringLiteral("yyyyMMdd"));
}

QString workDay(const Spec& spec)
{
    return dayText(spec, spec.days - 1);
}

QString shipperCode(int shipper)
{
    // Class digit 1..5, then 1 and four digits: clear of the demo's codes.
    return QString::number(1 + (shipper / kShippersPerClass) % 5) + QStringLiteral("1")
        + digits(shipper % kShippersPerClass, 4);
}

QString shipperName(int shipper)
{
    const quint64 h = hashOf(3, shipper);
    // The thousand a shipper falls in decides its kind of name: a person's name, a person's name
    // with a suffix, or a place name with one of three suffixes and its number within the
    // thousand.
    switch (shipper / kShippersPerClass % 5) {
    case 0: return personName(h);
    case 1: return personName(h) + QStringLiteral("상회");
    case 2: return pick(kPlaces, h) + QStringLiteral("원예농협 %1").arg(shipper % kShippersPerClass);
    case 3: return pick(kPlaces, h) + QStringLiteral("영농조합 %1").arg(shipper % kShippersPerClass);
    default: return pick(kPlaces, h) + QStringLiteral("수입청과 %1").arg(shipper % kShippersPerClass);
    }
}

QString producerCode(int shipper, int producer)
{
    // The three digits count producers from 1: shipper 1234's first producer is "210234001".
    return shipperCode(shipper) + digits(producer + 1, 3);
}

QString producerName(int shipper, int producer)
{
    return personName(hashOf(13, shipper, producer));
}

QString declarationNo(int shipper, int producer)
{
    // p numbers producers 40 to a shipper: shipper 2, producer 5 gives p = 85.
    const qint64 p = qint64(shipper) * 40 + producer;
    // About three producers in ten have no declaration number and get "0".
    if (hashOf(17, p) % 10 < 3)
        return QStringLiteral("0");
    return QString::number(1 + p % 5) + QString::number(1 + (p / 5) % 8) + digits(1 + (p / 40) % 9, 2)
        + digits(1 + (p / 360) % 50, 2) + digits(p % 1000000, 6);
}

QString idNo(int shipper, int producer)
{
    const qint64 p = qint64(shipper) * 40 + producer;
    // For p = 85 the parts are 40 + 35, 1 + 1, 1 + 1 and 1 + 1, followed by p itself:
    // "750202-2000085".
    return digits(40 + p % 50, 2) + digits(1 + p % 12, 2) + digits(1 + p % 28, 2) + u'-'
        + QString::number(1 + p % 2) + digits(p % 1000000, 6);
}

QString itemCode(int item)
{
    return QString::number(300000 + item);
}

SheetFacts sheetFacts(const Spec& spec, int day, int market, int n)
{
    const quint64 h = hashOf(day, market, n);
    SheetFacts f;
    // The date, then the market digit, then the three-digit sheet number, so day "20240105",
    // market 1 and sheet 7 give "202401051007". generate allows at most 999 sheets to keep it at
    // three digits.
    f.sheetNo = dayText(spec, day) + QString::number(market) + digits(n, 3);
    f.shipper = int(h % quint64(spec.shippers));
    f.producer = int((h >> 16) % kDeliveringProducers);
    f.sect = digits(1 + (h >> 24) % 20, 2);
    // One sheet in 20 is fixed-price, and one in 50 has a second revision (uptCnt 1).
    f.fixedPrice = (h >> 32) % 20 == 0;
    f.uptCnt = (h >> 40) % 50 == 0 ? 1 : 0;
    // One sheet in 400 has no recorder, and only on days before the last two.
    f.recorder = !(day < spec.days - 2 && (h >> 46) % 400 == 0);
    return f;
}

void generate(vln::db::Database& db, const Spec& spec, const std::function<void(int, int)>& progress)
{
    // Checked before anything is written, so an out-of-range spec leaves the database untouched.
    if (spec.shippers > 5 * kShippersPerClass || spec.producersPerShipper < 40 || spec.days < 1
        || spec.sheetsPerDay > 999 || spec.items < 1)
        throw DbError(QStringLiteral("The market spec is out of range."));
    std::unique_ptr<Loader> load;
    if (db.backend() == vln::db::Backend::PostgreSQL)
        load = std::make_unique<CopyLoader>(db);
    else
        load = std::make_unique<SqliteLoader>(db);
    Generator gen(*load, spec);
    // One progress step for the code tables plus one per day: with 30 days, progress runs 1/31 to
    // 31/31.
    const int total = spec.days + 1;
    // The first transaction clears SAADATET and SAACLOST over the generated range, then writes the
    // code tables. Old day rows in that range are therefore replaced, not duplicated.
    load->begin();
    // The demo's open day may fall into the generated days.
    const QByteArray first = spec.lastDay.addDays(1 - spec.days).toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    const QByteArray last = spec.lastDay.toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    load->exec(("DELETE FROM SAADATET WHERE DT_WORK BETWEEN '" + first + "' AND '" + last + "'").constData());
    load->exec(("DELETE FROM SAACLOST WHERE DT_WORK BETWEEN '" + first + "' AND '" + last + "'").constData());
    gen.codeTables();
    load->commit();
    if (progress)
        progress(1, total);
    // Each day commits on its own, so a DbError partway through leaves the earlier days committed.
    for (int d = 0; d < spec.days; ++d) {
        load->begin();
        gen.day(d);
        load->commit();
        if (progress)
            progress(d + 2, total);
    }
}

} // namespace vln::market
