// Shared pieces of the auction-order tests: a seeded auction day, the auction
// orders as stored, failures injected into the save from a second connection,
// and the fixture that puts them together.
#pragma once
#include "auction_order/udmVLN550.h"
#include "db/Database.h"
#include "db/testing/DbTest.h"
#include "platform/Dialogs.h"
#include "platform/testing/RecordedBoxes.h"
#include "platform/Utf8.h"

#include <QMap>
#include <QTemporaryDir>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

// Test messages show texts as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace ordertest {

using vln::u;

inline const QString kDay = QStringLiteral("20240105");

struct SeedLine {
    int seq = 0;        // line revision
    int orderSeq = 1;
    char auct = '1';    // DS_AUCT
    const char* sect = "07";
};
struct SeedSheet {
    QString sheetNo;
    QString placeCd;
    int inWareNo = 0;
    QString shipNo;
    int uptCnt = 0;
    std::optional<int> actnOdr;
    std::vector<SeedLine> lines;
};

void insertSheet(vln::db::Database& db, const SeedSheet& s);
void insertSheets(vln::db::Database& db, const std::vector<SeedSheet>& sheets);

// The standard day kDay (see the .cpp): for the fruit market in sector "07" the
// list is S1, S3, S2, S5, S8, S7 (effective orders 1, 1, 2, 5, 10, 1001).
std::vector<SeedSheet> standardDay();
QString sheetNo(int arrivalNo, char digit = '1', const QString& day = kDay);

// ACTN_ODR of every sheet (a null QVariant for NULL), by sheet number.
QMap<QString, QVariant> storedOrders(vln::db::Database& db);

// Makes the save fail from outside the library: every UPDATE of SBBSHEET for a
// sheet listed with failUpdatesOf() is refused by a trigger; on PostgreSQL,
// failCommit() makes the commit of any transaction that updated SBBSHEET fail.
void installFailingTrigger(vln::db::Database& db);
void failUpdatesOf(vln::db::Database& db, const QString& sheetNo);
void clearFailures(vln::db::Database& db);
void failCommit(vln::db::Database& db);
inline const QString kInjected = QStringLiteral("injected failure");

using RecordedBoxes = vln::testing::RecordedBoxes;

// A test database (SQLite and PostgreSQL) with the standard day, a gp.ini in a
// folder of its own that names it, and every message box recorded.
class OrderDbTest : public vln::dbtest::DbTest {
protected:
    void SetUp() override;
    void TearDown() override;
    QString iniPath() const { return tmp.filePath(QStringLiteral("gp.ini")); }
    // A data module reading that gp.ini, for a market, sector and date.
    std::unique_ptr<TdmVLN550> makeDm(quint16 placeNo = 1, const QString& sector = QStringLiteral("07"),
                                      const QString& date = kDay) const;

    QTemporaryDir tmp;
    RecordedBoxes boxes;
};

} // namespace ordertest
