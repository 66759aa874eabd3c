// Log writer: one time-stamped line per call, appended to a text file.
#pragma once
#include <ctime>
#include <string>
#include <string_view>

namespace qel {

// Appends "[HH:NN:SS(ZZZ)]" + msg + CR LF to dir/fileName (fileName empty: the
// day's "QEL_YYMMDD.log"). Msg "START", an empty dir or a dir that is no folder
// send the line to the "Log" folder beside the host program. A file name that
// would leave the folder ("." , "..", a path separator) drops the line, and so
// does any failure to open or write.
void WriteLog(std::string_view dir, std::string_view fileName, std::string_view msg);

// The line written for msg at the given local time (cut to 8191 bytes).
std::string LogLine(std::string_view msg, const std::tm& time, int millis);

} // namespace qel
