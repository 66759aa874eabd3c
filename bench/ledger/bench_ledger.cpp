// bench_ledger: one day of 10,000 lines (800 sheets of up to 14 lines, 40
// shippers) numbered into ledger numbers, beside the same 10,000 rows inserted
// by a bare prepared statement in one transaction, on SQLite (a new file in a
// temporary folder) and PostgreSQL (a throw-away schema).
//
//   bench_ledger [--runs N] [--pg "<connection string>"]
//
// Without --pg the PostgreSQL run uses VLN_TEST_PG_CONN and is skipped when that
// is not set either. Prints the median of N runs of each and their ratio.
#include "voucher_print/LedgerNumbers.h"
#include "voucher_print/testing/LedgerSeed.h"

#include "bench/support/Median.h"
#include "bench/support/PgScratchSchema.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kLines = 10000, kSheets = 800, kShippers = 40;
const QString kDate = QStringLiteral("20261210");

void clearLedger(vln::db::Database& db)
{
    db.exec(db.backend() == vln::db::Backend::PostgreSQL ? QStringLiteral("TRUNCATE SBJANGNM")
                                                         : QStringLiteral("DELETE FROM SBJANGNM"));
}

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
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        {
            vln::db::Transaction tx(db);
            vln::db::Query ins(db, QStringLiteral("INSERT INTO SBJANGNM (NDATE, NEWSHEET_NO, PROD_PLACE, SHEET_NO, SEQ, "
                                                  "ORDER_SEQ) VALUES (:NDATE, :NEWSHEET_NO, :PROD_PLACE, :SHEET_NO, "
                                                  ":SEQ, :ORDER_SEQ)"));
            for (size_t i = 0; i < rows.size(); ++i) {
                ins.bindText(QStringLiteral(":NDATE"), rows[i].date)
                    .bindText(QStringLiteral(":NEWSHEET_NO"), LedgerText(numbers[i]))
                    .bindText(QStringLiteral(":PROD_PLACE"), rows[i].shipNo)
                    .bindText(QStringLiteral(":SHEET_NO"), rows[i].sheetNo)
                    .bindInt(QStringLiteral(":SEQ"), rows[i].seq)
                    .bindInt(QStringLiteral(":ORDER_SEQ"), rows[i].orderSeq);
                ins.exec();
            }
            ins.finish();
            tx.commit();
        }
        bare.push_back(t.nsecsElapsed() / 1e6);
        clearLedger(db);

        t.restart();
        TLedgerAssignment a(db);
        out = a.run(r);
        assign.push_back(t.nsecsElapsed() / 1e6);
        clearLedger(db);
    }
    const double b = vln::bench::median(bare), a = vln::bench::median(assign);
    std::printf("%-10s  lines %5d  numbers %4d  bare insert %8.1f ms  assignment %8.1f ms  ratio %.2f"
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
