// bench_ledger: one day of 10,000 lines (800 sheets of up to 14 lines, 40
// shippers) numbered into ledger numbers, beside the same 10,000 rows written
// the fastest plain way, on SQLite (a new file in a temporary folder) and
// PostgreSQL (a throw-away schema): on SQLite one prepared single-row INSERT
// per row in one transaction (no round trips to save there), on PostgreSQL one
// prepared INSERT of every row from arrays (unnest), one round trip that
// commits by itself. After the first run of each, the bare rows are checked to
// be the assignment's.
//
//   bench_ledger [--runs N] [--pg "<connection string>"]
//
// Without --pg the PostgreSQL run uses VLN_TEST_PG_CONN and is skipped when that
// is not set either. Prints the median of N runs of each and their ratio.
#include "voucher_print/LedgerNumbers.h"
#include "voucher_print/testing/LedgerSeed.h"

#include "bench/support/Median.h"
#include "bench/support/PgScratchSchema.h"
#include "bench/support/StoredRows.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/SqlValues.h"
#include "db/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kLines = 10000, kSheets = 800, kShippers = 40;
const QString kDate = QStringLiteral("20261210");

void clearLedger(vln::db::Database& db)
{
    db.exec(db.backend() == vln::db::Backend::PostgreSQL ? QStringLiteral("TRUNCATE SBJANGNM")
                                                         : QStringLiteral("DELETE FROM SBJANGNM"));
}

// The rows of the date as they are stored, for the check that the bare
// baseline wrote the assignment's rows.
QStringList ledgerRows(vln::db::Database& db)
{
    return vln::bench::tableRows(db, QStringLiteral("SBJANGNM"), QStringLiteral("NDATE = :D"), {{QStringLiteral(":D"), kDate}},
                                 QStringLiteral("SHEET_NO, SEQ, ORDER_SEQ"), {});
}

// A PostgreSQL array literal of texts: every element quoted, an empty text
// NULL (as a bound text is).
QString textArray(const std::vector<TLedgerRow>& rows, const std::function<QString(size_t)>& element)
{
    QString a = QStringLiteral("{");
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i)
            a += QLatin1Char(',');
        const QString e = element(i);
        if (e.isEmpty())
            a += QStringLiteral("NULL");
        else
            a += QLatin1Char('"') + QString(e).replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""))
                + QLatin1Char('"');
    }
    return a + QLatin1Char('}');
}

// The assignment's rows written the fastest plain way, the statement prepared
// once on the connection (see the head of this file).
class BareInsert {
public:
    BareInsert(vln::db::Database& db, const std::vector<TLedgerRow>& rows, const std::vector<qint64>& numbers)
        : m_db(db), m_pg(db.backend() == vln::db::Backend::PostgreSQL), m_rows(rows), m_numbers(numbers),
          m_insert(db.sql())
    {
        const QString text = m_pg
            ? QStringLiteral("INSERT INTO SBJANGNM (NDATE, NEWSHEET_NO, PROD_PLACE, SHEET_NO, SEQ, ORDER_SEQ) "
                             "SELECT * FROM unnest(CAST(:NDATE AS text[]), CAST(:NEWSHEET_NO AS text[]), "
                             "CAST(:PROD_PLACE AS text[]), CAST(:SHEET_NO AS text[]), CAST(:SEQ AS int[]), "
                             "CAST(:ORDER_SEQ AS int[]))")
            : QStringLiteral("INSERT INTO SBJANGNM (NDATE, NEWSHEET_NO, PROD_PLACE, SHEET_NO, SEQ, ORDER_SEQ) "
                             "VALUES (:NDATE, :NEWSHEET_NO, :PROD_PLACE, :SHEET_NO, :SEQ, :ORDER_SEQ)");
        if (!m_insert.prepare(text))
            throw vln::db::DbError(m_insert.lastError().text());
    }
    ~BareInsert() { m_insert.finish(); }

    void run()
    {
        if (m_pg) {
            const auto& r = m_rows;
            bind(QStringLiteral(":NDATE"), textArray(r, [&](size_t i) { return r[i].date; }));
            bind(QStringLiteral(":NEWSHEET_NO"), textArray(r, [&](size_t i) { return LedgerText(m_numbers[i]); }));
            bind(QStringLiteral(":PROD_PLACE"), textArray(r, [&](size_t i) { return r[i].shipNo; }));
            bind(QStringLiteral(":SHEET_NO"), textArray(r, [&](size_t i) { return r[i].sheetNo; }));
            bind(QStringLiteral(":SEQ"), textArray(r, [&](size_t i) { return QString::number(r[i].seq); }));
            bind(QStringLiteral(":ORDER_SEQ"), textArray(r, [&](size_t i) { return QString::number(r[i].orderSeq); }));
            exec(m_insert);
            return;
        }
        vln::db::Transaction tx(m_db);
        for (size_t i = 0; i < m_rows.size(); ++i) {
            bind(QStringLiteral(":NDATE"), vln::db::textValue(m_rows[i].date));
            bind(QStringLiteral(":NEWSHEET_NO"), LedgerText(m_numbers[i]));
            bind(QStringLiteral(":PROD_PLACE"), vln::db::textValue(m_rows[i].shipNo));
            bind(QStringLiteral(":SHEET_NO"), vln::db::textValue(m_rows[i].sheetNo));
            bind(QStringLiteral(":SEQ"), m_rows[i].seq);
            bind(QStringLiteral(":ORDER_SEQ"), m_rows[i].orderSeq);
            exec(m_insert);
        }
        tx.commit();
    }

private:
    void bind(const QString& name, const QVariant& value) { m_insert.bindValue(name, value); }
    static void exec(QSqlQuery& q)
    {
        if (!q.exec())
            throw vln::db::DbError(q.lastError().text());
    }

    vln::db::Database& m_db;
    bool m_pg;
    const std::vector<TLedgerRow>& m_rows;
    const std::vector<qint64>& m_numbers;
    QSqlQuery m_insert;
};

void bench(const char* name, const QString& conn, const QString& dir, int runs)
{
    vln::db::Database db;
    vln::db::OpenOptions create;
    create.createMissingFile = true;  // the SQLite run starts on a new file
    db.open(conn, QStringLiteral("bench_ledger"), dir, create);
    {
        vln::db::Transaction tx(db);
        ledgerseed::Seeder seeder(db);
        const auto day = ledgerseed::benchmarkDay(kLines, kSheets, kShippers);
        for (size_t i = 0; i < day.size(); ++i)
            seeder.add(kDate, QStringLiteral("1"), int(i) + 1, day[i]);
        tx.commit();
    }
    if (db.backend() == vln::db::Backend::PostgreSQL)
        db.exec(QStringLiteral("ANALYZE"));

    TLedgerRequest r;
    r.workDate = kDate;
    r.placeNo = 1;
    r.placeCode = QStringLiteral("1");

    // The rows the assignment writes, for the bare insert.
    QElapsedTimer st;
    st.start();
    const std::vector<TLedgerRow> rows = SelectLedgerRows(db, r);
    const double selectMs = st.nsecsElapsed() / 1e6;
    TLedgerWalker walker(100000000001LL, true, true);
    std::vector<qint64> numbers;
    for (const TLedgerRow& row : rows)
        numbers.push_back(walker.next(row));

    std::vector<double> bare, assign;
    TLedgerOutcome out;
    BareInsert bareInsert(db, rows, numbers);
    QStringList bareRows;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        bareInsert.run();
        bare.push_back(t.nsecsElapsed() / 1e6);
        if (run == 0)
            bareRows = ledgerRows(db);
        clearLedger(db);

        t.restart();
        TLedgerAssignment a(db);
        out = a.run(r);
        assign.push_back(t.nsecsElapsed() / 1e6);
        if (run == 0) {
            const QString diff = vln::bench::firstDifference(ledgerRows(db), bareRows);
            if (!diff.isEmpty())
                throw vln::db::DbError(QStringLiteral("the bare baseline wrote other rows than the assignment:\n") + diff);
        }
        clearLedger(db);
    }
    const double b = vln::bench::median(bare), a = vln::bench::median(assign);
    std::printf("%-10s  lines %5d  numbers %4d  bare %8.1f ms  assignment %8.1f ms  ratio %.2f"
                "  (selection alone %.1f ms)\n",
                name, out.rows, out.numbers, b, a, a / b, selectMs);
    db.close();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 5;
    QString pg = qEnvironmentVariable("VLN_TEST_PG_CONN");
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--pg") && i + 1 < args.size())
            pg = args[++i];
    }
    std::printf("one day: %d lines, %d sheets, %d shippers; median of %d runs\n", kLines, kSheets, kShippers, runs);
    try {
        QTemporaryDir dir;
        bench("SQLite", QStringLiteral("Provider=SQLite;Data Source=%1").arg(dir.filePath(QStringLiteral("bench.db"))),
              dir.path(), runs);
        if (pg.isEmpty()) {
            std::printf("PostgreSQL  skipped (no --pg and no VLN_TEST_PG_CONN)\n");
            return 0;
        }
        const vln::bench::PgScratchSchema schema(pg, QStringLiteral("vb_%1_%2").arg(QCoreApplication::applicationPid())
                                                         .arg(QRandomGenerator::global()->generate() % 1000000), false);
        bench("PostgreSQL", schema.conn(), QString(), runs);
    } catch (const vln::db::DbError& e) {
        std::fprintf(stderr, "bench_ledger: %s\n", e.what());
        return 1;
    }
    return 0;
}
