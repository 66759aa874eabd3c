// Preloaded into the workbook reader (LD_PRELOAD) by the workbook reader
// tests, this plays a workbook that has taken the parser over: the first
// time the parser asks libzip for a part (.xlsx) or iconv for a text
// (.xls), it tries to read the file that VLN_ESCAPE_SECRET names, to open a
// socket and to start a program. The reader then ends at once with exit
// code 66, 67 or 68 when one of them works, and with 65 when the parser never
// called it; otherwise the reading goes on.
#include <zip.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <iconv.h>
#include <spawn.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

namespace {

bool g_tried = false;
zip_file_t* (*g_zipFopen)(zip_t*, const char*, zip_flags_t);
size_t (*g_iconv)(iconv_t, char**, size_t*, char**, size_t*);

void escape()
{
    if (g_tried)
        return;
    g_tried = true;
    if (const char* secret = std::getenv("VLN_ESCAPE_SECRET")) {
        const int fd = open(secret, O_RDONLY);
        char c;
        if (fd >= 0 && read(fd, &c, 1) == 1)
            _exit(66);
    }
    if (socket(AF_INET, SOCK_STREAM, 0) >= 0 || socket(AF_UNIX, SOCK_STREAM, 0) >= 0)
        _exit(67);
    pid_t pid;
    char* argv[] = {const_cast<char*>("/bin/true"), nullptr};
    if (posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ) == 0)
        _exit(68);
}

__attribute__((constructor)) void findReal()
{
    g_zipFopen = reinterpret_cast<decltype(g_zipFopen)>(dlsym(RTLD_NEXT, "zip_fopen"));
    g_iconv = reinterpret_cast<decltype(g_iconv)>(dlsym(RTLD_NEXT, "iconv"));
}

__attribute__((destructor)) void checkCalled()
{
    if (!g_tried)
        _exit(65);
}

} // namespace

extern "C" zip_file_t* zip_fopen(zip_t* archive, const char* name, zip_flags_t flags)
{
    escape();
    return g_zipFopen(archive, name, flags);
}

extern "C" size_t iconv(iconv_t cd, char** in, size_t* inLeft, char** out, size_t* outLeft)
{
    escape();
    return g_iconv(cd, in, inLeft, out, outLeft);
}
