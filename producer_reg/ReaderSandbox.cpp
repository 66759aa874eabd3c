#include "producer_reg/ReaderSandbox.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iconv.h>
#include <seccomp.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>

namespace {

// FreeXL converts a workbook's texts with iconv from the code page the
// workbook names (these are all it knows) to UTF-8. iconv loads a code
// page's converter from a file on first use; the converters opened here stay
// loaded for the life of the reader, so that FreeXL's own conversions later
// find them without opening a file.
void loadTextConverters()
{
    static const char* const codePages[] = {
        "ASCII",  "UTF-16LE", "UTF-8",  "CP437",  "CP720",  "CP737",  "CP775",  "CP850",  "CP852",
        "CP855",  "CP857",    "CP858",  "CP860",  "CP861",  "CP862",  "CP863",  "CP864",  "CP865",
        "CP866",  "CP869",    "CP874",  "CP932",  "CP936",  "CP949",  "CP950",  "CP1250", "CP1251",
        "CP1252", "CP1253",   "CP1254", "CP1255", "CP1256", "CP1257", "CP1258", "CP1361"};
    for (const char* cp : codePages)
        (void)iconv_open("UTF-8", cp); // kept open on purpose; one that fails is simply not there
}

QString failed(const char* step, int rc)
{
    return QStringLiteral("vln-wbread: %1: %2").arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(rc < 0 ? -rc : rc)));
}

} // namespace

bool EnterReaderSandbox(int workbookFd, QString* why)
{
    if (workbookFd < 3) {
        *why = QStringLiteral("vln-wbread: no workbook descriptor");
        return false;
    }
    // Whatever the desk's program left open for its children (a database
    // connection among them) is closed.
    if ((workbookFd > 3 && syscall(SYS_close_range, 3u, unsigned(workbookFd - 1), 0u) != 0)
        || syscall(SYS_close_range, unsigned(workbookFd + 1), ~0u, 0u) != 0) {
        *why = failed("close_range", errno);
        return false;
    }
    loadTextConverters();
    tzset(); // the time zone, for the dates in a zip's directory, is read now

    const std::unique_ptr<void, void (*)(scmp_filter_ctx)> ctx(seccomp_init(SCMP_ACT_ERRNO(EACCES)), seccomp_release);
    if (!ctx) {
        *why = QStringLiteral("vln-wbread: seccomp_init failed");
        return false;
    }
    struct Rule {
        int call;
        unsigned args;
        scmp_arg_cmp cmp;
    };
    const Rule rules[] = {
        // reading what is open: the request and the workbook, and copies of
        // them (no other descriptor is left, and none can be made)
        {SCMP_SYS(read), 0, {}},
        {SCMP_SYS(pread64), 0, {}},
        // the answer, on its descriptors only
        {SCMP_SYS(write), 1, SCMP_A0(SCMP_CMP_EQ, 1)},
        {SCMP_SYS(write), 1, SCMP_A0(SCMP_CMP_EQ, 2)},
        {SCMP_SYS(writev), 1, SCMP_A0(SCMP_CMP_EQ, 1)},
        {SCMP_SYS(writev), 1, SCMP_A0(SCMP_CMP_EQ, 2)},
        // the state of open descriptors (the C library's streams ask for it);
        // fstat goes through newfstatat with an empty path
        {SCMP_SYS(lseek), 0, {}},
        {SCMP_SYS(fstat), 0, {}},
        {SCMP_SYS(newfstatat), 1, SCMP_A3(SCMP_CMP_MASKED_EQ, AT_EMPTY_PATH, AT_EMPTY_PATH)},
        {SCMP_SYS(fcntl), 0, {}},
        {SCMP_SYS(dup), 0, {}},
        {SCMP_SYS(close), 0, {}},
        // memory
        {SCMP_SYS(brk), 0, {}},
        {SCMP_SYS(mmap), 0, {}},
        {SCMP_SYS(munmap), 0, {}},
        {SCMP_SYS(mremap), 0, {}},
        {SCMP_SYS(mprotect), 0, {}},
        {SCMP_SYS(madvise), 0, {}},
        // threads' waits, signals to itself, time, randomness, the end
        {SCMP_SYS(futex), 0, {}},
        {SCMP_SYS(rt_sigreturn), 0, {}},
        {SCMP_SYS(rt_sigprocmask), 0, {}},
        {SCMP_SYS(rt_sigaction), 0, {}},
        {SCMP_SYS(getpid), 0, {}},
        {SCMP_SYS(gettid), 0, {}},
        {SCMP_SYS(tgkill), 1, SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(getpid()))},
        {SCMP_SYS(clock_gettime), 0, {}},
        {SCMP_SYS(getrandom), 0, {}},
        {SCMP_SYS(restart_syscall), 0, {}},
        {SCMP_SYS(exit), 0, {}},
        {SCMP_SYS(exit_group), 0, {}},
    };
    for (const Rule& r : rules) {
        const int rc = r.args ? seccomp_rule_add(ctx.get(), SCMP_ACT_ALLOW, r.call, 1, r.cmp)
                              : seccomp_rule_add(ctx.get(), SCMP_ACT_ALLOW, r.call, 0);
        if (rc != 0) {
            *why = failed("seccomp_rule_add", rc);
            return false;
        }
    }
    // libseccomp sets no_new_privs before it loads the filter.
    if (const int rc = seccomp_load(ctx.get()); rc != 0) {
        *why = failed("seccomp_load", rc);
        return false;
    }
    return true;
}
