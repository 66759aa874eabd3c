// Bulk registration of producers from the sheet "Sheet1" of a workbook: the
// 30 columns read by name, each row checked by the entry's identity rules
// (ValidateBulkRow), written in a transaction of its own, or logged.
#pragma once
#include "producer_reg/ProducerRules.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TdmVLN008;

// The 30 column names in the order they are read.
const QStringList& BulkColumns();

// One row: the cells of the 30 columns, in BulkColumns order.
using TBulkRow = QStringList;

// The rows of Sheet1 under their column names, read by the workbook reader
// program beside the host (vln-wbread). False and the reason for a damaged
// workbook, a missing sheet or a missing column, or a workbook beyond the
// reading limits (then *tooLarge is set).
bool ReadBulkRows(const QString& path, std::vector<TBulkRow>& rows, QString* error, bool* tooLarge = nullptr);

// Code 0 valid, 1 to 5 faults (messages as the clerk sees them).
TRsltVal ValidateBulkRow(TdmVLN008& dm, const TBulkRow& row);

struct TBulkResult {
    QStringList log;        // the log list's lines
    QString resultProdNm;   // the last row that passed the checks
    int written = 0;
};

// Checks and writes the rows. A database error inside a check ends the run
// (thrown to the caller); rows written before stay written. progress(n) is
// called before row n (from 1).
TBulkResult ImportBulkRows(TdmVLN008& dm, const std::vector<TBulkRow>& rows, const QStringList& bankItems,
                           const QString& regSabun, const std::function<void(int)>& progress);

// Writes the log beside the host program in Log/생산자등록/ (the system's
// temporary folder when that cannot be made); gives the file's path and sets
// *fallback when the temporary folder was used.
QString WriteBulkLog(const QString& programDir, const QStringList& log, const QDateTime& now, bool* fallback);

// The box text of a run that could not read its workbook.
QString BulkFatalText(const QString& reason);
// The box text of a run whose workbook passes the reading limits.
QString BulkTooLargeText(const QString& reason);
