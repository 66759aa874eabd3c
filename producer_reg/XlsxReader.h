// A small reader of .xlsx workbooks: the zip container through libzip, the
// XML parts through QXmlStreamReader. Cells come back as the texts a clerk
// sees: shared and inline strings as they are, numbers without a trailing
// ".0", truth values as TRUE/FALSE.
#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TXlsxReader {
public:
    TXlsxReader();
    ~TXlsxReader();
    TXlsxReader(const TXlsxReader&) = delete;
    TXlsxReader& operator=(const TXlsxReader&) = delete;

    // Opens the workbook; false and the reason in error() for a missing file
    // or a damaged container.
    bool open(const QString& path);
    QString error() const { return m_error; }

    // A part of the container ("xl/workbook.xml"); empty when it is missing.
    QByteArray part(const QString& name);
    // Sheet names in workbook order.
    QStringList sheetNames();
    // The rows of a sheet, each as many cells as its last used column (missing
    // cells empty). False for a missing sheet or damaged XML. At most maxRows
    // rows are read (more makes the read fail).
    bool readSheet(const QString& name, std::vector<QStringList>& rows, int maxRows = 1048576);

private:
    bool loadWorkbook();
    struct Impl;
    std::unique_ptr<Impl> d;
    QString m_error;
};

// A number as a clerk sees it in a cell: no trailing ".0".
QString SpreadsheetNumberText(double d);

// "A" -> 0, "AD" -> 29; -1 when the text holds no column letters.
int XlsxColumnIndex(const QString& cellRef);
