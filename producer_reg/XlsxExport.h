// A list written into a new .xlsx workbook (libxlsxwriter): a bold, yellow,
// centred title row that stays in view, every cell as text (codes keep their
// leading zeros), columns fitted to their texts.
#pragma once
#include "producer_reg/TextTable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

struct lxw_workbook;
struct lxw_format;

// The list's formats in a libxlsxwriter workbook: the title row's (bold,
// centred, yellow) and the cells' (text).
struct TXlsxListFormats {
    lxw_format* title;
    lxw_format* text;
};
TXlsxListFormats AddXlsxListFormats(lxw_workbook* wb);

// A text as a cell of the format keeps it: a control character other than tab
// and line feed as the escape "_xHHHH_" (its UTF-16 code in hexadecimal), and
// an underscore that would make the text read as such an escape (one that
// starts "_x", four hexadecimal digits and an underscore or an escaped
// character) escaped itself, as "_x005F_". A text without them comes back as
// it is. XlsxUnescapedText (XlsxReader.h) gives the text back.
QString XlsxEscapedText(QStringView text);

// How a workbook keeps the texts of its cells.
enum class TXlsxTexts {
    // One table of the distinct texts, which the cells name: as spreadsheet
    // programs save a workbook.
    Shared,
    // Each text in its cell, every row going to the file as it is written: a
    // long list is not held a second time, cell by cell, while it is written.
    InCells,
};

// A small list written with its texts shared (workbooks such as a clerk's
// spreadsheet program saves); false and the reason in *error when it cannot.
bool WriteXlsxList(const QString& path, const QStringList& titles, const std::vector<QStringList>& rows,
                   QString* error, const QString& sheetName = QStringLiteral("Sheet1"));
// A table of as many columns as titles, by default each text in its cell (the
// export of the producer list); progress, when given, gets the rows written
// so far every thousand rows.
bool WriteXlsxTable(const QString& path, const QStringList& titles, const TTextTable& rows, QString* error,
                    const QString& sheetName = QStringLiteral("Sheet1"), const std::function<void(int)>& progress = {},
                    TXlsxTexts texts = TXlsxTexts::InCells);
