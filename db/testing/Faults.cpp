#include "db/testing/Faults.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace vln::dbtest {

// ---------------------------------------------------------------------------
// SQLite

namespace {

struct LostAnswers {
    int every = 0;
    int commits = 0;
    std::atomic<int> lost{0};
};

int afterCommit(void* p, sqlite3* db, const char* name, int pages)
{
    auto* f = static_cast<LostAnswers*>(p);
    if (pages >= 1000) // what the automatic checkpoint would do
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (f->every > 0 && ++f->commits % f->every == 0) {
        ++f->lost;
        return SQLITE_IOERR; // the statement fails, the commit stays
    }
    return SQLITE_OK;
}

struct NextCommit {
    CommitFault fault = CommitFault::AnswerLost;
    int skip = 0;
    bool armed = false;
    std::function<void()> meanwhile;
};

std::mutex nextMu;
std::map<sqlite3*, NextCommit> nextCommits;

NextCommit* armedFor(sqlite3* db)
{
    auto it = nextCommits.find(db);
    return it != nextCommits.end() && it->second.armed ? &it->second : nullptr;
}

// The write-ahead log hook of failNextCommit: after the commit.
int answerLost(void*, sqlite3* db, const char* name, int pages)
{
    if (pages >= 1000)
        sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    std::function<void()> meanwhile;
    {
        std::lock_guard<std::mutex> g(nextMu);
        NextCommit* n = armedFor(db);
        if (!n || n->fault != CommitFault::AnswerLost)
            return SQLITE_OK;
        if (n->skip-- > 0)
            return SQLITE_OK;
        n->armed = false;
        meanwhile = std::move(n->meanwhile);
    }
    // Committed, the write lock given up: another desk may write now, before
    // this desk hears of its COMMIT.
    if (meanwhile)
        meanwhile();
    return SQLITE_IOERR;
}

// The commit hook of failNextCommit: before the commit; non-zero rolls back.
int commitLost(void* p)
{
    sqlite3* db = static_cast<sqlite3*>(p);
    std::lock_guard<std::mutex> g(nextMu);
    NextCommit* n = armedFor(db);
    if (!n || n->fault != CommitFault::CommitLost)
        return 0;
    if (n->skip-- > 0)
        return 0;
    n->armed = false;
    return 1;
}

sqlite3* sqliteHandle(vln::db::Database& db)
{
    sqlite3* h = vln::db::sqliteHandle(db.sql());
    if (!h)
        throw vln::db::DbError(QStringLiteral("Not an SQLite connection."));
    return h;
}

} // namespace

void failNextCommit(vln::db::Database& db, CommitFault fault, int skip, std::function<void()> meanwhile)
{
    if (fault != CommitFault::AnswerLost && fault != CommitFault::CommitLost)
        throw std::invalid_argument("a network fault has no SQLite counterpart");
    sqlite3* s = sqliteHandle(db);
    {
        std::lock_guard<std::mutex> g(nextMu);
        nextCommits[s] = NextCommit{fault, skip, true, std::move(meanwhile)};
    }
    sqlite3_wal_hook(s, answerLost, nullptr);
    sqlite3_commit_hook(s, commitLost, s);
}

const std::atomic<int>* loseCommitAnswers(vln::db::Database& db, int every)
{
    static std::mutex mu;
    static std::map<sqlite3*, std::unique_ptr<LostAnswers>> hooks;
    sqlite3* s = sqliteHandle(db);
    std::lock_guard<std::mutex> g(mu);
    auto& f = hooks[s];
    f = std::make_unique<LostAnswers>(); // a handle seen before belongs to a closed connection
    f->every = every;
    sqlite3_wal_hook(s, afterCommit, f.get());
    return &f->lost;
}

void damageTables(vln::db::Database& db, const QStringList& tables)
{
    using vln::db::DbError;
    using vln::db::Query;
    Query checkpoint(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    checkpoint.exec();
    if (!checkpoint.next() || checkpoint.integer(0) != 0)
        throw DbError(QStringLiteral("damageTables: another connection is reading; the journal stays"));
    const qint64 pageSize = Query(db, QStringLiteral("PRAGMA page_size")).scalar().toLongLong();
    Query list(db, QStringLiteral("PRAGMA database_list"));
    list.exec();
    QString path;
    while (list.next())
        if (list.text(1) == QLatin1String("main"))
            path = list.text(2);
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        throw DbError(QStringLiteral("damageTables: %1 cannot be written").arg(file.fileName()));
    for (const QString& table : tables) {
        Query root(db, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND UPPER(name) = UPPER(:NAME)"));
        root.bindText(QStringLiteral(":NAME"), table);
        const qint64 page = root.scalar().toLongLong();
        if (page < 2 || !file.seek((page - 1) * pageSize) || file.write(QByteArray(int(pageSize), '\xff')) != pageSize)
            throw DbError(QStringLiteral("damageTables: the table %1 was not damaged").arg(table));
    }
    file.close();
    db.exec(QStringLiteral("PRAGMA user_version = 1"));
}

AnswerHeldWhile::AnswerHeldWhile(vln::db::Database& db, PgFaultProxy* proxy, std::function<void()> meanwhile, int skip)
{
    if (!proxy) {
        failNextCommit(db, CommitFault::AnswerLost, skip, std::move(meanwhile));
        return;
    }
    proxy->cutNextCommit(CommitFault::AnswerHeld, skip);
    m_whileHeld = std::make_unique<QTimer>();
    m_whileHeld->setInterval(50);
    QTimer* timer = m_whileHeld.get();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, proxy, meanwhile = std::move(meanwhile)] {
        if (proxy->held() == 0)
            return; // not yet the held answer
        timer->stop();
        meanwhile();
    });
    timer->start();
}

AnswerHeldWhile::~AnswerHeldWhile() = default;

// ---------------------------------------------------------------------------
// PostgreSQL

namespace {

bool sendAll(int fd, const char* p, size_t n)
{
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w <= 0)
            return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

quint32 be32(const char* p)
{
    quint32 v;
    std::memcpy(&v, p, 4);
    return ntohl(v);
}

} // namespace

struct PgFaultProxy::Impl {
    int listenFd = -1;
    int port = 0;
    int serverPort = 0;
    std::atomic<bool> stop{false}, down{false};
    std::atomic<int> every{0}, seen{0}, cut{0}, generation{0};
    std::mutex faultsMu;
    std::vector<CommitFault> everyFaults{CommitFault::AnswerLost};
    std::atomic<int> faulted[5] = {};
    // One-shot fault: -1 none, else the COMMITs still to let through first.
    std::atomic<int> nextSkip{-1};
    std::atomic<CommitFault> nextFault{CommitFault::AnswerLost};
    std::atomic<bool> downAfter{false};
    std::atomic<int> lateMin{2000}, lateMax{2000};
    std::atomic<int> releases{0}, holding{0}, late{0};
    std::atomic<bool> holdAnswers{false};

    CommitFault count(CommitFault f)
    {
        ++cut;
        ++faulted[int(f)];
        return f;
    }

    // The fault a COMMIT seen meets, if any.
    std::optional<CommitFault> onCommit()
    {
        const int n = ++seen;
        int skip = nextSkip;
        while (skip >= 0) {
            if (nextSkip.compare_exchange_weak(skip, skip - 1)) {
                if (skip > 0)
                    break;
                if (downAfter)
                    down = true;
                return count(nextFault.load());
            }
        }
        const int e = every;
        if (e > 0 && n % e == 0) {
            std::lock_guard<std::mutex> g(faultsMu);
            if (!everyFaults.empty())
                return count(everyFaults[size_t(n / e - 1) % everyFaults.size()]);
        }
        return std::nullopt;
    }
    std::mutex mu;
    std::vector<std::thread> relays;
    std::thread acceptor;

    void acceptLoop()
    {
        while (!stop) {
            pollfd p{listenFd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            // Every socket of the proxy is its own: a desk process started
            // beside it must not hold a connection open that the proxy cuts.
            const int client = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            if (down) {
                ::close(client);
                continue;
            }
            const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(quint16(serverPort));
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                if (server >= 0)
                    ::close(server);
                ::close(client);
                continue;
            }
            std::lock_guard<std::mutex> g(mu);
            relays.emplace_back([this, client, server] { relay(client, server); });
        }
    }

    bool goOn(int gen) const { return !stop && !down && generation == gen; }

    // Reads what the server sends for up to ms (or until it closes): passed to
    // the client while it listens, else dropped. False when the server closed.
    bool drainServer(int server, int& client, int ms, std::string* keep = nullptr)
    {
        char chunk[65536];
        pollfd p{server, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0)
            return true;
        const ssize_t r = ::recv(server, chunk, sizeof chunk, 0);
        if (r <= 0)
            return false;
        if (keep) {
            keep->append(chunk, size_t(r));
        } else if (client >= 0 && !sendAll(client, chunk, size_t(r))) {
            ::close(client);
            client = -1;
        }
        return true;
    }

    // The client is gone: the server gets what is left and answers nobody.
    void finishWithoutClient(int server)
    {
        int none = -1;
        ::shutdown(server, SHUT_WR);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!stop && std::chrono::steady_clock::now() < until && drainServer(server, none, 50)) {
        }
    }

    static bool isCommitText(QString q)
    {
        q = q.remove(QChar(0)).trimmed();
        if (q.endsWith(QLatin1Char(';')))
            q.chop(1);
        q = q.trimmed().toUpper();
        return q == QLatin1String("COMMIT") || q == QLatin1String("END");
    }

    void relay(int client, int server, bool startup = true)
    {
        const int gen = generation;
        std::string buf; // from the client, not yet passed on
        std::string answers; // from the server, held (holdAnswers)
        char chunk[65536];
        for (;;) {
            if (!goOn(gen))
                break;
            if (!answers.empty() && !holdAnswers) {
                if (!sendAll(client, answers.data(), answers.size()))
                    break;
                answers.clear();
            }
            pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            if (::poll(p, 2, 50) <= 0)
                continue;
            if (p[1].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t r = ::recv(server, chunk, sizeof chunk, 0);
                if (r <= 0)
                    break;
                if (holdAnswers || !answers.empty())
                    answers.append(chunk, size_t(r));
                else if (!sendAll(client, chunk, size_t(r)))
                    break;
            }
            if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t r = ::recv(client, chunk, sizeof chunk, 0);
            if (r <= 0)
                break;
            buf.append(chunk, size_t(r));
            // Whole messages only: the startup messages carry no type byte.
            std::optional<CommitFault> fault;
            bool ok = true;
            for (;;) {
                size_t total = 0;
                if (startup) {
                    if (buf.size() < 8)
                        break;
                    total = be32(buf.data());
                } else {
                    if (buf.size() < 5)
                        break;
                    total = 1 + size_t(be32(buf.data() + 1));
                }
                if (total < 4 || buf.size() < total)
                    break;
                size_t unit = total; // the COMMIT's messages, when this is one
                if (!startup && buf[0] == 'Q') {
                    if (isCommitText(QString::fromUtf8(buf.data() + 5, int(total - 5))))
                        fault = onCommit();
                } else if (!startup && buf[0] == 'P') {
                    // The extended protocol (a pipeline): Parse of a COMMIT,
                    // its Bind, Execute and the rest up to the Sync.
                    const size_t name = buf.find('\0', 5);
                    const size_t text = name == std::string::npos ? std::string::npos : buf.find('\0', name + 1);
                    if (text != std::string::npos && text < total
                        && isCommitText(QString::fromUtf8(buf.data() + name + 1, int(text - name - 1)))) {
                        bool synced = false;
                        while (!synced && unit + 5 <= buf.size()) {
                            const size_t next = 1 + size_t(be32(buf.data() + unit + 1));
                            if (unit + next > buf.size())
                                break;
                            synced = buf[unit] == 'S';
                            unit += next;
                        }
                        if (!synced)
                            break; // the rest of the COMMIT is still on its way
                        fault = onCommit();
                    }
                }
                if (fault) {
                    const std::string commit = buf.substr(0, unit);
                    buf.erase(0, unit);
                    afterFault(*fault, commit, client, server, gen);
                    client = -1;
                    server = -1;
                    break;
                }
                if (!sendAll(server, buf.data(), total)) {
                    ok = false;
                    break;
                }
                if (startup) {
                    const quint32 code = be32(buf.data() + 4);
                    // SSL, GSS encryption and cancel requests precede the startup message.
                    startup = code == 80877103u || code == 80877104u || code == 80877102u;
                }
                buf.erase(0, total);
            }
            if (!ok || fault)
                break;
        }
        if (client >= 0)
            ::close(client);
        if (server >= 0)
            ::close(server);
    }

    // A COMMIT met a fault; closes both sockets in the end.
    void afterFault(CommitFault fault, const std::string& commit, int client, int server, int gen)
    {
        switch (fault) {
        case CommitFault::AnswerLost:
            // The COMMIT reaches the server, its answer never reaches the client.
            ::close(client);
            client = -1;
            sendAll(server, commit.data(), commit.size());
            finishWithoutClient(server);
            break;
        case CommitFault::CommitLost:
            ::close(client);
            client = -1;
            break;
        case CommitFault::Late: {
            ::close(client);
            client = -1;
            ++late;
            const int lo = lateMin, hi = std::max(lateMin.load(), lateMax.load());
            const auto at = std::chrono::steady_clock::now() +
                            std::chrono::milliseconds(lo + (hi > lo ? QRandomGenerator::global()->bounded(hi - lo + 1) : 0));
            bool open = true;
            while (open && !stop && std::chrono::steady_clock::now() < at)
                open = drainServer(server, client, 20);
            if (open && !stop)
                sendAll(server, commit.data(), commit.size());
            --late;
            if (open && !stop)
                finishWithoutClient(server);
            break;
        }
        case CommitFault::Held:
        case CommitFault::AnswerHeld: {
            // The client waits on its connection, nothing reaches it.
            const bool answer = fault == CommitFault::AnswerHeld;
            const int release = releases;
            std::string answerHeld;
            bool open = !answer || sendAll(server, commit.data(), commit.size());
            // An answer counts as held once the server has given it: the
            // COMMIT has taken effect by then.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (answer && open && !stop && answerHeld.empty() && std::chrono::steady_clock::now() < until)
                open = drainServer(server, client, 20, &answerHeld);
            ++holding;
            while (open && !stop && generation == gen && releases == release)
                open = drainServer(server, client, 20, &answerHeld);
            --holding;
            if (open && !stop && generation == gen) {
                if (answer) {
                    if (!sendAll(client, answerHeld.data(), answerHeld.size()))
                        break;
                } else {
                    sendAll(server, commit.data(), commit.size());
                }
                relay(client, server, false); // goes on with the connection
                return;
            }
            break;
        }
        }
        if (client >= 0)
            ::close(client);
        ::close(server);
    }
};

PgFaultProxy::PgFaultProxy(int serverPort, int firstPort)
    : d(std::make_unique<Impl>())
{
    d->serverPort = serverPort;
    for (int port = firstPort; port <= firstPort + 8 && d->port == 0; ++port) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 64) == 0) {
            d->listenFd = fd;
            d->port = port;
        } else {
            ::close(fd);
        }
    }
    if (d->port == 0)
        throw std::runtime_error("no free port for the proxy");
    d->acceptor = std::thread([this] { d->acceptLoop(); });
}

PgFaultProxy::~PgFaultProxy()
{
    d->stop = true;
    d->acceptor.join();
    std::vector<std::thread> relays;
    {
        std::lock_guard<std::mutex> g(d->mu);
        relays.swap(d->relays);
    }
    for (std::thread& t : relays)
        t.join();
    ::close(d->listenFd);
}

int PgFaultProxy::port() const
{
    return d->port;
}

QString PgFaultProxy::connectionString(const QString& base) const
{
    QString s = base;
    static const QRegularExpression source(QStringLiteral("(Data Source=[^:;/]+):\\d+"),
                                           QRegularExpression::CaseInsensitiveOption);
    return s.replace(source, QStringLiteral("\\1:%1").arg(d->port));
}

PgFaultProxy::PgFaultProxy(const QString& serverConnection, int defaultFirstPort)
    : PgFaultProxy(serverPortOf(serverConnection), qEnvironmentVariableIntValue("VLN_TEST_PROXY_PORT") > 0
                                                       ? qEnvironmentVariableIntValue("VLN_TEST_PROXY_PORT")
                                                       : defaultFirstPort)
{
}

int PgFaultProxy::serverPortOf(const QString& connectionString)
{
    static const QRegularExpression source(QStringLiteral("Data Source=[^:;/]+:(\\d+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    const auto m = source.match(connectionString);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

void PgFaultProxy::cutAfterCommit(int every)
{
    faultEveryCommit({CommitFault::AnswerLost}, every);
}

void PgFaultProxy::faultEveryCommit(std::vector<CommitFault> faults, int every)
{
    {
        std::lock_guard<std::mutex> g(d->faultsMu);
        d->everyFaults = std::move(faults);
    }
    d->every = every;
}

void PgFaultProxy::cutNextCommit(CommitFault fault, int skip, bool downAfter)
{
    d->nextFault = fault;
    d->downAfter = downAfter;
    d->nextSkip = skip;
}

void PgFaultProxy::setLateDelay(int minMs, int maxMs)
{
    d->lateMin = std::max(minMs, 0);
    d->lateMax = std::max(maxMs, minMs);
}

void PgFaultProxy::releaseHeld()
{
    ++d->releases;
}

int PgFaultProxy::held() const
{
    return d->holding;
}

int PgFaultProxy::lateInFlight() const
{
    return d->late;
}

bool PgFaultProxy::deliverEverything(int timeoutMs)
{
    releaseHeld();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (held() > 0 || lateInFlight() > 0) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return true;
}

void PgFaultProxy::holdEveryAnswer(bool hold)
{
    d->holdAnswers = hold;
}

void PgFaultProxy::setDown(bool down)
{
    d->down = down;
}

void PgFaultProxy::dropAll()
{
    ++d->generation;
}

int PgFaultProxy::commitsSeen() const
{
    return d->seen;
}

int PgFaultProxy::commitsCut() const
{
    return d->cut;
}

int PgFaultProxy::commitsFaulted(CommitFault fault) const
{
    return d->faulted[int(fault)];
}

} // namespace vln::dbtest
