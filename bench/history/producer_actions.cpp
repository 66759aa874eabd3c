// The actions of the producer library on a generated market: a producer renamed
// in the window (no sales history, so the save goes through), the same check
// on a bulk-import row, and the window opened without a shipper.
#include "bench/history/HistoryActions.h"

#include "common/DbSettings.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/testing/StatementPlans.h"
#include "platform/Dialogs.h"
#include "producer_reg/BulkImport.h"
#include "producer_reg/ProducerListModel.h"
#include "producer_reg/ProducerRules.h"
#include "producer_reg/XlsxExport.h"
#include "producer_reg/uVLN008.h"
#include "producer_reg/udmVLN008.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QUrl>

#include <xlsxwriter.h>

#include <algorithm>

using vln::bench::HistoryAction;
using vln::bench::HistoryActions;
using vln::bench::HistoryContext;
using vln::bench::check;

namespace {

struct Producers {
    std::unique_ptr<TdmVLN008> dm;
    std::unique_ptr<TProducerListModel> list, exported, filtered, scrolled;
    QStringList bankItems;
};

// The export's rows read the fastest plain way on QtSql: the export's own
// statement (its condition, order and values) reading only the columns the
// workbook shows, prepared once on the connection, forward only, every value
// taken as text. The export's statement reads the producer's whole record,
// three columns more than the workbook shows (registration date, registrar,
// deletion date): the window pays for them, the floor does not.
class BareRead {
public:
    BareRead(vln::db::Database& db, const vln::plans::Statement& exported) : m_query(db.sql()), m_bound(exported.bound)
    {
        QStringList record, shown;
        for (int c = 0; c < kProdColumnCount; ++c) {
            record << QStringLiteral("A.") + ProdColumnName(c);
            if (c < kGridColumnCount)
                shown << record.back();
        }
        const QString head = QStringLiteral("SELECT ") + record.join(QStringLiteral(", ")) + QStringLiteral(" FROM ");
        check(exported.text.startsWith(head), "the export's statement reads the producer's record");
        m_query.setForwardOnly(true);
        const QString text = QStringLiteral("SELECT ") + shown.join(QStringLiteral(", ")) + QStringLiteral(" FROM ")
            + exported.text.mid(head.size());
        if (!m_query.prepare(text))
            throw vln::db::DbError(m_query.lastError().text());
    }
    ~BareRead() { m_query.finish(); }

    void run()
    {
        for (const auto& [name, value] : m_bound)
            m_query.bindValue(name, value);
        if (!m_query.exec())
            throw vln::db::DbError(m_query.lastError().text());
        const int n = m_query.record().count();
        while (m_query.next())
            for (int c = 0; c < n; ++c)
                (void)m_query.value(c).toString();
        m_query.finish();
    }

private:
    QSqlQuery m_query;
    vln::db::Database::BoundValues m_bound;
};

// The documents folder of the export's runs: HOME points into the work
// folder while a run clicks "엑셀", and the desktop's "open" of the written
// workbook is only noted.
class ExportFolder : public QObject {
    Q_OBJECT
public:
    explicit ExportFolder(const QString& work) : m_home(work + QStringLiteral("/export-home"))
    {
        QDir(m_home).removeRecursively();
        QDir().mkpath(m_home + QStringLiteral("/Documents"));
    }
    ~ExportFolder() override { QDir(m_home).removeRecursively(); }

    // While it lives, the user's folders are those of the work folder.
    struct Home {
        explicit Home(ExportFolder& f)
            : f(f), home(qgetenv("HOME")), config(qgetenv("XDG_CONFIG_HOME")), hadConfig(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
        {
            qputenv("HOME", f.m_home.toUtf8());
            qunsetenv("XDG_CONFIG_HOME");
            QDesktopServices::setUrlHandler(QStringLiteral("file"), &f, "opened");
        }
        ~Home()
        {
            QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
            qputenv("HOME", home);
            if (hadConfig)
                qputenv("XDG_CONFIG_HOME", config);
        }
        ExportFolder& f;
        QByteArray home, config;
        bool hadConfig;
    };

    QString path(const QString& name) const { return m_home + QStringLiteral("/") + name; }
    const QStringList& written() const { return m_written; }
    void clear()
    {
        for (const QString& f : QDir(m_home + QStringLiteral("/Documents")).entryList(QDir::Files))
            QFile::remove(m_home + QStringLiteral("/Documents/") + f);
        QFile::remove(path(QStringLiteral("bare.xlsx")));
        m_written.clear();
    }

public slots:
    void opened(const QUrl& url) { m_written << url.toLocalFile(); }

private:
    QString m_home;
    QStringList m_written;
};

// The producer window opened without a shipper, the list filtered when a
// column is given, and "엑셀" clicked: the time from the click until the
// window is back (the workbook written and handed to the desktop), in ms.
double exportInWindow(TdmVLN008& dm, ExportFolder& folder, int column, const QString& value)
{
    ExportFolder::Home home(folder);
    TfrmReg form(dm, nullptr);
    double ms = -1;
    QTimer::singleShot(0, &form, [&] {
        if (column >= 0) {
            form.findChild<QComboBox*>(QStringLiteral("cbxSearchColumn"))->setCurrentIndex(column);
            form.findChild<QLineEdit*>(QStringLiteral("edtSearchValue"))->setText(value);
            form.findChild<QPushButton*>(QStringLiteral("btnSetFilter"))->click();
        }
        QPushButton* excel = form.findChild<QPushButton*>(QStringLiteral("Btn_excel"));
        if (excel && excel->isEnabled()) {
            QElapsedTimer t;
            t.start();
            excel->click();
            ms = t.nsecsElapsed() / 1e6;
        }
        form.reject();
    });
    form.execute(false);
    check(ms >= 0, "export clicked");
    return ms;
}

// The cells of an export as UTF-8, each ended by a zero, and the same
// workbook written by libxlsxwriter alone (constant_memory: rows streamed to
// the file as they are written): the header row and the cells in the
// export's formats, the header frozen, the columns fitted to their widest
// text.
class BareSheet {
public:
    BareSheet() = default;
    explicit BareSheet(const TTextTable& rows) : m_rows(rows.rows()), m_columns(rows.columns())
    {
        m_cells.reserve(m_rows * size_t(m_columns));
        m_widths.assign(size_t(m_columns), 0);
        for (int c = 0; c < m_columns; ++c)
            m_titles.push_back(ProdColumnCaption(c).toUtf8());
        for (size_t r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_columns; ++c) {
                const QByteArray cell = rows.cell(r, c).toUtf8();
                m_widths[size_t(c)] = std::max(m_widths[size_t(c)], int(cell.size()));
                m_cells.push_back(m_text.size());
                m_text += cell;
                m_text += '\0';
            }
    }

    void write(const QString& path) const
    {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        const QByteArray file = path.toLocal8Bit();
        lxw_workbook* wb = workbook_new_opt(file.constData(), &options);
        check(wb != nullptr, "bare workbook");
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
        const TXlsxListFormats formats = AddXlsxListFormats(wb);
        for (int c = 0; c < m_columns; ++c)
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::clamp(m_widths[size_t(c)] + 2, 6, 80), nullptr);
        worksheet_freeze_panes(ws, 1, 0);
        for (int c = 0; c < m_columns; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), m_titles[size_t(c)].constData(), formats.title);
        const char* base = m_text.constData();
        for (size_t r = 0; r < m_rows; ++r)
            for (int c = 0; c < m_columns; ++c)
                if (const char* cell = base + m_cells[r * size_t(m_columns) + size_t(c)]; *cell)
                    worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), cell, formats.text);
        check(workbook_close(wb) == LXW_NO_ERROR, "bare workbook written");
    }

private:
    size_t m_rows = 0;
    int m_columns = 0;
    std::vector<QByteArray> m_titles;
    std::vector<int> m_widths;
    QByteArray m_text;
    std::vector<qsizetype> m_cells; // where each cell starts in m_text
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
    // The producer lookup (생산자조회) with a whole name, as F9 hands it over.
    {
        HistoryAction a;
        a.name = QString::fromUtf8("VLN008 producer lookup by a name");
        a.db = &dm.Db();
        a.goalMs = 30;
        a.run = [p, oldName] { check(!p->dm->SearchProducers(oldName).empty(), "lookup"); };
        out.actions.push_back(std::move(a));
    }
    // The export of the whole list and of a broad filter as the window runs
    // it: from the click on "엑셀" to the finished workbook. Beside it the bare
    // work for the same rows: their cells read raw (BareRead), plus the same
    // cells written by libxlsxwriter alone.
    auto exportAction = [&](const char* name, std::unique_ptr<TProducerListModel>& model, int column, const QString& value) {
        model = std::make_unique<TProducerListModel>();
        model->setSource(p->dm.get(), QString());
        model->reload();
        if (column >= 0)
            check(model->applyFilter(column, value), "filter");
        TProducerListModel* list = model.get();
        auto exports = std::make_shared<ExportFolder>(ctx.folder);
        HistoryAction a;
        a.name = QString::fromUtf8(name);
        a.detail = QStringLiteral("%1 rows").arg(list->rowCount());
        a.db = &dm.Db();
        a.goalMs = 0;
        a.goalRatio = 1.5;
        a.runTimed = [p, exports, column, value] {
            const double ms = exportInWindow(*p->dm, *exports, column, value);
            check(exports->written().size() == 1 && QFileInfo(exports->written().first()).size() > 0, "workbook written");
            return ms;
        };
        // The bare work's rows and cells are those of the window's export,
        // taken once before the first run (untimed).
        auto read = std::make_shared<std::unique_ptr<BareRead>>();
        auto cells = std::make_shared<BareSheet>();
        a.prepare = [p, list, read, cells] {
            vln::plans::StatementLog log(p->dm->Db());
            *cells = BareSheet(list->exportRows());
            check(log.statements().size() == 1, "the export reads its rows by one statement");
            *read = std::make_unique<BareRead>(p->dm->Db(), log.statements().front());
            check(list->titleClicked(PC_PROD_CD), "pages dropped");
        };
        a.reset = [exports] { exports->clear(); };
        a.bare = [read, cells, exports] {
            (*read)->run();
            cells->write(exports->path(QStringLiteral("bare.xlsx")));
        };
        out.actions.push_back(std::move(a));
    };
    exportAction("VLN008 export: the whole list", p->exported, -1, QString());
    exportAction("VLN008 export: a broad filter (declaration number part)", p->filtered, PC_CHULHAJA_ID, QStringLiteral("1"));
    // Scrolling a broad filter deep in the list: the page after the one shown.
    {
        p->scrolled = std::make_unique<TProducerListModel>();
        TProducerListModel* list = p->scrolled.get();
        list->setSource(p->dm.get(), QString());
        list->reload();
        check(list->applyFilter(PC_CHULHAJA_ID, QStringLiteral("1")), "filter");
        const int deep = std::max(0, std::min(100000, list->rowCount() / 2 - 2 * TProducerListModel::kPageSize))
            / TProducerListModel::kPageSize * TProducerListModel::kPageSize;
        auto shown = [list, deep] {
            check(list->titleClicked(PC_PROD_CD), "pages dropped");
            check(!list->producer(deep)[PC_PROD_CD].isEmpty(), "page shown");
        };
        shown();
        HistoryAction a;
        a.name = QString::fromUtf8("VLN008 list: a broad filter scrolled one page, deep in the list");
        a.detail = QStringLiteral("row %1 of %2").arg(deep + TProducerListModel::kPageSize).arg(list->rowCount());
        a.db = &dm.Db();
        a.run = [list, deep] { check(!list->producer(deep + TProducerListModel::kPageSize)[PC_PROD_CD].isEmpty(), "next page"); };
        a.reset = shown;
        out.actions.push_back(std::move(a));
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

#include "producer_actions.moc"
