// The stamp of a stored sheet: a digest of everything a save of the
// registration form writes or relies on (the header's values and totals, the
// current lines, their sale flags). A desk keeps the stamp of the sheet as it
// loaded or last saved it; a save (or a delete) compares it with the stored
// sheet's stamp under the sheet's lock and refuses when another desk changed
// the sheet meanwhile, so that no desk writes its header totals or lines over
// a sheet it has not seen. The save also tells by the stamp whether a COMMIT
// whose answer was lost went through.
#pragma once
#include <QByteArray>
#include <QString>

namespace vln::db {
class Database;
}

struct TSheetStampRead {
    QByteArray stamp;        // empty: the sheet does not exist
    int uptCnt = 0;          // the sheet's revision count
    int auctionedLines = 0;  // lines whose sale flag is no longer '0'
    bool exists() const { return !stamp.isEmpty(); }
};

// Reads the stamp. lock: inside a write transaction, also locks the sheet's
// header row until the transaction ends (PostgreSQL; SQLite's write
// transaction holds the whole database already). Throws vln::db::DbError.
TSheetStampRead ReadSheetStamp(vln::db::Database& db, const QString& sheetNo, bool lock = false);
