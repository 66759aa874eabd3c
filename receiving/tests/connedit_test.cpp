// The connection-string editor of the market choice (Alt+F12): the strings it
// builds and reads.
#include "receiving/forms/uConnEdit.h"

#include "db/ConnectionString.h"
#include "platform/testing/RecordedBoxes.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <optional>

// The editor quotes what it writes and unquotes what it reads: a password
// with ';' can be saved, and a password cannot change the server.
TEST(ConnEditDialog, PasswordsWithSeparatorsAndQuotesStayPasswords)
{
    const QString passwords[] = {QStringLiteral("ab;cd"), QStringLiteral("x;Data Source=other:5432/db"),
                                 QStringLiteral("q\"uo'te"), QStringLiteral(" blank ")};
    for (const QString& pw : passwords) {
        SCOPED_TRACE(pw.toStdString());
        TfrmConnEdit dlg;
        dlg.rbPostgres->setChecked(true);
        dlg.edtHost->setText(QStringLiteral("db.example"));
        dlg.edtDatabase->setText(QStringLiteral("market"));
        dlg.edtUser->setText(QStringLiteral("desk"));
        dlg.edtPassword->setText(pw);
        const QString s = dlg.connectionString();
        const auto cs = vln::db::ConnectionString::parse(s);
        EXPECT_EQ(cs.password(), pw) << s.toStdString();
        EXPECT_EQ(cs.host(), QStringLiteral("db.example"));
        EXPECT_EQ(cs.database(), QStringLiteral("market"));

        TfrmConnEdit again;
        again.setConnectionString(s);
        EXPECT_EQ(again.edtPassword->text(), pw);
        EXPECT_EQ(again.edtHost->text(), QStringLiteral("db.example"));
        EXPECT_EQ(again.connectionString(), s);
    }
}

TEST(ConnEditDialog, BuildsAndReadsBothKindsOfString)
{
    TfrmConnEdit dlg;
    dlg.setConnectionString(QStringLiteral("Provider=PostgreSQL;Data Source=db.example:5433/market;User ID=desk;"
                                           "Password=pw;Search Path=s1"));
    EXPECT_TRUE(dlg.rbPostgres->isChecked());
    EXPECT_EQ(dlg.edtHost->text(), QStringLiteral("db.example"));
    EXPECT_EQ(dlg.spnPort->value(), 5433);
    EXPECT_EQ(dlg.edtDatabase->text(), QStringLiteral("market"));
    EXPECT_EQ(dlg.edtUser->text(), QStringLiteral("desk"));
    EXPECT_EQ(dlg.edtPassword->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dlg.connectionString(), QStringLiteral("Provider=PostgreSQL;Data Source=db.example:5433/market;"
                                                     "User ID=desk;Password=pw;Search Path=s1"));

    dlg.rbSqlite->setChecked(true);
    dlg.edtFile->setText(QStringLiteral("velan.db"));
    EXPECT_EQ(dlg.connectionString(), QStringLiteral("Provider=SQLite;Data Source=velan.db;Search Path=s1"));

    dlg.setConnectionString(QStringLiteral("Provider=SQLite; Data Source = my.db"));
    EXPECT_TRUE(dlg.rbSqlite->isChecked());
    EXPECT_EQ(dlg.connectionString(), QStringLiteral("Provider=SQLite;Data Source=my.db"));
}

namespace {

// Answers the editor's file dialog, once it is open, with the given file;
// notes the dialog's modes.
struct FileDialogAnswer {
    explicit FileDialogAnswer(const QString& file)
    {
        QObject::connect(&poll, &QTimer::timeout, [this, file] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            acceptMode = dialog->acceptMode();
            fileMode = dialog->fileMode();
            dialog->selectFile(file);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        poll.start(20);
    }
    QTimer poll;
    std::optional<QFileDialog::AcceptMode> acceptMode;
    std::optional<QFileDialog::FileMode> fileMode;
};

} // namespace

// "찾기..." on the built-in file beside the program keeps the built-in string:
// the file is written as the built-in string writes it, so that Execute sees no
// change and gp.ini keeps its setting. The dialog opens an existing file.
TEST(ConnEditDialog, ChoosingTheBuiltInFileKeepsTheBuiltInString)
{
    QTemporaryDir programDir;
    QFile db(programDir.filePath(QStringLiteral("velan.db")));
    ASSERT_TRUE(db.open(QIODevice::WriteOnly));
    db.close();
    TfrmConnEdit dlg;
    dlg.setProgramDir(programDir.path());
    dlg.setConnectionString(vln::db::defaultConnectionString());
    FileDialogAnswer answer(db.fileName());
    dlg.findChild<QPushButton*>(QStringLiteral("btnBrowse"))->click();
    ASSERT_TRUE(answer.acceptMode.has_value());
    EXPECT_EQ(*answer.acceptMode, QFileDialog::AcceptOpen);
    EXPECT_EQ(*answer.fileMode, QFileDialog::ExistingFile);
    EXPECT_EQ(dlg.edtFile->text(), QStringLiteral("velan.db"));
    EXPECT_EQ(dlg.connectionString(), vln::db::defaultConnectionString());
}

TEST(ConnEditDialog, BackToTheBuiltInDatabaseFillsItsFile)
{
    TfrmConnEdit dlg;
    dlg.setConnectionString(QStringLiteral("Provider=PostgreSQL;Data Source=db.example/market;User ID=desk"));
    ASSERT_TRUE(dlg.rbPostgres->isChecked());
    dlg.rbSqlite->setChecked(true);
    EXPECT_EQ(dlg.edtFile->text(), QStringLiteral("velan.db"));
    EXPECT_EQ(dlg.connectionString(), vln::db::defaultConnectionString());
}

// Confirming with a field left empty that the kind of database needs: a box
// in Korean names it, and the editor stays open.
TEST(ConnEditDialog, ConfirmingWithoutANeededFieldSaysWhichInKorean)
{
    const struct {
        QString connection;
        QLineEdit* TfrmConnEdit::*field;
        const char* text;
    } cases[] = {
        {QStringLiteral("Provider=SQLite;Data Source=x.db"), &TfrmConnEdit::edtFile, "데이터베이스 파일을 입력하십시오."},
        {QStringLiteral("Provider=PostgreSQL;Data Source=db/market"), &TfrmConnEdit::edtHost, "서버를 입력하십시오."},
        {QStringLiteral("Provider=PostgreSQL;Data Source=db/market"), &TfrmConnEdit::edtDatabase,
         "데이터베이스 이름을 입력하십시오."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        vln::testing::RecordedBoxes boxes;
        TfrmConnEdit dlg;
        dlg.setConnectionString(c.connection);
        (dlg.*c.field)->clear();
        dlg.show();
        dlg.accept();
        EXPECT_TRUE(dlg.isVisible());
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, QString::fromUtf8("DATABASE 서버 설정"));
        EXPECT_EQ(boxes.boxes[0].text, QString::fromUtf8(c.text));
    }
}
