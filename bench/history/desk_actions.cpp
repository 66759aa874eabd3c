// The actions of the registration program and of the printing, missing-record
// and auction-order libraries on a generated market: the fruit market (1) on
// the work day, the printing on the day before (numbered) and the work day
// (numbering).
#include "bench/history/HistoryActions.h"
#include "bench/support/DeskModule.h"
#include "bench/support/SheetFill.h"
#include "bench/support/StoredRows.h"

#include "auction_order/udmVLN550.h"
#include "common/DbSettings.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "db/testing/StatementPlans.h"
#include "missing_records/udmKW70RT.h"
#include "platform/Dialogs.h"
#include "receiving/sheet/SheetLoad.h"
#include "receiving/sheet/SheetNavigation.h"
#include "receiving/sheet/SheetSave.h"
#include "receiving/sheet/SheetVerify.h"
#include "receiving/datamodule/udmIpHa.h"
#include "receiving/datamodule/udmIpHa_lookupsql.h"
#include "voucher_print/LedgerNumbers.h"
#include "voucher_print/VoucherGroups.h"
#include "voucher_print/VoucherQuery.h"
#include "voucher_print/udmVLN501.h"
#include "platform/Utf8.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>

#include <algorithm>
#include <map>

using vln::bench::HistoryAction;
using vln::bench::HistoryActions;
using vln::bench::HistoryContext;
using vln::bench::check;
using vln::db::Query;

namespace {

using vln::u;

// Owns the four data modules the actions call through references, so it must outlive every action;
// deskHistoryActions hands it out as HistoryActions::owner. It also keeps the voucher query's
// recorded statements, which the bare run replays.
struct Desk {
    std::unique_ptr<TdmIpHa> dm;
    std::unique_ptr<TdmVLN501> print;
    std::unique_ptr<TdmVLN550> order;
    std::unique_ptr<TdmKW70RT> missing;
    std::vector<vln::plans::Statement> voucherStatements;
    // Releases the modules in reverse order of creation: the missing-record module first and the
    // registration module, created first, last. This happens before voucherStatements is
    // destroyed.
    ~Desk()
    {
        missing.reset();
        order.reset();
        print.reset();
        dm.reset();
    }
};

// Sheets saved by the benchmark on the work day (arrival numbers above the
// generated ones) go again, with their counter.
void removeSavedSheets(vln::db::Database& db, const vln::market::Spec& spec)
{
    // Generated sheet numbers on the work day run up to day + "1" + the sheet count in three
    // digits. With 400 sheets a day, HI is day+"1400" and END is day+"2", so only numbers saved
    // after generation fall strictly between them, compared as text.
    const QString day = vln::market::workDay(spec);
    const int n = spec.sheetsPerDay;
    // All the deletes and the counter update commit together, so a failure leaves the earlier rows
    // in place.
    vln::db::Transaction tx(db);
    // Each of the four tables gets the same range bounds, the sheet-number window computed below.
    for (const char* sql : {"DELETE FROM SBBSHETT WHERE SHEET_NO > :HI AND SHEET_NO < :END",
                            "DELETE FROM SBBSALEFLAG WHERE SHEET_NO > :HI AND SHEET_NO < :END",
                            "DELETE FROM SHEET_GONGJE WHERE SHEET_NO > :HI AND SHEET_NO < :END",
                            "DELETE FROM SBBSHEET WHERE SHEET_NO > :HI AND SHEET_NO < :END"}) {
        Query q(db, QString::fromLatin1(sql));
        q.bindText(QStringLiteral(":HI"), day + QStringLiteral("1%1").arg(n, 3, 10, QLatin1Char('0')));
        q.bindText(QStringLiteral(":END"), day + QStringLiteral("2"));
        q.exec();
    }
    // Arrival rows are matched by number instead of by text: with 400 sheets, only arrival numbers
    // 401 and up on that date go.
    for (const char* sql : {"DELETE FROM SBBINWTT WHERE PLACE_CD = '01' AND DT_IN_WARE = :D AND IN_WARE_NO > :N",
                            "DELETE FROM SBBINWAT WHERE PLACE_CD = '01' AND DT_IN_WARE = :D AND IN_WARE_NO > :N"}) {
        Query q(db, QString::fromLatin1(sql));
        q.bindDate(QStringLiteral(":D"), day).bindInt(QStringLiteral(":N"), n);
        q.exec();
    }
    // The day's counter is set back to sheetsPerDay + 1, e.g. 401. The next reservation or save
    // then gets the same number as on the first run, and every timed run does the same work.
    Query c(db, QStringLiteral("UPDATE SAAWARET SET SEQ = :S WHERE PLACE_CD = '01' AND DT_WORK = :D"));
    c.bindInt(QStringLiteral(":S"), n + 1).bindDate(QStringLiteral(":D"), day);
    c.exec();
    tx.commit();
}

// Reads every column of every row, as a client that keeps the rows does.
void readAll(QSqlQuery& q)
{
    // A failed execution becomes a DbError, which ends the benchmark as a failed check does.
    if (!q.exec())
        throw vln::db::DbError(q.lastError().text());
    const int n = q.record().count();
    int rows = 0;
    // Converting every column to text makes the driver fetch and convert each value, as a client
    // that keeps the rows would, rather than only stepping the cursor.
    while (q.next()) {
        for (int c = 0; c < n; ++c)
            (void)q.value(c).toString();
        ++rows;
    }
    check(rows >= 0, "read");
}

// The statements an action sends, recorded from one run of it with their
// values, and run again raw on QtSql for the same rows: each text prepared
// once on the connection (as the connection's statement cache keeps the
// program's), all of them in one transaction of their own (the action's
// BEGIN, COMMIT and ROLLBACK are not recorded), every row of a reading
// statement read with every column.
class RawStatements {
public:
    // Holds a reference to the connection: the Database must outlive this object and every
    // QSqlQuery it prepared on it.
    explicit RawStatements(vln::db::Database& db) : m_db(db) {}
    ~RawStatements()
    {
        // Finishes every prepared query so none still holds an open result when the connection is
        // used or closed afterwards.
        for (auto& [text, q] : m_prepared)
            q.finish();
    }

    // Runs the action once and keeps the statements it sent, in their order.
    void record(const std::function<void()>& action)
    {
        // Prepared once the action is done: the connection may still be
        // reading a result of the action's while the observer is called.
        std::vector<std::pair<QString, vln::db::Database::BoundValues>> sent;
        // The observer only collects text and values; preparing happens after the action so
        // nothing runs on the connection while it is still reading.
        m_db.setStatementObserver([&sent](const QString& text, const vln::db::Database::BoundValues& bound) {
            // The verb is the first space-separated word, upper-cased: "  begin immediate" gives
            // "BEGIN" and is dropped, so the replay's own transaction is the only one.
            const QString verb = text.trimmed().section(u' ', 0, 0).toUpper();
            for (const char* control : {"BEGIN", "COMMIT", "ROLLBACK", "SAVEPOINT", "RELEASE"})
                if (verb == QLatin1String(control))
                    return;
            sent.emplace_back(text, bound);
        });
        // The observer is cleared on both the normal and the exception path, so a failing action
        // never leaves this capture in place on the shared connection.
        try {
            action();
        } catch (...) {
            m_db.setStatementObserver({});
            throw;
        }
        m_db.setStatementObserver({});
        // An action that sent nothing would make the bare run empty and its ratio meaningless, so
        // recording stops there.
        check(!sent.empty(), "recorded statements");
        // Recording again replaces the statement list but keeps the prepared queries, so a text
        // seen before is not prepared a second time.
        m_statements.clear();
        for (auto& [text, bound] : sent) {
            auto it = m_prepared.find(text);
            if (it == m_prepared.end()) {
                // std::map never moves its nodes, so the QSqlQuery pointers kept in m_statements
                // stay valid as later texts are added.
                it = m_prepared.emplace(text, QSqlQuery(m_db.sql())).first;
                // Forward-only results let the driver stream rows without caching them for
                // scrolling backwards.
                it->second.setForwardOnly(true);
                check(it->second.prepare(text), "prepare");
            }
            m_statements.push_back(Statement{&it->second, std::move(bound)});
        }
    }

    void run()
    {
        const bool pg = m_db.backend() == vln::db::Backend::PostgreSQL;
        QSqlQuery tx(m_db.sql());
        // On SQLite, BEGIN IMMEDIATE takes the write lock at the start, so the replayed writes do
        // not have to upgrade a read lock partway through.
        check(tx.exec(pg ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")), "begin");
        for (Statement& st : m_statements) {
            // Values are bound again on each run because one prepared query can serve several
            // recorded statements with different values.
            for (const auto& [name, value] : st.bound)
                st.q->bindValue(name, value);
            readAll(*st.q);
            // Finishing releases the result before the same prepared query is executed again for a
            // later statement.
            st.q->finish();
        }
        check(tx.exec(QStringLiteral("COMMIT")), "commit");
    }

private:
    struct Statement {
        QSqlQuery* q;
        vln::db::Database::BoundValues bound;
    };
    vln::db::Database& m_db;
    std::map<QString, QSqlQuery> m_prepared;
    std::vector<Statement> m_statements;
};

} // namespace

// Builds the actions against modules opened on ctx.conn. It also clears what earlier runs left on
// the work day: saved sheets and ledger numbers. The voucher query is run once while building, to
// record its statements.
HistoryActions deskHistoryActions(const HistoryContext& ctx)
{
    vln::bench::printMessageBoxes();
    auto desk = std::make_shared<Desk>();
    const vln::market::Spec spec = ctx.spec;
    // The printing and auction-order modules read their connection from this gp.ini in the work
    // folder, so it is written before they are created.
    const QString iniPath = ctx.folder + QStringLiteral("/gp.ini");
    check(WriteConnectionString(iniPath, ctx.conn), "gp.ini");
    const QString day = vln::market::workDay(spec);
    // The work day is day index days-1, as sheetFacts below uses, so this is the day before it.
    // With one day it is not a valid day, and it is only used when days >= 2.
    const QString previousDay = vln::market::dayText(spec, spec.days - 2);

    desk->dm = std::make_unique<TdmIpHa>(vln::bench::deskOptions(ctx.folder));
    TdmIpHa& dm = *desk->dm;
    check(vln::bench::connectDesk(dm, ctx.conn), "connect");
    check(dm.LoadBaseCodes(), "base codes");
    dm.LoadGoods(day);
    // Clearing saved sheets before any action runs makes the save action start from the generated
    // counter even if an earlier run stopped halfway.
    removeSavedSheets(dm.Db(), spec);

    desk->print = std::make_unique<TdmVLN501>(iniPath, ctx.folder);
    TdmVLN501& print = *desk->print;
    print.ConnStr = ctx.conn;
    print.PlaceNo = 1;
    print.PlaceCode = QStringLiteral("1");
    {
        // The work day is generated without ledger numbers; numbers a run of
        // the actions left behind go.
        Query q(print.Db(), QStringLiteral("DELETE FROM SBJANGNM WHERE NDATE = :D"));
        q.bindText(QStringLiteral(":D"), day);
        q.exec();
    }

    desk->order = std::make_unique<TdmVLN550>(TdmVLN550::Options{iniPath, ctx.folder});
    TdmVLN550& order = *desk->order;
    order.ConnStr = ctx.conn;
    order.PlaceNo = 1;
    order.PlaceCode = QStringLiteral("1");
    order.SectorCode = QStringLiteral("01");
    order.WorkDate = day;

    desk->missing = std::make_unique<TdmKW70RT>();
    desk->missing->setConnectionString(ctx.conn);
    check(desk->missing->OpenConnection(), "KW70RT connection");

    // mid is the sheet in the middle of the day, e.g. 200 of 400; with one sheet a day, 1/2 is 0,
    // so max keeps it at 1.
    const int mid = std::max(spec.sheetsPerDay / 2, 1);
    const vln::market::SheetFacts sheet = vln::market::sheetFacts(spec, spec.days - 1, 1, mid);
    // Only the first two characters are kept, so the producer lookup searches by a short prefix,
    // not a full name.
    const QString producer = vln::market::producerName(sheet.shipper, sheet.producer).left(2);

    HistoryActions out;
    out.owner = desk;
    // The returned pointer is only valid until the next add, since push_back may reallocate the
    // vector; each caller sets its extra fields before adding another action.
    auto add = [&](const QString& name, vln::db::Database* db, std::function<void()> run) {
        HistoryAction a;
        a.name = name;
        a.db = db;
        a.run = std::move(run);
        out.actions.push_back(std::move(a));
        return &out.actions.back();
    };
    // Actions capture module references, not the shared_ptr, so they depend on out.owner keeping
    // desk alive while they run.
    vln::db::Database* deskDb = &dm.Db();

    add(u("sheet load (F2 with a number)"), deskDb, [&dm, sheet, day] {
        check(LoadSheetHeader(dm, sheet.sheetNo).has_value(), "sheet header");
        TSheetRows rows;
        check(LoadSheetLines(dm, sheet.sheetNo, rows).has_value(), "sheet lines");
        check(LoadShipperRow(dm, vln::market::shipperCode(sheet.shipper), day).has_value(), "shipper");
    });
    add(u("navigation: first, previous, next, last"), deskDb, [&dm, sheet, day] {
        check(!FindSheetNo(dm, day, QString(), TNavStep::First).isEmpty(), "first");
        check(!FindSheetNo(dm, day, sheet.sheetNo, TNavStep::Previous).isEmpty(), "previous");
        check(!FindSheetNo(dm, day, sheet.sheetNo, TNavStep::Next).isEmpty(), "next");
        check(!FindSheetNo(dm, day, QString(), TNavStep::Last).isEmpty(), "last");
    });
    {
        HistoryAction* a = add(u("arrival-number reservation"), deskDb, [&dm, day] {
            TCMResult r;
            dm.ReserveInWareNo(day, r);
            check(r.Code == CM_OK, "reservation");
        });
        // Rolling back after every run means each timed reservation takes the same number instead
        // of using up the counter.
        a->reset = [&dm] { dm.RollbackInWareNo(); };
    }
    {
        HistoryAction* a = add(u("sheet save, new 12-line sheet"), deskDb, [&dm, day] {
            TSheetRows rows;
            THeaderValues h;
            vln::bench::fillSheet(rows, h, day, 12,
                                  {vln::market::shipperCode(0), vln::market::producerName(0, 0),
                                   vln::market::declarationNo(0, 0)});
            TSheetSave save(dm);
            const std::vector<TRecBuff> lines = LinesOf(rows); // as the grid model hands them over
            const TSaveOutcome o = save.run(h, lines, CountChanges(h, TMstPart{}, lines, {}, true));
            check(o.result.Code == CM_OK, "save");
        });
        // Removing the saved sheet and resetting the counter lets every run save a new sheet under
        // the same numbers.
        a->reset = [&dm, spec] { removeSavedSheets(dm.Db(), spec); };
    }
    add(u("sheet lookup, the whole day (F2)"), deskDb, [&dm, day] {
        check(!LookupSheetsByNumber(dm, day, {}).isEmpty(), "F2 list");
    });
    add(u("sheet lookup by producer (F3)"), deskDb, [&dm, day, producer] {
        check(!LookupSheetsByProducer(dm, day, producer).isEmpty(), "F3 list");
    });
    add(u("sheet lookup by shipper (F4)"), deskDb, [&dm, day] {
        check(!LookupSheetsByShipper(dm, day, false).isEmpty(), "F4 list");
    });
    add(u("arrival-number repair"), deskDb, [&dm, day] { check(dm.FixInWareNumbers(QStringLiteral("01"), day), "repair"); });

    // The action is added without a connection because the auction-order module connects only on
    // the next line. Its Db is attached once it exists, so the traced run logs that connection.
    add(u("VLN550 sheet list (sector 01)"), nullptr, [&order] { check(order.OpenSheetList(), "VLN550 list"); });
    check(order.ConnectDatabase(), "VLN550 connection");
    out.actions.back().db = &order.Db();

    vln::db::Database* printDb = &print.Db();
    add(u("ledger numbering: recorder check"), printDb, [&print, day] {
        check(!print.HasSheetsWithoutRecorder(day, 1), "recorder check");
    });
    add(u("ledger numbering: previous-day check"), printDb, [&print, day, spec] {
        // With fewer than two days there is no previous day, so the condition short-circuits and
        // the module call is skipped.
        check(spec.days < 2 || !print.HasUnnumberedPreviousDay(day, 1), "previous-day check");
    });
    {
        TLedgerRequest r;
        r.workDate = day;
        r.placeNo = 1;
        r.placeCode = QStringLiteral("1");
        r.job = TLedgerJob::Electronic;
        r.split = true;
        // The day's ledger rows are selected once at build time, only to count lines for the
        // action's detail and for the second click's share.
        const std::vector<TLedgerRow> dayRows = SelectLedgerRows(*printDb, r);
        auto noNumbers = [printDb, day] {
            Query q(*printDb, QStringLiteral("DELETE FROM SBJANGNM WHERE NDATE = :D"));
            q.bindText(QStringLiteral(":D"), day);
            q.exec();
        };
        // The day's numbers, compared after a click and after its bare statements.
        auto dayNumbers = [printDb, day] {
            return vln::bench::tableRows(*printDb, QStringLiteral("SBJANGNM"), QStringLiteral("NDATE = :D"),
                                         {{QStringLiteral(":D"), day}}, QStringLiteral("SHEET_NO, SEQ, ORDER_SEQ"), {});
        };
        auto click = [&print, r] {
            TLedgerAssignment a(print.Db());
            check(a.run(r).rows > 0, "numbering");
        };
        // The bare statements of a click: the statements it sent, with its
        // values and numbers, run raw (RawStatements).
        auto wholeBare = std::make_shared<RawStatements>(*printDb);
        auto whole = [&print, click, day, spec] {
            check(!print.HasSheetsWithoutRecorder(day, 1), "recorder check");
            check(spec.days < 2 || !print.HasUnnumberedPreviousDay(day, 1), "previous-day check");
            click();
        };
        HistoryAction* a = add(u("ledger numbering: the whole click"), printDb, whole);
        a->detail = QStringLiteral("%1 lines").arg(dayRows.size());
        a->goalMs = 0;
        a->goalRatio = 1.5;
        // The recording click numbers the day, so numbers are cleared before it and again after
        // it. The first timed run then starts from a day with no numbers, like every run after
        // reset.
        a->prepare = [wholeBare, whole, noNumbers] {
            noNumbers();
            wholeBare->record(whole);
            noNumbers();
        };
        a->bare = [wholeBare] { wholeBare->run(); };
        // Clearing after each run and each bare run keeps the rows each writes comparable: both
        // number the whole day from none.
        a->reset = noNumbers;
        a->written = dayNumbers;

        // A second click of the day after its first half is numbered: the
        // statistics were taken before the day had any number, as on a served
        // database during the day.
        TLedgerRequest firstHalf = r;
        // Sheet numbers compare as text: with mid 200, lastSheet is day+"1200" and the first half
        // is sheets up to it. rest counts the lines of later sheets, which the second click
        // numbers.
        firstHalf.lastSheet = day + QStringLiteral("1%1").arg(mid, 3, 10, QLatin1Char('0'));
        const auto rest = std::count_if(dayRows.begin(), dayRows.end(),
                                        [&](const TLedgerRow& row) { return row.sheetNo > firstHalf.lastSheet; });
        // Clears the day and numbers the first half again, so each run of the second click and
        // each bare replay starts from the same half-numbered day.
        auto halfNumbered = [printDb, noNumbers, firstHalf] {
            noNumbers();
            check(TLedgerAssignment(*printDb).run(firstHalf).rows > 0, "first half");
        };
        auto secondBare = std::make_shared<RawStatements>(*printDb);
        HistoryAction* second = add(u("ledger numbering: a second click after half the day"), printDb, click);
        second->detail = QStringLiteral("%1 of %2 lines").arg(rest).arg(dayRows.size());
        second->goalMs = 0;
        second->goalRatio = 1.5;
        second->prepare = [secondBare, click, halfNumbered] {
            halfNumbered();
            secondBare->record(click);
            halfNumbered();
        };
        second->bare = [secondBare] { secondBare->run(); };
        second->reset = halfNumbered; // the day's numbers go when the actions are built again
        second->written = dayNumbers;
    }
    // A numbered day is needed, and the work day is generated without ledger numbers, so the
    // voucher action exists only when there is a previous day.
    if (spec.days >= 2) {
        TReportFilter f;
        f.workDate = previousDay;
        f.job = 1;
        f.placeNo = 1;
        f.placeCode = QStringLiteral("1");
        auto run = [printDb, f] {
            auto rows = OpenReportQuery(*printDb, f);
            check(rows && !rows->empty(), "voucher rows");
            const auto groups = BuildVoucherGroups(*printDb, f.workDate, *rows);
            check(!groups.empty(), "voucher groups");
        };
        // The bare statements: the statements that read the print's rows (the
        // report statement and the groups' lists), run as they are on QtSql
        // with every column read, without the module around them.
        {
            // The log records the statements of one run made while building, before any timed run.
            // They are kept in desk so the bare lambda, which holds desk, can replay them.
            vln::plans::StatementLog log(*printDb);
            run();
            desk->voucherStatements = log.statements();
        }
        HistoryAction* a = add(u("voucher query with its groups (a numbered day)"), printDb, run);
        a->detail = QStringLiteral("%1 statements").arg(desk->voucherStatements.size());
        a->goalMs = 0;
        a->goalRatio = 1.5;
        // Unlike RawStatements, this prepares each statement on every bare run and runs it outside
        // any explicit transaction; the action's time is compared against that.
        a->bare = [desk, printDb] {
            for (const vln::plans::Statement& st : desk->voucherStatements) {
                QSqlQuery q(printDb->sql());
                q.setForwardOnly(true);
                check(q.prepare(st.text), "prepare");
                for (const auto& [name, value] : st.bound)
                    q.bindValue(name, value);
                readAll(q);
            }
        };
    }
    {
        TdmKW70RT& missing = *desk->missing;
        const QString month = day.left(6);
        // One market, and both ("전체").
        for (const int market : {1, 0})
            add(market ? u("KW70RT missing-sheet search (the month)") : u("KW70RT missing-sheet search (the month, both markets)"),
                &missing.Db(), [&missing, month, market] {
                    QList<TMissingSheet> rows;
                    missing.FindMissingSheets(month, market, rows);
                });
        QList<TMissingSheet> found;
        // The neighbours action is only added when the search succeeds, and then takes the first
        // sheet it found.
        if (missing.FindMissingSheets(month, 1, found)) {
            const QString sheetNo = found.front().SheetNo;
            add(u("KW70RT neighbours and bids of a sheet"), &missing.Db(), [&missing, sheetNo] {
                QList<TRecorderRow> records;
                QList<TBidRow> bids;
                check(missing.LoadNeighbourRecords(sheetNo, records, bids), "neighbours");
            });
        }
    }
    // The actions refer to modules owned by desk through out.owner. Releasing owner before the
    // actions are run would leave their references dangling.
    return out;
}
