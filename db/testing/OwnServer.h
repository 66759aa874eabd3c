// Test support for PostgreSQL: a throw-away server of the test's own
// (scripts/pg-test-cluster.sh, on a free loopback port), for what a test may
// not do to the shared test server: stop it as a power cut would and start it
// again. Stopped and removed when it goes.
#pragma once
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace vln::dbtest {

class OwnServer {
public:
    // Needs VLN_SOURCE_DIR (the checkout, for the script). extraEnv is added
    // to the script's environment (VLN_PG_FSYNC=on, say). error() says why
    // no server could be started.
    explicit OwnServer(const QProcessEnvironment& extraEnv = {});
    ~OwnServer();
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    // A superuser's connection to its database "vlntest"; empty when it could
    // not be started.
    QString connectionString() const { return m_connectionString; }
    int port() const { return m_port; }
    QString error() const { return m_error; }

    // An immediate stop: the server's processes end at once, without a
    // checkpoint, and what was not on disk is lost, as in a power cut or at
    // the hands of the out-of-memory killer. Then started again as it was.
    // False (error() says why) when either failed.
    bool crash();
    bool restart();

private:
    bool script(const QString& command);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_connectionString, m_error;
    int m_port = 0;
};

// A loopback port that nothing listens on now (0 when none was found).
int freeLoopbackPort();

} // namespace vln::dbtest
