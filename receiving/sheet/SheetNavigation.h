// Stepping through the sheets of a market's day in sheet-number order: the
// first, the previous, the next and the last sheet. Every sheet-number range
// of the day is searched (DaySheetRanges), so a sheet with an arrival number
// of 2000 or more is reached as well. Plain code on the data module's
// connection; database errors throw vln::db::DbError.
#pragma once
#include "receiving/datamodule/udmIpHa.h"

#include <QString>

enum class TNavStep { First, Previous, Next, Last };

// The sheet number the step finds from the sheet `current` (trimmed; an empty
// number is no sheet, so Previous and Next find nothing), or an empty text when
// there is none.
QString FindSheetNo(TdmIpHa& dm, const QString& date, const QString& current, TNavStep step);
