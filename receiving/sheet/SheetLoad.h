// Loading a sheet: its header row with the locked state, and its current lines
// into grid rows. Plain code on the data module's connection and caches.
// Database errors throw vln::db::DbError.
#pragma once
#include "receiving/sheet/SheetRecords.h"
#include "receiving/datamodule/udmIpHa.h"

#include <optional>

struct TSheetHeaderRow {
    QString shipNo, sheetNo, inWareNo; // inWareNo zero-padded to four digits
    double totalUnloading = 0, totalFreight = 0, otherDeduction = 0, totalQuantity = 0;
    QString carNo;                      // "0000" when empty
    int uptCnt = 0;
    int auctionedLines = 0;             // sale flags other than '0'
    bool locked() const { return uptCnt > 0 || auctionedLines > 0; }
};

// nullopt when the sheet does not exist.
std::optional<TSheetHeaderRow> LoadSheetHeader(TdmIpHa& dm, const QString& sheetNo);

// What the first line tells the header.
struct TSheetLinesHead {
    QString sector, paySend, producerName, declNo;
};

// The sheet's current lines (the revision the header names), ordered by line
// number, also those whose item is gone from the item table; saved flag 1.
// Rows are appended to rows. nullopt when the sheet has no line.
std::optional<TSheetLinesHead> LoadSheetLines(TdmIpHa& dm, const QString& sheetNo, TSheetRows& rows);

// The shipper of the header (deleted shippers included) with the production
// place mapped for the arrival date.
struct TShipperRow {
    QString shipCd, shipNm, tel, dsShip, prodPlace;
    double baseRate = 0, rbRate = 0;
};
std::optional<TShipperRow> LoadShipperRow(TdmIpHa& dm, const QString& shipCd, const QString& date);
