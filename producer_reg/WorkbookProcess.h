// The producer library's side of the workbook reader: starts vln-wbread
// beside the host program with limits of memory and CPU time, hands it the
// request, collects the answer while the window keeps painting, and stops it
// at the wall-clock limit. A reader that crashes, passes a limit, hangs or
// answers garbage makes the workbook a damaged one; nothing of the reader
// outlives the call.
#pragma once
#include "producer_reg/WorkbookAnswer.h"

#include <vector>

// The reader's file name beside the host program.
extern const char* const kWorkbookReaderFile;

// The reader's full path: the host program's folder and kWorkbookReaderFile.
QString WorkbookReaderPath();

// Reads the request's columns through the reader program at readerPath.
// rows: the rows that hold something, cells in the order of the columns;
// emptied on a fault, whose cause is in *reason.
TWorkbookFault ReadWorkbookInReader(const QString& readerPath, const TWorkbookRequest& request,
                                    std::vector<QStringList>& rows, QString* reason,
                                    const TReaderProcessLimits& limits = {});
