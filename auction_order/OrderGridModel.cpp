/*
 * Presents a TOrderRows list as a four-column table for Qt views. The vector is held by reference
 * and read on every call, so views see changes only after refresh() resets the model. rowCount()
 * reports at least one row, so an empty list shows a placeholder row whose display data are all
 * empty.
 */
#include "auction_order/OrderGridModel.h"

TOrderGridModel::TOrderGridModel(const TOrderRows& rows, QStringList titles, QObject* parent)
    : QAbstractTableModel(parent), m_rows(rows), m_titles(std::move(titles))
{
}

int TOrderGridModel::rowCount(const QModelIndex& parent) const
{
    // An empty list still reports one row, the placeholder; data() returns nothing for it because
    // row 0 is not below size 0.
    return parent.isValid() ? 0 : qMax(1, int(m_rows.size()));
}

int TOrderGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant TOrderGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return index.column() == 1 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    if (role != Qt::DisplayRole || size_t(index.row()) >= m_rows.size())
        return {};
    const TOrderRow& r = m_rows[size_t(index.row())];
    switch (index.column()) {
    case 0: return r.SheetNo;
    case 1: return r.ShipNm;
    case 2: return r.Order;
    case 3: return r.PrevOrder;
    default: return {};
    }
}

QVariant TOrderGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_titles.size())
        return m_titles[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

void TOrderGridModel::refresh()
{
    // Nothing changes between begin and end; the reset makes views query row count and all data
    // again from the referenced list.
    beginResetModel();
    endResetModel();
}
