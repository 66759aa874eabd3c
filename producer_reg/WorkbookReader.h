// Reading the columns of one sheet of a workbook the clerk chooses: .xlsx
// through our zip/XML reader, .xls (BIFF) through FreeXL. This runs only in
// the workbook reader program (vln-wbread), never in the desk's program: a
// damaged file may bring the reader down, and FreeXL is known to crash on
// some. Cells are the texts a clerk sees: numbers without a trailing ".0",
// texts as they are.
#pragma once
#include "producer_reg/WorkbookAnswer.h"

#include <functional>

// Reads the workbook open on descriptor fd (request.path names it in the
// reasons; it is never opened). Finds the request's columns by their title in the sheet's first row (the
// first column of each title; titles compared trimmed) and hands every
// later row that holds something in them to row(), cells in the order of
// the request. Stops at the first fault: Damaged for an unreadable file, a
// missing sheet or column and damaged contents, TooLarge beyond the
// request's limits; *reason says which.
TWorkbookFault ReadWorkbookColumns(const TWorkbookRequest& request, int fd,
                                   const std::function<void(const QStringList&)>& row, QString* reason);

// The path that names descriptor fd ("/proc/self/fd/<fd>"), as FreeXL is
// given it.
QByteArray WorkbookDescriptorPath(int fd);
