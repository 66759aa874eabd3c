#include "SqliteAway.h"

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace {

std::atomic<bool> away{false};
sqlite3_vfs* real = nullptr; // the default file system the shim passes on to
sqlite3_vfs shim;            // a copy of it with its own xOpen

// A file opened through the shim: the real file follows this header.
struct AwayFile {
    sqlite3_file base;
    sqlite3_file* file() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

sqlite3_file* realFile(sqlite3_file* f)
{
    return reinterpret_cast<AwayFile*>(f)->file();
}

// The methods of a file opened through the shim, by the signature of the
// real file's method: pass() passes the call on; refused() fails it with
// the error while away.
template <typename F>
struct Method;
template <typename R, typename... A>
struct Method<R (*)(sqlite3_file*, A...)> {
    template <auto member>
    static R pass(sqlite3_file* f, A... a)
    {
        sqlite3_file* r = realFile(f);
        return (r->pMethods->*member)(r, a...);
    }
    template <auto member, int error>
    static R refused(sqlite3_file* f, A... a)
    {
        return away ? error : pass<member>(f, a...);
    }
};
template <auto member>
using MethodOf = Method<std::remove_cvref_t<decltype(std::declval<sqlite3_io_methods>().*member)>>;
#define VLN_PASS(m) MethodOf<&sqlite3_io_methods::m>::template pass<&sqlite3_io_methods::m>
#define VLN_REFUSED(m, error) MethodOf<&sqlite3_io_methods::m>::template refused<&sqlite3_io_methods::m, error>

int awayClose(sqlite3_file* f)
{
    sqlite3_file* r = realFile(f);
    return r->pMethods ? r->pMethods->xClose(r) : SQLITE_OK;
}

// Locks are refused while away; unlocks always go through, so that no lock
// stays behind.
int awayShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    if (away && (flags & SQLITE_SHM_LOCK))
        return SQLITE_IOERR_SHMLOCK;
    return VLN_PASS(xShmLock)(f, offset, n, flags);
}

// No memory map while away: the pages are then read, and the reads fail.
int awayFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** p)
{
    *p = nullptr;
    return away ? SQLITE_OK : VLN_PASS(xFetch)(f, off, n, p);
}

const sqlite3_io_methods awayMethods = {
    3, // the unix file system's methods are of version 3
    awayClose,
    VLN_REFUSED(xRead, SQLITE_IOERR_READ),
    VLN_REFUSED(xWrite, SQLITE_IOERR_WRITE),
    VLN_REFUSED(xTruncate, SQLITE_IOERR_TRUNCATE),
    VLN_REFUSED(xSync, SQLITE_IOERR_FSYNC),
    VLN_REFUSED(xFileSize, SQLITE_IOERR_FSTAT),
    VLN_REFUSED(xLock, SQLITE_IOERR_LOCK),
    VLN_PASS(xUnlock),
    VLN_REFUSED(xCheckReservedLock, SQLITE_IOERR_CHECKRESERVEDLOCK),
    VLN_PASS(xFileControl),
    VLN_PASS(xSectorSize),
    VLN_PASS(xDeviceCharacteristics),
    VLN_PASS(xShmMap),
    awayShmLock,
    VLN_PASS(xShmBarrier),
    VLN_PASS(xShmUnmap),
    awayFetch,
    VLN_PASS(xUnfetch),
};

#undef VLN_PASS
#undef VLN_REFUSED

int awayOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    f->pMethods = nullptr;
    if (away)
        return SQLITE_CANTOPEN;
    sqlite3_file* r = realFile(f);
    const int rc = real->xOpen(real, name, r, flags, outFlags);
    if (r->pMethods) {
        if (r->pMethods->iVersion < awayMethods.iVersion) {
            std::fputs("SqliteAway: the file system's methods are older than expected\n", stderr);
            std::abort();
        }
        f->pMethods = &awayMethods;
    }
    return rc;
}

} // namespace

SqliteAway::SqliteAway()
{
    if (real)
        throw std::logic_error("one SqliteAway at a time");
    sqlite3_initialize();
    real = sqlite3_vfs_find(nullptr);
    shim = *real;
    shim.pNext = nullptr;
    shim.zName = "vln-away";
    shim.szOsFile = int(sizeof(AwayFile)) + real->szOsFile;
    shim.xOpen = awayOpen;
    away = false;
    sqlite3_vfs_register(&shim, 1);
}

SqliteAway::~SqliteAway()
{
    away = false;
    sqlite3_vfs_register(real, 1);
    sqlite3_vfs_unregister(&shim);
    real = nullptr;
}

void SqliteAway::setAway(bool a)
{
    away = a;
}
