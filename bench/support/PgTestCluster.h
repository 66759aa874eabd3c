// A throw-away PostgreSQL cluster with fsync on for a benchmark's run
// (--pg-cluster PORT): scripts/pg-test-cluster.sh with VLN_PG_FSYNC=on, in a
// temporary folder of the benchmark's name, stopped again when the object
// goes. The benchmark's target defines VLN_SOURCE_DIR.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vln::bench {

class PgTestCluster {
public:
    explicit PgTestCluster(const QString& benchmark)
        : m_parent(QDir::tempPath() + QStringLiteral("/%1_XXXXXX").arg(benchmark)),
          m_dir(m_parent.filePath(QStringLiteral("pg")))
    {
        // The cluster's folder: the server's own user must reach it.
        QFile::setPermissions(m_parent.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                                   | QFileDevice::ExeGroup | QFileDevice::ExeOther);
    }
    ~PgTestCluster()
    {
        if (m_started)
            QProcess::execute(QStringLiteral("bash"), {script(), QStringLiteral("stop"), m_dir});
    }
    PgTestCluster(const PgTestCluster&) = delete;
    PgTestCluster& operator=(const PgTestCluster&) = delete;

    // Starts the cluster on the port: its connection string, or false with
    // what the script wrote to its error output.
    bool start(int port, QString& conn, QByteArray& error)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VLN_PG_FSYNC"), QStringLiteral("on"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("bash"), {script(), QStringLiteral("start"), m_dir, QString::number(port)});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            error = p.readAllStandardError();
            return false;
        }
        m_started = true;
        conn = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char('\n')).last();
        return true;
    }

    // An immediate stop (a power cut, the out-of-memory killer: what was not
    // on disk is lost) and the start again on the same port; false with the
    // script's error output.
    bool crashAndRestart(QByteArray& error)
    {
        for (const char* command : {"crash", "restart"}) {
            QProcess p;
            p.start(QStringLiteral("bash"), {script(), QString::fromLatin1(command), m_dir});
            if (!p.waitForFinished(120000) || p.exitCode() != 0) {
                error = p.readAllStandardError();
                return false;
            }
        }
        return true;
    }

private:
    static QString script() { return QStringLiteral(VLN_SOURCE_DIR "/scripts/pg-test-cluster.sh"); }

    QTemporaryDir m_parent;
    QString m_dir;
    bool m_started = false;
};

} // namespace vln::bench
