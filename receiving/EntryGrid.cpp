/*
 * Builds the registration form's entry grid, a table view over a standard item model whose 25
 * columns take their header, width, visibility, read-only flag and starting text from the
 * GridColumns table. Cells are read and written by row and column, and positions outside the model
 * are ignored. The batch flag decides in edit() whether an editor may open: in batch mode only on
 * columns not marked read-only, otherwise never. Leaving batch mode first commits any open editor
 * through postEdit.
 */
#include "receiving/EntryGrid.h"

#include <QApplication>
#include <QHeaderView>

// Entries follow the order of TGridCol, so the entry at colWeight (3) is "중량" and new rows start
// it at "0".
const std::array<TGridColumn, GridColumnCount> GridColumns{{
    {"순번", 44, true, true, ""},
    {"품목코드", 84, true, false, ""},
    {"품목명", 191, true, false, ""},
    {"중량", 74, true, false, "0"},
    {"단위", 72, true, false, ""},
    {"포장", 74, true, false, ""},
    {"크기", 72, true, false, ""},
    {"품질", 74, true, false, ""},
    {"수량", 72, true, false, "0"},
    {"하역비", 73, true, false, "0"},
    {"운임", 74, true, false, "0"},
    {"규격", 106, true, false, ""},
    {"단위코드", 64, false, true, ""},
    {"포장코드", 64, false, true, ""},
    {"크기코드", 64, false, true, ""},
    {"품질코드", 64, false, true, ""},
    {"지역코드", 64, false, true, ""},
    {"수수료", 64, false, true, ""},
    {"판매여부", 94, false, true, "0"},
    {"생산자", 100, false, true, ""},
    {"출하자번호", 99, false, true, ""},
    {"저장여부", 64, false, false, "9"},
    {"법인부담", 64, false, false, "0"},
    {"표준규격", 64, false, false, "0"},
    {"섹터", 64, false, false, ""},
}};

TEntryGrid::TEntryGrid(QWidget* parent) : QTableView(parent), m_model(new QStandardItemModel(0, GridColumnCount, this))
{
    setModel(m_model);
    for (int c = 0; c < GridColumnCount; ++c) {
        const TGridColumn& col = GridColumns[size_t(c)];
        m_model->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(col.header));
        // The read-only flags are copied per grid, so setColumnReadOnly can change one grid
        // without touching the shared table.
        m_readOnly[size_t(c)] = col.readOnly;
        setColumnWidth(c, col.width);
        setColumnHidden(c, !col.visible);
    }
    verticalHeader()->hide(); // no row indicator
    verticalHeader()->setDefaultSectionSize(22);
    QFont f(QStringLiteral("굴림체"));
    f.setPixelSize(16);
    setFont(f);
    setStyleSheet(QStringLiteral("QTableView { background: #c0c0c0; gridline-color: grey;"
                                 " selection-background-color: rgb(192,192,255); selection-color: black; }"));
    // Sets the batch mode's edit triggers and selection.
    setBatchEditing(true);
    // The grid starts with one row of default values.
    appendRow(); // one row at design time
}

QString TEntryGrid::cellText(int row, int col) const
{
    // A position outside the grid reads as an empty string, e.g. row 5 of a 3-row grid.
    if (row < 0 || row >= m_model->rowCount() || col < 0 || col >= GridColumnCount)
        return {};
    return m_model->data(m_model->index(row, col)).toString();
}

void TEntryGrid::setCellText(int row, int col, const QString& text)
{
    if (row < 0 || row >= m_model->rowCount() || col < 0 || col >= GridColumnCount)
        return;
    m_model->setData(m_model->index(row, col), text);
}

int TEntryGrid::appendRow()
{
    QList<QStandardItem*> items;
    for (const TGridColumn& col : GridColumns)
        items << new QStandardItem(QString::fromUtf8(col.defaultValue));
    m_model->appendRow(items);
    return m_model->rowCount() - 1;
}

void TEntryGrid::clearRows()
{
    m_model->removeRows(0, m_model->rowCount());
}

void TEntryGrid::setBatchEditing(bool on)
{
    m_batch = on;
    if (on) {
        setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                        QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
        setSelectionBehavior(QAbstractItemView::SelectItems);
    } else {
        // Commits the text being typed before the edit triggers are turned off, so it is kept
        // rather than dropped.
        postEdit();
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TEntryGrid::postEdit()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    QWidget* editor = QApplication::focusWidget();
    // The open editor is taken to be the focused widget inside the viewport; when focus is
    // elsewhere nothing is committed.
    if (editor && editor != viewport() && viewport()->isAncestorOf(editor)) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool TEntryGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Returning false refuses the editor; an invalid index is left to QTableView to decide.
    if (!m_batch || (index.isValid() && columnReadOnly(index.column())))
        return false;
    return QTableView::edit(index, trigger, event);
}
