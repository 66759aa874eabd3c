// Table model that shows one list of the auction-order window. An empty list is
// shown as one row with empty cells (the placeholder row). The model only reads
// the list; refresh() after every change of it.
#pragma once
#include "auction_order/OrderLists.h"

#include <QAbstractTableModel>
#include <QStringList>

class TOrderGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // titles: one per column; column 0 sheet number, 1 shipper name, 2 order,
    // 3 previous order.
    TOrderGridModel(const TOrderRows& rows, QStringList titles, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void refresh();

private:
    const TOrderRows& m_rows;
    QStringList m_titles;
};
