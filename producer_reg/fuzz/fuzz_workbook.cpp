// libFuzzer target over the whole reading of a workbook the clerk may pick:
// the bytes as a file, read as the reader program reads them (.xlsx through
// our zip/XML reader, anything else through FreeXL), the answer encoded and
// decoded as the producer library decodes it. FreeXL is known to crash on
// damaged .xls files, so, as in the desk's program, it runs in a child
// process here; its crashes are the child's, and the answer of a crashed
// child must still decode to a damaged workbook. Our own .xlsx reading runs
// in the fuzzer's process, under AddressSanitizer and UBSan.
// VLN_FUZZ_XLS_IN_PROCESS=1 runs FreeXL in the fuzzer's process too (to
// collect crash files of FreeXL for the regression tests).
#include "producer_reg/WorkbookReader.h"

#include <QBuffer>

#include <sanitizer/common_interface_defs.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TWorkbookRequest request(const QString& path)
{
    TWorkbookRequest r;
    r.path = path;
    r.sheet = QStringLiteral("Sheet1");
    r.columns = QStringList{QString::fromUtf8("출하처코드"), QString::fromUtf8("출하처명"), QString::fromUtf8("생산자명")};
    // Small bounds, so that every input stays quick and small.
    r.limits.fileBytes = 1 << 20;
    r.limits.unpackedBytes = 8 << 20;
    r.limits.cells = 1 << 20;
    r.limits.rows = 10000;
    r.limits.sharedStrings = 1 << 16;
    r.limits.textChars = 1 << 20;
    return r;
}

QByteArray readHere(const TWorkbookRequest& r, int fd)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    TWorkbookAnswerWriter answer(&out);
    QString reason;
    const TWorkbookFault fault = ReadWorkbookColumns(r, fd, [&](const QStringList& row) { answer.row(row); }, &reason);
    answer.end(fault, reason);
    return out.data();
}

// The read in a child process with a CPU limit; *crashed when it did not
// end normally.
QByteArray readInChild(const TWorkbookRequest& r, int fd, bool* crashed)
{
    int fds[2];
    if (pipe(fds) != 0)
        abort();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // A crash here is FreeXL's, handled as the desk's program handles
        // it: no sanitizer report, no crash file of the fuzzer.
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
            signal(sig, SIG_DFL);
        __sanitizer_set_death_callback(nullptr);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        const rlimit cpu{5, 6};
        setrlimit(RLIMIT_CPU, &cpu);
        const QByteArray a = readHere(r, fd);
        for (qsizetype at = 0; at < a.size();) {
            const ssize_t n = write(fds[1], a.constData() + at, size_t(a.size() - at));
            if (n <= 0)
                _exit(1);
            at += n;
        }
        _exit(0);
    }
    close(fds[1]);
    QByteArray answer;
    char buf[65536];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0 && answer.size() < (64 << 20))
        answer.append(buf, n);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    *crashed = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    return answer;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int fd = memfd_create("workbook", 0);
    static const QString path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    static const bool xlsHere = std::getenv("VLN_FUZZ_XLS_IN_PROCESS") != nullptr;
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        abort();
    const TWorkbookRequest r = request(path);
    const bool xlsx = size >= 2 && data[0] == 'P' && data[1] == 'K';
    bool crashed = false;
    const QByteArray answer = xlsx || xlsHere ? readHere(r, fd) : readInChild(r, fd, &crashed);

    std::vector<QStringList> rows;
    QString reason;
    const TWorkbookFault fault = DecodeWorkbookAnswer(answer, int(r.columns.size()), r.limits.rows, rows, &reason);
    // A whole answer: rows and no reason, or a reason and no rows.
    if (!crashed && (fault == TWorkbookFault::None) != reason.isEmpty())
        abort();
    if (fault != TWorkbookFault::None && !rows.empty())
        abort();
    for (const QStringList& row : rows)
        if (row.size() != r.columns.size())
            abort();
    // A reader cut off anywhere leaves a damaged workbook.
    for (qsizetype cut : {qsizetype(0), answer.size() / 2, answer.size() - 1})
        if (cut >= 0 && cut < answer.size()
            && DecodeWorkbookAnswer(answer.left(cut), int(r.columns.size()), r.limits.rows, rows, &reason)
                   != TWorkbookFault::Damaged)
            abort();
    return 0;
}
