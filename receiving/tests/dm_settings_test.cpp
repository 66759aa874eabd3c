// gp.ini, the connection string, its editor and the connect routine.
#include "DmFixture.h"

#include "common/Base64.h"
#include "common/DbSettings.h"
#include "db/ConnectionString.h"
#include "db/Schema.h"
#include "db/testing/WithoutTrigrams.h"
#include "platform/Cp949.h"
#include "platform/IniFile.h"
#include "platform/testing/RecordedBoxes.h"

#include <QDir>
#include <QFile>

namespace {

const QString kDashes = QString(50, QLatin1Char('-'));

class SettingsTest : public ::testing::Test {
protected:
    std::unique_ptr<TdmIpHa> makeDm()
    {
        TdmIpHa::Options o;
        o.iniPath = iniPath();
        o.programDir = tmp.path();
        auto m = std::make_unique<TdmIpHa>(o);
        return m;
    }
    QString iniPath() const { return tmp.filePath(QStringLiteral("gp.ini")); }
    void writeIni(const QByteArray& bytes)
    {
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir tmp;
    vln::testing::RecordedBoxes rec{vln::MsgOk};  // the boxes of one test without a database
};

} // namespace

TEST_F(SettingsTest, WithoutConnStringTheEmbeddedDatabaseIsUsedWithoutCredentials)
{
    auto dm = makeDm();
    EXPECT_EQ(dm->ConnStr, TdmIpHa::DefaultConnectionString());
    EXPECT_TRUE(dm->ConnStr.startsWith(QStringLiteral("Provider=SQLite;")));
    EXPECT_FALSE(dm->ConnStr.contains(QStringLiteral("Password"), Qt::CaseInsensitive));
    EXPECT_FALSE(dm->ConnStr.contains(QStringLiteral("User ID"), Qt::CaseInsensitive));
    EXPECT_FALSE(QFile::exists(iniPath())); // reading never creates the file
    EXPECT_TRUE(rec.boxes.empty());
}

TEST_F(SettingsTest, ConnStringIsDecodedUnchangedAndSavedBase64)
{
    // A leading blank and Korean text survive the round trip byte for byte.
    const QString s = QString::fromUtf8(" Provider=PostgreSQL;Data Source=db:5433/시장;User ID=desk");
    {
        auto dm = makeDm();
        QString error;
        ASSERT_TRUE(dm->SaveConnectionString(s, &error)) << error.toStdString();
    }
    const QString stored = vln::IniFile(iniPath()).readString(QStringLiteral("DBCONNECTION"), QStringLiteral("CONNSTRING"));
    EXPECT_EQ(stored.toLatin1().toStdString(), EncodeBase64(vln::toCp949String(s)));
    EXPECT_FALSE(stored.contains(QLatin1Char('\n')));
    auto dm = makeDm();
    EXPECT_EQ(dm->ConnStr, s);
}

TEST_F(SettingsTest, DamagedConnStringIsReportedAndTheConnectionThenFails)
{
    writeIni("[DBCONNECTION]\r\nCONNSTRING=YWJjZ\r\n");
    auto dm = makeDm();
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_EQ(rec.boxes[0].text, QStringLiteral("Base64: Incorrect string format"));
    EXPECT_EQ(rec.boxes[0].icon, vln::MsgIcon::Error);
    EXPECT_EQ(dm->ConnStr, QStringLiteral("YWJjZ"));

    EXPECT_FALSE(dm->ConnectDatabase(dm->ConnStr));
    ASSERT_EQ(rec.boxes.size(), 2u);
    EXPECT_EQ(rec.boxes[1].caption, QString::fromUtf8("입하등록"));
    EXPECT_TRUE(rec.boxes[1].text.startsWith(QString::fromUtf8("DB에 접속할 수 없습니다.\r\n") + kDashes + "\r\n"))
        << rec.boxes[1].text.toStdString();
}

TEST_F(SettingsTest, GarbageIniReadsAsDefaults)
{
    writeIni(QByteArray("\x00\xff\xfe[DBCONN\r\n=\x81\x41\n[IPHAREGMODE\nSINGLE\n", 32));
    auto dm = makeDm();
    EXPECT_EQ(dm->ConnStr, TdmIpHa::DefaultConnectionString());
    EXPECT_FALSE(dm->ReadSingleMode());
}

// Only the built-in default may create the embedded database on first use: a
// configured file that is missing is a connection error naming the file.
TEST_F(SettingsTest, ConfiguredDatabaseFileThatIsMissingIsNotCreated)
{
    const QString file = tmp.filePath(QStringLiteral("mistyped.db"));
    writeIni("[DBCONNECTION]\r\nCONNSTRING=" + QByteArray::fromStdString(EncodeBase64("Provider=SQLite;Data Source=mistyped.db")) + "\r\n");
    auto dm = makeDm();
    EXPECT_FALSE(dm->ConnectDatabase(dm->ConnStr));
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_TRUE(rec.boxes[0].text.contains(file)) << rec.boxes[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(file));

    rec.boxes.clear();
    QFile::remove(iniPath());
    auto byDefault = makeDm();
    EXPECT_TRUE(byDefault->ConnectDatabase(byDefault->ConnStr));
    EXPECT_TRUE(rec.boxes.empty());
    EXPECT_TRUE(QFile::exists(tmp.filePath(QStringLiteral("velan.db"))));
}

// The built-in database stays the built-in one however gp.ini names its file
// (the connection editor used to save the absolute path of a chosen file):
// once the file is deleted, the next start creates it again.
TEST_F(SettingsTest, TheBuiltInFileNamedByItsPathIsCreatedLikeTheBuiltInDatabase)
{
    const QString file = tmp.filePath(QStringLiteral("velan.db"));
    for (const QString& source : {file, QStringLiteral("./velan.db")}) {
        SCOPED_TRACE(source.toStdString());
        QFile::remove(file);
        writeIni("[DBCONNECTION]\r\nCONNSTRING="
                 + QByteArray::fromStdString(EncodeBase64(vln::toCp949String(
                     QStringLiteral("Provider=SQLite;Data Source=") + source)))
                 + "\r\n");
        auto dm = makeDm();
        EXPECT_TRUE(dm->ConnectDatabase(dm->ConnStr));
        EXPECT_TRUE(rec.boxes.empty()) << (rec.boxes.empty() ? "" : rec.boxes[0].text.toStdString());
        EXPECT_TRUE(QFile::exists(file));
    }
}

// A failed connection with the string of gp.ini names the setting it came
// from, the password hidden.
TEST_F(SettingsTest, AFailedConnectionNamesTheSettingOfGpIni)
{
    const struct {
        QString setting;
        QString shown;
    } cases[] = {
        {QStringLiteral("Provider=SQLite;Data Source=mistyped.db"), QStringLiteral("Provider=SQLite;Data Source=mistyped.db")},
        {QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:1/none;User ID=desk;Password=secret"),
         QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:1/none;User ID=desk;Password=****")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        rec.boxes.clear();
        writeIni("[DBCONNECTION]\r\nCONNSTRING=" + QByteArray::fromStdString(EncodeBase64(vln::toCp949String(c.setting)))
                 + "\r\n");
        auto dm = makeDm();
        EXPECT_FALSE(dm->ConnectDatabase(dm->ConnStr));
        ASSERT_EQ(rec.boxes.size(), 1u);
        const QString& text = rec.boxes[0].text;
        EXPECT_TRUE(text.endsWith(QString::fromUtf8("\r\n\r\n연결 설정: ") + iniPath()
                                  + QString::fromUtf8(" [DBCONNECTION] CONNSTRING\r\n값: ") + c.shown))
            << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("secret")));
    }
}

// A gp.ini that exists but cannot be read is an error: no fall-back to the
// default database (which would be created and number from 1), and no write
// that would replace the settings by one key.
TEST_F(SettingsTest, UnreadableIniIsAnErrorNeverTheDefault)
{
    ASSERT_TRUE(QDir().mkpath(iniPath()));  // exists, cannot be read as a file
    auto dm = makeDm();
    EXPECT_TRUE(dm->ConnStr.isEmpty());
    EXPECT_TRUE(dm->SettingsError().startsWith(QStringLiteral("Unable to read ") + iniPath()))
        << dm->SettingsError().toStdString();
    EXPECT_FALSE(dm->ConnectDatabase(dm->ConnStr));
    ASSERT_EQ(rec.boxes.size(), 1u);
    EXPECT_TRUE(rec.boxes[0].text.contains(QStringLiteral("Unable to read ") + iniPath()))
        << rec.boxes[0].text.toStdString();
    EXPECT_FALSE(dm->IsConnected());
    EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("velan.db"))));
    QString error;
    EXPECT_FALSE(dm->SaveConnectionString(TdmIpHa::DefaultConnectionString(), &error));
    EXPECT_FALSE(error.isEmpty());
}

// gp.ini holding a password is readable by its owner alone.
TEST_F(SettingsTest, SavedPasswordLeavesIniReadableByItsOwnerOnly)
{
    auto dm = makeDm();
    ASSERT_TRUE(dm->SaveConnectionString(QStringLiteral("Provider=SQLite;Data Source=a.db")));
    EXPECT_TRUE(QFile::permissions(iniPath()) & QFileDevice::ReadOther);
    ASSERT_TRUE(dm->SaveConnectionString(
        QStringLiteral("Provider=PostgreSQL;Data Source=db:5432/vln;User ID=u;Password=\"a;b\"")));
    EXPECT_EQ(QFile::permissions(iniPath()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                               | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(QFile::permissions(iniPath()) & QFileDevice::ReadOwner);
}

TEST_F(SettingsTest, WrongConnectionStringsGetTheConnectBox)
{
    auto dm = makeDm();
    const QStringList wrong = {
        QStringLiteral("Provider=MSDAORA.1;User ID=a;Data Source=orcl"),
        QStringLiteral("Provider=SQLite;Data Source=%1/no/such/folder/x.db").arg(tmp.path()),
        QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:1/none;User ID=nobody"),
        QStringLiteral("nonsense"),
    };
    for (const QString& s : wrong) {
        rec.boxes.clear();
        EXPECT_FALSE(dm->ConnectDatabase(s)) << s.toStdString();
        ASSERT_EQ(rec.boxes.size(), 1u) << s.toStdString();
        EXPECT_EQ(rec.boxes[0].icon, vln::MsgIcon::Information);
        const QString head = QString::fromUtf8("DB에 접속할 수 없습니다.\r\n") + kDashes + "\r\n";
        EXPECT_TRUE(rec.boxes[0].text.startsWith(head));
        EXPECT_GT(rec.boxes[0].text.size(), head.size()) << "the error text follows";
        EXPECT_FALSE(dm->IsConnected());
    }
}

TEST_F(SettingsTest, SingleModeIsOnExactlyForOne)
{
    struct Case { QByteArray value; bool on; };
    const Case cases[] = {{"1", true},    {"0", false},    {"yes", false}, {"01", false},
                          {"11", false},  {"", false},     {" 1", false},  {"1 ", false},
                          {"\"1\"", false}};
    for (const Case& c : cases) {
        writeIni("[IPHAREGMODE]\r\nSINGLE=" + c.value + "\r\n");
        EXPECT_EQ(makeDm()->ReadSingleMode(), c.on) << c.value.constData();
    }
    QFile::remove(iniPath());
    auto dm = makeDm();
    EXPECT_FALSE(dm->ReadSingleMode());
    ASSERT_TRUE(dm->WriteSingleMode(true));
    EXPECT_TRUE(dm->ReadSingleMode());
    ASSERT_TRUE(dm->WriteSingleMode(false));
    EXPECT_EQ(vln::IniFile(iniPath()).readString(QStringLiteral("IPHAREGMODE"), QStringLiteral("SINGLE")), QStringLiteral("0"));
}

TEST_F(SettingsTest, UnwritableIniReportsTheFile)
{
    TdmIpHa::Options o;
    o.iniPath = tmp.filePath(QStringLiteral("missing-folder/gp.ini"));
    o.programDir = tmp.path();
    TdmIpHa dm(o);
    QString error;
    EXPECT_FALSE(dm.SaveConnectionString(QStringLiteral("Provider=SQLite;Data Source=a.db"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Unable to write to"))) << error.toStdString();
    EXPECT_FALSE(dm.WriteSingleMode(true, &error));
}

// ---- on both backends

class ConnectionTest : public DmTest {};

TEST_P(ConnectionTest, EditorSavesATestedStringAndLeavesTheConnectionClosed)
{
    const QString good = connectionString();
    QString s = QStringLiteral("Provider=SQLite;Data Source=old.db");
    dm->EditConnection(s, [&](QString& edited, QWidget*) {
        edited = good;
        return true;
    });

    EXPECT_EQ(s, good);
    EXPECT_TRUE(boxes.empty()) << lastBoxText().toStdString();
    EXPECT_FALSE(dm->IsConnected());
    QString stored;
    dm->GetConnectionString(stored);
    EXPECT_EQ(stored, good);
}

TEST_P(ConnectionTest, EditorCancelledChangesNothing)
{
    QString s = dm->ConnStr;
    dm->EditConnection(s, [](QString&, QWidget*) { return false; });
    EXPECT_EQ(s, dm->ConnStr);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("gp.ini"))));
}

TEST_P(ConnectionTest, EditorFailureKeepsTheNewStringForTheRunButNotInGpIni)
{
    ASSERT_TRUE(dm->SaveConnectionString(connectionString()));
    const QString bad = backend() == vln::db::Backend::SQLite
        ? QStringLiteral("Provider=SQLite;Data Source=%1/no/folder/x.db").arg(tmp.path())
        : QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:1/none;User ID=nobody");
    QString s = dm->ConnStr;
    dm->EditConnection(s, [&](QString& edited, QWidget*) {
        edited = bad;
        return true;
    });

    EXPECT_EQ(s, bad);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QString::fromUtf8("DATABASE 서버 설정"));
    EXPECT_EQ(boxes[0].icon, vln::MsgIcon::Error);
    EXPECT_TRUE(boxes[0].text.startsWith(QString::fromUtf8("네트워크 오류발생 : 서버연결에 실패 하였습니다!!\r\n")
                                         + kDashes + "\r\n"));
    QString stored;
    dm->GetConnectionString(stored);
    EXPECT_EQ(stored, connectionString());
}

TEST_P(ConnectionTest, ConnectedStaysConnectedWhateverTheString)
{
    EXPECT_TRUE(dm->ConnectDatabase(QStringLiteral("Provider=SQLite;Data Source=/no/such/x.db")));
    EXPECT_TRUE(boxes.empty());
    vln::db::Query q(dm->Db(), QStringLiteral("SELECT COUNT(*) FROM SAAGOOST"));
    EXPECT_GT(q.scalar().toInt(), 0);
}

// The window closing while a transaction runs: its work is discarded at once,
// and the transaction's own guard finds nothing left to end.
TEST_P(ConnectionTest, AnOpenTransactionIsRolledBackOnRequest)
{
    const QString count = QStringLiteral("SELECT COUNT(*) FROM SAAGOOST");
    const int items = value(count).toInt();
    ASSERT_GT(items, 0);
    dm->RollbackOpenTransaction(); // none open: nothing happens
    {
        vln::db::Transaction tx(dm->Db());
        vln::db::Query(dm->Db(), QStringLiteral("DELETE FROM SAAGOOST")).exec();
        ASSERT_EQ(vln::db::Query(dm->Db(), count).scalar().toInt(), 0);
        dm->RollbackOpenTransaction();
        EXPECT_EQ(vln::db::Query(dm->Db(), count).scalar().toInt(), items);
    }
    EXPECT_FALSE(dm->Db().inTransaction());
    EXPECT_EQ(value(count).toInt(), items);
}

VLN_DB_TEST_SUITE(ConnectionTest);

namespace {

class SchemaAgeTest : public DmTest {};

// A desk of a newer build on a database whose schema lacks an index of this
// build: an SQLite file gets it when the desk opens it; a PostgreSQL schema
// keeps working without it, and the clerk is told once per run which command
// brings it up to date (the desk builds no index, which would hold up the
// other desks).
TEST_P(SchemaAgeTest, AnOlderServerSchemaIsToldOncePerRun)
{
    dm.reset();
    exec(QStringLiteral("DROP INDEX IX_SAASHITT_LIVE_CD"));
    auto desk = makeDm();
    ASSERT_TRUE(desk->ConnectDatabase(desk->ConnStr));
    desk->Disconnect();
    ASSERT_TRUE(desk->ConnectDatabase(desk->ConnStr));
    if (backend() == vln::db::Backend::SQLite) {
        EXPECT_TRUE(boxes.empty());
        EXPECT_TRUE(vln::db::missingSchemaIndexes(db()).isEmpty());
        return;
    }
    EXPECT_EQ(vln::db::missingSchemaIndexes(db()), QStringList{QStringLiteral("IX_SAASHITT_LIVE_CD")});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, QString::fromUtf8("입하내역등록"));
    EXPECT_EQ(boxes[0].icon, vln::MsgIcon::Warning);
    const QString command = QStringLiteral("%1 \"%2\" --upgrade").arg(tmp.filePath(QStringLiteral("vln-dbinit")),
                                                                     connectionString());
    EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("IX_SAASHITT_LIVE_CD"))) << boxes[0].text.toStdString();
    EXPECT_TRUE(boxes[0].text.endsWith(QStringLiteral("\r\n") + command)) << boxes[0].text.toStdString();
}

VLN_DB_TEST_SUITE(SchemaAgeTest);

// A schema made where pg_trgm cannot be had (the role may not create
// extensions in the database, or may not use the schema the extension is in)
// lacks only the trigram index, which "--upgrade" cannot add there: the
// desk's notice names what the upgrade can add, and nothing once that is in
// place.
TEST(SchemaAgeWithoutTrigrams, TheNoticeNamesOnlyWhatTheUpgradeCanAdd)
{
    if (vln::dbtest::postgresTestConnection().isEmpty())
        GTEST_SKIP() << "VLN_TEST_PG_CONN is not set";
    using Lack = vln::dbtest::DatabaseWithoutTrigrams::Lack;
    for (const Lack lack : {Lack::CreateRight, Lack::SchemaUsage}) {
        SCOPED_TRACE(lack == Lack::CreateRight ? "no CREATE right on the database" : "no USAGE right on the extension's schema");
        vln::dbtest::DatabaseWithoutTrigrams place(lack);
        ASSERT_FALSE(place.connectionString().isEmpty()) << place.error().toStdString();
        vln::db::Database db;
        vln::db::OpenOptions asIs;
        asIs.upgradeSchema = false;
        db.open(place.connectionString(), QStringLiteral("notice_notrgm"), QString(), asIs);
        ASSERT_NO_THROW(vln::db::createSchema(db, true));
        EXPECT_TRUE(SchemaUpgradeNotice(db, place.connectionString(), QStringLiteral("/opt/vln")).isEmpty());
        db.exec(QStringLiteral("DROP INDEX IX_SAASHITT_LIVE_CD"));
        const QString notice = SchemaUpgradeNotice(db, place.connectionString(), QStringLiteral("/opt/vln"));
        EXPECT_TRUE(notice.contains(QStringLiteral(": IX_SAASHITT_LIVE_CD\r\n"))) << notice.toStdString();
        EXPECT_FALSE(notice.contains(QStringLiteral("TRGM"))) << notice.toStdString();
        EXPECT_TRUE(vln::db::upgradeSchema(db));
        EXPECT_TRUE(SchemaUpgradeNotice(db, place.connectionString(), QStringLiteral("/opt/vln")).isEmpty());
    }
}

} // namespace
