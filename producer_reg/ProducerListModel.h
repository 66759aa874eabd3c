// The producer list of the registration window: the live producers (all, or
// those of the fixed shipper) ordered by code or by name, narrowed by a
// one-column filter. The order and the filter run in the database over every
// producer; the list holds the row count and reads the rows page by page as
// the grid shows them, so that a window over 200,000 producers opens with its
// first screen at once; a page beside one already read is read by the key of
// its neighbour row, so scrolling costs the same on every page. The export
// reads the whole list by one statement. The filter and the order survive
// reloads.
#pragma once
#include "producer_reg/ProducerRecord.h"
#include "producer_reg/TextTable.h"

#include <QAbstractTableModel>

#include <functional>
#include <map>
#include <set>
#include <vector>

class QTimer;

class TProducerListModel : public QAbstractTableModel {
public:
    using Order = TProducerView::Order;
    // Rows read at a time.
    static constexpr int kPageSize = 256;
    // The pages that could not be read are read again this long after a
    // try; after a try that took longer (a server that does not answer at
    // all, the connection attempt waiting for its bound) the next waits four
    // times as long as that try took, so that the window stays usable
    // between tries.
    static constexpr int kRetryMs = 500;

    explicit TProducerListModel(QObject* parent = nullptr);

    // The source and the shipper; nothing is read until reload().
    void setSource(TProducerSource* source, const QString& shipCd);
    // Reads the row count again (order and filter stay); the rows follow as
    // they are shown. Database errors throw; the rows shown before stay (as
    // they do when applyFilter or filterOff fails).
    void reload();
    void clear();
    bool isOpen() const { return m_count > 0; }
    int totalCount() const { return m_count; }

    // A click on a column title: the code column orders by code, the name
    // column by name, ascending unless already so, then descending. False
    // for other columns.
    bool titleClicked(int column);
    Order order() const { return m_view.order; }

    // Keeps the rows whose column equals the value or is LIKE '%value%' (the
    // value's own '%' and '_' are wildcards). When none does, the filter is
    // switched off again and false is returned.
    bool applyFilter(int column, const QString& value);
    void filterOff();
    bool filtered() const { return m_view.filterColumn >= 0; }

    // The producer shown in the row (an empty one when it cannot be read).
    // A page that cannot be read (the database out of reach, or its
    // connection busy waiting for a COMMIT's answer) is not kept: it is read
    // again when it is next shown, after the event loop has turned (a paint
    // asks for every cell it shows, and reads each page once), and by the
    // list itself every kRetryMs until it is read; its rows then tell the
    // view that they changed, so that the grid paints them without a scroll
    // or a click.
    const TProducer& producer(int row) const;
    // Gets the failure of a page read (producer() itself gives an empty row):
    // the first one after the list was read or a page was read again; those
    // that follow it, until a read answers, are not handed on. A read refused
    // because the connection waits for another statement's answer
    // (DbError::isConnectionBusy) is no failure: it is never handed on. It is
    // called while the grid asks for the row (inside a paint) or from the
    // list's own read again: a box waits for the event loop.
    void setReadFailedHandler(std::function<void(const std::exception&)> handler)
    {
        m_readFailed = std::move(handler);
    }
    // Row shown for the code (case-insensitive), -1 when not shown.
    int findCode(const QString& code) const;
    // Reads every page not read yet; database errors throw.
    void readAll();
    // What the export writes: the grid columns of every row of the list, in
    // its order and under its filter, read by one statement, so that producers
    // added or deleted meanwhile by another desk are neither doubled nor
    // missed (the rows are those of one moment; their number may differ from
    // rowCount()). progress gets the rows read so far every kProgressRows
    // rows and at the end; while it runs the list reads no page (rows not
    // read yet show empty). Database errors throw.
    static constexpr int kProgressRows = 1000;
    TTextTable exportRows(const std::function<void(int)>& progress = {}) const;
    // Rows read from the database so far (a window opened shows one page).
    int rowsRead() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void recount();
    std::vector<TProducer> readPage(int page) const;
    // The pages go (the list is read again, in another order or filter).
    void forgetPages();
    // Reads the page and keeps it; nullptr when it cannot be read (the
    // failure is handled: see producer()).
    const std::vector<TProducer>* tryPage(int page) const;
    // The page was read; a page that could not be read before tells the
    // view that its rows changed (after the paint that read it, if any).
    const std::vector<TProducer>& keepPage(int page, std::vector<TProducer> rows) const;
    void pageReadFailed(int page, const std::exception& e, qint64 triedMs) const;
    // The list's own try at the pages not read yet.
    void readUnreadPages();
    void rowsOfPageChanged(int page);

    TProducerSource* m_source = nullptr;
    TProducerView m_view;
    int m_count = 0;
    mutable std::map<int, std::vector<TProducer>> m_pages; // page number -> rows
    mutable bool m_exporting = false;
    // Pages whose read failed since the event loop last turned: not read
    // again before it turns.
    mutable std::set<int> m_failedPages;
    // Pages that could not be read, until they are: m_retryTimer reads them again.
    mutable std::set<int> m_unreadPages;
    QTimer* m_retryTimer;
    // A read failed and was handed on; until a read answers, the next are not.
    mutable bool m_failing = false;
    std::function<void(const std::exception&)> m_readFailed;
};

// " #,##0 건": the count as the status bar shows it.
QString FormatRowCount(int count);
