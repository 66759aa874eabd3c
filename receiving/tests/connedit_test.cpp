// The connection-string editor of the market choice (Alt+F12): the strings it
// builds and reads.
#include "receiving/forms/uConnEdit.h"

#include "db/ConnectionString.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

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
