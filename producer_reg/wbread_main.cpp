// vln-wbread: the workbook reader. The producer library starts it for every
// workbook a clerk picks for a bulk import, hands it the workbook as an open
// descriptor (its number the one argument) and the request on standard
// input, and takes the answer from standard output, so that a damaged file
// that brings a reader down never takes the desk's program with it. The
// library sets the limits of time and memory before it starts; the reader
// itself gives up every other right before it parses (ReaderSandbox.h).
#include "producer_reg/ReaderSandbox.h"
#include "producer_reg/WorkbookReader.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <cstdio>
#include <new>
#include <unistd.h>

namespace {

int g_workbookFd = -1;

} // namespace

// FreeXL opens its workbook by path, and the confined reader can open no
// path: FreeXL is linked into the reader with its fopen calls sent here
// (-Wl,--wrap=fopen), where the descriptor path that ReadWorkbookColumns
// gives it opens as a stream on the workbook's descriptor. Every other path
// is refused.
extern "C" FILE* __wrap_fopen(const char* path, const char* mode)
{
    if (g_workbookFd >= 0 && path && mode && mode[0] == 'r' && WorkbookDescriptorPath(g_workbookFd) == path) {
        const int fd = fcntl(g_workbookFd, F_DUPFD_CLOEXEC, 0);
        if (fd >= 0 && lseek(fd, 0, SEEK_SET) == 0)
            if (FILE* f = fdopen(fd, "rb"))
                return f;
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    errno = EACCES;
    return nullptr;
}

int main(int argc, char** argv)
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
    bool isNumber = false;
    const int fd = argc == 2 ? QByteArray(argv[1]).toInt(&isNumber) : -1;
    QString why;
    if (!isNumber || !EnterReaderSandbox(fd, &why)) {
        answer.end(TWorkbookFault::Damaged, why.isEmpty() ? QStringLiteral("vln-wbread: no workbook descriptor") : why);
        out.flush();
        return 2;
    }
    g_workbookFd = fd;
    TWorkbookFault fault = TWorkbookFault::Damaged;
    QString reason;
    try {
        fault = ReadWorkbookColumns(req, fd, [&](const QStringList& row) { answer.row(row); }, &reason);
    } catch (const std::bad_alloc&) {
        fault = TWorkbookFault::Damaged;
        reason = QString::fromUtf8("읽는 데 필요한 메모리가 한도를 넘었습니다.");
    }
    answer.end(fault, reason);
    return out.flush() ? 0 : 3;
}
