// vln_save_desk: a registration desk in a process of its own, saving sheets as
// a clerk does (market 1, the demo code tables).
//
//   vln_save_desk resave <connection string> <folder> <rounds> <seed> <sheet>...
//       each round picks one of the sheets, loads it (F2), changes the quantity
//       of one line and saves (F5); refused because another desk saved first,
//       it loads the sheet again and repeats the change. Prints
//       "saved <n> refused <n> failed <n>".
//   vln_save_desk probe <connection string> <folder> <desk> <sheets> <lose-every> <check-ms> [<answer-ms> [<slow-every>]]
//       registers <sheets> new sheets of 1 to 14 lines (CAR_NO "P<desk>-<i>"),
//       each then changed once and saved again, pressing F5 again after a
//       failure as a clerk would, and after an unknown outcome looking the
//       sheet up by its number first. SQLite: every <lose-every>-th COMMIT loses
//       its answer (0: none). Prints for each sheet "ok <car> <sheet> <total>"
//       (the quantity total last reported saved) or "gaveup <car>", then
//       "outcomes <saved> <failed> <refused> <unknown> <answers lost>".
//       <answer-ms>: the longest wait for a COMMIT's answer (15000 if not given).
//       Every COMMIT whose answer was lost is printed as "commit <identity>
//       <told>" (told: 1 stored, 0 not stored, -1 not found out), each time
//       the desk takes it for something.
//       With <slow-every> the desk runs events while it waits for the
//       database, as its window would (WaitEvents below: reads on its own
//       connection, every <slow-every>-th save's COMMIT a slow event, 0:
//       none), and every save's transaction writes a row of its own into
//       VLN_PROBE_SAVE (which the caller makes) right before its COMMIT: it
//       is printed as "save <id> <told> <code> <last line of the text told>"
//       once the save is over, and as "save <id> <told>" when a later save
//       settles it; after each save with a COMMIT and at the end "reads <n>
//       <in a COMMIT's wait> <ran> <refused as busy> <failed otherwise> <slow
//       events> <text of the first failed>" (the counts so far).
//   vln_save_desk writer <connection string> <folder> <seed> <lose-every> <answer-ms> [<slow-every>]
//       a second desk on the probe desks' sheets: until the file "stop" exists
//       in <folder>, loads one of the day's sheets whose vehicle begins with
//       "P", changes the freight of one line and saves (again after a refusal
//       or a failure, from a new load); SQLite: <lose-every> as for probe.
//       Prints "commit ..." as above, then "writer <saved> <failed> <refused>
//       <unknown>"; <slow-every> as for probe (its "save" lines before, its
//       "reads" line after).
//   vln_save_desk change <connection string> <folder> <sheet> <line> <quantity>
//       loads the sheet, sets the quantity of the line with that number and
//       saves; prints the result code.
//   vln_save_desk addline <connection string> <folder> <sheet> <quantity>
//       loads the sheet, adds a line of that quantity and saves; prints the
//       result code and the new line's number.
#include "DeskSheet.h"

#include "db/Database.h"
#include "db/Query.h"
#include "db/testing/Faults.h"
#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

namespace {

using desksheet::Sheet;

void print(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The COMMITs of a save whose answer was lost, with what the desk took them for.
void printLostCommits(const TSaveOutcome& o)
{
    for (const TLostCommit& c : o.lostCommits)
        print(QStringLiteral("commit %1 %2").arg(c.commit).arg(c.told));
}

// Events that the desk's window runs while the desk waits for the database.
// The layer processes the thread's events during a COMMIT's wait, while it
// connects again and while it settles a lost answer; the desk runs no event
// loop of its own, so each of these events runs inside such a wait. Every 50
// to 100 ms a repaint reads a page of the producer list on the desk's own
// connection; at every slowEvery-th save's COMMIT an event is slow: it takes
// about what is left of the answer bound (up to a fifth of the bound less or
// more), so that the answer arrives while it runs and the bound runs out
// during it or right after.
class WaitEvents {
public:
    WaitEvents(TdmIpHa& dm, int answerMs, int slowEvery, quint32 seed)
        : m_dm(dm), m_answerMs(answerMs), m_slowEvery(slowEvery), m_rng(seed)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { fire(); });
        m_timer.start(interval());
    }
    // A save's COMMIT is about to leave, and is over.
    void commitLeaving()
    {
        m_commitLeft.start();
        m_slowDue = m_slowEvery > 0 && ++m_commits % m_slowEvery == 0;
    }
    void commitOver() { m_slowDue = false; }
    void print() const
    {
        ::print(QStringLiteral("reads %1 %2 %3 %4 %5 %6 %7")
                    .arg(m_reads)
                    .arg(m_inCommit)
                    .arg(m_ran)
                    .arg(m_busy)
                    .arg(m_failed)
                    .arg(m_slow)
                    .arg(m_firstFailure));
    }

private:
    int interval() { return int(m_rng.bounded(50u, 101u)); }
    void fire()
    {
        m_timer.setInterval(interval());
        vln::db::Database& db = m_dm.Db();
        if (!db.isOpen())
            return; // a list without its connection shows nothing
        // Inside a transaction the only wait is the one for its COMMIT's answer.
        const bool inCommit = db.inTransaction();
        if (inCommit && m_slowDue) {
            m_slowDue = false;
            const qint64 spread = m_answerMs / 5;
            const qint64 ms = m_answerMs - m_commitLeft.elapsed() - spread + qint64(m_rng.bounded(quint32(2 * spread + 1)));
            QThread::msleep(ulong(std::max<qint64>(ms, 0)));
            ++m_slow;
        }
        ++m_reads;
        m_inCommit += inCommit ? 1 : 0;
        try {
            m_dm.LoadProducersOfShipper(QStringLiteral("100001"));
            ++m_ran;
        } catch (const std::exception& e) {
            const auto* db = dynamic_cast<const vln::db::DbError*>(&e);
            if (db && db->isConnectionBusy()) {
                ++m_busy;
            } else if (++m_failed == 1) {
                m_firstFailure = vln::db::errorText(e).simplified();
            }
        }
    }

    TdmIpHa& m_dm;
    const int m_answerMs, m_slowEvery;
    QRandomGenerator m_rng;
    QTimer m_timer;
    QElapsedTimer m_commitLeft;
    int m_commits = 0;
    bool m_slowDue = false;
    int m_reads = 0, m_inCommit = 0, m_ran = 0, m_busy = 0, m_failed = 0, m_slow = 0;
    QString m_firstFailure; // the text of the first read that failed otherwise
};

// Every save's COMMIT, told against stored: the save's transaction writes a
// row of its own into VLN_PROBE_SAVE right before its COMMIT, so that the row
// is stored exactly when the transaction is, whatever the desk is told (also
// where the layer gives no identity: a COMMIT told failed).
class SaveRows {
public:
    SaveRows(TdmIpHa& dm, int desk, WaitEvents& events) : m_dm(dm), m_desk(desk), m_events(events) {}

    // The save about to run writes its row before its COMMIT.
    void attach(TSheetSave& saver)
    {
        m_running.clear();
        saver.beforeStatement = [this](int, const QString& step) {
            if (step != QLatin1String("COMMIT"))
                return;
            m_running = QStringLiteral("%1-%2").arg(m_desk).arg(++m_count);
            vln::db::Query q(m_dm.Db(), QStringLiteral("INSERT INTO VLN_PROBE_SAVE (ID) VALUES (:ID)"));
            q.bindText(QStringLiteral(":ID"), m_running);
            q.exec();
            m_events.commitLeaving();
        };
    }
    // The save is over: what it told of its own COMMIT, and of an earlier
    // one it settled.
    void told(const TSaveOutcome& o)
    {
        m_events.commitOver();
        for (const TLostCommit& c : o.lostCommits) {
            const auto it = m_unsettled.find(c.commit);
            if (it != m_unsettled.end() && c.told >= 0) {
                ::print(QStringLiteral("save %1 %2").arg(it->second).arg(c.told));
                m_unsettled.erase(it);
            }
        }
        if (m_running.isEmpty())
            return; // no COMMIT of its own
        const int code = o.result.Code;
        const int told = code == CM_OK ? 1 : code == CM_OUTCOME_UNKNOWN ? -1 : 0;
        if (told < 0)
            m_unsettled[o.unsettled.commit] = m_running;
        const QStringList lines = o.result.Message.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts);
        ::print(QStringLiteral("save %1 %2 %3 %4").arg(m_running).arg(told).arg(code).arg(lines.isEmpty() ? QString() : lines.last().trimmed()));
        m_events.print(); // the counts so far, should the desk be killed
    }

private:
    TdmIpHa& m_dm;
    const int m_desk;
    WaitEvents& m_events;
    int m_count = 0;
    QString m_running;                      // the running save's row
    std::map<QString, QString> m_unsettled; // an unknown outcome's identity -> its row
};

// F5 as the form's save stage does it: whether the day is closed first (which
// connects again when the connection was lost; nullopt when that failed),
// then the save; the COMMITs whose answer was lost are printed, and with rows
// what the save told of its own COMMIT.
std::optional<TSaveOutcome> saveOnce(TdmIpHa& dm, Sheet& s, SaveRows* rows)
{
    if (dm.IsDayClosed(dm.WorkDate, dm.PlaceCd()).failed()) {
        QThread::msleep(100);
        return std::nullopt;
    }
    TSheetSave saver(dm);
    if (rows)
        rows->attach(saver);
    TSaveOutcome o = desksheet::save(dm, s, &saver);
    printLostCommits(o);
    if (rows)
        rows->told(o);
    return o;
}

// F2 (the connection may be gone: the next action connects again).
bool lookUp(TdmIpHa& dm, const QString& no, Sheet& s)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        try {
            if (dm.ConnectDatabase(dm.ConnStr))
                return desksheet::load(dm, no, dm.WorkDate, s);
        } catch (const std::exception&) {
            dm.Disconnect();
        }
        QThread::msleep(100);
    }
    return false;
}

int changeLine(TdmIpHa& dm, const QString& no, int lineNo, int qty)
{
    Sheet s;
    if (!desksheet::load(dm, no, dm.WorkDate, s)) {
        print(QString::number(CM_SHEET_GONE));
        return 0;
    }
    for (int r = 0; r < s.rows.count(); ++r) {
        if (s.rows.trimmed(r, colOrderSeq).toInt() == lineNo) {
            s.rows.setText(r, colQty, QString::number(qty));
            s.rows.setEdited(r, true);
        }
    }
    const TSaveOutcome o = desksheet::save(dm, s);
    if (o.result.Code != CM_OK)
        std::fprintf(stderr, "%s\n", o.result.Message.toUtf8().constData());
    print(QString::number(o.result.Code));
    return 0;
}

int addLine(TdmIpHa& dm, const QString& no, int qty)
{
    Sheet s;
    if (!desksheet::load(dm, no, dm.WorkDate, s)) {
        print(QString::number(CM_SHEET_GONE));
        return 0;
    }
    const int r = desksheet::addLine(s.rows, qty);
    const TSaveOutcome o = desksheet::save(dm, s);
    if (o.result.Code != CM_OK)
        std::fprintf(stderr, "%s\n", o.result.Message.toUtf8().constData());
    print(QStringLiteral("%1 %2").arg(o.result.Code).arg(s.rows.trimmed(r, colOrderSeq)));
    return 0;
}

int writer(TdmIpHa& dm, const QString& folder, quint32 seed, SaveRows* rows)
{
    QRandomGenerator rng(seed);
    int saved = 0, failed = 0, refused = 0, unknown = 0;
    const QString stop = QDir(folder).filePath(QStringLiteral("stop"));
    while (!QFile::exists(stop)) {
        QStringList sheets;
        try {
            if (dm.ConnectDatabase(dm.ConnStr)) {
                vln::db::Query q(dm.Db(), QStringLiteral("SELECT SHEET_NO FROM SBBSHEET WHERE CAR_NO >= 'P' AND CAR_NO < 'Q' "
                                                         "AND SHEET_NO >= :FROM AND SHEET_NO < :TO"));
                q.bindText(QStringLiteral(":FROM"), dm.WorkDate).bindText(QStringLiteral(":TO"), dm.WorkDate + QLatin1Char('A'));
                q.exec();
                while (q.next())
                    sheets << q.text(0);
            }
        } catch (const std::exception&) {
            dm.Disconnect();
        }
        if (sheets.isEmpty()) {
            QThread::msleep(50);
            continue;
        }
        const QString no = sheets[int(rng.bounded(quint32(sheets.size())))];
        const int freight = int(rng.bounded(1u, 500u)) * 10;
        for (int attempt = 0; attempt < 5 && !QFile::exists(stop); ++attempt) {
            Sheet s;
            if (!lookUp(dm, no, s) || s.rows.count() == 0)
                break;
            const int r = int(rng.bounded(quint32(s.rows.count())));
            if (s.rows.trimmed(r, colOrderSeq).isEmpty())
                break;
            s.rows.setText(r, colFreight, QString::number(freight));
            s.rows.setEdited(r, true);
            const std::optional<TSaveOutcome> o = saveOnce(dm, s, rows);
            const int code = o ? o->result.Code : CM_ERROR;
            if (code == CM_OK || code == CM_UNCHANGED) {
                ++saved;
                break;
            }
            if (code == CM_SHEET_CHANGED)
                ++refused;
            else if (code == CM_OUTCOME_UNKNOWN)
                ++unknown;
            else
                ++failed;
            // Loaded again next time; a save of unknown outcome is looked
            // up by loading the sheet, as the probe's desks do.
        }
    }
    print(QStringLiteral("writer %1 %2 %3 %4").arg(saved).arg(failed).arg(refused).arg(unknown));
    return 0;
}

std::unique_ptr<TdmIpHa> openDesk(const QString& conn, const QString& folder, int commitCheckMs, int answerWaitMs)
{
    TdmIpHa::Options o;
    o.iniPath = folder + QStringLiteral("/gp.ini");
    o.programDir = folder;
    o.commitCheckMs = commitCheckMs;
    o.answerWaitMs = answerWaitMs;
    auto dm = std::make_unique<TdmIpHa>(o);
    dm->ConnStr = conn;
    dm->PlaceNo = 1;
    dm->PlaceCode = QStringLiteral("1");
    dm->WorkDate = QStringLiteral("20240105");
    if (!dm->ConnectDatabase(conn) || !dm->LoadBaseCodes())
        return nullptr;
    return dm;
}

int resave(TdmIpHa& dm, int rounds, quint32 seed, const QStringList& sheets)
{
    QRandomGenerator rng(seed);
    int saved = 0, refused = 0, failed = 0;
    for (int round = 0; round < rounds; ++round) {
        const QString no = sheets[int(rng.bounded(quint32(sheets.size())))];
        const int qty = int(rng.bounded(1u, 60u));
        for (int attempt = 0; attempt < 50; ++attempt) {
            Sheet s;
            if (!desksheet::load(dm, no, dm.WorkDate, s) || s.rows.count() == 0) {
                ++failed;
                break;
            }
            const int r = int(rng.bounded(quint32(s.rows.count())));
            s.rows.setText(r, colQty, QString::number(qty));
            s.rows.setEdited(r, true);
            QThread::msleep(rng.bounded(30u)); // the clerk types
            const TSaveOutcome o = desksheet::save(dm, s);
            if (o.result.Code == CM_OK || o.result.Code == CM_UNCHANGED) {
                ++saved;
                break;
            }
            if (o.result.Code == CM_SHEET_CHANGED) {
                ++refused;
                continue;
            }
            std::fprintf(stderr, "%s\n", o.result.Message.toUtf8().constData());
            ++failed;
            break;
        }
    }
    print(QStringLiteral("saved %1 refused %2 failed %3").arg(saved).arg(refused).arg(failed));
    return 0;
}

int probe(TdmIpHa& dm, int desk, int sheets, const std::atomic<int>* lostAnswers, SaveRows* rows)
{
    QRandomGenerator rng(quint32(desk) * 7919u + 17u);
    int saved = 0, failed = 0, refused = 0, unknown = 0;
    // F5 until the save goes through (at most a few times); an unknown outcome
    // is looked up by the sheet's number (F2) before anything else.
    auto pressF5 = [&](Sheet& s, const QString& car) {
        for (int attempt = 0; attempt < 8; ++attempt) {
            const std::optional<TSaveOutcome> outcome = saveOnce(dm, s, rows);
            if (!outcome) {
                ++failed;
                continue;
            }
            const TSaveOutcome& o = *outcome;
            switch (o.result.Code) {
            case CM_OK:
            case CM_UNCHANGED:
                ++saved;
                return true;
            case CM_SHEET_CHANGED:
                ++refused;
                break;
            case CM_OUTCOME_UNKNOWN:
                ++unknown;
                break;
            default:
                ++failed;
                continue; // F5 again
            }
            // F2 on the number: found with this vehicle, the clerk's change is
            // typed again when it is not there; not found, the sheet is typed
            // again as a new one.
            Sheet stored;
            const bool found = lookUp(dm, s.h.sheetNo, stored) && stored.h.carNo == car;
            if (!found) {
                s.h.sheetNo.clear();
                s.h.inWareNo.clear();
                s.stamp = TSheetStamp{};
                for (int r = 0; r < s.rows.count(); ++r) {
                    s.rows.setText(r, colOrderSeq, QString());
                    s.rows.setText(r, colSaved, QStringLiteral("0"));
                }
                s.snaps.clear();
                s.mst = TMstPart{};
                continue;
            }
            for (int r = 0; r < stored.rows.count() && r < s.rows.count(); ++r) {
                if (stored.rows.trimmed(r, colQty) != s.rows.trimmed(r, colQty)) {
                    stored.rows.setText(r, colQty, s.rows.trimmed(r, colQty));
                    stored.rows.setEdited(r, true);
                }
            }
            s = stored;
        }
        return false;
    };
    for (int i = 1; i <= sheets; ++i) {
        const QString car = QStringLiteral("P%1-%2").arg(desk).arg(i);
        Sheet s;
        s.h = desksheet::newHeader(dm.WorkDate);
        s.h.carNo = car;
        const int lines = int(rng.bounded(1u, 15u));
        for (int l = 0; l < lines; ++l)
            desksheet::addLine(s.rows, int(rng.bounded(1u, 40u)), l == 0 ? 300 : 0);
        bool ok = pressF5(s, car);
        if (ok) {
            // One change and a re-save.
            const int r = int(rng.bounded(quint32(s.rows.count())));
            s.rows.setText(r, colQty, QString::number(int(rng.bounded(40u, 80u))));
            s.rows.setEdited(r, true);
            ok = pressF5(s, car);
        }
        desksheet::updateTotals(s);
        print(ok ? QStringLiteral("ok %1 %2 %3").arg(car, s.h.sheetNo).arg(s.h.totalQuantity)
                 : QStringLiteral("gaveup %1").arg(car));
    }
    print(QStringLiteral("outcomes %1 %2 %3 %4 %5")
              .arg(saved)
              .arg(failed)
              .arg(refused)
              .arg(unknown)
              .arg(lostAnswers ? lostAnswers->load() : 0));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    vln::setMessageHandler([](const vln::MsgRequest& r) {
        std::fprintf(stderr, "box: %s\n", r.text.toUtf8().constData());
        return vln::MsgOk;
    });
    const bool isResave = a.size() >= 6 && a[1] == QLatin1String("resave");
    const bool isProbe = a.size() >= 8 && a.size() <= 10 && a[1] == QLatin1String("probe");
    const bool isWriter = (a.size() == 7 || a.size() == 8) && a[1] == QLatin1String("writer");
    const bool isChange = a.size() == 7 && a[1] == QLatin1String("change");
    const bool isAddLine = a.size() == 6 && a[1] == QLatin1String("addline");
    if (!isResave && !isProbe && !isWriter && !isChange && !isAddLine) {
        std::fprintf(stderr, "usage: vln_save_desk resave <conn> <folder> <rounds> <seed> <sheet>...\n"
                             "       vln_save_desk probe <conn> <folder> <desk> <sheets> <lose-every> <check-ms> [<answer-ms> [<slow-every>]]\n"
                             "       vln_save_desk writer <conn> <folder> <seed> <lose-every> <answer-ms> [<slow-every>]\n"
                             "       vln_save_desk change <conn> <folder> <sheet> <line> <quantity>\n"
                             "       vln_save_desk addline <conn> <folder> <sheet> <quantity>\n");
        return 2;
    }
    const int answerMs = isProbe && a.size() >= 9 ? a[8].toInt() : isWriter ? a[6].toInt() : 15000;
    auto dm = openDesk(a[2], a[3], isProbe ? a[7].toInt() : 15000, answerMs);
    if (!dm) {
        std::fprintf(stderr, "cannot open the desk\n");
        return 1;
    }
    if (isResave)
        return resave(*dm, a[4].toInt(), a[5].toUInt(), a.mid(6));
    if (isChange)
        return changeLine(*dm, a[4], a[5].toInt(), a[6].toInt());
    if (isAddLine)
        return addLine(*dm, a[4], a[5].toInt());
    // The events and the rows of every save's COMMIT, when asked for.
    const int desk = a[4].toInt(); // a writer's seed is its number
    const int slowAt = isWriter ? 7 : 9;
    std::unique_ptr<WaitEvents> events;
    std::unique_ptr<SaveRows> rows;
    if (a.size() > slowAt) {
        events = std::make_unique<WaitEvents>(*dm, answerMs, a[slowAt].toInt(), quint32(desk) * 104729u + 7u);
        rows = std::make_unique<SaveRows>(*dm, desk, *events);
    }
    const int loseEvery = a[isWriter ? 5 : 6].toInt();
    const std::atomic<int>* lost = nullptr;
    if (loseEvery > 0 && dm->Db().backend() == vln::db::Backend::SQLite)
        lost = vln::dbtest::loseCommitAnswers(dm->Db(), loseEvery);
    const int result = isWriter ? writer(*dm, a[3], a[4].toUInt(), rows.get())
                                : probe(*dm, desk, a[5].toInt(), lost, rows.get());
    if (events)
        events->print();
    return result;
}
