// uIpHa008: the item history TfrmItemHistory: the distinct lines seen since the
// registration form was opened, newest first, kept in memory only. The form
// records lines into it and copies a picked entry into a grid row or the
// line panel.
#pragma once
#include <QAbstractTableModel>
#include <QDialog>
#include <QStringList>

#include <functional>
#include <vector>

class QPushButton;
class QTableView;

// Columns of a history entry.
enum THistoryColumn {
    hcItem, hcItemName, hcWeight, hcUnitName, hcPackName, hcSizeName, hcQualName, hcQuantity,
    hcUnitCode, hcPackCode, hcSizeCode, hcQualCode, hcProdPlace, hcProducer, hcAutoUnload, hcStdFlag,
    HistoryColumnCount
};

class THistoryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit THistoryModel(QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const std::vector<QStringList>& entries() const { return m_rows; }
    void reset(std::vector<QStringList> rows);

private:
    std::vector<QStringList> m_rows;
};

class TfrmItemHistory : public QDialog {
    Q_OBJECT
public:
    explicit TfrmItemHistory(QWidget* parent = nullptr);

    QTableView* grdHistory = nullptr;
    QPushButton* BitBtn1 = nullptr; // "내역삭제"
    QPushButton* BitBtn2 = nullptr; // "닫기[Esc]"

    int PickedRow = -1;      // -1: closed without a pick
    int RememberedCol = 7;   // the column the cursor starts in

    const std::vector<QStringList>& Entries() const { return m_model->entries(); }
    // The history holds an entry (its first row has an item code).
    bool HasEntries() const;
    // All rows removed, one empty row left.
    void ClearHistory();
    // Adds the entry-grid rows given (25 columns each, from the first row to
    // record to the last); a row equal to an entry in item, unit, package, size,
    // quality and weight is skipped. producer: the header's producer text.
    void RecordRows(const std::vector<QStringList>& gridRows, const QString& producer);
    // The picked entry; empty when none was picked.
    QStringList PickedEntry() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void pick();
    THistoryModel* m_model = nullptr;
};

// Copies an entry into an entry-grid row: grid columns 1 to 8, 12 to 16, 22
// and 23 (the caller then initialises the line from the header and updates the
// totals).
void CopyHistoryToGridRow(const QStringList& entry, const std::function<void(int column, const QString&)>& setCell);

// An entry as the line panel takes it.
struct THistoryPanelValues {
    QString Item, ItemName, Weight; // Weight formatted "#,##0.#"
    QString UnitName, PackName, SizeName, QualName;
    QString UnitCode, PackCode, SizeCode, QualCode, ProdPlace;
    bool AutoUnload = false;
    QString StdFlag;
};
THistoryPanelValues HistoryPanelValues(const QStringList& entry);

// A number text (separators allowed) formatted "#,##0.#".
QString FormatWeightText(const QString& number);
