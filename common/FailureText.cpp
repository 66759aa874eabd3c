#include "common/FailureText.h"

namespace vln {

const QString kCr = QStringLiteral("\r");
const QString kCrLf = QStringLiteral("\r\n");
const QString kDashes50 = QString(50, QLatin1Char('-'));

QString failureText(const QString& headline, const QString& detail, const QString& eol, int dashes)
{
    return headline + eol + QString(dashes, QLatin1Char('-')) + eol + detail;
}

QString outcomeUnknownText(const QString& headline, const QString& reason, const QString& advice, const QString& detail)
{
    return headline + kCrLf + reason + kCrLf + failureText(advice, detail);
}

} // namespace vln
