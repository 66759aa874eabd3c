// Log writer through the dlopened library.
#include "utility_lib/tests/QelLibrary.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Reads in binary so the "\r\n" line ends reach the comparisons unchanged.
std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The daily file name is QEL_ followed by two digits each for year modulo 100, month and day, in
// local time.
std::string TodayName()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char name[32];
    std::snprintf(name, sizeof name, "QEL_%02d%02d%02d.log", tm.tm_year % 100, tm.tm_mon + 1, tm.tm_mday);
    return name;
}

// The Log folder beside the running executable, found through /proc/self/exe.
fs::path HostLogFolder()
{
    return fs::read_symlink("/proc/self/exe").parent_path() / "Log";
}

class QelLog : public ::testing::Test {
protected:
    // Each test gets its own temporary folder, which is removed afterwards.
    void SetUp() override { dir = MakeTempDir(); }
    void TearDown() override { fs::remove_all(dir); }
    QelLibrary lib;
    fs::path dir;
};

// The stamp [hh:mm:ss(mmm)] is 1 + 8 + 1 + 3 + 1 + 1 = 15 characters, which is why day.substr(15)
// starts at the message.
const std::regex kStamp(R"(\[\d\d:\d\d:\d\d\(\d\d\d\)\])");

TEST_F(QelLog, AppendsOneStampedLinePerCall)
{
    lib->QELWriteLog(dir.c_str(), "desk.log", "abc");
    // A folder with a trailing '/' writes to the same file, and an empty message still produces a
    // stamped line.
    lib->QELWriteLog((dir.string() + "/").c_str(), "desk.log", K("한글 메시지").c_str());
    lib->QELWriteLog(dir.c_str(), "desk.log", "");
    const std::string text = ReadFile(dir / "desk.log");
    const std::regex whole("(" + std::string(R"(\[\d\d:\d\d:\d\d\(\d\d\d\)\])") + ")abc\r\n" +
                           "(" + R"(\[\d\d:\d\d:\d\d\(\d\d\d\)\])" + ")" + K("한글 메시지") + "\r\n" +
                           "(" + R"(\[\d\d:\d\d:\d\d\(\d\d\d\)\])" + ")\r\n");
    EXPECT_TRUE(std::regex_match(text, whole)) << text;

    // With no file name, the day's file in the given folder is used.
    lib->QELWriteLog(dir.c_str(), nullptr, "day file");
    const std::string day = ReadFile(dir / TodayName());
    EXPECT_EQ(day.substr(15), "day file\r\n");
    EXPECT_TRUE(std::regex_match(day.substr(0, 15), kStamp));
}

TEST_F(QelLog, LongLinesAreCutTo8191Bytes)
{
    const std::string msg(10000, 'm');
    lib->QELWriteLog(dir.c_str(), "long.log", msg.c_str());
    const std::string text = ReadFile(dir / "long.log");
    // The written line is 8191 bytes in all and ends in a message byte, so stamp and message fill
    // it and no line break is kept.
    EXPECT_EQ(text.size(), 8191u);
    EXPECT_EQ(text.back(), 'm');
}

TEST_F(QelLog, FileNamesThatLeaveTheFolderAreRefused)
{
    fs::create_directory(dir / "sub");
    // Names with a separator of either kind, "." and "..", and absolute paths write nothing
    // anywhere.
    for (const char* name : {"../escape.log", "sub/x.log", "..", ".", "/tmp/qelutils_abs.log", "a\\b.log"})
        lib->QELWriteLog((dir / "sub").c_str(), name, "nope");
    EXPECT_TRUE(fs::is_empty(dir / "sub"));
    EXPECT_FALSE(fs::exists(dir / "escape.log"));
    EXPECT_FALSE(fs::exists("/tmp/qelutils_abs.log"));
    // A name that only starts with dots is accepted.
    lib->QELWriteLog(dir.c_str(), "..ok.log", "fine");
    EXPECT_TRUE(fs::exists(dir / "..ok.log"));
}

TEST_F(QelLog, StartMissingOrEmptyFolderGoesToTheHostProgramsLogFolder)
{
    const fs::path file = HostLogFolder() / "qel_host_test.log";
    fs::remove(file);
    // The message "START" goes to the host's Log folder even with a valid folder. So do a missing
    // folder, which is not created, and a null folder. Lowercase "start" goes to the given folder.
    lib->QELWriteLog(dir.c_str(), "qel_host_test.log", "START");
    lib->QELWriteLog((dir / "missing").c_str(), "qel_host_test.log", "missing folder");
    lib->QELWriteLog(nullptr, "qel_host_test.log", "no folder");
    lib->QELWriteLog(dir.c_str(), "qel_host_test.log", "start");
    const std::string text = ReadFile(file);
    EXPECT_NE(text.find(")]START\r\n"), std::string::npos);
    EXPECT_NE(text.find(")]missing folder\r\n"), std::string::npos);
    EXPECT_NE(text.find(")]no folder\r\n"), std::string::npos);
    EXPECT_EQ(text.find("start"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "missing"));
    EXPECT_NE(ReadFile(dir / "qel_host_test.log").find(")]start\r\n"), std::string::npos);
    fs::remove(file);

    // The day's default file in the default folder.
    lib->QELWriteLog(nullptr, nullptr, "default");
    EXPECT_NE(ReadFile(HostLogFolder() / TodayName()).find(")]default\r\n"), std::string::npos);
}

TEST_F(QelLog, SeveralProcessesLoseNoLine)
{
    constexpr int kProcesses = 6, kLines = 200;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        // Six child processes each append 200 lines to the same file. _exit ends a child without
        // running the parent's exit handlers or gtest teardown.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0; i < kLines; ++i) {
                const std::string msg = "process " + std::to_string(p) + " line " + std::to_string(i) +
                                        std::string(100, char('a' + p));
                lib->QELWriteLog(dir.c_str(), "shared.log", msg.c_str());
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::ifstream in(dir / "shared.log", std::ios::binary);
    std::string line;
    int count = 0;
    // getline strips only '\n', so each line keeps its '\r'. A full match per line rules out
    // interleaved writes, and the 100 filler letters must match the process number.
    const std::regex one(R"(\[\d\d:\d\d:\d\d\(\d\d\d\)\]process (\d) line \d+([a-f]{100})\r)");
    while (std::getline(in, line)) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, one)) << line;
        EXPECT_EQ(m[2].str(), std::string(100, char('a' + std::stoi(m[1].str()))));
        ++count;
    }
    // 6 * 200 = 1200 lines, so none were lost.
    EXPECT_EQ(count, kProcesses * kLines);
}

} // namespace
