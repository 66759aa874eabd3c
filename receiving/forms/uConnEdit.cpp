/*
 * A modal dialog that turns a connection string into form fields and back: setConnectionString
 * splits it into the SQLite file or the PostgreSQL host, port, database, user and password, and
 * keeps every other key aside in m_otherKeys; connectionString rebuilds the string from the fields
 * for whichever radio button is checked and appends those kept keys. Execute runs the pair around
 * exec() and reports a change only when the rebuilt strings differ. A function-local slot holds
 * the editor that connectionEditor() hands out, TfrmConnEdit::Execute unless setConnectionEditor
 * replaced it.
 */
#include "receiving/forms/uConnEdit.h"

#include "db/ConnectionString.h"
#include "db/DbError.h"
#include "platform/Dialogs.h"
#include "platform/HostPaths.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// connectionString leaves the port out when it equals this value, and setConnectionString falls
// back to it when the string names no usable port.
constexpr int kDefaultPgPort = 5432;

const char* const kCaption = "DATABASE 서버 설정";

// The file of the built-in connection string ("velan.db"), as it is written there.
QString builtInFile()
{
    // Used only to refill an empty file field when the SQLite button is switched on.
    return vln::db::ConnectionString::parse(vln::db::defaultConnectionString()).value(QStringLiteral("Data Source"));
}

bool isKey(const QString& key, const char* name)
{
    // Keys match without regard to case, so "data source" fills the same field as "Data Source".
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

// Relative file names are resolved against this folder; setProgramDir may replace it after
// construction.
TfrmConnEdit::TfrmConnEdit(QWidget* parent) : QDialog(parent), m_programDir(vln::hostProgramDir())
{
    setWindowTitle(QString::fromUtf8(kCaption));
    setModal(true);

    rbSqlite = new QRadioButton(QString::fromUtf8("내장 데이터베이스 (SQLite 파일)"), this);
    rbPostgres = new QRadioButton(QString::fromUtf8("PostgreSQL 서버"), this);

    auto* sqlitePage = new QWidget(this);
    auto* sqliteForm = new QFormLayout(sqlitePage);
    edtFile = new QLineEdit(sqlitePage);
    edtFile->setObjectName(QStringLiteral("edtFile"));
    auto* btnBrowse = new QPushButton(QString::fromUtf8("찾기..."), sqlitePage);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(edtFile, 1);
    fileRow->addWidget(btnBrowse);
    sqliteForm->addRow(QString::fromUtf8("파일"), fileRow);
    sqliteForm->addRow(new QLabel(QString::fromUtf8("상대 경로는 프로그램 폴더 기준입니다."), sqlitePage));
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    connect(btnBrowse, &QPushButton::clicked, this, &TfrmConnEdit::browseFile);

    auto* pgPage = new QWidget(this);
    auto* pgForm = new QFormLayout(pgPage);
    edtHost = new QLineEdit(pgPage);
    spnPort = new QSpinBox(pgPage);
    spnPort->setRange(1, 65535);
    spnPort->setValue(kDefaultPgPort);
    edtDatabase = new QLineEdit(pgPage);
    edtUser = new QLineEdit(pgPage);
    edtPassword = new QLineEdit(pgPage);
    edtPassword->setEchoMode(QLineEdit::Password);
    edtPassword->setPlaceholderText(QString::fromUtf8("비워 두면 ~/.pgpass 사용"));
    pgForm->addRow(QString::fromUtf8("서버"), edtHost);
    pgForm->addRow(QString::fromUtf8("포트"), spnPort);
    pgForm->addRow(QString::fromUtf8("데이터베이스"), edtDatabase);
    pgForm->addRow(QString::fromUtf8("사용자"), edtUser);
    pgForm->addRow(QString::fromUtf8("암호"), edtPassword);

    m_pages = new QStackedWidget(this);
    m_pages->addWidget(sqlitePage);
    m_pages->addWidget(pgPage);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QString::fromUtf8("연결 테스트 후 저장"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("취소"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* top = new QVBoxLayout(this);
    top->addWidget(rbSqlite);
    top->addWidget(rbPostgres);
    top->addWidget(m_pages);
    top->addWidget(buttons);

    // Connected before the SQLite button is first checked, so that check already puts the built-in
    // file into the empty field.
    connect(rbSqlite, &QRadioButton::toggled, this, [this](bool sqlite) {
        // Back to the embedded database: its file, unless one is written there.
        if (sqlite && edtFile->text().trimmed().isEmpty())
            edtFile->setText(builtInFile());
        updatePages();
    });
    rbSqlite->setChecked(true);
    updatePages();
}

void TfrmConnEdit::updatePages()
{
    // The indexes follow the order in which the pages were added: 0 is the SQLite page, 1 the
    // PostgreSQL page.
    m_pages->setCurrentIndex(rbPostgres->isChecked() ? 1 : 0);
}

void TfrmConnEdit::browseFile()
{
    // Only an existing database can be opened (the program creates its
    // built-in one by itself): the dialog opens a file.
    const QDir programDir(m_programDir);
    const QString current = edtFile->text().trimmed();
    QFileDialog dialog(this, QString::fromUtf8("데이터베이스 파일"),
                       current.isEmpty() ? m_programDir : programDir.absoluteFilePath(current),
                       QStringLiteral("SQLite (*.db *.sqlite);;* (*)"));
    dialog.setObjectName(QStringLiteral("dlgDatabaseFile"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // A file in the program's folder is written relative to it, as the
    // built-in string names its file.
    const QString chosen = QDir::cleanPath(dialog.selectedFiles().first());
    // For example, with the folder /opt/vln, a chosen /opt/vln/data/velan.db is stored as
    // "data/velan.db", while /home/x.db gives "../home/x.db" and is stored absolute; a path that
    // cannot be made relative comes back absolute and is stored as chosen.
    const QString relative = programDir.relativeFilePath(chosen);
    edtFile->setText(relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative) ? chosen : relative);
}

void TfrmConnEdit::accept()
{
    QLineEdit* missing = nullptr;
    const char* text = nullptr;
    // Only the first empty required field is reported; user and password are optional for
    // PostgreSQL.
    if (rbSqlite->isChecked() && edtFile->text().trimmed().isEmpty()) {
        missing = edtFile;
        text = "데이터베이스 파일을 입력하십시오.";
    } else if (rbPostgres->isChecked() && edtHost->text().trimmed().isEmpty()) {
        missing = edtHost;
        text = "서버를 입력하십시오.";
    } else if (rbPostgres->isChecked() && edtDatabase->text().trimmed().isEmpty()) {
        missing = edtDatabase;
        text = "데이터베이스 이름을 입력하십시오.";
    }
    if (missing) {
        vln::showMessage(QString::fromUtf8(kCaption), vln::MsgIcon::Warning, QString::fromUtf8(text), this);
        missing->setFocus();
        return;
    }
    QDialog::accept();
}

void TfrmConnEdit::setConnectionString(const QString& s)
{
    // Cleared first, so a second call does not add its unknown keys to those of the first.
    m_otherKeys.clear();
    QString provider, source, user, password;
    QList<QPair<QString, QString>> elements;
    try {
        elements = vln::db::ConnectionString::elements(s);
    } catch (const vln::db::DbError&) {
        // A malformed string: the fields start empty, the clerk types a new one.
    }
    // On a parse error the list stays empty, so the provider stays empty and the SQLite page
    // opens.
    for (const auto& [key, value] : elements) {
        if (isKey(key, "Provider"))
            provider = value;
        else if (isKey(key, "Data Source"))
            source = value;
        else if (isKey(key, "User ID"))
            user = value;
        else if (isKey(key, "Password"))
            password = value;
        else if (!key.isEmpty())
            m_otherKeys.append({key, value});
    }
    // Any provider other than PostgreSQL, an empty one included, is shown on the SQLite page.
    const bool pg = provider.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0;
    rbPostgres->setChecked(pg);
    // Checking SQLite may fill the built-in file through the toggled handler; the file line below
    // then overwrites it with this string's own source.
    rbSqlite->setChecked(!pg);
    if (pg) {
        // host[:port]/database
        const int slash = source.indexOf(QLatin1Char('/'));
        QString hostPort = slash < 0 ? source : source.left(slash);
        edtDatabase->setText(slash < 0 ? QString() : source.mid(slash + 1));
        // "db:5433/ipha" gives host "db", port 5433, database "ipha"; "db/ipha" keeps the default
        // port; "db:abc/ipha" fails the number check and keeps "db:abc" as the host; "db:0/ipha"
        // parses but is not positive, so the host is "db" and the port is the default.
        const int colon = hostPort.lastIndexOf(QLatin1Char(':'));
        bool ok = false;
        const int port = colon < 0 ? 0 : hostPort.mid(colon + 1).toInt(&ok);
        spnPort->setValue(ok && port > 0 ? port : kDefaultPgPort);
        edtHost->setText(colon < 0 || !ok ? hostPort : hostPort.left(colon));
        edtUser->setText(user);
        edtPassword->setText(password);
    } else {
        edtFile->setText(source);
    }
    updatePages();
}

QString TfrmConnEdit::connectionString() const
{
    QList<QPair<QString, QString>> parts;
    if (rbPostgres->isChecked()) {
        parts.append({QStringLiteral("Provider"), QStringLiteral("PostgreSQL")});
        QString source = edtHost->text().trimmed();
        // Omitting the default port lets "db/ipha" come back unchanged.
        if (spnPort->value() != kDefaultPgPort)
            source += QLatin1Char(':') + QString::number(spnPort->value());
        source += QLatin1Char('/') + edtDatabase->text().trimmed();
        parts.append({QStringLiteral("Data Source"), source});
        // The user is trimmed but the password is kept exactly as typed; each is written only when
        // it is not empty.
        if (!edtUser->text().trimmed().isEmpty())
            parts.append({QStringLiteral("User ID"), edtUser->text().trimmed()});
        if (!edtPassword->text().isEmpty())
            parts.append({QStringLiteral("Password"), edtPassword->text()});
    } else {
        parts.append({QStringLiteral("Provider"), QStringLiteral("SQLite")});
        parts.append({QStringLiteral("Data Source"), edtFile->text().trimmed()});
    }
    // Keys this dialog does not offer follow the offered ones, with their original values.
    parts += m_otherKeys;
    return vln::db::ConnectionString::build(parts);
}

bool TfrmConnEdit::Execute(QString& s, QWidget* parent)
{
    TfrmConnEdit dlg(parent);
    dlg.setConnectionString(s);
    // Compare in the dialog's own form, so that blanks or key order alone are no change.
    const QString before = dlg.connectionString();
    if (dlg.exec() != QDialog::Accepted)
        return false;
    const QString edited = dlg.connectionString();
    // Confirming without any change still returns false and leaves s as it was.
    if (edited == before)
        return false;
    s = edited;
    return true;
}

namespace {

TdmIpHa::ConnectionEditor& editorSlot()
{
    // A function-local static, created on first use and shared by both functions below.
    static TdmIpHa::ConnectionEditor editor = &TfrmConnEdit::Execute;
    return editor;
}

} // namespace

const TdmIpHa::ConnectionEditor& connectionEditor()
{
    return editorSlot();
}

TdmIpHa::ConnectionEditor setConnectionEditor(TdmIpHa::ConnectionEditor editor)
{
    TdmIpHa::ConnectionEditor previous = editorSlot();
    // A null editor puts TfrmConnEdit::Execute back; the returned previous editor lets a test
    // restore what it replaced.
    editorSlot() = editor ? std::move(editor) : TdmIpHa::ConnectionEditor(&TfrmConnEdit::Execute);
    return previous;
}
