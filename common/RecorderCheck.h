// The auctioned sheets that lack their auctioneer/recorder row (SBBRCDER):
// the printing library asks for a day before it numbers the day's lines, the
// missing-record library lists a month's to repair them.
#pragma once
#include "db/Query.h"

#include <QString>

namespace vln::db {
class Database;
}

// The sheets with auction or negotiated-sale lines (DS_AUCT '1' or '2') in
// their current revision and no recorder row, in sheet order: column 0 the
// sheet number, column 1 the count of those lines. sheetPrefix is how the
// sheet numbers begin (a day "YYYYMMDD", a month "YYYYMM"; empty: every
// sheet); market 1 fruit, 2 vegetables, 0 both.
//
// The sheets are read as one key range of sheet numbers (with a market, one
// range of the (PLACE_CD, SHEET_NO) index; without, of the sheets, never of
// their lines) and a sheet's recorder row is looked up before its lines, so that only the sheets without one cost more: the rows
// of "A.SHEET_NO LIKE 'prefix%' AND A.PLACE_CD LIKE '0m' (or '%%') ... LEFT
// OUTER JOIN SBBRCDER R ... AND R.SHEET_NO IS NULL".
//
// Returns the executed query, for the caller to read. Throws vln::db::DbError.
vln::db::Query QuerySheetsWithoutRecorder(vln::db::Database& db, const QString& sheetPrefix, int market);
