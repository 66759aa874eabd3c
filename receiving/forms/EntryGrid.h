// The entry grid SS of the registration form: a Qt model over the sheet's rows
// (TSheetRows, 25 columns, at most 14 rows) and its view with a footer. Colours
// are computed when a cell changes, never while painting; the package colour
// comes from a provider the form sets (it may ask the database, outside
// painting). Keys of batch entry go to a handler the form attaches; the cell
// editor forwards the keys of that handler, so the editor stays open while the
// clerk types.
#pragma once
#include "receiving/sheet/SheetRecords.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QString>
#include <QTableView>
#include <array>
#include <functional>

class QLabel;

class TSheetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TSheetModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    const TSheetRows& rows() const { return m_rows; }
    // The rows as the sheet's records: what the verification's change count,
    // the save and the item-input panel work on.
    std::vector<TRecBuff> lines() const { return LinesOf(m_rows); }
    // Changes the rows in code; the view is told afterwards and colours recomputed.
    void change(const std::function<void(TSheetRows&)>& f);
    void setCell(int r, int c, const QString& text);

    void setReadOnlyColumns(const std::array<bool, GridColumnCount>* ro) { m_readOnly = ro; }
    // Colour of the package cell of a row, or an invalid colour for none.
    using PackageColour = std::function<QColor(const TSheetRows&, int row)>;
    void setPackageColour(PackageColour f) { m_packColour = std::move(f); }
    void recolourAll();
    QColor background(int r, int c) const;

signals:
    // The clerk's edit of a cell was accepted (value changed).
    void cellEdited(int row, int col);

private:
    struct Colours { QColor row, unit, pack; };
    void recolour(int r);
    TSheetRows m_rows;
    std::vector<Colours> m_colours;
    const std::array<bool, GridColumnCount>* m_readOnly = nullptr;
    PackageColour m_packColour;
    QFont m_textFont;   // the visible columns but the amounts: 굴림 16 px
    QFont m_amountFont; // quantity, unloading fee, freight: Arial 15 px
};

class TEntryGrid : public QTableView {
    Q_OBJECT
public:
    explicit TEntryGrid(QWidget* parent = nullptr);

    TSheetModel* gridModel() const { return m_model; }
    const TSheetRows& rows() const { return m_model->rows(); }
    int rowCount() const { return m_model->rowCount(); }
    QString cellText(int row, int col) const;
    void setCellText(int row, int col, const QString& text);
    int appendRow();
    void clearRows();

    int maxRowCount() const { return m_maxRows; }
    void setMaxRowCount(int n) { m_maxRows = n; }

    bool columnReadOnly(int col) const { return m_readOnly[size_t(col)]; }
    void setColumnReadOnly(int col, bool readOnly) { m_readOnly[size_t(col)] = readOnly; }

    void setBatchEditing(bool on);
    bool batchEditing() const { return m_batch; }

    bool keyHandlerAttached() const { return m_keysAttached; }
    void setKeyHandlerAttached(bool on) { m_keysAttached = on; }
    // SSKeyDown: returns true when it consumed the key. While a cell is edited,
    // Enter, Tab, Esc, Up, Down, Home, F4 and F9 always go to it.
    std::function<bool(QKeyEvent*)> keyHandler;

    // Posts a cell edit in progress into the grid.
    void postEdit();
    // Selects column c of row r and gives the grid the focus.
    void goTo(int r, int c);
    // Makes column c of row r the current cell, leaving the focus where it is.
    void setCurrentCell(int r, int c);
    int currentRow() const;
    int currentColumn() const;

    // Footer: row count under column 1, sums under 8, 9 and 10, each cell
    // under its column however the columns are sized or scrolled.
    QString footerText(int col) const;
    void updateFooter();
    QWidget* footer() const { return m_footer; }
    // The font a cell's text is painted in: its column's, smaller where the
    // text would not fit the cell.
    QFont cellFont(int row, int col) const;

    // Delivers a key to the grid's handler as if typed (the lookups' "send F9").
    bool sendKey(int key);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TSheetModel* m_model;
    std::array<bool, GridColumnCount> m_readOnly{};
    int m_maxRows = MaxSheetLines;
    bool m_batch = true;
    bool m_keysAttached = true;
    bool m_noEditor = false; // the current cell moves without opening its editor
    void placeFooter();
    QWidget* m_footer = nullptr;
    QFont m_footerFont;
    std::array<QLabel*, 4> m_footerLabels{};
    std::array<QString, GridColumnCount> m_footerTexts;
};
