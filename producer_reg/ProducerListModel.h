// The producer list of the registration window: all rows in memory, ordered
// by code or by name, narrowed by a one-column filter. The filter and the
// order survive reloads.
#pragma once
#include "producer_reg/ProducerRecord.h"

#include <QAbstractTableModel>

#include <vector>

class TProducerListModel : public QAbstractTableModel {
public:
    enum class Order { ByCode, ByNameAsc, ByNameDesc };

    using QAbstractTableModel::QAbstractTableModel;

    // Replaces the rows; order and filter stay in force.
    void setRows(std::vector<TProducer> rows);
    void clear() { setRows({}); }
    bool isOpen() const { return !m_rows.empty(); }
    int totalCount() const { return int(m_rows.size()); }

    // A click on a column title: the code column orders by code, the name
    // column by name, ascending unless already so, then descending. False
    // for other columns.
    bool titleClicked(int column);
    Order order() const { return m_order; }

    // Keeps the rows whose column equals the value or is LIKE '%value%' (a
    // '%' or '_' in the value is a wildcard). When none does, the filter is
    // switched off again and false is returned.
    bool applyFilter(int column, const QString& value);
    void filterOff();
    bool filtered() const { return m_filterColumn >= 0; }

    const TProducer& producer(int row) const { return m_rows[size_t(m_view[size_t(row)])]; }
    // Row shown for the code (case-insensitive), -1 when not shown.
    int findCode(const QString& code) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    void rebuild();

    std::vector<TProducer> m_rows;
    std::vector<int> m_view;
    Order m_order = Order::ByCode;
    int m_filterColumn = -1;
    QString m_filterValue;
    QString m_likePattern;
};

// SQL LIKE, case-sensitive: '%' any run of characters, '_' one character.
bool LikeMatches(const QString& text, const QString& pattern);

// " #,##0 건": the count as the status bar shows it.
QString FormatRowCount(int count);
