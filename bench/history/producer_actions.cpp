// The actions of the producer library on a generated market: a producer renamed
// in the window (no sales history, so the save goes through), the same check
// on a bulk-import row, and the window opened without a shipper.
#include "bench/history/HistoryActions.h"

#include "common/DbSettings.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "platform/Dialogs.h"
#include "producer_reg/BulkImport.h"
#include "producer_reg/ProducerListModel.h"
#include "producer_reg/ProducerRules.h"
#include "producer_reg/uVLN008.h"
#include "producer_reg/udmVLN008.h"

#include <QElapsedTimer>
#include <QTimer>

using vln::bench::HistoryAction;
using vln::bench::HistoryActions;
using vln::bench::HistoryContext;
using vln::bench::check;

namespace {

struct Producers {
    std::unique_ptr<TdmVLN008> dm;
    std::unique_ptr<TProducerListModel> list;
    QStringList bankItems;
};

TProducer storedProducer(TdmVLN008& dm, int shipper, int producer)
{
    const QString code = vln::market::producerCode(shipper, producer);
    for (const TProducer& p : dm.LoadProducers(vln::market::shipperCode(shipper)))
        if (p[PC_PROD_CD] == code)
            return p;
    throw vln::db::DbError(QStringLiteral("bench_history: producer %1 not found").arg(code));
}

} // namespace

HistoryActions producerHistoryActions(const HistoryContext& ctx)
{
    vln::bench::printMessageBoxes();
    auto p = std::make_shared<Producers>();
    const QString iniPath = ctx.folder + QStringLiteral("/gp.ini");
    check(WriteConnectionString(iniPath, ctx.conn), "gp.ini");
    p->dm = std::make_unique<TdmVLN008>(TdmVLN008::Options{iniPath, ctx.folder});
    TdmVLN008& dm = *p->dm;
    check(dm.ConnectDatabase(dm.GetConnectionString()), "connect");
    p->bankItems = dm.BankItems();
    p->bankItems.prepend(kNoneItem);

    // A producer of a shipper in the middle that never delivered.
    const int shipper = std::min(ctx.spec.shippers - 1, 1234);
    const int producer = vln::market::kDeliveringProducers + 5;
    const TProducer stored = storedProducer(dm, shipper, producer);
    const QString oldName = stored[PC_PROD_NM];
    const QString newName = oldName + QStringLiteral("갑");

    HistoryActions out;
    out.owner = p;
    {
        HistoryAction a;
        a.name = QString::fromUtf8("producer save with a changed name (VLN008)");
        a.db = &dm.Db();
        a.run = [p, stored, newName] {
            TProducerEntry entry;
            TLoadedState state;
            EntryFromProducer(stored, p->bankItems, true, entry, state);
            entry.prodNm = newName;
            const TSaveOutcome o = SaveProducerEntry(*p->dm, entry, state, QStringLiteral("GEN"), [] { return true; });
            if (!o.saved)
                throw vln::db::DbError(QStringLiteral("bench_history: producer save: %1").arg(o.error));
        };
        a.reset = [p, stored, oldName] {
            vln::db::Query q(p->dm->Db(), QStringLiteral("UPDATE SAASHITT SET PROD_NM = :N WHERE PROD_CD = :C"));
            q.bindText(QStringLiteral(":N"), oldName).bindText(QStringLiteral(":C"), stored[PC_PROD_CD]);
            q.exec();
        };
        out.actions.push_back(std::move(a));
    }
    {
        HistoryAction a;
        a.name = QString::fromUtf8("bulk-import row that renames (checks)");
        a.db = &dm.Db();
        TBulkRow row;
        for (int i = 0; i < BulkColumns().size(); ++i)
            row << QString();
        row[0] = stored[PC_SHIP_CD];
        row[1] = stored[PC_SHIP_NM];
        row[2] = stored[PC_PROD_CD];
        row[3] = newName;
        a.run = [p, row] { check(ValidateBulkRow(*p->dm, row).Code == 0, "bulk row check"); };
        out.actions.push_back(std::move(a));
    }
    // The window's list over every producer, as the window drives it.
    p->list = std::make_unique<TProducerListModel>();
    p->list->setSource(p->dm.get(), QString());
    p->list->reload();
    auto listAction = [&](const char* name, std::function<void()> run, std::function<void()> reset = {}) {
        HistoryAction a;
        a.name = QString::fromUtf8(name);
        a.db = &dm.Db();
        a.run = std::move(run);
        a.reset = std::move(reset);
        out.actions.push_back(std::move(a));
    };
    TProducerListModel* list = p->list.get();
    listAction("VLN008 list: filter on a name part", [list] {
        check(list->applyFilter(PC_PROD_NM, QString::fromUtf8("영수")), "filter");
        check(!list->producer(0)[PC_PROD_CD].isEmpty(), "first filtered row");
    }, [list] { list->filterOff(); });
    listAction("VLN008 list: name order, first and last screen", [list] {
        check(list->titleClicked(PC_PROD_NM), "name order");
        check(!list->producer(0)[PC_PROD_CD].isEmpty(), "first row");
        check(!list->producer(list->rowCount() - 1)[PC_PROD_CD].isEmpty(), "last row");
    }, [list] { list->titleClicked(PC_PROD_CD); });
    {
        const QString deep = vln::market::producerCode(ctx.spec.shippers - 1, 0);
        listAction("VLN008 list: a producer found again after a save", [list, deep] {
            const int r = list->findCode(deep);
            check(r > 0 && list->producer(r)[PC_PROD_CD] == deep, "found");
        });
    }
    {
        HistoryAction a;
        a.name = QString::fromUtf8("VLN008 opened without a shipper (first screen)");
        a.db = &dm.Db();
        a.run = [p] {
            TfrmReg form(*p->dm, nullptr);
            bool shown = false;
            QTimer::singleShot(0, &form, [&] {
                shown = form.isVisible();
                form.reject();
            });
            form.execute(false);
            check(shown, "window shown");
        };
        out.actions.push_back(std::move(a));
    }
    return out;
}
