// The arrival log: folder, file name, line format, limits.
#include "receiving/datamodule/udmIpHa.h"

#include "platform/Cp949.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/LocalAddress.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// An address provider with a fixed host name and address list. It is installed through
// setAddressProvider, so the log file name does not depend on the machine's network.
class FixedAddress : public vln::AddressProvider {
public:
    explicit FixedAddress(QStringList ips) : m_ips(std::move(ips)) {}
    QString hostName() const override { return QStringLiteral("desk"); }
    QStringList ipv4Addresses() const override { return m_ips; }

private:
    QStringList m_ips;
};

// Each test gets a fresh temporary folder for the ini file and the program folder, plus one fixed
// address. TearDown removes the fixed provider again after each test.
class LogTest : public ::testing::Test {
protected:
    void SetUp() override { useAddresses({QStringLiteral("192.168.0.123")}); }
    void TearDown() override { vln::setAddressProvider(nullptr); }

    void useAddresses(QStringList ips) { vln::setAddressProvider(std::make_unique<FixedAddress>(std::move(ips))); }

    // Builds a data module on the temporary ini path, with a program folder that need not exist
    // yet. placeNo is the digit that appears right after VLNIPHA in the log file name.
    std::unique_ptr<TdmIpHa> makeDm(quint16 placeNo = 1)
    {
        TdmIpHa::Options o;
        o.iniPath = tmp.filePath(QStringLiteral("gp.ini"));
        o.programDir = tmp.filePath(QStringLiteral("prog"));
        auto dm = std::make_unique<TdmIpHa>(o);
        dm->PlaceNo = placeNo;
        return dm;
    }
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Two-digit year, month and day: the date part of the log file name.
    static QString yymmdd() { return QDate::currentDate().toString(QStringLiteral("yyMMdd")); }

    QTemporaryDir tmp;
};

} // namespace

// The last octet is reversed digit by digit, so "123" becomes "321" and "40" becomes "04". An
// empty address, a missing last part and a text without dots all give "XXX".
TEST(LastIpOctet, IsTheLastPartWrittenBackwards)
{
    struct Case { const char* ip; const char* part; };
    const Case cases[] = {{"192.168.0.123", "321"}, {"10.0.0.40", "04"}, {"10.0.0.7", "7"},
                          {"", "XXX"},               {"10.0.0.", "XXX"}, {"1234", "XXX"}};
    for (const Case& c : cases)
        EXPECT_EQ(TdmIpHa::LastIpOctet(QString::fromLatin1(c.ip)), QString::fromLatin1(c.part)) << c.ip;
}

TEST_F(LogTest, LinesGoToOneFilePerMarketWorkstationAndDay)
{
    auto dm = makeDm(1);
    dm->WriteLog(QString::fromUtf8("---입하등록 시작---"));
    dm->WriteLog(QString());
    // The file name is made of the place number, the reversed last octet and the day, under
    // prog/AuctLog.
    const QString expected = tmp.filePath(QStringLiteral("prog/AuctLog/VLNIPHA1_321_%1.log").arg(yymmdd()));
    EXPECT_EQ(dm->LogFilePath, expected);
    EXPECT_EQ(dm->LocalIP, QStringLiteral("192.168.0.123"));
    const QByteArray bytes = read(expected);
    const QRegularExpression line(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\(\\d{3}\\)\\]"));
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 3); // two lines and the empty rest
    EXPECT_TRUE(line.match(QString::fromLatin1(lines[0])).hasMatch());
    // The text is stored as CP949 bytes, so the expected text is encoded the same way. The CR is
    // what remains of CR LF after splitting on LF.
    EXPECT_TRUE(lines[0].endsWith(vln::toCp949(QString::fromUtf8("---입하등록 시작---")) + "\r"));
    // A stamp such as "[12:34:56(789)]" is 15 bytes. Adding the CR gives 16 for a line with no
    // text.
    EXPECT_EQ(lines[1].size(), 16); // the stamp and CR alone
}

TEST_F(LogTest, LongLinesAreCutAt4095Bytes)
{
    auto dm = makeDm(2);
    // 5000 one-byte characters plus the stamp and CR LF exceed the cap. The file therefore holds
    // exactly 4095 bytes, and the cut removes the line end as well.
    dm->WriteLog(QString(5000, QLatin1Char('a')));
    const QByteArray bytes = read(dm->LogFilePath);
    EXPECT_EQ(bytes.size(), 4095);
    EXPECT_FALSE(bytes.endsWith("\r\n"));
    EXPECT_TRUE(dm->LogFilePath.contains(QStringLiteral("VLNIPHA2_")));
}

TEST_F(LogTest, NoAddressGivesXXX)
{
    // With no IPv4 address the octet falls back to "XXX", which then appears in the file name.
    useAddresses({});
    auto dm = makeDm();
    dm->WriteLog(QStringLiteral("x"));
    EXPECT_TRUE(dm->LogFilePath.endsWith(QStringLiteral("VLNIPHA1_XXX_%1.log").arg(yymmdd())));
    EXPECT_EQ(dm->LocalIPOctet, QStringLiteral("XXX"));
}

TEST_F(LogTest, RootFolderIsASetting)
{
    // The AUCTLOG/ROOTDIR key replaces the program folder as the log root. Missing folders along
    // that path are created, since the single file is found there afterwards.
    const QString root = tmp.filePath(QStringLiteral("elsewhere/deeper"));
    ASSERT_TRUE(vln::IniFile(tmp.filePath("gp.ini")).writeString(QStringLiteral("AUCTLOG"), QStringLiteral("ROOTDIR"), root));
    {
        auto dm = makeDm();
        dm->WriteLog(QStringLiteral("x"));
        EXPECT_TRUE(dm->LogFilePath.startsWith(root + QStringLiteral("/AuctLog/VLNIPHA1_")));
    } // the data module's end writes its closing line to the same file
    // Once the data module is destroyed, its closing line ends the same single file; no second
    // file is started.
    const QDir dir(root + QStringLiteral("/AuctLog"));
    const QStringList files = dir.entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(read(dir.filePath(files[0])).endsWith(vln::toCp949(QString::fromUtf8("---입하등록 종료---\r\n"))));
}

// A relative root is taken from the program's folder, not the current folder.
TEST_F(LogTest, RelativeRootFolderIsInTheProgramsFolder)
{
    ASSERT_TRUE(vln::IniFile(tmp.filePath("gp.ini")).writeString(QStringLiteral("AUCTLOG"), QStringLiteral("ROOTDIR"),
                                                                 QStringLiteral("logs/market")));
    auto dm = makeDm();
    dm->WriteLog(QStringLiteral("x"));
    EXPECT_TRUE(dm->LogFilePath.startsWith(tmp.filePath(QStringLiteral("prog/logs/market/AuctLog/VLNIPHA1_"))))
        << dm->LogFilePath.toStdString();
    // The file exists, so the nested relative folders were created as well.
    EXPECT_TRUE(QFile::exists(dm->LogFilePath));
}

TEST_F(LogTest, UnwritableFolderIsSilent)
{
    // A plain file named prog blocks the creation of the prog folder. WriteLog then writes nothing
    // and returns without an exception.
    QFile blocker(tmp.filePath(QStringLiteral("prog")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    auto dm = makeDm();
    dm->WriteLog(QStringLiteral("lost"));
    EXPECT_FALSE(QFile::exists(dm->LogFilePath));
}

TEST_F(LogTest, TwoWritersAppendWholeLines)
{
    // Two modules with the same place, address and day share one file. 100 interleaved writes must
    // leave 100 whole lines, plus the empty rest after the last LF. b's last line comes last
    // because b writes second.
    auto a = makeDm();
    auto b = makeDm();
    for (int i = 0; i < 50; ++i) {
        a->WriteLog(QStringLiteral("a%1").arg(i));
        b->WriteLog(QStringLiteral("b%1").arg(i));
    }
    ASSERT_EQ(a->LogFilePath, b->LogFilePath);
    const QList<QByteArray> lines = read(a->LogFilePath).split('\n');
    EXPECT_EQ(lines.size(), 101);
    EXPECT_TRUE(lines[99].endsWith("b49\r"));
}
