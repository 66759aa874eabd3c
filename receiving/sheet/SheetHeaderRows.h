// The sheet header SBBSHEET and its deduction row SHEET_GONGJE: every write
// of the two tables, in one place (the save's header step, the totals that
// follow the lines, the deletes). The arrival header has its own writer in
// the data module (udmIpHa_arrivals.h), the lines theirs (SheetLineRows.h).
// Each statement runs on the connection given, inside the caller's
// transaction, and throws vln::db::DbError.
#pragma once
#include "receiving/sheet/SheetRecords.h"
#include "receiving/datamodule/udmIpHa_arrivals.h"

#include "db/Query.h"

#include <QString>

#include <functional>

// Called before each statement of a write with its table: the save's failure
// text and the tests' fault hook follow the statements by it.
using TStatementStep = std::function<void(const QString& table)>;

// A sheet as a save writes it: the header as the form holds it, the sheet's
// numbers and the market's values.
struct TSheetWrite {
    THeaderValues h;
    QString sheetNo;   // a new sheet's: the number reserved for it
    int inWareNo = 0;
    QString placeCd, regSabun;
    // The vehicle number as stored: "0000" when none was typed.
    QString carNo() const;
    TArrivalKey arrival() const { return TArrivalKey{placeCd, h.date, inWareNo}; }
};

class TSheetHeaderRows {
public:
    explicit TSheetHeaderRows(vln::db::Database& db, TStatementStep step = {});

    // A new sheet's header (revision UPT_CNT 0); false when no row was written.
    bool Insert(const TSheetWrite& s);
    // An existing sheet's header, written only while the sheet still waits for
    // its auction (UPT_CNT 0, no sale flag other than '0'); false when it was
    // not written.
    bool Update(const TSheetWrite& s);
    bool Exists(const QString& sheetNo);
    void SetTotals(const QString& sheetNo, double quantity, double unloading, double freight);
    // Locks the header row against another desk's save or delete until the
    // transaction ends; false when there is no such sheet.
    bool Lock(const QString& sheetNo);
    void Delete(const QString& sheetNo);

    // The deduction row follows the totals: the sheet's row is deleted
    // (replace: one may be stored already) and a new one inserted while the
    // unloading fee or the freight is above 0.
    void WriteDeduction(const QString& sheetNo, double unloading, double freight, const QString& regSabun,
                        bool replace);
    void DeleteDeduction(const QString& sheetNo);

private:
    void step(const QString& table) const;
    // One statement on the sheet's row of the table, run.
    vln::db::Query bySheet(const QString& table, const QString& statement, const QString& sheetNo);
    vln::db::Database& m_db;
    TStatementStep m_step;
};

// Sets the sheet's header totals (SBBSHEET, its SBBINWAT row) and its
// deduction row (SHEET_GONGJE) to the sums of its stored current lines.
void WriteTotalsFromLines(vln::db::Database& db, const QString& sheetNo, const QString& regSabun,
                          const TStatementStep& step);
