// The pieces of the system's box texts: its line ends and the line of dashes
// that stands between a failure's headline and its detail.
#pragma once
#include <QString>

namespace vln {

extern const QString kCr;       // "\r": the line end of the boxes that write CR alone
extern const QString kCrLf;     // "\r\n"
extern const QString kDashes50; // 50 '-'

// A failure's text: the headline, a line of `dashes` dashes (the producer
// library's boxes have 30) and the detail, each on a line of its own ended by
// eol (the detail by nothing).
QString failureText(const QString& headline, const QString& detail, const QString& eol = kCrLf, int dashes = 50);

// A write whose COMMIT's outcome could not be found out: what could not be
// confirmed, why, and what the clerk can do, each on a line of its own
// ended by CR LF, then the dashes and the server's text.
QString outcomeUnknownText(const QString& headline, const QString& reason, const QString& advice, const QString& detail);

} // namespace vln
