#include "platform/Cp949.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace vln;

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}
} // namespace

TEST(IniFile, MissingFileReadsDefaultsAndIsNotCreated)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("gp.ini");
    IniFile ini(path);
    EXPECT_EQ(ini.readString("DBCONNECTION", "CONNSTRING"), QString());
    EXPECT_EQ(ini.readString(QString::fromUtf8("기본정보"), "program_allow", "n"), "n");
    EXPECT_FALSE(QFile::exists(path));
}

TEST(IniFile, ReadsCodePage949SectionsCaseInsensitively)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("gp.ini");
    writeAll(path, toCp949(QString::fromUtf8("; comment\r\n[기본정보]\r\nuser_id = 02001234 \r\n"
                                             "user_nm=\"홍길동\"\r\nbroken line\r\n[ipharegmode]\r\nSINGLE=1\r\n")));
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QString::fromUtf8("기본정보"), "USER_ID"), "02001234");
    EXPECT_EQ(ini.readString(QString::fromUtf8("기본정보"), "user_nm"), QString::fromUtf8("홍길동"));
    EXPECT_EQ(ini.readString("IPHAREGMODE", "single", "0"), "1");
    EXPECT_EQ(ini.readString("IPHAREGMODE", "missing", "d"), "d");
}

TEST(IniFile, WriteCreatesSectionAndKeepsOtherLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("gp.ini");
    IniFile ini(path);
    ASSERT_TRUE(ini.writeString("DBCONNECTION", "CONNSTRING", "QUJD"));
    EXPECT_EQ(readAll(path), QByteArray("[DBCONNECTION]\r\nCONNSTRING=QUJD\r\n"));

    writeAll(path, toCp949(QString::fromUtf8("[기본정보]\r\nuser_id=7\r\n\r\n[DBCONNECTION]\r\nCONNSTRING=old\r\nX=1\r\n")));
    ASSERT_TRUE(ini.writeString("dbconnection", "connstring", "new"));
    ASSERT_TRUE(ini.writeString("IPHAREGMODE", "SINGLE", "0"));
    ASSERT_TRUE(ini.writeString(QString::fromUtf8("기본정보"), "user_nm", QString::fromUtf8("김")));
    EXPECT_EQ(fromCp949(readAll(path)),
              QString::fromUtf8("[기본정보]\r\nuser_id=7\r\nuser_nm=김\r\n\r\n[DBCONNECTION]\r\nconnstring=new\r\nX=1\r\n"
                                "\r\n[IPHAREGMODE]\r\nSINGLE=0\r\n"));
}

TEST(IniFile, UnwritableFileReportsTheWindowsText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("no/such/folder/gp.ini");
    IniFile ini(path);
    QString error;
    EXPECT_FALSE(ini.writeString("A", "B", "C", &error));
    EXPECT_EQ(error, "Unable to write to " + path);
}

namespace {

// Runs fn as a user without the right to bypass file permissions: as root, in
// a child process that becomes "nobody"; otherwise here. Returns fn's result.
int asUnprivilegedUser(const std::function<int()>& fn)
{
    if (::geteuid() != 0)
        return fn();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(99);
        ::_exit(fn());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 98;
}

// A file the unprivileged user may write (its own when run as root).
void handToUnprivilegedUser(const QString& path)
{
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }
}

const QByteArray kForeignIni =
    "; settings\n[DBCONNECTION]\nCONNSTRING=old\n[X]\nname=caf\xc3\xa9 \xff\x80 raw\n"
    "[\xb1\xe2\xba\xbb\xc1\xa4\xba\xb8]\r\nuser_id=7";  // [기본정보] in code page 949, no last line end

} // namespace

// A write changes its key's line and keeps every other byte: line ends as
// they are, bytes that are not code page 949, a last line without its end.
TEST(IniFile, WriteKeepsEveryOtherByte)
{
    struct Case {
        const char* section;
        const char* key;
        QByteArray expected;
    };
    const Case cases[] = {
        {"DBCONNECTION", "CONNSTRING",
         "; settings\n[DBCONNECTION]\nCONNSTRING=new\n[X]\nname=caf\xc3\xa9 \xff\x80 raw\n"
         "[\xb1\xe2\xba\xbb\xc1\xa4\xba\xb8]\r\nuser_id=7"},
        {"X", "other", "; settings\n[DBCONNECTION]\nCONNSTRING=old\n[X]\nname=caf\xc3\xa9 \xff\x80 raw\nother=new\n"
                       "[\xb1\xe2\xba\xbb\xc1\xa4\xba\xb8]\r\nuser_id=7"},
        {"\xea\xb8\xb0\xeb\xb3\xb8\xec\xa0\x95\xeb\xb3\xb4", "user_nm",
         "; settings\n[DBCONNECTION]\nCONNSTRING=old\n[X]\nname=caf\xc3\xa9 \xff\x80 raw\n"
         "[\xb1\xe2\xba\xbb\xc1\xa4\xba\xb8]\r\nuser_id=7\nuser_nm=new\n"},
        {"NEW", "K", "; settings\n[DBCONNECTION]\nCONNSTRING=old\n[X]\nname=caf\xc3\xa9 \xff\x80 raw\n"
                     "[\xb1\xe2\xba\xbb\xc1\xa4\xba\xb8]\r\nuser_id=7\n\n[NEW]\nK=new\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QTemporaryDir dir;
        const QString path = dir.filePath("gp.ini");
        writeAll(path, kForeignIni);
        ASSERT_TRUE(IniFile(path).writeString(QString::fromUtf8(c.section), c.key, "new"));
        EXPECT_EQ(readAll(path), c.expected);
    }
}

// A gp.ini that exists but cannot be read is an error for readers and is
// never replaced by a writer.
TEST(IniFile, UnreadableFileIsAnErrorAndIsNotWritten)
{
    QTemporaryDir dir;
    const QString folderAsFile = dir.filePath("gp.ini");  // exists, cannot be read as a file
    ASSERT_TRUE(QDir().mkpath(folderAsFile));
    QString error;
    EXPECT_EQ(IniFile(folderAsFile).readString("DBCONNECTION", "CONNSTRING", "d", &error), "d");
    EXPECT_TRUE(error.startsWith("Unable to read " + folderAsFile)) << error.toStdString();
    EXPECT_FALSE(IniFile(folderAsFile).writeString("A", "B", "C", &error));

    const QString path = dir.filePath("locked/gp.ini");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("locked")));
    writeAll(path, "[DBCONNECTION]\r\nCONNSTRING=QUJD\r\n[A]\r\nB=1\r\n");
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    ::chmod(QFile::encodeName(dir.filePath("locked")).constData(), 0777);
    ::chmod(QFile::encodeName(path).constData(), 0);
    const int rc = asUnprivilegedUser([&] {
        QString e;
        IniFile ini(path);
        if (ini.readString("DBCONNECTION", "CONNSTRING", {}, &e) != QString() || !e.startsWith("Unable to read "))
            return 1;
        if (ini.writeString("A", "B", "2", &e) || !e.startsWith("Unable to write to " + path))
            return 2;
        return 0;
    });
    EXPECT_EQ(rc, 0);
    ::chmod(QFile::encodeName(path).constData(), 0600);
    EXPECT_EQ(readAll(path), QByteArray("[DBCONNECTION]\r\nCONNSTRING=QUJD\r\n[A]\r\nB=1\r\n"));
}

// gp.ini writable in a folder that is not: no temporary file can be made
// beside it, the file is rewritten in place.
TEST(IniFile, WritableFileInReadOnlyFolderIsWrittenInPlace)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("program");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/gp.ini";
    writeAll(path, "[A]\r\nB=1\r\n");
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    handToUnprivilegedUser(path);
    ::chmod(QFile::encodeName(path).constData(), 0644);
    ::chmod(QFile::encodeName(folder).constData(), 0555);
    const int rc = asUnprivilegedUser([&] {
        QString e;
        return IniFile(path).writeString("A", "B", "2", &e) ? 0 : 1;
    });
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(readAll(path), QByteArray("[A]\r\nB=2\r\n"));
}

// A file written with ownerOnly (it holds a password) is readable by its owner
// alone; other writes keep the file's permissions.
TEST(IniFile, OwnerOnlyWriteHidesTheFileFromOtherUsers)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("gp.ini");
    writeAll(path, "[A]\r\nB=1\r\n");
    ::chmod(QFile::encodeName(path).constData(), 0644);
    ASSERT_TRUE(IniFile(path).writeString("A", "B", "2"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_TRUE(IniFile(path).writeString("DBCONNECTION", "CONNSTRING", "secret", nullptr, true));
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(readAll(path), QByteArray("[A]\r\nB=2\r\n\r\n[DBCONNECTION]\r\nCONNSTRING=secret\r\n"));
}
