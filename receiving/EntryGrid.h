// The entry grid SS of the registration form: 25 columns (0 to 24), at most 14
// rows. This module holds the column table and the grid's switchable behaviour
// (read-only columns, batch editing against a read-only row list); the entry
// itself, its footer and colours are the form's work.
#pragma once
#include <QStandardItemModel>
#include <QString>
#include <QTableView>
#include <array>

struct TGridColumn {
    const char* header; // UTF-8
    int width;          // pixels
    bool visible;
    bool readOnly;      // read-only in batch mode, as designed
    const char* defaultValue;
};

inline constexpr int GridColumnCount = 25;
extern const std::array<TGridColumn, GridColumnCount> GridColumns;

// Column numbers the form refers to.
enum TGridCol : int {
    colOrderSeq = 0, colGoodS = 1, colGoodName = 2, colWeight = 3, colUnit = 4, colPackage = 5,
    colSize = 6, colQuality = 7, colQty = 8, colUnload = 9, colFreight = 10, colStdText = 11,
    colUnitCd = 12, colPackCd = 13, colSizeCd = 14, colQualCd = 15, colProdPlace = 16,
    colFeeRate = 17, colSaleFlag = 18, colProdName = 19, colDeclNo = 20, colSaved = 21,
    colAutoUnload = 22, colStdFlag = 23, colSect = 24,
};

class TEntryGrid : public QTableView {
    Q_OBJECT
public:
    explicit TEntryGrid(QWidget* parent = nullptr);

    QStandardItemModel* gridModel() const { return m_model; }
    int rowCount() const { return m_model->rowCount(); }
    QString cellText(int row, int col) const;
    void setCellText(int row, int col, const QString& text);
    // Appends a row filled with the columns' design defaults; returns its index.
    int appendRow();
    // Removes every row.
    void clearRows();

    int maxRowCount() const { return m_maxRows; }
    void setMaxRowCount(int n) { m_maxRows = n; }

    bool columnReadOnly(int col) const { return m_readOnly[size_t(col)]; }
    void setColumnReadOnly(int col, bool readOnly) { m_readOnly[size_t(col)] = readOnly; }

    // Batch mode: cells are edited in place (editor always shown, single cells
    // selected). Otherwise: a read-only list that selects whole rows.
    void setBatchEditing(bool on);
    bool batchEditing() const { return m_batch; }

    // Whether the grid's own key handler takes keys (detached in one-line mode).
    bool keyHandlerAttached() const { return m_keysAttached; }
    void setKeyHandlerAttached(bool on) { m_keysAttached = on; }

    // Posts a cell edit in progress into the grid.
    void postEdit();

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    QStandardItemModel* m_model;
    std::array<bool, GridColumnCount> m_readOnly{};
    int m_maxRows = 14;
    bool m_batch = true;
    bool m_keysAttached = true;
};
