#include "producer_reg/ProducerListModel.h"

#include <QFont>

#include <algorithm>

bool LikeMatches(const QString& text, const QString& pattern)
{
    // Characters as code points, so that '_' stands for one whole character.
    const QList<uint> t = text.toUcs4(), p = pattern.toUcs4();
    qsizetype i = 0, j = 0, star = -1, resume = 0;
    while (i < t.size()) {
        if (j < p.size() && p[j] == '%') {
            star = j++;
            resume = i;
        } else if (j < p.size() && (p[j] == '_' || p[j] == t[i])) {
            ++i;
            ++j;
        } else if (star >= 0) {
            // Let the last '%' take one character more and try again.
            j = star + 1;
            i = ++resume;
        } else {
            return false;
        }
    }
    while (j < p.size() && p[j] == '%')
        ++j;
    return j == p.size();
}

void TProducerListModel::setRows(std::vector<TProducer> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    rebuild();
    endResetModel();
}

void TProducerListModel::rebuild()
{
    m_view.clear();
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (m_filterColumn >= 0) {
            // "(f = v) or (f LIKE '%v%')": a '%' or '_' in v keeps its
            // wildcard role, an empty (NULL) field never passes.
            const QString& v = m_rows[size_t(i)][m_filterColumn];
            if (v.isEmpty() || (v != m_filterValue && !LikeMatches(v, m_likePattern)))
                continue;
        }
        m_view.push_back(i);
    }
    const auto key = m_order == Order::ByCode ? PC_PROD_CD : PC_PROD_NM;
    std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) {
        const QString& x = m_rows[size_t(a)][key];
        const QString& y = m_rows[size_t(b)][key];
        return m_order == Order::ByNameDesc ? y < x : x < y;
    });
}

bool TProducerListModel::titleClicked(int column)
{
    if (m_rows.empty())
        return false;
    if (column == PC_PROD_CD)
        m_order = Order::ByCode;
    else if (column == PC_PROD_NM)
        m_order = m_order == Order::ByNameAsc ? Order::ByNameDesc : Order::ByNameAsc;
    else
        return false;
    beginResetModel();
    rebuild();
    endResetModel();
    return true;
}

bool TProducerListModel::applyFilter(int column, const QString& value)
{
    beginResetModel();
    m_filterColumn = column;
    m_filterValue = value;
    m_likePattern = QLatin1Char('%') + value + QLatin1Char('%');
    rebuild();
    const bool found = !m_view.empty();
    if (!found) {
        m_filterColumn = -1;
        rebuild();
    }
    endResetModel();
    return found;
}

void TProducerListModel::filterOff()
{
    if (m_filterColumn < 0)
        return;
    beginResetModel();
    m_filterColumn = -1;
    rebuild();
    endResetModel();
}

int TProducerListModel::findCode(const QString& code) const
{
    const QString c = code.trimmed();
    for (int r = 0; r < int(m_view.size()); ++r)
        if (producer(r)[PC_PROD_CD].trimmed().compare(c, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

int TProducerListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_view.size());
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
    QString digits = QString::number(count < 0 ? -qint64(count) : count);
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(','));
    return QLatin1Char(' ') + (count < 0 ? QStringLiteral("-") : QString()) + digits + QString::fromUtf8(" 건");
}
