// The shared frame of the program's lookup dialogs: a title panel, a search
// panel, a read-only list filled from a TLookupRows, the buttons "선택" and
// "취소" and a status bar. While a dialog exists, a mouse-wheel turn with its
// list focused moves the list's current row (Up for a turn away from the user,
// Down for one towards the user).
#pragma once
#include "receiving/datamodule/udmIpHa_lookupsql.h"
#include "platform/Utf8.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
namespace vln { class KeyPreview; }

// One list column: the result column it shows, its title and width.
struct TLookupColumn {
    QString field;
    QString title;
    int width = 80;
    bool hidden = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

class TLookupModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TLookupModel(std::vector<TLookupColumn> columns, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    const std::vector<TLookupColumn>& columns() const { return m_columns; }
    const TLookupRows& rows() const { return m_rows; }
    bool isOpen() const { return m_open; }
    void open(TLookupRows rows);
    void close();

private:
    std::vector<TLookupColumn> m_columns;
    TLookupRows m_rows;
    bool m_open = false;
};

// Turns wheel turns into Up/Down key strokes on the focused list of a window
// (seen through the window's preview, vln::KeyPreview). The strokes are
// queued, as typed keys are: one turn passes several widgets (and the scroll
// bar it is handed to) but gives one stroke.
class TWheelToKeys : public QObject {
public:
    explicit TWheelToKeys(QWidget* window);
    ~TWheelToKeys() override;

private:
    bool turned(QEvent* event);
    void stroke();
    QWidget* m_window;
    vln::KeyPreview* m_preview = nullptr;
    int m_pendingKey = 0;
};

class TLookupDialog : public QDialog {
    Q_OBJECT
public:
    TLookupDialog(TdmIpHa& dm, const QString& caption, const QString& title,
                  std::vector<TLookupColumn> columns, QWidget* parent);
    ~TLookupDialog() override;

    QTableView* DBGrid1 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* Panel1 = nullptr;      // title panel
    QWidget* Panel2 = nullptr;     // search panel
    QLabel* StatusBar1 = nullptr;

    TLookupModel& model() { return *m_model; }
    // The current row of the list, -1 when none.
    int currentRow() const;

protected:
    // Runs the dialog's statement (after the connection is checked); a database
    // error is shown and leaves the list closed, the dialog open.
    bool runSearch();
    virtual TLookupRows query() = 0;
    // Message for an empty result; empty: none.
    virtual QString emptyMessage() const = 0;
    // Copies the result columns of the current row (row -1: nothing chosen).
    virtual void takeRow(int row) = 0;
    // The field that Esc in the list returns to.
    virtual QWidget* searchField() const = 0;
    // Esc in the list: back to the search field (true) or close (false).
    virtual bool escapeInListReturns() const { return true; }
    // Enter in the search field.
    virtual void searchKey() { runSearch(); }
    // After a search: rows or not.
    virtual void afterSearch(bool found);
    // First show: results emptied; a search field holding text searches at
    // once; the focus ends in the search field.
    virtual void formShow();

    void choose();
    QHBoxLayout* searchLayout() const { return m_searchLayout; }
    QPushButton* addSearchButton(const QString& caption);
    QLineEdit* addSearchField(const QString& label, QLabel** labelWidget = nullptr);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int r) override;

    TdmIpHa& m_dm;

private:
    TLookupModel* m_model = nullptr;
    QHBoxLayout* m_searchLayout = nullptr;
    TWheelToKeys* m_wheel = nullptr;
    bool m_shownOnce = false;
};

// Enter on a focused button clicks it, as on the desktop the system was made for.
void ClickFocusedButton(QWidget* window);

// The trimmed value of a column of a row.
QString TrimmedValue(const TLookupRows& rows, int row, const QString& field);

// A lookup of the day's sheets; its result is the chosen SHEET_NO.
class TSheetLookupDialog : public TLookupDialog {
public:
    using TLookupDialog::TLookupDialog;

    QString Date;    // arrival date "YYYYMMDD"
    QString SheetNo; // result

protected:
    void takeRow(int row) override { SheetNo = TrimmedValue(model().rows(), row, QStringLiteral("SHEET_NO")); }
};

// Keeps a launcher's open dialog in its module's variable while it runs.
template <class Dialog>
class TOpenDialog {
public:
    TOpenDialog(Dialog*& slot, Dialog* dialog) : m_slot(slot) { m_slot = dialog; }
    ~TOpenDialog() { m_slot = nullptr; }
    TOpenDialog(const TOpenDialog&) = delete;
    TOpenDialog& operator=(const TOpenDialog&) = delete;

private:
    Dialog*& m_slot;
};

// The record a launcher returns: Found 1 exactly when the code is not empty.
TPopResult MakePopResult(const QString& code, const QString& name, const QString& extra = {});

using vln::u;

// Shows a sheet lookup for the arrival date; Code SHEET_NO.
template <class Dialog>
TPopResult ShowSheetDialog(Dialog*& slot, TdmIpHa& dm, QWidget* owner, const QString& arrivalDate)
{
    Dialog dlg(dm, owner);
    TOpenDialog<Dialog> open(slot, &dlg);
    dlg.Date = arrivalDate;
    dlg.exec();
    return MakePopResult(dlg.SheetNo, {});
}
