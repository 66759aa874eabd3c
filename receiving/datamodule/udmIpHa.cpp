// Data module of the receiving program: creation and destruction, the settings
// file gp.ini, the connection string and its editor, the connect routine.
#include "receiving/datamodule/udmIpHa_p.h"

#include "common/DbSettings.h"
#include "db/ConnectionString.h"
#include "platform/Cp949.h"
#include "platform/Dialogs.h"
#include "platform/HostPaths.h"
#include "platform/IniFile.h"
#include "common/FailureText.h"

#include <QFile>
#include <QRegularExpression>
#include <QSqlDatabase>

// Null until the program's instance is created.
TdmIpHa* dmIpHa = nullptr;

namespace udm {

const QString kAppTitle = QString::fromUtf8("입하내역등록");

QString connectFailureText(const QString& error)
{
    return DbConnectFailureText(error);
}

// Both the connection test in EditConnection and ConnectDatabase open through here, with the same
// opener kind and options.
void openConnection(vln::db::Database& db, vln::db::OpenOptions options, const QString& s, const QString& name,
                    const QString& programDir)
{
    OpenSystemDatabase(db, s, QString(), name, programDir, TDbOpener::Program, options);
}

// "\r\n" is replaced before the lone breaks, so each Windows line break becomes one space, not
// two: "a\r\nb" gives "a b".
QString oneLine(const QString& text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String(" "));
    t.replace(QLatin1Char('\r'), QLatin1Char(' '));
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t;
}

void showAppError(const QString& text)
{
    vln::showMessage(kAppTitle, vln::MsgIcon::Error, text);
}

} // namespace udm

namespace {

const QString kSecRegMode = QStringLiteral("IPHAREGMODE");
const QString kKeySingle = QStringLiteral("SINGLE");

} // namespace

TdmIpHa::TdmIpHa() : TdmIpHa(Options{}) {}

// Each empty option falls back to its default: the gp.ini path, the host program's folder, or a
// connection name unique to this instance.
TdmIpHa::TdmIpHa(const Options& options)
    : d(std::make_unique<Impl>()),
      m_iniPath(options.iniPath.isEmpty() ? vln::gpIniPath() : options.iniPath),
      m_programDir(options.programDir.isEmpty() ? vln::hostProgramDir() : options.programDir),
      m_connName(options.connectionName.isEmpty() ? vln::db::Database::uniqueConnectionName(QStringLiteral("dmIpHa"))
                                                  : options.connectionName)
{
    if (!m_programDir.endsWith(QLatin1Char('/')))
        m_programDir += QLatin1Char('/');
    // One wait bounds both the busy wait and the lock wait.
    d->openOptions.busyTimeoutMs = options.lockWaitMs;
    d->openOptions.lockTimeoutMs = options.lockWaitMs;
    d->openOptions.idleInTransactionTimeoutMs = options.idleInTransactionMs;
    d->openOptions.answerTimeoutMs = options.answerWaitMs;
    d->commitCheckMs = options.commitCheckMs;
    // DataModuleCreate
    PendingInWareNo = 0;
    PendingSheetNo.clear();
    OrderSeqStep = 0;
    // Reading the string also records settingsError and the string itself. ConnectDatabase uses
    // them to decide whether to fail at once and whether to name the setting in its box.
    GetConnectionString(ConnStr);
    d->stdPackMemo.clear();
}

TdmIpHa::~TdmIpHa()
{
    // DataModuleDestroy
    d->stdPackMemo.clear();
    // Outstanding give-backs are tried only over a connection that is still open, since the
    // destructor never connects again.
    if (!d->giveBacks.empty() && d->db.isOpen())
        GiveBackPending();
    d->db.close();
    WriteLog(QString::fromUtf8("---입하등록 종료---"));
}

QString TdmIpHa::RegSabun() const
{
    return PlaceNo == 1 ? QStringLiteral("02000001") : QStringLiteral("02000002");
}

QString TdmIpHa::DefaultConnectionString()
{
    return vln::db::defaultConnectionString();
}

void TdmIpHa::GetConnectionString(QString& s) const
{
    s = ReadConnectionString(m_iniPath, &d->settingsError);
    d->settingsConnStr = s;
}

QString TdmIpHa::SettingsError() const
{
    return d->settingsError;
}

bool TdmIpHa::SaveConnectionString(const QString& s, QString* error) const
{
    return WriteConnectionString(m_iniPath, s, error);
}

// The connection is closed before the editor runs and again after the test, so it is always left
// closed. s keeps the edited text even when the test fails, and it is saved to gp.ini only after
// it connected. A failed write shows the same box as a failed connection.
void TdmIpHa::EditConnection(QString& s, const ConnectionEditor& edit, QWidget* parent)
{
    QString message;
    d->db.close();
    if (edit(s, parent)) {
        try {
            udm::openConnection(d->db, d->openOptions, s, m_connName, m_programDir);
            QString writeError;
            if (!SaveConnectionString(s, &writeError))
                throw vln::db::DbError(writeError);
            d->settingsConnStr = s;
            d->db.close();
        } catch (const std::exception& e) {
            d->db.close();
            message = vln::failureText(QString::fromUtf8("네트워크 오류발생 : 서버연결에 실패 하였습니다!!"),
                                       vln::db::errorText(e));
        }
    }
    if (!message.isEmpty())
        vln::showMessage(QString::fromUtf8("DATABASE 서버 설정"), vln::MsgIcon::Error, message);
}

bool TdmIpHa::ConnectDatabase(const QString& s)
{
    // An open connection returns true at once, skipping the schema check and the give-backs.
    if (d->db.isOpen())
        return true;
    try {
        // An empty string from an unreadable gp.ini fails with the reading error instead of being
        // opened.
        if (s.isEmpty() && !d->settingsError.isEmpty())
            throw vln::db::DbError(d->settingsError);
        udm::openConnection(d->db, d->openOptions, s, m_connName, m_programDir);
    } catch (const std::exception& e) {
        QString error = vln::db::errorText(e);
        // The string of gp.ini: the failure names the setting, so that it can
        // be found and mended.
        if (s == d->settingsConnStr && d->settingsError.isEmpty())
            error += QStringLiteral("\r\n\r\n") + ConnectionSettingText(m_iniPath, s);
        vln::showMessage(QString::fromUtf8("입하등록"), vln::MsgIcon::Information, udm::connectFailureText(error));
        return false;
    }
    // Once per run: a server schema older than this build is slow until
    // vln-dbinit --upgrade has run; the clerk is told (the desk itself never
    // builds indexes, which would hold up the other desks).
    if (!d->schemaChecked) {
        // The flag is set before the check, so a check that throws or warns is not repeated in
        // this run.
        d->schemaChecked = true;
        QString notice;
        try {
            notice = SchemaUpgradeNotice(d->db, s, m_programDir);
        } catch (const std::exception&) {
            // Not known: the work goes on without the notice.
        }
        if (!notice.isEmpty())
            vln::showMessage(udm::kAppTitle, vln::MsgIcon::Warning, notice);
    }
    // Connected again: what could not be given back while the database was
    // unreachable goes back now.
    GiveBackPending();
    return true;
}

bool TdmIpHa::IsConnected() const
{
    return d->db.isOpen();
}

void TdmIpHa::Disconnect()
{
    d->db.close();
}

vln::db::Database& TdmIpHa::Db()
{
    return d->db;
}

void TdmIpHa::RollbackOpenTransaction()
{
    if (IsConnected() && d->db.inTransaction())
        d->db.sql().rollback();
}

namespace {

// IPHAREGMODE/SINGLE exactly as written after its '=': the settings reader trims
// blanks and quotes, but only the text "1" itself switches the mode on.
QString RawSingleValue(const QString& iniPath)
{
    // A missing or unreadable file gives no value, so the mode reads as off.
    QFile f(iniPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    bool inSection = false;
    // The text is decoded as CP949 and split on any line-break style.
    for (const QString& line : vln::fromCp949(f.readAll()).split(lineBreak)) {
        const QString t = line.trimmed();
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        // A header line switches the section. Lines before any header, and lines in any other
        // section, never match.
        if (t.startsWith(QLatin1Char('[')) && close > 0) {
            inSection = t.mid(1, close - 1).trimmed().compare(kSecRegMode, Qt::CaseInsensitive) == 0;
            continue;
        }
        // The key is compared trimmed and case-insensitively, but the value is taken raw after the
        // first '=', so "1 " or a quoted 1 does not count. Lines starting with ';' are skipped,
        // and the first matching key wins.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inSection && eq >= 0 && !t.startsWith(QLatin1Char(';'))
            && line.left(eq).trimmed().compare(kKeySingle, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return {};
}

} // namespace

bool TdmIpHa::ReadSingleMode() const
{
    return RawSingleValue(m_iniPath) == QLatin1String("1");
}

bool TdmIpHa::WriteSingleMode(bool single, QString* error) const
{
    // Writes exactly "1" or "0", the texts ReadSingleMode compares against.
    return vln::IniFile(m_iniPath).writeString(kSecRegMode, kKeySingle,
                                               single ? QStringLiteral("1") : QStringLiteral("0"), error);
}
