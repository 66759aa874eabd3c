// A list written into a new .xlsx workbook (libxlsxwriter): a bold, yellow,
// centred title row that stays in view, every cell as text (codes keep their
// leading zeros), columns fitted to their texts.
#pragma once
#include "producer_reg/TextTable.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

// Writes the file; false and the reason in *error when it cannot.
bool WriteXlsxList(const QString& path, const QStringList& titles, const std::vector<QStringList>& rows,
                   QString* error, const QString& sheetName = QStringLiteral("Sheet1"));
// The same from a table of as many columns as titles; progress, when given,
// gets the rows written so far every thousand rows.
bool WriteXlsxTable(const QString& path, const QStringList& titles, const TTextTable& rows, QString* error,
                    const QString& sheetName = QStringLiteral("Sheet1"), const std::function<void(int)>& progress = {});
