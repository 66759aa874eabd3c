/*
 * Starts a throw-away PostgreSQL server with the cluster script under VLN_SOURCE_DIR, in a
 * temporary folder and on a loopback port found free, and later stops, crashes or restarts it with
 * the same script. The script's standard output is taken as the connection string, and the port is
 * parsed from it. Any failure leaves the connection string empty and error() set, and the script's
 * error output is kept when there is some. The server is stopped whenever the folder was made,
 * even if starting it failed.
 */
#include "db/testing/OwnServer.h"

#include "db/ConnectionString.h"

#include <QProcess>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace vln::dbtest {

namespace {

QString clusterScript()
{
    return qEnvironmentVariable("VLN_SOURCE_DIR") + QStringLiteral("/scripts/pg-test-cluster.sh");
}

} // namespace

int freeLoopbackPort()
{
    // Returns 0 when no socket could be made, the same answer as when no port was found.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0)
        return 0;
    // The zeroed address leaves the port at 0, so bind lets the system choose a free port, and
    // getsockname reads back which one it chose.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0
        && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

OwnServer::OwnServer(const QProcessEnvironment& extraEnv)
    : m_dir(std::make_unique<QTemporaryDir>())
{
    const int first = freeLoopbackPort();
    if (!m_dir->isValid() || first == 0) {
        m_error = QStringLiteral("no folder or no free port for a server of its own");
        return;
    }
    QProcess start;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A key in extraEnv replaces the system variable of the same name.
    for (const QString& key : extraEnv.keys())
        env.insert(key, extraEnv.value(key));
    start.setProcessEnvironment(env);
    // The script gets the folder and a span of ports from the free one up to 20 above it, capped
    // at 65535.
    start.start(clusterScript(), {QStringLiteral("start"), m_dir->path(), QString::number(first),
                                  QString::number(std::min(first + 20, 65535))});
    // Waits up to two minutes and counts a timeout, a crash or a nonzero exit as failure.
    if (!start.waitForFinished(120000) || start.exitStatus() != QProcess::NormalExit || start.exitCode() != 0) {
        m_error = QStringLiteral("%1 did not start a server: %2")
                      .arg(clusterScript(), QString::fromLocal8Bit(start.readAllStandardError()));
        return;
    }
    // trimmed() drops the line end that the script prints after the connection string.
    m_connectionString = QString::fromUtf8(start.readAllStandardOutput()).trimmed();
    m_port = vln::db::ConnectionString::parse(m_connectionString).port();
}

OwnServer::~OwnServer()
{
    if (m_dir && m_dir->isValid())
        QProcess::execute(clusterScript(), {QStringLiteral("stop"), m_dir->path()});
}

bool OwnServer::script(const QString& command)
{
    QProcess p;
    // Runs with the system environment, not the extraEnv given when the server was started.
    p.start(clusterScript(), {command, m_dir->path()});
    if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    m_error = QStringLiteral("%1 %2: %3").arg(clusterScript(), command, QString::fromLocal8Bit(p.readAllStandardError()));
    return false;
}

bool OwnServer::crash()
{
    return script(QStringLiteral("crash"));
}

bool OwnServer::restart()
{
    return script(QStringLiteral("restart"));
}

} // namespace vln::dbtest
