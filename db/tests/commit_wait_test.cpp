// A COMMIT's wait, its bound, closing a connection, and the table of commit
// marks under faults of the world: events that read while the answer is on
// its way, an answer arriving as the bound runs out, a server that falls
// silent at close, a table of marks that is missing, nameless or made anew.
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Schema.h"
#include "db/Transaction.h"
#include "db/testing/DbTest.h"
#include "db/testing/Faults.h"

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>

using namespace vln::db;
using vln::dbtest::CommitFault;
using vln::dbtest::PgFaultProxy;

namespace {

class CommitWaitTest : public vln::dbtest::DbTest {
protected:
    bool withDemoData() const override { return false; }

    bool pg() const { return backend() == Backend::PostgreSQL; }

    int sheets(const QString& sheetNo)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM SBBSHEET WHERE SHEET_NO = '%1'").arg(sheetNo)).toInt();
    }

    static void insertSheet(Database& desk, const QString& sheetNo)
    {
        Query(desk, QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO, REMK1) VALUES (:NO, 'r')"))
            .bindText(QStringLiteral(":NO"), sheetNo)
            .exec();
    }

    // A save: a new sheet, then each of `sets` ("COLUMN = value") written
    // over it by a statement of its own, committed.
    static void saveSheet(Database& desk, const QString& sheetNo, const QStringList& sets = {})
    {
        Transaction tx(desk);
        insertSheet(desk, sheetNo);
        for (const QString& set : sets)
            Query(desk, QStringLiteral("UPDATE SBBSHEET SET %1 WHERE SHEET_NO = :NO").arg(set))
                .bindText(QStringLiteral(":NO"), sheetNo)
                .exec();
        tx.commit();
    }

    // The desk writes a new sheet and its next COMMIT meets the fault
    // (PostgreSQL through the proxy, SQLite through the commit hooks): the
    // transaction's mark, empty when the answer arrived after all.
    QString saveMeetingFault(Database& desk, PgFaultProxy* proxy, CommitFault fault, const QString& sheetNo)
    {
        try {
            Transaction tx(desk);
            insertSheet(desk, sheetNo);
            // Only now: a connection's first transaction may have made the
            // table of marks in a short transaction of its own before.
            if (proxy)
                proxy->cutNextCommit(fault);
            else
                vln::dbtest::failNextCommit(desk, fault);
            tx.commit();
            ADD_FAILURE() << "the COMMIT's answer arrived";
        } catch (const CommitUnknown& e) {
            return e.mark();
        }
        return {};
    }

    // The marks refused from now on (a lock that cannot be had, a full disk,
    // a right revoked): every mark's row fails, a new one or one written
    // again, the database's name does not.
    void refuseMarks(bool refuse)
    {
        if (!refuse) {
            if (pg()) {
                exec(QStringLiteral("DROP TRIGGER vln_refuse_mark ON VLN_COMMIT_MARK"));
            } else {
                exec(QStringLiteral("DROP TRIGGER vln_refuse_mark"));
                exec(QStringLiteral("DROP TRIGGER vln_refuse_mark_again"));
            }
            return;
        }
        if (pg()) {
            exec(QStringLiteral("CREATE OR REPLACE FUNCTION vln_refuse_mark() RETURNS trigger LANGUAGE plpgsql AS "
                                "$$ BEGIN RAISE EXCEPTION 'the mark is refused'; END $$"));
            exec(QStringLiteral("CREATE TRIGGER vln_refuse_mark BEFORE INSERT OR UPDATE ON VLN_COMMIT_MARK FOR EACH ROW "
                                "WHEN (NEW.SLOT <> '*') EXECUTE FUNCTION vln_refuse_mark()"));
        } else {
            for (const char* event : {"INSERT", "UPDATE"})
                exec(QStringLiteral("CREATE TRIGGER vln_refuse_mark%1 BEFORE %2 ON VLN_COMMIT_MARK WHEN NEW.SLOT <> '*' "
                                    "BEGIN SELECT RAISE(ABORT, 'the mark is refused'); END")
                         .arg(QLatin1String(qstrcmp(event, "INSERT") == 0 ? "" : "_again"), QLatin1String(event)));
        }
    }
};

// Runs fn on a thread of its own once the proxy holds a COMMIT or its
// answer, after a further delay (the desk waiting meanwhile).
std::thread whenHeld(PgFaultProxy& proxy, int delayMs, std::function<void()> fn)
{
    return std::thread([&proxy, delayMs, fn = std::move(fn)] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (proxy.held() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        fn();
    });
}

// While the answer to a COMMIT is held on the network, the desk's events run
// (its windows repaint) and a timer reads on the desk's own connection, as a
// list that reads its rows from a paint does. None of it may reach the
// connection: each read is refused as "busy", the COMMIT's wait keeps its
// bound, and what the desk is told is what is stored, also when the mark's
// row fails (the transaction is then rolled back, and the connection goes on).
TEST_P(CommitWaitTest, EventsWhileACommitWaitsNeverReachItsConnection)
{
    for (const bool markFails : {false, true}) {
        SCOPED_TRACE(markFails ? "the mark's row fails" : "the mark's row is written");
        const QString sheetNo = markFails ? QStringLiteral("WAIT2") : QStringLiteral("WAIT1");
        std::unique_ptr<PgFaultProxy> proxy;
        Database desk;
        openFaultyDesk(desk, proxy, 5000);
        Query(desk, QStringLiteral("SELECT COUNT(*) FROM SBBSHEET")).scalar(); // prepared already
        if (markFails)
            refuseMarks(true);
        int ran = 0, busy = 0, failed = 0;
        QTimer reader;
        reader.setInterval(20);
        QObject::connect(&reader, &QTimer::timeout, [&] {
            for (const char* read : {"SELECT COUNT(*) FROM SBBSHEET", "SELECT COUNT(*) FROM SBBSHEET WHERE REMK1 = 'r'"}) {
                try {
                    Query(desk, QString::fromLatin1(read)).scalar();
                    ++ran;
                } catch (const DbError& e) {
                    ++(e.isConnectionBusy() ? busy : failed);
                }
            }
        });
        std::thread release;
        bool stored = false;
        QString refusal;
        try {
            Transaction tx(desk);
            insertSheet(desk, sheetNo);
            if (proxy) {
                proxy->cutNextCommit(CommitFault::AnswerHeld);
                release = whenHeld(*proxy, 300, [&] { proxy->releaseHeld(); });
            }
            reader.start();
            tx.commit();
            stored = true;
        } catch (const CommitUnknown& e) {
            ADD_FAILURE() << "the outcome was left open: " << e.message().toStdString();
        } catch (const DbError& e) {
            refusal = e.message();
        }
        reader.stop();
        if (release.joinable())
            release.join();
        EXPECT_EQ(stored, !markFails) << refusal.toStdString();
        EXPECT_EQ(sheets(sheetNo), stored ? 1 : 0);
        EXPECT_EQ(ran, 0);
        EXPECT_EQ(failed, 0);
        if (proxy)
            EXPECT_GT(busy, 0) << "the timer never ran while the desk waited";
        // The connection goes on, outside any transaction.
        EXPECT_FALSE(desk.transactionAborted());
        EXPECT_EQ(Query(desk, QStringLiteral("SELECT COUNT(*) FROM SBBSHEET WHERE SHEET_NO = '%1'").arg(sheetNo)).scalar().toInt(),
                  stored ? 1 : 0);
        if (markFails)
            refuseMarks(false);
    }
}

// The bound on a COMMIT's answer runs out while an event takes its time; the
// answer arrives as it does (inside the event), after it, or never. The desk
// is never told a refusal: the answer tells, or the outcome is unknown and
// the mark settles it as stored or not.
TEST_P(CommitWaitTest, AnAnswerAtTheBoundIsNeverToldAsARefusal)
{
    if (!pg())
        GTEST_SKIP() << "a bound on the COMMIT's answer exists on PostgreSQL only";
    struct Case {
        const char* name;
        CommitFault fault;
        int releaseMs; // after the fault held the COMMIT or its answer; -1: after the COMMIT gave up
        bool stored;
    };
    const Case cases[] = {{"answer at 0.85 s inside a 0.3 s event", CommitFault::AnswerHeld, 850, true},
                          {"answer after the bound", CommitFault::AnswerHeld, -1, true},
                          {"COMMIT held past the bound", CommitFault::Held, -1, false}};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString sheetNo = QStringLiteral("BOUND%1").arg(++i);
        std::unique_ptr<PgFaultProxy> proxy;
        Database desk;
        openFaultyDesk(desk, proxy, 1000);
        // An event from 0.8 s to 1.1 s: the bound runs out while it runs.
        QTimer slow;
        slow.setSingleShot(true);
        QObject::connect(&slow, &QTimer::timeout, [] { QThread::msleep(300); });
        std::thread release;
        QString mark, refusal;
        bool answered = false;
        try {
            Transaction tx(desk);
            insertSheet(desk, sheetNo);
            proxy->cutNextCommit(c.fault);
            if (c.releaseMs >= 0)
                release = whenHeld(*proxy, c.releaseMs - 50, [&] { proxy->releaseHeld(); });
            slow.start(800);
            tx.commit();
            answered = true;
        } catch (const CommitUnknown& e) {
            mark = e.mark();
        } catch (const DbError& e) {
            refusal = e.message();
        }
        if (release.joinable())
            release.join();
        EXPECT_TRUE(refusal.isEmpty()) << "told as a refusal: " << refusal.toStdString();
        if (!answered && refusal.isEmpty())
            EXPECT_EQ(settleCommit(desk, mark, 10000), c.stored ? CommitFate::Committed : CommitFate::NotCommitted);
        else
            EXPECT_TRUE(c.stored) << "told stored";
        EXPECT_TRUE(proxy->deliverEverything());
        EXPECT_EQ(sheets(sheetNo), c.stored ? 1 : 0);
    }
}

// Closing a desk is bounded whatever the server does: its answers held on
// the network, its session's process paused, the table of marks locked by
// another session. The prepared statements are not freed one by one behind
// a statement that gets no answer, and nothing is left half-done on the
// connection (no statement freed in the middle of a pipeline). Undisturbed,
// a desk that read after its last save closes leaving no row of its own.
TEST_P(CommitWaitTest, ClosingIsBoundedAndANormalCloseLeavesNoRow)
{
    enum Fault { None, AnswersHeld, SessionPaused, MarksLocked };
    const std::pair<Fault, const char*> faults[] = {
        {None, "undisturbed"}, {AnswersHeld, "answers held"}, {SessionPaused, "session paused"}, {MarksLocked, "marks locked"}};
    const QString rows = QStringLiteral("SELECT COUNT(*) FROM VLN_COMMIT_MARK");
    int i = 0;
    for (const auto& [fault, name] : faults) {
        SCOPED_TRACE(name);
        if (!pg() && (fault == AnswersHeld || fault == SessionPaused))
            continue; // an SQLite file has neither a network nor a server
        const int before = scalar(rows).toInt();
        std::unique_ptr<PgFaultProxy> proxy;
        auto desk = std::make_unique<Database>();
        openFaultyDesk(*desk, proxy, 5000);
        {
            Transaction tx(*desk);
            insertSheet(*desk, QStringLiteral("CLOSE%1").arg(++i));
            tx.commit();
        }
        qint64 pid = 0; // of the desk's session
        for (int k = 0; k < 5; ++k) { // statements kept prepared on the connection
            Query q(*desk, QStringLiteral("SELECT %1 AS K, %2 AS PID").arg(k).arg(pg() ? QStringLiteral("pg_backend_pid()") : QStringLiteral("0")));
            q.exec();
            if (q.next())
                pid = q.integer(QStringLiteral("PID"));
        }
        {
            // The last statement is a read, its rows read to the end.
            Query read(*desk, QStringLiteral("SELECT SHEET_NO FROM SBBSHEET ORDER BY SHEET_NO"));
            read.exec();
            while (read.next()) {
            }
        }
        Database locker;
        // The fault lasts 8 s, or until the close is over.
        std::atomic<bool> closed{false};
        auto lasting = [&closed] {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
            while (!closed && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        };
        std::thread undo;
        switch (fault) {
        case None:
            break;
        case AnswersHeld:
            proxy->holdEveryAnswer(true);
            undo = std::thread([&] {
                lasting();
                proxy->holdEveryAnswer(false);
            });
            break;
        case SessionPaused:
            if (pid <= 0 || ::kill(pid_t(pid), SIGSTOP) != 0) {
                ADD_FAILURE() << "the session's process cannot be paused here";
                continue;
            }
            undo = std::thread([&lasting, pid] {
                lasting();
                ::kill(pid_t(pid), SIGCONT);
            });
            break;
        case MarksLocked:
            openSecond(locker);
            locker.exec(pg() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"));
            if (pg())
                locker.exec(QStringLiteral("LOCK TABLE VLN_COMMIT_MARK IN ACCESS EXCLUSIVE MODE"));
            break;
        }
        int freedBehind = 0;
        static int* counter = nullptr;
        counter = &freedBehind;
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) {
            if (m.contains(QLatin1String("Unable to free statement")))
                ++*counter;
        });
        QElapsedTimer closing;
        closing.start();
        desk.reset();
        const qint64 ms = closing.elapsed();
        closed = true;
        qInstallMessageHandler(previous);
        if (fault == MarksLocked)
            locker.exec(QStringLiteral("ROLLBACK"));
        if (undo.joinable())
            undo.join();
        EXPECT_LT(ms, 3000) << "closing took " << ms << " ms";
        EXPECT_EQ(freedBehind, 0);
        if (fault == None)
            EXPECT_EQ(scalar(rows).toInt(), before) << "the closed desk's row stayed";
    }
}

// The table of marks, or the database's name in it, is missing (a database
// made before them, an SQLite file of an older build): they are made before
// the first transaction is marked, so when that transaction's COMMIT is lost
// they stay, and the outcome is known: not stored (or stored), also after
// another desk's save and on a new connection.
TEST_P(CommitWaitTest, TheFirstMarkedCommitOnAnOlderDatabaseIsSettled)
{
    const std::pair<const char*, const char*> olders[] = {
        {"without the table", "DROP TABLE VLN_COMMIT_MARK"},
        {"without the name", "DELETE FROM VLN_COMMIT_MARK WHERE SLOT = '*'"}};
    const std::pair<CommitFault, bool> faults[] = {{CommitFault::CommitLost, false}, {CommitFault::AnswerLost, true}};
    int i = 0;
    for (const auto& [older, statement] : olders) {
        for (const auto& [fault, stored] : faults) {
            SCOPED_TRACE(older);
            SCOPED_TRACE(stored ? "stored" : "not stored");
            exec(QString::fromLatin1(statement));
            const QString sheetNo = QStringLiteral("OLD%1").arg(++i);
            std::unique_ptr<PgFaultProxy> proxy;
            Database desk;
            openFaultyDesk(desk, proxy, 3000);
            const QString mark = saveMeetingFault(desk, proxy.get(), fault, sheetNo);
            {
                // Another desk saves meanwhile.
                Database other;
                openSecond(other);
                Transaction tx(other);
                insertSheet(other, sheetNo + QStringLiteral("B"));
                tx.commit();
            }
            const CommitFate fate = stored ? CommitFate::Committed : CommitFate::NotCommitted;
            EXPECT_EQ(settleCommit(desk, mark, 10000), fate);
            Database later;
            openSecond(later);
            EXPECT_EQ(settleCommit(later, mark, 10000), fate);
            EXPECT_EQ(sheets(sheetNo), stored ? 1 : 0);
        }
    }
}

// An administrator makes the table of marks anew (dropped, then the upgrade)
// while a desk stays connected: the desk learns the new name of the database
// with its next transaction, and its lost answers are settled as they are.
TEST_P(CommitWaitTest, ATableOfMarksMadeAnewUnderAConnectedDeskIsLearnedAgain)
{
    std::unique_ptr<PgFaultProxy> proxy;
    Database desk;
    openFaultyDesk(desk, proxy, 3000);
    {
        Transaction tx(desk);
        insertSheet(desk, QStringLiteral("ANEW0"));
        tx.commit();
    }
    const QString name = QStringLiteral("SELECT TOKEN FROM VLN_COMMIT_MARK WHERE SLOT = '*'");
    const QString first = scalar(name).toString();
    exec(QStringLiteral("DROP TABLE VLN_COMMIT_MARK"));
    EXPECT_TRUE(upgradeSchema(db()));
    EXPECT_NE(scalar(name).toString(), first);
    int i = 0;
    for (const auto& [fault, stored] : {std::pair{CommitFault::AnswerLost, true}, std::pair{CommitFault::CommitLost, false}}) {
        SCOPED_TRACE(stored ? "stored" : "not stored");
        const QString sheetNo = QStringLiteral("ANEW%1").arg(++i);
        const QString mark = saveMeetingFault(desk, proxy.get(), fault, sheetNo);
        EXPECT_EQ(settleCommit(desk, mark, 10000), stored ? CommitFate::Committed : CommitFate::NotCommitted);
        EXPECT_EQ(sheets(sheetNo), stored ? 1 : 0);
    }
}

// A window closes the desk's connection from an event (a timer, the window
// closing) while a lost COMMIT is being settled: the server out of reach for
// a moment, or the lost session's process not running, so that it cannot be
// ended at once. The settling still finds the outcome, and the close is
// carried out when it is over, not left waiting to close the connection
// after some later save.
TEST_P(CommitWaitTest, ACloseAskedWhileALostCommitIsSettledIsCarriedOutWhenItEnds)
{
    if (!pg())
        GTEST_SKIP() << "a lost COMMIT is settled by waiting on PostgreSQL only";
    enum Wait { ServerOutOfReach, SessionPausedWhileSettling, SessionPausedWhileReopening };
    const std::pair<Wait, const char*> waits[] = {{ServerOutOfReach, "the server out of reach"},
                                                  {SessionPausedWhileSettling, "the lost session paused, settling"},
                                                  {SessionPausedWhileReopening, "the lost session paused, reopening"}};
    int i = 0;
    for (const auto& [wait, name] : waits) {
        SCOPED_TRACE(name);
        const QString sheetNo = QStringLiteral("SHUT%1").arg(++i);
        std::unique_ptr<PgFaultProxy> proxy;
        Database desk;
        openFaultyDesk(desk, proxy, 1000);
        const qint64 pid = Query(desk, QStringLiteral("SELECT pg_backend_pid()")).scalar().toLongLong();
        const QString mark = saveMeetingFault(desk, proxy.get(), CommitFault::Held, sheetNo);
        std::thread undo;
        if (wait == ServerOutOfReach) {
            proxy->setDown(true);
            undo = std::thread([&proxy] {
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
                proxy->setDown(false);
            });
        } else {
            if (pid <= 0 || ::kill(pid_t(pid), SIGSTOP) != 0) {
                ADD_FAILURE() << "the session's process cannot be paused here";
                continue;
            }
            undo = std::thread([pid] {
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                ::kill(pid_t(pid), SIGCONT);
            });
        }
        int closes = 0;
        QTimer closer;
        closer.setSingleShot(true);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            ++closes;
            desk.close();
        });
        closer.start(100);
        if (wait == SessionPausedWhileReopening) {
            EXPECT_NO_THROW(desk.reopen(5000));
        } else {
            EXPECT_EQ(settleCommit(desk, mark, 10000), CommitFate::NotCommitted);
        }
        undo.join();
        EXPECT_EQ(closes, 1);
        EXPECT_FALSE(desk.isOpen()) << "the close asked for meanwhile was not carried out";
        EXPECT_TRUE(proxy->deliverEverything());
        EXPECT_EQ(sheets(sheetNo), 0);
        // Connected again, the desk saves and stays connected.
        if (!desk.isOpen()) {
            OpenOptions o;
            o.answerTimeoutMs = 1000;
            desk.open(proxy->connectionString(connectionString()), Database::uniqueConnectionName(QStringLiteral("vlntest_again")),
                      QString(), o);
        }
        insertSheet(desk, sheetNo + QStringLiteral("B")); // a statement outside any transaction
        {
            Transaction tx(desk);
            insertSheet(desk, sheetNo + QStringLiteral("C"));
            tx.commit();
        }
        EXPECT_TRUE(desk.isOpen()) << "a later save closed the connection";
        EXPECT_EQ(sheets(sheetNo + QStringLiteral("C")), 1);
    }
}

// A window closes the desk from an event while the server's refusal of a
// COMMIT is on its way (a trigger refuses the mark's row, the answer held on
// the network): the desk is told the refusal, and the close leaves no row of
// the connection in the table of marks, as any close after a refused save.
TEST_P(CommitWaitTest, ACloseAskedWhileARefusedCommitWaitsLeavesNoRow)
{
    if (!pg())
        GTEST_SKIP() << "a COMMIT's answer is awaited with events on PostgreSQL only";
    const QString rows = QStringLiteral("SELECT COUNT(*) FROM VLN_COMMIT_MARK");
    const int before = scalar(rows).toInt();
    std::unique_ptr<PgFaultProxy> proxy;
    auto desk = std::make_unique<Database>();
    openFaultyDesk(*desk, proxy, 5000);
    {
        Transaction tx(*desk);
        insertSheet(*desk, QStringLiteral("REFUSED1"));
        tx.commit();
    }
    EXPECT_EQ(scalar(rows).toInt(), before + 1);
    refuseMarks(true);
    QTimer closer;
    closer.setSingleShot(true);
    QObject::connect(&closer, &QTimer::timeout, [&] { desk->close(); });
    std::thread release;
    QString refusal;
    try {
        Transaction tx(*desk);
        insertSheet(*desk, QStringLiteral("REFUSED2"));
        proxy->cutNextCommit(CommitFault::AnswerHeld);
        release = whenHeld(*proxy, 300, [&] { proxy->releaseHeld(); });
        closer.start(100);
        tx.commit();
        ADD_FAILURE() << "told stored";
    } catch (const CommitUnknown& e) {
        ADD_FAILURE() << "the outcome was left open: " << e.message().toStdString();
    } catch (const DbError& e) {
        refusal = e.message();
    }
    if (release.joinable())
        release.join();
    EXPECT_TRUE(refusal.contains(QLatin1String("the mark is refused"))) << refusal.toStdString();
    EXPECT_FALSE(desk->isOpen());
    desk.reset();
    refuseMarks(false);
    EXPECT_EQ(scalar(rows).toInt(), before) << "the closed desk's row stayed";
    EXPECT_EQ(sheets(QStringLiteral("REFUSED2")), 0);
}

// An event connects the desk (as a window connects before it reads) while
// the desk waits: for a COMMIT's answer, or for the server while a lost
// COMMIT is settled. It is refused as busy before anything is sent, and the
// waiting code goes on with the connection as it was.
TEST_P(CommitWaitTest, AConnectionOpenedFromAnEventWhileTheDeskWaitsIsRefusedAsBusy)
{
    if (!pg())
        GTEST_SKIP() << "a desk waits with events on PostgreSQL only";
    enum Wait { AnswerHeld, SettlingWithTheServerOutOfReach };
    const std::pair<Wait, const char*> waits[] = {{AnswerHeld, "a COMMIT's answer held"},
                                                  {SettlingWithTheServerOutOfReach, "settling, the server out of reach"}};
    int i = 0;
    for (const auto& [wait, name] : waits) {
        SCOPED_TRACE(name);
        const QString sheetNo = QStringLiteral("OPEN%1").arg(++i);
        std::unique_ptr<PgFaultProxy> proxy;
        Database desk;
        openFaultyDesk(desk, proxy, 1000);
        const QString deskName = desk.connectionName();
        QString refusal;
        bool busy = false;
        QTimer opener;
        opener.setSingleShot(true);
        QObject::connect(&opener, &QTimer::timeout, [&] {
            try {
                OpenOptions o;
                o.answerTimeoutMs = 1000;
                desk.open(proxy->connectionString(connectionString()),
                          Database::uniqueConnectionName(QStringLiteral("vlntest_event")), QString(), o);
                refusal = QStringLiteral("opened");
            } catch (const DbError& e) {
                refusal = e.message();
                busy = e.isConnectionBusy();
            }
        });
        std::thread release;
        bool stored = false;
        if (wait == AnswerHeld) {
            try {
                Transaction tx(desk);
                insertSheet(desk, sheetNo);
                proxy->cutNextCommit(CommitFault::AnswerHeld);
                release = whenHeld(*proxy, 300, [&] { proxy->releaseHeld(); });
                opener.start(100);
                tx.commit();
                stored = true;
            } catch (const DbError& e) {
                ADD_FAILURE() << "not told stored: " << e.message().toStdString();
            }
        } else {
            const QString mark = saveMeetingFault(desk, proxy.get(), CommitFault::CommitLost, sheetNo);
            proxy->setDown(true);
            release = std::thread([&proxy] {
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
                proxy->setDown(false);
            });
            opener.start(100);
            EXPECT_EQ(settleCommit(desk, mark, 10000), CommitFate::NotCommitted);
        }
        if (release.joinable())
            release.join();
        EXPECT_TRUE(busy) << "the event's connection was not refused as busy: " << refusal.toStdString();
        EXPECT_EQ(sheets(sheetNo), stored ? 1 : 0);
        EXPECT_TRUE(desk.isOpen());
        EXPECT_EQ(desk.connectionName().toStdString(), deskName.toStdString());
    }
}

// The session forgets its prepared statements (DEALLOCATE ALL, an
// administrator or a pooler resetting it): a save fails once at most, told as
// a failure with nothing stored, and the desk saves again, whether it forgot
// every statement or one of the mark's; never a connection that can no
// longer save.
TEST_P(CommitWaitTest, ASessionThatForgotItsPreparedStatementsSavesAgain)
{
    if (!pg())
        GTEST_SKIP() << "prepared statements of a server session: PostgreSQL";
    Database desk;
    openSecond(desk);
    auto save = [&](const QString& sheetNo) { saveSheet(desk, sheetNo); };
    save(QStringLiteral("FORGOT0"));
    int i = 0;
    for (const char* forget : {"DEALLOCATE ALL", "DEALLOCATE vln_mark_name", "DEALLOCATE vln_mark_write"}) {
        SCOPED_TRACE(forget);
        desk.exec(QString::fromLatin1(forget));
        const QString sheetNo = QStringLiteral("FORGOT%1").arg(++i);
        try {
            save(sheetNo);
        } catch (const DbError& e) {
            // A statement of the transaction (the mark's, the desk's own)
            // forgotten fails it: told, nothing stored, and the next save
            // goes through. BEGIN prepares its own again at once.
            EXPECT_NE(std::string(forget), "DEALLOCATE vln_mark_name") << e.message().toStdString();
            EXPECT_FALSE(e.isConnectionBusy());
            EXPECT_EQ(sheets(sheetNo), 0);
            save(sheetNo);
        }
        EXPECT_EQ(sheets(sheetNo), 1);
    }
}

// The session forgets every prepared statement (DEALLOCATE ALL) while the
// desk keeps several of its own, for a save of several statements and for
// reads: the desk's saves and reads fail once at most between them, whichever
// comes first, never once per statement it kept; what was not told failed is
// stored.
TEST_P(CommitWaitTest, ASessionThatForgotEveryStatementFailsOnceAtMost)
{
    if (!pg())
        GTEST_SKIP() << "prepared statements of a server session: PostgreSQL";
    Database desk;
    openSecond(desk);
    const QStringList columns = {QStringLiteral("CAR_NO = 'c'"), QStringLiteral("DS_AUCT = '0'"), QStringLiteral("DS_HOLD = '0'")};
    auto read = [&] {
        for (const QString& where : columns)
            Query(desk, QStringLiteral("SELECT COUNT(*) FROM SBBSHEET WHERE %1").arg(where)).scalar();
    };
    saveSheet(desk, QStringLiteral("ALL0"), columns);
    read();
    int i = 0;
    for (const bool saveFirst : {true, false}) {
        SCOPED_TRACE(saveFirst ? "a save first" : "a read first");
        desk.exec(QStringLiteral("DEALLOCATE ALL"));
        int failures = 0;
        for (int k = 0; k < 4; ++k) {
            const bool saving = (k % 2 == 0) == saveFirst;
            const QString sheetNo = QStringLiteral("ALL%1").arg(++i);
            try {
                if (saving) {
                    saveSheet(desk, sheetNo, columns);
                    EXPECT_EQ(sheets(sheetNo), 1);
                } else {
                    read();
                }
            } catch (const DbError& e) {
                ++failures;
                EXPECT_FALSE(e.isConnectionBusy());
                EXPECT_EQ(sheets(sheetNo), 0);
            }
        }
        EXPECT_LE(failures, 1);
    }
}

// A desk whose connection the server ended connects again, with reopen() or
// as the program does, with open() on the same connection string: it goes on
// in its row of marks, and its normal close leaves no row behind.
TEST_P(CommitWaitTest, AReconnectionLeavesNoRowOfMarks)
{
    if (!pg())
        GTEST_SKIP() << "a connection that the server ends: PostgreSQL";
    const QString rows = QStringLiteral("SELECT COUNT(*) FROM VLN_COMMIT_MARK");
    const int before = scalar(rows).toInt();
    int i = 0;
    for (const bool withOpen : {false, true}) {
        SCOPED_TRACE(withOpen ? "open()" : "reopen()");
        Database desk;
        openSecond(desk);
        saveSheet(desk, QStringLiteral("AGAIN%1").arg(++i));
        endServerSession(desk.sql());
        EXPECT_THROW(Query(desk, QStringLiteral("SELECT 1")).scalar(), DbError);
        desk.closeIfBroken();
        ASSERT_FALSE(desk.isOpen());
        if (withOpen)
            desk.open(connectionString(), desk.connectionName(), QString());
        else
            desk.reopen();
        saveSheet(desk, QStringLiteral("AGAIN%1").arg(++i));
        desk.close();
        EXPECT_EQ(scalar(rows).toInt(), before);
    }
}

// The table of marks dropped without being made again while a desk's mark
// statements are still to be prepared (a new connection that has only read
// the database's name, or one whose session forgot its statements): the
// desk makes the table again and saves.
TEST_P(CommitWaitTest, ATableOfMarksDroppedBeforeItsStatementsArePreparedIsMadeAgain)
{
    for (const bool forgot : {false, true}) {
        SCOPED_TRACE(forgot ? "statements forgotten" : "new connection");
        Database desk;
        openSecond(desk);
        desk.ensureCommitMarks();
        if (forgot) {
            saveSheet(desk, QStringLiteral("DROPPED0"));
            if (pg())
                desk.exec(QStringLiteral("DEALLOCATE ALL"));
        }
        exec(QStringLiteral("DROP TABLE VLN_COMMIT_MARK"));
        const QString sheetNo = forgot ? QStringLiteral("DROPPED2") : QStringLiteral("DROPPED1");
        try {
            saveSheet(desk, sheetNo);
        } catch (const DbError& e) {
            ADD_FAILURE() << e.message().toStdString();
            continue;
        }
        EXPECT_EQ(sheets(sheetNo), 1);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM VLN_COMMIT_MARK WHERE SLOT = '*'")).toInt(), 1);
    }
}

VLN_DB_TEST_SUITE(CommitWaitTest);

} // namespace
