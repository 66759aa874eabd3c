// The connection string in gp.ini as every deliverable with a connection reads
// and writes it.
#include "common/DbSettings.h"

#include "db/ConnectionString.h"
#include "platform/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class BoxRecorder {
public:
    QList<vln::MsgRequest> boxes;
    BoxRecorder() { old = vln::setMessageHandler([this](const vln::MsgRequest& r) { boxes << r; return r.defaultButton; }); }
    ~BoxRecorder() { vln::setMessageHandler(std::move(old)); }

private:
    vln::MessageHandler old;
};

} // namespace

// A gp.ini that exists but cannot be read never yields the built-in string
// (which would open, or create, another database): the result is empty and
// the error is reported.
TEST(DbSettings, UnreadableIniGivesNoConnectionString)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("gp.ini");
    ASSERT_TRUE(QDir().mkpath(ini));  // exists, cannot be read as a file
    QString error;
    EXPECT_EQ(ReadConnectionString(ini, &error), QString());
    EXPECT_TRUE(error.startsWith("Unable to read " + ini)) << error.toStdString();

    BoxRecorder rec;
    EXPECT_EQ(ReadConnectionString(ini), QString());
    ASSERT_EQ(rec.boxes.size(), 1);
    EXPECT_EQ(rec.boxes[0].icon, vln::MsgIcon::Error);
    EXPECT_TRUE(rec.boxes[0].text.startsWith("Unable to read " + ini));

    EXPECT_EQ(ReadConnectionString(dir.filePath("missing.ini"), &error), vln::db::defaultConnectionString());
    EXPECT_TRUE(error.isEmpty());
}

// A connection string with a password leaves gp.ini readable by its owner alone.
TEST(DbSettings, PasswordIsWrittenForTheOwnerOnly)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("gp.ini");
    ASSERT_TRUE(WriteConnectionString(ini, "Provider=SQLite;Data Source=a.db"));
    EXPECT_TRUE(QFile::permissions(ini) & QFileDevice::ReadOther);
    const QString withPassword = "Provider=PostgreSQL;Data Source=h:5432/d;User ID=u;Password=p";
    ASSERT_TRUE(WriteConnectionString(ini, withPassword));
    EXPECT_FALSE(QFile::permissions(ini) & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    EXPECT_EQ(ReadConnectionString(ini), withPassword);
}
