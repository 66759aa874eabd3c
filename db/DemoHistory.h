// The recent past of a market that has been running, for the demo database:
// what the desks and the auction system outside would have left behind, so
// that a newcomer can walk a whole day on a new database.
#pragma once
#include <QString>
#include <QStringList>

namespace vln::db {

class Database;

// Writes, relative to the work date "YYYYMMDD" (the server's date when the
// database is created), for both markets:
//  - the previous working days (Sundays are none) as closed business days:
//    sheets with their lines, sale flags, arrival rows, deduction rows and day
//    counters as the registration program writes them; the auction's results
//    (prices, buyers, sale flags '1', totals), one auctioneer/recorder row per
//    sheet and the winning bids, as the auction system writes them; every line
//    numbered into ledger numbers under the work date of its day, as the
//    printing library numbers them (split by auctioneer and recorder);
//  - the work date's first arrivals, registered and given their auctioneer and
//    recorder but neither auctioned nor numbered;
//  - two more shippers and three producers, whose names stand on the sheets.
// Needs the demo code tables (loadDemoData). Runs in the caller's transaction.
void loadDemoHistory(Database& db, const QString& workDate);

// The previous working days that loadDemoHistory writes, oldest first.
QStringList demoHistoryDays(const QString& workDate);

} // namespace vln::db
