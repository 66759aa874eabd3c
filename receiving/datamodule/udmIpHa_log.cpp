// Arrival log of the data module: one line per event, one file per market,
// workstation and day, under <root>/AuctLog/.
#include "receiving/datamodule/udmIpHa.h"

#include "platform/Cp949.h"
#include "platform/IniFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr int kMaxLineBytes = 4095;
}

QString TdmIpHa::ConfiguredLogRoot() const
{
    const QString root = vln::IniFile(m_iniPath).readString(QStringLiteral("AUCTLOG"), QStringLiteral("ROOTDIR")).trimmed();
    if (root.isEmpty())
        return m_programDir;
    // Relative to the program's folder, whatever the current folder is.
    return QDir::cleanPath(QDir(m_programDir).absoluteFilePath(root));
}

QString TdmIpHa::LastIpOctet(const QString& ip)
{
    QString r;
    for (int i = ip.size() - 1; i >= 0; --i) {
        if (ip.at(i) == QLatin1Char('.') || r.size() > 3)
            break;
        r += ip.at(i);
    }
    if (r.isEmpty() || r.size() > 3)
        r = QStringLiteral("XXX");
    return r;
}

void TdmIpHa::InitLogIdentity()
{
    if (!LocalIP.isEmpty())
        return;
    QString ip, host;
    if (GetLocalIPAndHost(ip, host) && !ip.trimmed().isEmpty()) {
        LocalIP = ip;
        LocalHostName = host;
        LocalIPOctet = LastIpOctet(ip.trimmed());
    } else {
        LocalIP = QStringLiteral("XXX");
        LocalHostName = host;
        LocalIPOctet = QStringLiteral("XXX");
    }
}

void TdmIpHa::WriteLog(const QString& text)
{
    const QDateTime now = QDateTime::currentDateTime();
    if (LogRootDir.trimmed().isEmpty()) {
        LogRootDir = ConfiguredLogRoot();
        if (!LogRootDir.endsWith(QLatin1Char('/')))
            LogRootDir += QLatin1Char('/');
        QDir().mkpath(LogRootDir + QStringLiteral("AuctLog"));
        if (LocalIPOctet.isEmpty())
            InitLogIdentity();
    }
    LogFilePath = LogRootDir + QStringLiteral("AuctLog/")
        + QStringLiteral("VLNIPHA%1_%2_%3.log")
              .arg(PlaceNo)
              .arg(LocalIPOctet, now.toString(QStringLiteral("yyMMdd")));

    QByteArray line = now.toString(QStringLiteral("[HH:mm:ss(zzz)]")).toLatin1();
    line += vln::toCp949(text);
    line += "\r\n";
    if (line.size() > kMaxLineBytes)
        line.truncate(kMaxLineBytes);

    const QByteArray path = QFile::encodeName(LogFilePath);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // One write per line, so that two runs appending to the same file never mix lines.
    [[maybe_unused]] const ssize_t n = ::write(fd, line.constData(), size_t(line.size()));
    ::close(fd);
}
