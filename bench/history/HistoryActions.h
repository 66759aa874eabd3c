// The clerk actions of bench_history: each one calls the project's own data
// modules on a generated market (db/testing/MarketHistory.h). The actions of
// the registration program, the printing, missing-record and auction-order
// libraries live in one shared object, those of the producer library in
// another: the two subsystems have types of the same name, which must not meet
// in one link.
#pragma once
#include "db/DbError.h"
#include "db/testing/MarketHistory.h"
#include "platform/Dialogs.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <memory>
#include <vector>

namespace vln::db {
class Database;
}

#define VLN_BENCH_EXPORT __attribute__((visibility("default")))

namespace vln::bench {

struct HistoryContext {
    QString conn;              // the generated market's connection string
    QString folder;            // a work folder: gp.ini, logs
    vln::market::Spec spec;
};

struct HistoryAction {
    QString name;
    QString detail;                // printed beside the name (e.g. how many rows)
    // Goal: under goalMs milliseconds, or (goalRatio > 0) within goalRatio
    // times the bare statements.
    double goalMs = 100;
    double goalRatio = 0;
    std::function<void()> run;     // one timed run
    // Instead of run: a run that times its own part and returns it in ms (a
    // click in a window opened for it, without the opening and closing).
    std::function<double()> runTimed;
    std::function<void()> bare;    // the bare statements for the same rows (timed alike), or none
    std::function<void()> reset;   // after every run and bare run, not timed
    std::function<void()> prepare; // once before the first run, not timed, or none
    // The rows the action writes, read after its first run and after its
    // first bare run (not timed): the bare statements must write the same
    // rows, or the benchmark stops.
    std::function<QStringList()> written;
    vln::db::Database* db = nullptr; // the connection whose statements the plans show
};

struct HistoryActions {
    std::vector<HistoryAction> actions;
    std::shared_ptr<void> owner;   // keeps the data modules alive; release before the database goes
};

// A step of an action that did not do its work ends the run.
inline void check(bool ok, const char* what)
{
    if (!ok)
        throw vln::db::DbError(QStringLiteral("bench_history: %1 failed").arg(QString::fromUtf8(what)));
}

// Message boxes go to stderr, answered with their default button (each shared
// object has its own copy of the platform layer, so each one calls this).
inline void printMessageBoxes()
{
    vln::setMessageHandler([](const vln::MsgRequest& r) {
        QTextStream(stderr) << "message box: " << r.text << "\n";
        return int(r.defaultButton);
    });
}

} // namespace vln::bench

// Registration program, printing, missing-record and auction-order libraries.
VLN_BENCH_EXPORT vln::bench::HistoryActions deskHistoryActions(const vln::bench::HistoryContext& ctx);
// Producer library (needs a QApplication: it opens its window offscreen).
VLN_BENCH_EXPORT vln::bench::HistoryActions producerHistoryActions(const vln::bench::HistoryContext& ctx);
