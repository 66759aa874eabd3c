/*
 * Appends one time-stamped line per call to a log file. WriteLog refuses file names that would
 * leave the folder. It falls back to a "Log" folder beside the host program, creating it if
 * missing, and names the file after the local date when none is given. It then opens, appends the
 * line from LogLine, and closes. No file handle is kept between calls.
 */
#include "utility_lib/QELLog.h"

#include "utility_lib/QELSettings.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace qel {
namespace {

// Lines longer than this are cut. The cut can drop the trailing CR LF.
constexpr size_t kMaxLine = 8191;

bool IsFolder(const std::string& path)
{
    struct stat st{};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool LeavesFolder(std::string_view name)
{
    return name == "." || name == ".." || name.find('/') != std::string_view::npos ||
           name.find('\\') != std::string_view::npos;
}

void LocalNow(std::tm& tm, int& millis)
{
    timeval tv{};
    gettimeofday(&tv, nullptr);
    const std::time_t secs = tv.tv_sec;
    localtime_r(&secs, &tm);
    // Microseconds become milliseconds 0 to 999.
    millis = static_cast<int>(tv.tv_usec / 1000);
}

} // namespace

std::string LogLine(std::string_view msg, const std::tm& tm, int millis)
{
    const char sep = Settings().TimeSeparator;
    char stamp[32];
    // For example, 9:05:07.042 with ':' gives "[09:05:07(042)]".
    std::snprintf(stamp, sizeof stamp, "[%02d%c%02d%c%02d(%03d)]", tm.tm_hour, sep, tm.tm_min, sep, tm.tm_sec,
                  millis);
    std::string line = stamp;
    line.append(msg);
    line += "\r\n";
    if (line.size() > kMaxLine)
        line.resize(kMaxLine);
    return line;
}

void WriteLog(std::string_view dirArg, std::string_view fileName, std::string_view msg)
{
    if (LeavesFolder(fileName))
        return;
    // A trail byte of code page 949 is never '/', so the last byte decides.
    std::string dir(dirArg);
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    // "START" always goes to the fallback folder, even when dir is valid.
    if (msg == "START" || dir.empty() || !IsFolder(dir)) {
        dir = HostProgramFolder();
        if (dir.empty())
            return;
        dir += "Log/";
        if (!IsFolder(dir)) {
            std::error_code ec;
            // The error_code form never throws. If the folder cannot be made, the open below fails
            // and the line is dropped.
            std::filesystem::create_directories(dir, ec);
        }
    }
    std::tm tm{};
    int millis = 0;
    LocalNow(tm, millis);
    std::string path = dir;
    if (fileName.empty()) {
        char name[32];
        // For example, 5 March 2024 has tm_year 124, which gives "QEL_240305.log".
        std::snprintf(name, sizeof name, "QEL_%02d%02d%02d.log", tm.tm_year % 100, tm.tm_mon + 1, tm.tm_mday);
        path += name;
    } else {
        path.append(fileName);
    }
    // O_APPEND makes every line one atomic append, also when several processes
    // write the same file or create it at the same moment.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const std::string line = LogLine(msg, tm, millis);
    const char* p = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        // An interrupted write is retried, and a partial write continues with the rest.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        p += n;
        left -= static_cast<size_t>(n);
    }
    ::close(fd);
}

} // namespace qel
