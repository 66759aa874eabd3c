// Queries behind the program's lookup dialogs (shippers, producers of a shipper,
// items, the day's sheets by number, producer and shipper). Every value reaches
// SQL as a bound parameter; a '%' or '_' typed into a search text keeps its
// wildcard role. The reads throw vln::db::DbError; the caller shows it.
#pragma once
#include "receiving/datamodule/udmIpHa.h"

#include <QStringList>
#include <utility>
#include <vector>

// A read-only result: column names in upper case, values as texts (NULL empty).
struct TLookupRows {
    QStringList fields;
    std::vector<QStringList> rows;

    bool isEmpty() const { return rows.empty(); }
    int count() const { return int(rows.size()); }
    // The value of a column of row r; empty for an unknown column or row.
    QString value(int r, const QString& field) const;
};

// The market's sheet-number ranges of arrival date D, in sheet-number order: one
// per sheet-number digit that the market's arrival numbers use (the place digit
// for 1 to 999, then one digit per further thousand), D + digit + "000" to "999".
std::vector<std::pair<QString, QString>> DaySheetRanges(const TdmIpHa& dm, const QString& date);

// The sheet numbers a typed number stands for on date D (trimmed text T):
// empty T, the whole day (an empty list); 4 characters, D + T; 12 characters, T,
// or D + its last four when it names another day (*fieldText then receives the
// new number for the number field); any other length, serial S = the last three
// characters of "000" + T in every range of the day.
QStringList TypedSheetNumbers(const TdmIpHa& dm, const QString& date, const QString& typed,
                              QString* fieldText = nullptr);

// Shippers whose name contains the trimmed name; shipperClass 1 to 5 keeps the
// codes that begin with that digit (codes compared as text), 0 keeps all.
TLookupRows LookupShippers(TdmIpHa& dm, const QString& name, int shipperClass);
// Live producers of the shipper whose name contains typedName (as typed);
// longer declaration numbers first, then by name.
TLookupRows LookupProducersOfShipper(TdmIpHa& dm, const QString& shipCd, const QString& typedName);
// Items whose full or short name contains the trimmed name, registered on or
// before workDate and not deleted before it, of the item groups of class "07"
// other than "00". A workDate that is no valid date stands for the server's date.
TLookupRows LookupItems(TdmIpHa& dm, const QString& name, const QString& workDate);
// Sheets of the given numbers, or of the whole day when numbers is empty, with
// the shipper's name; by sheet number and arrival number.
TLookupRows LookupSheetsByNumber(TdmIpHa& dm, const QString& date, const QStringList& numbers);
// Sheets of the day with a line whose producer name begins with the trimmed
// name, cut to the five characters that a line stores; a blank name lists every
// sheet of the day once per producer name.
TLookupRows LookupSheetsByProducer(TdmIpHa& dm, const QString& date, const QString& name);
// The day's sheets with their shippers, in shipper-code or shipper-name order.
TLookupRows LookupSheetsByShipper(TdmIpHa& dm, const QString& date, bool codeOrder);
