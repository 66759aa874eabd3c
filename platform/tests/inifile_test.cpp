#include "platform/Cp949.h"
#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
