// vln-wbread: the workbook reader. The producer library starts it for every
// workbook a clerk picks for a bulk import, hands it the request on standard
// input and takes the answer from standard output, so that a damaged file
// that brings a reader down never takes the desk's program with it. The
// library sets the limits of time and memory before it starts.
#include "producer_reg/WorkbookReader.h"

#include <QFile>

#include <cstdio>
#include <new>

int main()
{
    QFile in, out;
    if (!in.open(stdin, QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly))
        return 2;
    const QByteArray request = in.read(1 << 20);
    TWorkbookAnswerWriter answer(&out);
    TWorkbookRequest req;
    if (!DecodeWorkbookRequest(request, req)) {
        answer.end(TWorkbookFault::Damaged, QStringLiteral("vln-wbread: malformed request"));
        return 2;
    }
    TWorkbookFault fault = TWorkbookFault::Damaged;
    QString reason;
    try {
        fault = ReadWorkbookColumns(req, [&](const QStringList& row) { answer.row(row); }, &reason);
    } catch (const std::bad_alloc&) {
        fault = TWorkbookFault::Damaged;
        reason = QString::fromUtf8("읽는 데 필요한 메모리가 한도를 넘었습니다.");
    }
    answer.end(fault, reason);
    return out.flush() ? 0 : 3;
}
