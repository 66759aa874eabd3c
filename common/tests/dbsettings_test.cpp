// The connection string in gp.ini as every deliverable with a connection reads
// and writes it.
#include "common/DbSettings.h"

#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "platform/testing/RecordedBoxes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

    vln::testing::RecordedBoxes rec;
    EXPECT_EQ(ReadConnectionString(ini), QString());
    ASSERT_EQ(rec.boxes.size(), 1u);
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

// One rule for every deliverable: the database is the program's. Only the
// program creates one, for its built-in string; a library (VLN501, VLN550,
// VLN008, KW70RT) opens it as it is and never makes a new one.
TEST(DbSettings, OnlyTheProgramCreatesItsBuiltInDatabase)
{
    QTemporaryDir dir;
    const QString builtIn = vln::db::defaultConnectionString();
    const QString file = dir.filePath("velan.db");
    auto open = [&](const QString& s, TDbOpener opener, const QString& settingsError = {}) {
        vln::db::Database db;
        try {
            OpenSystemDatabase(db, s, settingsError, vln::db::Database::uniqueConnectionName("rule"), dir.path(), opener);
            return QString();
        } catch (const vln::db::DbError& e) {
            return e.message().isEmpty() ? QStringLiteral("(empty error)") : e.message();
        }
    };
    // No database yet: a library refuses, naming the file, and creates nothing.
    EXPECT_TRUE(open(builtIn, TDbOpener::Library).contains(file));
    EXPECT_FALSE(QFile::exists(file));
    // A configured file that is missing is not created by anyone.
    const QString typo = dir.filePath("typo.db");
    EXPECT_TRUE(open("Provider=SQLite;Data Source=typo.db", TDbOpener::Program).contains(typo));
    EXPECT_TRUE(open("Provider=SQLite;Data Source=typo.db", TDbOpener::Library).contains(typo));
    EXPECT_FALSE(QFile::exists(typo));
    // Settings that could not be read name no database.
    EXPECT_EQ(open(QString(), TDbOpener::Library, "Unable to read gp.ini"), QStringLiteral("Unable to read gp.ini"));
    // The program creates its built-in database; then a library opens it.
    EXPECT_EQ(open(builtIn, TDbOpener::Program), QString());
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_EQ(open(builtIn, TDbOpener::Library), QString());
    // An empty file is no database of the system for a library, which leaves
    // it without tables.
    QFile empty(dir.filePath("empty.db"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(open("Provider=SQLite;Data Source=empty.db", TDbOpener::Library).contains(empty.fileName()));
}
