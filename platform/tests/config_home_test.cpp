// Test programs keep what the toolkit remembers out of the user's home: a file
// dialog used by a test writes its history (QtProject.conf) into the test
// program's own configuration home.
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

TEST(TestProgramConfigHome, AFileDialogsHistoryStaysOutOfTheUsersHome)
{
    const QFileInfo users(QDir::homePath() + QStringLiteral("/.config/QtProject.conf"));
    const bool existed = users.exists();
    const QDateTime modified = users.lastModified();

    QTemporaryDir folder;
    {
        QFileDialog dialog(nullptr, QStringLiteral("history"), folder.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        QTimer::singleShot(0, &dialog, &QDialog::reject);
        dialog.exec();
    }  // the dialog writes its history when it goes

    const QString own = qEnvironmentVariable("XDG_CONFIG_HOME");
    ASSERT_FALSE(own.isEmpty());
    EXPECT_FALSE(own.startsWith(QDir::homePath() + QLatin1Char('/'))) << own.toStdString();
    const QString ownFile = own + QStringLiteral("/QtProject.conf");
    ASSERT_TRUE(QFileInfo::exists(ownFile));
    EXPECT_TRUE(QSettings(ownFile, QSettings::IniFormat).value(QStringLiteral("FileDialog/lastVisited")).toString()
                    .contains(folder.path()));
    const QFileInfo after(users.filePath());
    EXPECT_EQ(after.exists(), existed);
    EXPECT_EQ(after.lastModified(), modified);
}
