// A small reader of .xlsx workbooks: the zip container through libzip, the
// XML parts through QXmlStreamReader, streamed from the container so that no
// part is held whole. Cells come back as the texts a clerk sees: shared and
// inline strings with the format's escapes "_xHHHH_" read, numbers without a
// trailing ".0", truth values as TRUE/FALSE. Every read stays inside
// TWorkbookLimits: beyond them the read stops as too large; a damaged
// container or part stops it as damaged, with the cause as the error.
#pragma once
#include "producer_reg/WorkbookAnswer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

// The cells of one row that were asked for: column index (A = 0) and text.
using TSheetCells = std::vector<std::pair<int, QString>>;

class TXlsxReader {
public:
    explicit TXlsxReader(const TWorkbookLimits& limits = {});
    ~TXlsxReader();
    TXlsxReader(const TXlsxReader&) = delete;
    TXlsxReader& operator=(const TXlsxReader&) = delete;

    // Opens the workbook and reads its sheet list and shared strings; false
    // and the reason in error() for a missing file, a damaged container or
    // damaged parts.
    bool open(const QString& path);
    // The same for a workbook open on descriptor fd (read from its start;
    // the descriptor stays the caller's); name names it in the reasons.
    bool open(int fd, const QString& name);
    QString error() const { return m_error; }
    TWorkbookFault fault() const { return m_fault; }

    // A part of the container ("xl/workbook.xml") read whole; empty with the
    // reason in error() when it is missing or unreadable.
    QByteArray part(const QString& name);

    // Streams a sheet: wants(row, column) tells which cells to keep (rows
    // and columns from 1 and 0); row(number, cells) is called for every row
    // element in order and may stop the read by returning false (fail()
    // gives the reason). False for a missing or damaged sheet, a limit or a
    // stop.
    using Wants = std::function<bool(qint64 row, int column)>;
    using RowFn = std::function<bool(qint64 row, TSheetCells& cells)>;
    bool readSheet(const QString& name, const Wants& wants, const RowFn& row);

    // The rows of a small sheet, each as many cells as its last used column
    // (missing rows and cells empty); more cells than the cell limit allows
    // fails as too large.
    bool readSheet(const QString& name, std::vector<QStringList>& rows);

    // Ends a read with this outcome (for the row callback).
    bool fail(TWorkbookFault fault, const QString& reason);

private:
    bool loadWorkbook();
    bool loadSharedStrings();
    // Counts text against the limit of characters; false (too large) beyond.
    bool spendText(qsizetype chars);
    // Ends the read: the sheet has more cells than the limit.
    bool tooManyCells(const QString& sheet);
    // The text a cell shows by its type t: a shared string, an inline
    // string, a formula's text or an error, a truth value, else a number.
    // False when it names a shared string that does not exist.
    bool cellText(const QString& type, const QString& value, const QString& inlineText, QString& text) const;
    struct Impl;
    std::unique_ptr<Impl> d;
    TWorkbookLimits m_limits;
    QString m_error;
    TWorkbookFault m_fault = TWorkbookFault::None;
};

// A cell's text with the format's escapes "_xHHHH_" (a UTF-16 code in four
// hexadecimal digits) read as the characters they stand for, left to right
// ("_x005F_x0041_" is "_x0041_"); XlsxEscapedText (XlsxExport.h) writes them.
QString XlsxUnescapedText(QStringView text);

// A number as a clerk sees it in a cell: no trailing ".0".
QString SpreadsheetNumberText(double d);

// "A" -> 0, "AD" -> 29; -1 when the text holds no column letters or more
// than three.
int XlsxColumnIndex(const QString& cellRef);

// The last row and column of a sheet.
constexpr qint64 kSheetLastRow = 1048576;
constexpr int kSheetLastColumn = 16383;
