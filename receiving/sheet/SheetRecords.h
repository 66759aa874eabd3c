// The sheet being registered, as plain data: the entry grid's 25 columns, its
// rows (a cell keeps a null apart from an empty text), the header values on the
// form, and the snapshots taken when a sheet was loaded or last saved. The
// loading, verification and save modules work on these; the grid model shows them.
#pragma once
#include "receiving/sheet/SheetNumbers.h"

#include <QString>
#include <QVariant>

#include <array>
#include <vector>

struct TGridColumn {
    const char* header; // UTF-8
    int width;          // pixels
    bool visible;
    bool readOnly;      // read-only in batch mode, as designed
    const char* defaultValue;
    int dataWidth = 16; // most characters a text cell takes
};

inline constexpr int GridColumnCount = 25;
inline constexpr int MaxSheetLines = 14;
extern const std::array<TGridColumn, GridColumnCount> GridColumns;

// Column numbers.
enum TGridCol : int {
    colOrderSeq = 0, colGoodS = 1, colGoodName = 2, colWeight = 3, colUnit = 4, colPackage = 5,
    colSize = 6, colQuality = 7, colQty = 8, colUnload = 9, colFreight = 10, colStdText = 11,
    colUnitCd = 12, colPackCd = 13, colSizeCd = 14, colQualCd = 15, colProdPlace = 16,
    colFeeRate = 17, colSaleFlag = 18, colProdName = 19, colDeclNo = 20, colSaved = 21,
    colAutoUnload = 22, colStdFlag = 23, colSect = 24,
};

// The standard column (11) shows "규격" or "비규격" (its flag, column 23, "1" or
// "0"); what the clerk types counts as standard when it is empty, "1" or "규격".
QString StdTextOf(bool standard);
bool TypedAsStandard(const QString& typed);

// A number typed into a field that is no column of the grid: thousands
// separators and blanks ignored, 0 when the text is no number.
double NumberOfText(const QString& text);
// Weight as the grid shows and stores it: at most two decimals.
inline constexpr int WeightDecimals = 2;

struct TGridRow {
    std::array<QVariant, GridColumnCount> cells; // a null QVariant: the cell holds nothing
    bool edited = false;                          // an edit of the row was posted with a changed value
};

class TSheetRows {
public:
    int count() const { return int(m_rows.size()); }
    bool isNull(int r, int c) const { return !m_rows[size_t(r)].cells[size_t(c)].isValid(); }
    // Text as held (not trimmed); empty for a null cell.
    QString text(int r, int c) const { return m_rows[size_t(r)].cells[size_t(c)].toString(); }
    QString trimmed(int r, int c) const { return text(r, c).trimmed(); }
    bool blank(int r, int c) const { return trimmed(r, c).isEmpty(); }
    // The number of a quantity, fee or freight cell (8, 9, 10), of the weight
    // cell (3): a blank cell is 0, a text that is no number of its column too
    // (numberValid tells them apart; the verification refuses such a cell).
    qint32 count(int r, int c) const { return CountOf(text(r, c)).value_or(0); }
    TWeight weight(int r) const { return WeightOf(text(r, colWeight)).value_or(TWeight{}); }
    bool numberValid(int r, int c) const;
    // The sum of a quantity, fee or freight column (8, 9, 10) over the rows, each
    // cell read as count() reads it: the header totals and the grid's footer.
    qint64 sum(int c) const;
    void set(int r, int c, const QVariant& v) { m_rows[size_t(r)].cells[size_t(c)] = v; }
    void setText(int r, int c, const QString& t) { set(r, c, QVariant(t)); }
    bool edited(int r) const { return m_rows[size_t(r)].edited; }
    void setEdited(int r, bool on) { m_rows[size_t(r)].edited = on; }
    const TGridRow& row(int r) const { return m_rows[size_t(r)]; }
    TGridRow& row(int r) { return m_rows[size_t(r)]; }

    // Appends a row with the columns' design defaults; returns its index.
    int append();
    void remove(int r) { m_rows.erase(m_rows.begin() + r); }
    void clear() { m_rows.clear(); }

private:
    std::vector<TGridRow> m_rows;
};

// What a new line takes from the header (InitGridLine).
struct TLineDefaults {
    QString prodPlace;   // 16
    QString feeRate;     // 17, the header's rate as shown
    QString producer;    // 19
    QString declNo;      // 20
    QString sector;      // 24
};
void InitGridLine(TSheetRows& rows, int r, const TLineDefaults& d);

// One grid row as a record, each value of its own type: what the grid model
// hands to the verification's change count, the save and the item-input panel.
struct TRecBuff {
    int LineNo = 0;                                        // 0 line number, 0 while not numbered
    QString ProducerName;                                  // 19
    QString ItemCode, ItemName;                            // 1, 2
    QString StdText;                                       // 11 "규격"/"비규격"
    TWeight Weight;                                        // 3
    QString UnitName, PackageName, SizeName, QualityName;  // 4..7
    qint32 Quantity = 0, UnloadingFee = 0, Freight = 0;    // 8, 9, 10
    QString UnitCode, PackageCode, SizeCode, QualityCode, ProdPlaceCode; // 12..16
    QString FeeRate;                                       // 17, as the header showed it
    QString DeclarationNo, SaleFlag;                       // 20, 18
    int SavedFlag = 0;                                     // 21
    bool AutoUnloading = false;                            // 22 "1"
    bool Standard = false;                                 // 23 "1"
    QString Sector;                                        // 24
    bool Edited = false;                                   // the grid's edited mark of the row
};

// Row r as its record (texts trimmed; a number that is no valid value of its
// column reads 0, which the verification has refused before a save).
TRecBuff LineOf(const TSheetRows& rows, int r);
std::vector<TRecBuff> LinesOf(const TSheetRows& rows);
// Writes the record into row r as the grid holds it (numbers as their edit text).
void PutLine(TSheetRows& rows, int r, const TRecBuff& l);

// Header values of the loaded or last saved sheet. Amounts in 1/10000.
struct TMstPart {
    QString ShipCode, ProducerName;
    qint64 TotalUnloading = 0, TotalFreight = 0, OtherDeduction = 0;
    int TotalQuantity = 0;
    int PayMethodIndex = -1;
    QString Sector, DeclarationNo;
    QString CarNo; // the vehicle number counts as a change too
};

inline qint64 CurrencyUnits(double v) { return qint64(v * 10000.0 + (v < 0 ? -0.5 : 0.5)); }

// The header as the form holds it.
struct THeaderValues {
    QString date;         // arrival date "YYYYMMDD"
    QString sheetNo;      // txtWon_No, empty for a new sheet
    QString inWareNo;     // txtIpNo
    QString shipCode;     // txtChul
    QString producerName; // txtCHCD
    QString declNo;       // txtChulaja_ID
    double totalUnloading = 0, totalFreight = 0, otherDeduction = 0, totalQuantity = 0;
    QString carNo;        // as typed
    int payIndex = -1;    // cmbJIBU item index
    QString payCode;      // its value "1".."6"
    QString sector;       // cmbSect
    double feeRate = 0;   // mskSuyl
};

// FMstPart from the screen (after a successful save).
TMstPart MstPartOf(const THeaderValues& h);

// The row snapshots for change detection: the records of the rows.
inline std::vector<TRecBuff> TakeRowSnapshot(const TSheetRows& rows) { return LinesOf(rows); }
