// A generated market with history, for benchmarks and for tests that compare
// statements on realistic data: shippers with their producers, items, and per
// market (fruit "01", vegetables "02") and day the sheets with their lines,
// sale flags, arrival rows, deduction rows, day counters, recorder rows, bids,
// business days and closings, and the ledger numbers of every day but the last.
//
// Rows hold what the programs write (the registration's save, the ledger
// numbering, the recorder insert) and what the auction system adds (sale
// flags, prices, buyers, bids). Every value follows from its market, day and
// index by pure functions, so a benchmark can name a producer, sheet or
// shipper of the generated market without reading it back.
//
// The last day is the work day: its sheets are auctioned and have their
// recorder rows but no ledger numbers yet. Every earlier day is closed and
// numbered; a few sheets of the days before the previous one have no recorder
// row (and so no ledger numbers). Producers 0 to 29 of a shipper deliver,
// 30 to 38 never have, 39 is deleted.
#pragma once
#include <QDate>
#include <QString>

#include <functional>

namespace vln::db {
class Database;
}

namespace vln::market {

struct Spec {
    int days = 1;                  // days of history, the last one is the work day
    int sheetsPerDay = 400;        // per market and day, arrival numbers 1..sheetsPerDay
    int linesPerSheet = 12;        // at most 14
    int shippers = 5000;           // at most 5000 (1000 per shipper class)
    int producersPerShipper = 40;  // at least 40
    int items = 5000;
    QDate lastDay = QDate(2030, 6, 28);
};

// Producers that deliver: 0 .. kDeliveringProducers - 1 of each shipper.
inline constexpr int kDeliveringProducers = 30;
// The one deleted producer of each shipper.
inline constexpr int kDeletedProducer = 39;

// "YYYYMMDD" of day d (0 = the first, days - 1 = the work day).
QString dayText(const Spec& spec, int day);
QString workDay(const Spec& spec);

QString shipperCode(int shipper);            // 6 characters, the class digit first
QString shipperName(int shipper);
QString producerCode(int shipper, int producer);
QString producerName(int shipper, int producer);  // as SAASHITT holds it
QString declarationNo(int shipper, int producer); // 12 digits, or "0"
QString idNo(int shipper, int producer);          // "######-#######"
QString itemCode(int item);

// What a sheet of the generated market holds (market 1 or 2, arrival number n).
struct SheetFacts {
    QString sheetNo;
    int shipper = 0;
    int producer = 0;         // the producer of all its lines
    QString sect;             // "01".."20"
    bool fixedPrice = false;  // DS_AUCT '2'
    int uptCnt = 0;           // 1: revised once, both revisions stored
    bool recorder = true;     // has its SBBRCDER row
};
SheetFacts sheetFacts(const Spec& spec, int day, int market, int n);

// Writes the market into a database that has the schema and the demo code
// tables but no sheets: SQLite through its own bulk path, PostgreSQL through
// COPY, one transaction per day. progress(done, total) after each step.
// Throws vln::db::DbError.
void generate(vln::db::Database& db, const Spec& spec,
              const std::function<void(int done, int total)>& progress = {});

} // namespace vln::market
