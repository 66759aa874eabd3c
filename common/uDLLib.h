// Constant code tables and the binding of the missing-record library.
#pragma once
#include "common/uTypes.h"

#include <QList>

// Code values that the database uses (no routine reads these tables).
extern const QList<TSCodeData> HoldStatusCodes; // hold status
extern const QList<TSCodeData> SaleKindCodes;   // DS_AUCT
extern const QList<TSCodeData> PayMethodCodes;  // DS_SEND

// File name of the missing-record library beside the host program.
inline constexpr const char* KW70RT_FILE = "KW70RT.so";

// Loads KW70RT from the host program's folder, calls MODAL_KW70RT with the
// connection string and a copy of the block, and unloads it again. A missing file
// shows "File Not Found.", a failed load "load library error!", a missing entry
// nothing.
void CallKW70RTModal(const char* connStr, const TCallParams& params);
