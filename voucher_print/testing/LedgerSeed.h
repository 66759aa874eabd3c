// Seeded days for the ledger-number tests, the two-desk worker and the
// benchmark: sheets with their current lines, sale flags and recorder rows,
// written with prepared statements in the caller's transaction (or none).
#pragma once
#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace vln::db {
class Database;
class Query;
}

namespace ledgerseed {

struct Line {
    QString sect = QStringLiteral("01");
    QString nots = QStringLiteral("0");
    QString dsAuct = QStringLiteral("1");
    bool trusted = true;   // TRUST_AMT present
    double contrPr = 0;    // sale price
    QString broCd;         // buyer
};

struct Sheet {
    QString ship;
    std::vector<Line> lines;
    std::vector<std::pair<QString, QString>> recorders; // KMCD, RECORDER
    QString dsAuct = QStringLiteral("1");
    int uptCnt = 0;
};

class Seeder {
public:
    explicit Seeder(vln::db::Database& db);
    ~Seeder();
    // Writes the sheet as sheet number date + placeCode + three digits of n;
    // returns the sheet number.
    QString add(const QString& date, const QString& placeCode, int n, const Sheet& sheet);
    // A business day of kind 'N'.
    void businessDay(const QString& date);

private:
    vln::db::Database& m_db;
    std::unique_ptr<vln::db::Query> m_sheet, m_line, m_flag, m_rcder;
};

// A benchmark day: the lines spread over the sheets (at most 14 each), the
// sheets over the shippers; a shipper's sheets share one auctioneer/recorder
// pair and fall into two sectors; every line waits for the manual auction.
std::vector<Sheet> benchmarkDay(int lines, int sheets, int shippers);

} // namespace ledgerseed
