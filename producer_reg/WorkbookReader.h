// The rows of one sheet of a workbook the clerk chooses: .xlsx through our
// zip/XML reader, .xls (BIFF) through FreeXL. Cells are the texts a clerk
// sees: numbers without a trailing ".0", texts as they are.
#pragma once
#include <QString>
#include <QStringList>

#include <vector>

// Reads the sheet; false and the reason in *error for a damaged or unknown
// file or a missing sheet.
bool ReadWorkbookSheet(const QString& path, const QString& sheet, std::vector<QStringList>& rows, QString* error);
