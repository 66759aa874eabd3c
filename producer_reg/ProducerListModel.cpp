#include "producer_reg/ProducerListModel.h"

#include "producer_reg/WorkbookAnswer.h"

#include "db/DbError.h"

#include <QElapsedTimer>
#include <QFont>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>

TProducerListModel::TProducerListModel(QObject* parent) : QAbstractTableModel(parent), m_retryTimer(new QTimer(this))
{
    m_retryTimer->setSingleShot(true);
    connect(m_retryTimer, &QTimer::timeout, this, &TProducerListModel::readUnreadPages);
}

void TProducerListModel::setSource(TProducerSource* source, const QString& shipCd)
{
    beginResetModel();
    m_source = source;
    m_view.shipCd = shipCd;
    m_count = 0;
    forgetPages();
    endResetModel();
}

void TProducerListModel::recount()
{
    // Read first: a failed read leaves the rows as they were.
    std::map<int, std::vector<TProducer>> pages;
    int count = 0;
    if (m_source) {
        // A filter reads the whole table anyway: its count comes with its first page.
        if (filtered())
            pages[0] = m_source->LoadProducerPage(m_view, 0, kPageSize, false, &count);
        else
            count = m_source->CountProducers(m_view);
    }
    forgetPages();
    m_pages = std::move(pages);
    m_count = count;
}

void TProducerListModel::forgetPages()
{
    m_pages.clear();
    m_failedPages.clear();
    m_unreadPages.clear();
    m_retryTimer->stop();
    m_failing = false;
}

void TProducerListModel::reload()
{
    beginResetModel();
    try {
        recount();
    } catch (...) {
        endResetModel();
        throw;
    }
    endResetModel();
}

void TProducerListModel::clear()
{
    beginResetModel();
    forgetPages();
    m_count = 0;
    endResetModel();
}

bool TProducerListModel::titleClicked(int column)
{
    if (!isOpen())
        return false;
    if (column == PC_PROD_CD)
        m_view.order = Order::ByCode;
    else if (column == PC_PROD_NM)
        m_view.order = m_view.order == Order::ByNameAsc ? Order::ByNameDesc : Order::ByNameAsc;
    else
        return false;
    beginResetModel();
    forgetPages();
    endResetModel();
    return true;
}

bool TProducerListModel::applyFilter(int column, const QString& value)
{
    beginResetModel();
    const TProducerView before = m_view;
    const auto pagesBefore = m_pages;
    const int countBefore = m_count;
    m_view.filterColumn = column;
    m_view.filterValue = value;
    bool found = false;
    try {
        recount();
        found = m_count > 0;
        if (!found) {
            m_view.filterColumn = -1;
            m_view.filterValue.clear();
            recount();
        }
    } catch (...) {
        m_view = before; // the rows of the view before stay shown
        m_pages = pagesBefore;
        m_count = countBefore;
        endResetModel();
        throw;
    }
    endResetModel();
    return found;
}

void TProducerListModel::filterOff()
{
    if (!filtered())
        return;
    beginResetModel();
    const TProducerView before = m_view;
    m_view.filterColumn = -1;
    m_view.filterValue.clear();
    try {
        recount();
    } catch (...) {
        m_view = before; // the filtered rows stay shown
        endResetModel();
        throw;
    }
    endResetModel();
}

const TProducer& TProducerListModel::producer(int row) const
{
    static const TProducer none;
    if (row < 0 || row >= m_count || !m_source)
        return none;
    const int page = row / kPageSize;
    const std::vector<TProducer>* rows = nullptr;
    if (const auto it = m_pages.find(page); it != m_pages.end()) {
        rows = &it->second;
    } else {
        if (m_exporting)
            return none; // the export's statement holds the connection
        if (m_failedPages.count(page))
            return none; // tried in this turn of the event loop
        rows = tryPage(page);
        if (!rows)
            return none;
    }
    const size_t i = size_t(row % kPageSize);
    return i < rows->size() ? (*rows)[i] : none;
}

const std::vector<TProducer>* TProducerListModel::tryPage(int page) const
{
    QElapsedTimer tried;
    tried.start();
    std::vector<TProducer> read;
    try {
        read = readPage(page);
    } catch (const std::exception& e) {
        pageReadFailed(page, e, tried.elapsed());
        return nullptr;
    }
    return &keepPage(page, std::move(read));
}

const std::vector<TProducer>& TProducerListModel::keepPage(int page, std::vector<TProducer> rows) const
{
    m_failing = false;
    const auto& kept = m_pages.insert_or_assign(page, std::move(rows)).first->second;
    if (m_unreadPages.erase(page)) {
        // The grid painted these rows empty; a paint that reads them paints
        // only what it was asked to, so they are painted again after it.
        auto* self = const_cast<TProducerListModel*>(this);
        QTimer::singleShot(0, self, [self, page] { self->rowsOfPageChanged(page); });
        if (m_unreadPages.empty())
            m_retryTimer->stop();
    }
    return kept;
}

void TProducerListModel::rowsOfPageChanged(int page)
{
    const int first = page * kPageSize;
    const int last = std::min(m_count, first + kPageSize) - 1;
    if (m_pages.count(page) && first <= last) // else the list was read anew meanwhile
        emit dataChanged(index(first, 0), index(last, kGridColumnCount - 1));
}

void TProducerListModel::pageReadFailed(int page, const std::exception& e, qint64 triedMs) const
{
    if (m_failedPages.empty()) // read again once the event loop has turned
        QTimer::singleShot(0, this, [this] { m_failedPages.clear(); });
    m_failedPages.insert(page);
    m_unreadPages.insert(page);
    m_retryTimer->start(int(std::max<qint64>(kRetryMs, 4 * triedMs)));
    // A statement refused while the connection waits for an answer: the same
    // read answers once the wait is over.
    const auto* refused = dynamic_cast<const vln::db::DbError*>(&e);
    if (refused && refused->isConnectionBusy())
        return;
    if (m_failing)
        return;
    m_failing = true;
    if (m_readFailed)
        m_readFailed(e);
}

void TProducerListModel::readUnreadPages()
{
    if (!m_source)
        return;
    if (m_exporting) {
        m_retryTimer->start(kRetryMs);
        return;
    }
    // The first page that cannot be read stops this try: the others would
    // meet the same.
    for (const int page : std::set<int>(m_unreadPages))
        if (!tryPage(page))
            return;
}

int TProducerListModel::findCode(const QString& code) const
{
    if (!m_source || m_count == 0 || code.trimmed().isEmpty())
        return -1;
    return m_source->ProducerPosition(m_view, code.trimmed());
}

std::vector<TProducer> TProducerListModel::readPage(int page) const
{
    const int first = page * kPageSize;
    const int rows = std::min(kPageSize, m_count - first);
    // Beside a page read whole: from its last (first) row on.
    auto whole = [this](int p) -> const std::vector<TProducer>* {
        const auto it = m_pages.find(p);
        const bool full = it != m_pages.end() && !it->second.empty()
            && int(it->second.size()) == std::min(kPageSize, m_count - p * kPageSize);
        return full ? &it->second : nullptr;
    };
    if (const auto* before = whole(page - 1))
        return m_source->LoadProducersBeside(m_view, before->back(), false, rows);
    if (const auto* after = whole(page + 1))
        return m_source->LoadProducersBeside(m_view, after->front(), true, rows);
    // Elsewhere by position; pages in the second half are counted from the end.
    if (first > m_count / 2)
        return m_source->LoadProducerPage(m_view, m_count - first - rows, rows, true);
    return m_source->LoadProducerPage(m_view, first, kPageSize);
}

void TProducerListModel::readAll()
{
    if (!m_source)
        return;
    for (int page = 0; page * kPageSize < m_count; ++page) {
        auto it = m_pages.find(page);
        if (it == m_pages.end() || int(it->second.size()) < std::min(kPageSize, m_count - page * kPageSize))
            keepPage(page, readPage(page));
    }
}

TTextTable TProducerListModel::exportRows(const std::function<void(int)>& progress) const
{
    TTextTable rows(kGridColumnCount);
    if (!m_source || m_count == 0)
        return rows;
    rows.reserve(size_t(m_count), qsizetype(m_count) * 128);
    {
        m_exporting = true;
        const auto done = qScopeGuard([this] { m_exporting = false; });
        m_source->ReadProducers(m_view, [&](TProducer& p) {
            rows.addRowOf(p);
            if (progress && rows.rows() % kProgressRows == 0)
                progress(int(rows.rows()));
        });
    }
    if (progress)
        progress(int(rows.rows()));
    return rows;
}

int TProducerListModel::rowsRead() const
{
    int n = 0;
    for (const auto& [page, rows] : m_pages)
        n += int(rows.size());
    return n;
}

int TProducerListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_count;
}

int TProducerListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kGridColumnCount;
}

QVariant TProducerListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return producer(index.row())[index.column()];
    if (role == Qt::FontRole && index.column() == PC_CHULHAJA_ID) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

QVariant TProducerListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return ProdColumnCaption(section);
    return section + 1;
}

QString FormatRowCount(int count)
{
    return QLatin1Char(' ') + GroupedNumber(count) + QString::fromUtf8(" 건");
}
