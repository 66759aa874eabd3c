// bench_bulk_import [--rows N] [--pg "<connection string>"]
//
// Imports a generated workbook of N producers (default 10,000: half new
// producers, half updates of existing ones, 1% faulty rows) through the
// producer library's bulk import, and writes the same rows with bare prepared
// statements, one transaction per row, on a fresh database of the same kind.
// Prints the times, where the import's time goes (reading the workbook, the
// row checks, the writes) and the ratio to the bare writes. PostgreSQL runs
// when --pg or VLN_TEST_PG_CONN names a server (a schema of its own, dropped
// afterwards).
#include "producer_reg/BulkImport.h"
#include "producer_reg/XlsxExport.h"
#include "producer_reg/udmVLN008.h"

#include "bench/support/PgScratchSchema.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>
#include <vector>

namespace {

QTextStream out(stdout);

const char* const kShippers[][2] = {{"100001", "김영수"}, {"100002", "이순희"}, {"200001", "대성상회"}, {"300001", "상주원예농협"},
                                    {"400001", "천안배영농조합"}, {"400002", "제주감귤출하회"}, {"500001", "한국수입청과"}};

// Existing producers: letter suffixes ("A00" on), so that new codes (issued
// after the highest) and the bare run's digit codes never meet them.
QString existingCode(int i)
{
    const int j = i / 7;
    return QString::fromLatin1(kShippers[i % 7][0]) + QChar(char16_t(u'A' + (j / 100) % 26))
        + QStringLiteral("%1").arg(j % 100, 2, 10, QLatin1Char('0'));
}

QString idOf(int i)
{
    return QStringLiteral("%1-%2").arg(600000 + i, 6, 10, QLatin1Char('0')).arg(1000000 + i, 7, 10, QLatin1Char('0'));
}

struct Workload {
    std::vector<TBulkRow> rows;
    int existing = 0;
};

Workload makeWorkload(int n)
{
    Workload w;
    w.existing = n / 2;
    const QStringList& cols = BulkColumns();
    auto col = [&](const char* name) { return int(cols.indexOf(QString::fromUtf8(name))); };
    for (int i = 0; i < n; ++i) {
        TBulkRow row;
        for (int c = 0; c < cols.size(); ++c)
            row << QString();
        const bool update = i % 2 == 1;
        const int k = update ? i / 2 : i;
        const int s = k % 7;
        row[col("출하처코드")] = QString::fromLatin1(kShippers[s][0]);
        row[col("출하처명")] = QString::fromUtf8(kShippers[s][1]);
        row[col("생산자명")] = QString::fromUtf8("생산자%1").arg(i);
        row[col("실명번호")] = idOf(100000 + i);
        row[col("전화번호")] = QStringLiteral("054-531-%1").arg(i % 10000, 4, 10, QLatin1Char('0'));
        row[col("은행코드1")] = QStringLiteral("11");
        row[col("계좌번호1")] = QStringLiteral("1001-%1").arg(i);
        row[col("예금주1")] = row[col("생산자명")];
        row[col("송금유무")] = QStringLiteral("y");
        if (update) {
            row[col("생산자코드")] = existingCode(i / 2);
            row[col("생산자명")] = QString::fromUtf8("기존%1").arg(i / 2);
            row[col("실명번호")] = idOf(i / 2);
            row[col("비고")] = QString::fromUtf8("갱신");
        }
        if (i % 100 == 50)
            row[col("출하처코드")] = QStringLiteral("12345"); // faulty: short shipper code
        w.rows.push_back(row);
    }
    return w;
}

void prepareDatabase(vln::db::Database& db, const Workload& w)
{
    vln::db::Transaction tx(db);
    vln::db::Query q(db, QStringLiteral("INSERT INTO SAASHITT (PROD_CD, PROD_NM, SHIP_CD, SHIP_NM, ID_NO, CHULHAJA_ID) "
                                        "VALUES (:C, :N, :S, :SN, :I, '0')"));
    for (int i = 0; i < w.existing; ++i) {
        const int s = i % 7;
        q.bindText(QStringLiteral(":C"), existingCode(i)).bindText(QStringLiteral(":N"), QString::fromUtf8("기존%1").arg(i));
        q.bindText(QStringLiteral(":S"), QString::fromLatin1(kShippers[s][0])).bindText(QStringLiteral(":SN"), QString::fromUtf8(kShippers[s][1]));
        q.bindText(QStringLiteral(":I"), idOf(i));
        q.exec();
    }
    tx.commit();
}

// The same row writes with prepared statements reused for every row, one
// transaction each: every column of the producer row, as the import writes
// it; codes of new producers counted in memory.
double bareWrites(vln::db::Database& db, const Workload& w)
{
    const QStringList& cols = BulkColumns();
    auto cell = [&](const TBulkRow& r, const char* name) { return r[cols.indexOf(QString::fromUtf8(name))].trimmed(); };
    QElapsedTimer t;
    t.start();
    vln::db::Query ins(db, ProducerInsertSql());
    vln::db::Query upd(db, ProducerUpdateSql());
    std::map<QString, int> next;
    for (const TBulkRow& r : w.rows) {
        const QString ship = cell(r, "출하처코드");
        if (ship.size() != 6)
            continue;
        const bool update = !cell(r, "생산자코드").isEmpty();
        vln::db::Query& q = update ? upd : ins;
        TProducer p;
        p[PC_PROD_CD] = update ? cell(r, "생산자코드") : ship + QStringLiteral("%1").arg(100 + ++next[ship], 3, 10, QLatin1Char('0'));
        p[PC_PROD_NM] = cell(r, "생산자명");
        p[PC_SHIP_CD] = ship;
        p[PC_SHIP_NM] = cell(r, "출하처명");
        p[PC_CHULHAJA_ID] = QStringLiteral("0");
        p[PC_ID_NO] = cell(r, "실명번호");
        p[PC_TEL1] = cell(r, "전화번호");
        p[PC_BANK1] = cell(r, "은행코드1");
        p[PC_ACCOUNT_CD1] = cell(r, "계좌번호1");
        p[PC_ACCOUNT_NM1] = cell(r, "예금주1");
        p[PC_ACCOUNT_YN] = QStringLiteral("Y");
        p[PC_JANGRYU_YN] = QStringLiteral("N");
        p[PC_UNLOAD_YN] = QStringLiteral("N");
        p[PC_DT_REG] = QStringLiteral("20240101");
        p[PC_REG_SABUN] = QStringLiteral("B");
        p[PC_BIGO] = cell(r, "비고");
        vln::db::Transaction tx(db);
        for (int c = 0; c <= PC_REG_SABUN; ++c)
            q.bindText(QLatin1Char(':') + ProdColumnName(c), p[c]);
        q.exec();
        tx.commit();
    }
    return t.elapsed() / 1000.0;
}

double bareRun(const QString& conn, const QString& baseDir, const Workload& w)
{
    vln::db::Database db;
    vln::db::OpenOptions create;
    create.createMissingFile = true;
    db.open(conn, QStringLiteral("bench_bare"), baseDir, create);
    prepareDatabase(db, w);
    return bareWrites(db, w);
}

// The bare writes run before and after the import (on fresh databases of
// their own), so that a machine busy with other work shows in both.
void benchBackend(const QString& name, const QStringList& conns, const QString& workbook, const QString& baseDir,
                  const Workload& w)
{
    const QString& connB = conns[1];
    const double bareBefore = bareRun(conns[0], baseDir, w);
    TdmVLN008::Options o;
    o.programDir = baseDir;
    TdmVLN008 dm(o);
    vln::db::OpenOptions create;
    create.createMissingFile = true;
    dm.Db().open(connB, QStringLiteral("bench_import"), baseDir, create);
    prepareDatabase(dm.Db(), w);
    QElapsedTimer t;
    t.start();
    std::vector<TBulkRow> rows;
    QString error;
    if (!ReadBulkRows(workbook, rows, &error))
        throw vln::db::DbError(error);
    const double read = t.elapsed() / 1000.0;
    t.restart();
    QStringList banks = dm.BankItems();
    banks.prepend(QString::fromUtf8("없음"));
    const TBulkResult r = ImportBulkRows(dm, rows, banks, QStringLiteral("B"), {});
    const double import = t.elapsed() / 1000.0;
    // The checks alone, once more over the same rows (read-only).
    t.restart();
    for (const TBulkRow& row : rows) {
        ValidateBulkRow(dm, row);
        dm.GetProdDeclNo(row[2].trimmed());
    }
    const double checks = t.elapsed() / 1000.0;
    const double total = read + import;
    const double bareAfter = bareRun(conns[2], baseDir, w);
    const double bare = (bareBefore + bareAfter) / 2;
    out << name << ": " << rows.size() << " rows, " << r.written << " written, " << r.log.size() / 3 << " logged\n";
    out << QStringLiteral("  bare prepared per-row transactions  %1 s  (before %2 s, after %3 s)\n")
               .arg(bare, 0, 'f', 2)
               .arg(bareBefore, 0, 'f', 2)
               .arg(bareAfter, 0, 'f', 2);
    out << QStringLiteral("  bulk import                         %1 s  (reading %2 s, checks ~%3 s, writes ~%4 s)\n")
               .arg(total, 0, 'f', 2)
               .arg(read, 0, 'f', 2)
               .arg(checks, 0, 'f', 2)
               .arg(std::max(0.0, import - checks), 0, 'f', 2);
    out << QStringLiteral("  ratio import / bare                 %1\n").arg(total / bare, 0, 'f', 2);
    out.flush();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int n = 10000;
    QString pg = qEnvironmentVariable("VLN_TEST_PG_CONN");
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows"))
            n = std::max(2, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--pg"))
            pg = args[i + 1];
    }
    QTemporaryDir work;
    const Workload w = makeWorkload(n);
    const QString workbook = work.filePath(QStringLiteral("producers.xlsx"));
    QString error;
    if (!WriteXlsxList(workbook, BulkColumns(), w.rows, &error)) {
        out << "bench_bulk_import: " << error << "\n";
        return 1;
    }
    try {
        benchBackend(QStringLiteral("SQLite"),
                     {QStringLiteral("Provider=SQLite;Data Source=a.db"), QStringLiteral("Provider=SQLite;Data Source=b.db"),
                      QStringLiteral("Provider=SQLite;Data Source=c.db")},
                     workbook, work.path(), w);
        if (pg.isEmpty()) {
            out << "PostgreSQL: skipped (no --pg and no VLN_TEST_PG_CONN)\n";
            return 0;
        }
        std::vector<std::unique_ptr<vln::bench::PgScratchSchema>> schemas;
        QStringList conns;
        for (const char* suffix : {"a", "b", "c"}) {
            schemas.push_back(std::make_unique<vln::bench::PgScratchSchema>(
                pg, QStringLiteral("bench_bulk_%1_%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(suffix)), true));
            conns << schemas.back()->conn();
        }
        try {
            benchBackend(QStringLiteral("PostgreSQL"), conns, workbook, work.path(), w);
        } catch (const vln::db::DbError& e) {
            out << "bench_bulk_import: " << e.message() << "\n";
        }
    } catch (const vln::db::DbError& e) {
        out << "bench_bulk_import: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
