/*
 * Shows the sheet's rows in a table view with a row of totals beneath it. TSheetModel holds the
 * rows and a per-row colour cache. Its setData rounds typed numbers, flags saved rows as edited,
 * recolours the row and emits cellEdited, while change() resets the model around edits made in
 * code and recomputes every colour. TEntryGrid owns the model and shares its read-only column
 * array with it by pointer. It installs GridDelegate, which picks editors, shrinks fonts to fit
 * and passes batch keys from an open editor to keyHandler. The four footer labels move under their
 * columns whenever a section, the scroll position or the viewport changes, but their texts change
 * only in updateFooter.
 */
#include "receiving/forms/EntryGrid.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include "receiving/forms/NumberEdit.h"
#include "platform/KeyPreview.h"

#include <algorithm>
#include <cmath>

namespace {

// The columns that have a footer cell: the row count, then the three sums.
constexpr int kFooterColumns[4] = {colGoodS, colQty, colUnload, colFreight};

// The four columns that are parsed and formatted as numbers: weight by WeightKind, quantity,
// unloading fee and freight by CountKind.
bool isNumberColumn(int c) { return c == colWeight || c == colQty || c == colUnload || c == colFreight; }
const TNumberKind& kindOf(int c) { return c == colWeight ? WeightKind : CountKind; }

// Room for a cell's text: the cell less the style's text margins.
int textRoom(const QStyleOptionViewItem& o)
{
    // Without a widget the application style measures the margin. The margin is the focus frame
    // margin plus one on each side: a metric of 2 in a 100 px cell leaves 100 - 2*3 = 94 px.
    const QStyle* st = o.widget ? o.widget->style() : QApplication::style();
    const int margin = st->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, o.widget) + 1;
    return o.rect.width() - 2 * margin;
}

// The font that shows the whole text in its room: the cell's own font, made
// smaller where the text would not fit (down to 9 pixels).
QFont fittedFont(const QFont& f, const QString& text, int room)
{
    // At the 9 px floor a text may still be too wide; helpEvent covers that case with a tooltip.
    return FittedFont(f, text, room, 9);
}

// Keys the grid's handler takes also while a cell is being edited.
bool gridKey(int key)
{
    // Letters, digits, Left, Right and Delete are not in this list, so they keep editing inside
    // the cell.
    switch (key) {
    case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Tab: case Qt::Key_Escape: case Qt::Key_Down:
    case Qt::Key_Up: case Qt::Key_F4: case Qt::Key_F9: case Qt::Key_Home:
        return true;
    default:
        return false;
    }
}

// The editor's keys reach the delegate first: the grid's keys go to the grid's
// handler, which posts the edit itself; the others stay with the editor.
class GridDelegate : public QStyledItemDelegate {
public:
    GridDelegate(TEntryGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only with a handler both attached and set. Otherwise the base filter gives these keys
        // its own commit and close handling.
        if (event->type() == QEvent::KeyPress && m_grid->keyHandlerAttached() && m_grid->keyHandler) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (gridKey(key->key())) {
                // The key is consumed even when the handler returns false, so an open editor never
                // sees these keys.
                m_grid->keyHandler(key);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }
    // Number cells get an edit of their column's kind, which takes a pasted
    // number whole or not at all; text cells take at most their column's
    // width, a paste typed in as keys (TypeInArrivingText).
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (isNumberColumn(index.column())) {
            // The parent is the view's viewport; without a frame the edit fills the cell exactly.
            auto* e = new TNumberEdit(kindOf(index.column()), parent);
            e->setFrame(false);
            return e;
        }
        QWidget* w = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(w)) {
            // Caps typed length at the column's dataWidth.
            line->setMaxLength(GridColumns[size_t(index.column())].dataWidth);
            TypeInArrivingText(line);
        }
        return w;
    }
    // A text that does not fit its cell is shown whole in a smaller font.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // The fitted font goes into the option together with matching metrics, so the style
        // measures the text in the font it draws with.
        o.font = fittedFont(o.font, o.text, textRoom(o));
        o.fontMetrics = QFontMetrics(o.font);
        const QWidget* w = option.widget;
        (w ? w->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &o, painter, w);
    }
    // ... and, when even the smallest font is too wide, whole in a tooltip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override
    {
        if (event->type() == QEvent::ToolTip) {
            QStyleOptionViewItem o = option;
            initStyleOption(&o, index);
            const QFont f = fittedFont(o.font, o.text, textRoom(o));
            // The text is measured in the fitted font. Only when it is still wider than the room
            // is the tooltip shown; otherwise the base handler answers.
            if (QFontMetrics(f).horizontalAdvance(o.text) > textRoom(o)) {
                QToolTip::showText(event->globalPos(), o.text, view);
                return true;
            }
        }
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    // The clerk types over what the cell holds.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        QStyledItemDelegate::setEditorData(editor, index);
        // The amount columns are edited in their amount font. Hidden text columns have no
        // FontRole, so their editor keeps the view's font.
        const QVariant font = index.data(Qt::FontRole); // the cell's own font while it is edited
        if (font.isValid())
            editor->setFont(font.value<QFont>());
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->selectAll();
    }

private:
    TEntryGrid* m_grid;
};

} // namespace

// ---------------------------------------------------------------------------

TSheetModel::TSheetModel(QObject* parent) : QAbstractTableModel(parent)
{
    m_textFont.setFamily(QString::fromUtf8("굴림"));
    m_textFont.setPixelSize(16);
    m_amountFont.setFamily(QStringLiteral("Arial"));
    m_amountFont.setPixelSize(15);
}

// A flat table: any valid parent has no rows or columns.
int TSheetModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows.count(); }
int TSheetModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : GridColumnCount; }

QVariant TSheetModel::data(const QModelIndex& index, int role) const
{
    // Guards against indexes that outlive a shrinking change().
    if (!index.isValid() || index.row() >= m_rows.count())
        return {};
    const int r = index.row(), c = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // A number as its column shows it; a text that is no number of the
        // column as it is (the verification refuses it).
        if (isNumberColumn(c))
            if (const std::optional<QString> d = ParseNumber(kindOf(c), m_rows.text(r, c)))
                return FormatNumber(kindOf(c), *d);
        return m_rows.text(r, c);
    case Qt::EditRole:
        // The editor starts from the stored text, not the formatted display text.
        return m_rows.text(r, c);
    case Qt::BackgroundRole: {
        const QColor bg = background(r, c);
        // An invalid colour yields no value, so the view's stylesheet background shows through.
        return bg.isValid() ? QVariant(bg) : QVariant();
    }
    case Qt::ForegroundRole:
        // Quantity is red, as is its footer label (label 1).
        return c == colQty ? QVariant(QColor(Qt::red)) : QVariant();
    case Qt::TextAlignmentRole:
        if (c == colOrderSeq)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (c == colGoodName || c == colStdText)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        // Number columns other than weight are right-aligned; weight and the remaining columns are
        // centred.
        return int(isNumberColumn(c) && c != colWeight ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter);
    case Qt::FontRole:
        // One font for every cell of a column, the empty row's defaults included.
        if (c >= colQty && c <= colFreight)
            return m_amountFont;
        // Hidden columns give no font and fall back to the view's font.
        return GridColumns[size_t(c)].visible ? QVariant(m_textFont) : QVariant();
    default:
        return {};
    }
}

bool TSheetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int r = index.row(), c = index.column();
    QString t = value.toString();
    // A number typed into its cell is rounded once, here, to what the column holds.
    if (isNumberColumn(c))
        if (const std::optional<QString> d = ParseNumber(kindOf(c), t))
            t = EditNumber(kindOf(c), *d);
    // An unchanged value returns early, so closing an editor without a change neither flags the
    // row nor emits cellEdited. A null cell still counts as changed: writing "" into it goes
    // through.
    if (!m_rows.isNull(r, c) && m_rows.text(r, c) == t)
        return true;
    m_rows.setText(r, c, t);
    // Only rows whose colSaved trims to a nonzero integer are flagged; text that is not a number
    // reads as 0.
    if (m_rows.trimmed(r, colSaved).toInt() != 0)
        m_rows.setEdited(r, true);
    // cellEdited goes out before recolour, so its slots see the new text but still the old
    // colours.
    emit cellEdited(r, c);
    recolour(r);
    // The whole row is reported, because recolouring may change the background of every cell in
    // it.
    emit dataChanged(this->index(r, 0), this->index(r, GridColumnCount - 1));
    return true;
}

Qt::ItemFlags TSheetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // With no array set, every column is editable. Because the array is read at each call,
    // setColumnReadOnly on the grid applies without telling the model.
    if (index.isValid() && !(m_readOnly && (*m_readOnly)[size_t(index.column())]))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant TSheetModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < GridColumnCount)
        return QString::fromUtf8(GridColumns[size_t(section)].header);
    return QAbstractTableModel::headerData(section, o, role);
}

void TSheetModel::change(const std::function<void(TSheetRows&)>& f)
{
    // A full reset: the view's indexes, selection and open editor are dropped, since the rows may
    // be added, cleared or reordered.
    beginResetModel();
    f(m_rows);
    endResetModel();
    // Runs after the reset, because the row count may differ and the colour cache is rebuilt to
    // match it.
    recolourAll();
}

void TSheetModel::setCell(int r, int c, const QString& text)
{
    // Out-of-range cells are ignored. Unlike setData, this writes the text as given: no rounding,
    // no edited flag, no cellEdited.
    if (r < 0 || r >= m_rows.count() || c < 0 || c >= GridColumnCount)
        return;
    m_rows.setText(r, c, text);
    recolour(r);
    emit dataChanged(index(r, 0), index(r, GridColumnCount - 1));
}

void TSheetModel::recolourAll()
{
    // Clears the cache to one empty entry per row, recolours each row, then reports the whole
    // table in a single dataChanged.
    m_colours.assign(size_t(m_rows.count()), Colours{});
    for (int r = 0; r < m_rows.count(); ++r)
        recolour(r);
    if (m_rows.count() > 0)
        emit dataChanged(index(0, 0), index(m_rows.count() - 1, GridColumnCount - 1));
}

void TSheetModel::recolour(int r)
{
    // Keeps the cache the same size as the rows, so index r stays valid.
    if (m_colours.size() != size_t(m_rows.count()))
        m_colours.resize(size_t(m_rows.count()));
    Colours& k = m_colours[size_t(r)];
    k = Colours{};
    // Only rows with a positive order sequence get a row colour. A sale flag other than "0" (even
    // "") gives grey, which wins over auto-unload pink; otherwise the row is white.
    if (m_rows.trimmed(r, colOrderSeq).toInt() > 0) {
        if (m_rows.text(r, colSaleFlag) != QLatin1String("0"))
            k.row = QColor(192, 192, 192);
        else if (m_rows.text(r, colAutoUnload) == QLatin1String("1"))
            k.row = QColor(255, 230, 230);
        else
            k.row = QColor(Qt::white);
    }
    const QString unit = m_rows.trimmed(r, colUnit).toUpper();
    // Units are compared in upper case: "kg" and "KGS" stay uncoloured, while "BOX" turns yellow.
    if (!unit.isEmpty() && !unit.contains(QLatin1String("KG")))
        k.unit = QColor(255, 255, 0);
    if (m_packColour)
        k.pack = m_packColour(m_rows, r);
}

QColor TSheetModel::background(int r, int c) const
{
    if (r < 0 || size_t(r) >= m_colours.size())
        return {};
    const Colours& k = m_colours[size_t(r)];
    // The unit and package colours replace the row colour only in their own column.
    if (c == colUnit && k.unit.isValid())
        return k.unit;
    if (c == colPackage && k.pack.isValid())
        return k.pack;
    return k.row;
}

// ---------------------------------------------------------------------------

TEntryGrid::TEntryGrid(QWidget* parent) : QTableView(parent), m_model(new TSheetModel(this))
{
    setModel(m_model);
    // A pointer is passed, so the column loop below can still fill the array.
    m_model->setReadOnlyColumns(&m_readOnly);
    setItemDelegate(new GridDelegate(this));
    for (int c = 0; c < GridColumnCount; ++c) {
        const TGridColumn& col = GridColumns[size_t(c)];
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
    // Tab moves no cell; it reaches the key handler through the delegate or keyPressEvent.
    setTabKeyNavigation(false);
    setBatchEditing(true);

    // The footer: a row under the grid, each cell under its column.
    m_footer = new QWidget;
    m_footer->setObjectName(QStringLiteral("SSFooter"));
    m_footer->setFixedHeight(21);
    m_footerFont = QFont(QStringLiteral("Arial"));
    m_footerFont.setPixelSize(13);
    m_footerFont.setBold(true);
    // Label k stands under kFooterColumns[k]: the row count centred, the quantity sum red, the
    // rest right-aligned.
    for (int k = 0; k < 4; ++k) {
        auto* l = new QLabel(m_footer);
        l->setObjectName(QStringLiteral("SSFooter_%1").arg(kFooterColumns[k]));
        l->setFont(m_footerFont);
        l->setAlignment(k == 0 ? Qt::AlignCenter : Qt::AlignRight | Qt::AlignVCenter);
        if (k == 1)
            l->setStyleSheet(QStringLiteral("color: red;"));
        m_footerLabels[size_t(k)] = l;
    }
    // Resize, move and show on the footer or the viewport reposition the labels; the signals below
    // cover column width, order and scrolling.
    m_footer->installEventFilter(this);
    viewport()->installEventFilter(this);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &TEntryGrid::placeFooter);
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, &TEntryGrid::placeFooter);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &TEntryGrid::placeFooter);
    // The grid starts with one empty row.
    appendRow(); // one row at design time
}

QString TEntryGrid::cellText(int row, int col) const
{
    const TSheetRows& r = m_model->rows();
    if (row < 0 || row >= r.count() || col < 0 || col >= GridColumnCount)
        return {};
    return r.text(row, col);
}

void TEntryGrid::setCellText(int row, int col, const QString& text)
{
    m_model->setCell(row, col, text);
}

int TEntryGrid::appendRow()
{
    // Stays -1 only if change() never runs the lambda; otherwise it holds append's result.
    int r = -1;
    m_model->change([&](TSheetRows& rows) { r = rows.append(); });
    return r;
}

void TEntryGrid::clearRows()
{
    m_model->change([](TSheetRows& rows) { rows.clear(); });
}

void TEntryGrid::setBatchEditing(bool on)
{
    m_batch = on;
    if (on) {
        // CurrentChanged opens an editor whenever the current cell moves, which is why
        // setCurrentCell suppresses it.
        setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                        QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
        setSelectionBehavior(QAbstractItemView::SelectItems);
    } else {
        // A pending edit is committed before editing is turned off, so its text is kept.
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
    // When no editor sits at the current index, the focused widget inside the viewport is taken as
    // the editor.
    QWidget* editor = indexWidget(currentIndex());
    if (!editor) {
        QWidget* f = QApplication::focusWidget();
        if (f && f != viewport() && viewport()->isAncestorOf(f))
            editor = f;
    }
    if (editor) {
        commitData(editor);
        // NoHint closes without moving to another cell.
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TEntryGrid::goTo(int r, int c)
{
    if (r < 0 || r >= rowCount())
        return;
    postEdit();
    setFocus();
    const QModelIndex i = m_model->index(r, c);
    // setCurrentIndex to the same cell fires no CurrentChanged, so the editor is reopened
    // explicitly. A read-only column or batch editing off opens nothing.
    if (currentIndex() == i && m_batch && !columnReadOnly(c))
        QAbstractItemView::edit(i); // reopen the editor on the same cell
    else
        setCurrentIndex(i);
}

void TEntryGrid::setCurrentCell(int r, int c)
{
    if (r < 0 || r >= rowCount())
        return;
    // edit() refuses while the flag is set, so the CurrentChanged trigger opens no editor.
    m_noEditor = true;
    setCurrentIndex(m_model->index(r, c));
    m_noEditor = false;
}

int TEntryGrid::currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }
int TEntryGrid::currentColumn() const { return currentIndex().isValid() ? currentIndex().column() : -1; }

bool TEntryGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Every editor opening passes here, whatever the trigger.
    if (m_noEditor || !m_batch || (index.isValid() && columnReadOnly(index.column())))
        return false;
    return QTableView::edit(index, trigger, event);
}

void TEntryGrid::keyPressEvent(QKeyEvent* event)
{
    // The handler sees each key first; a key it consumes goes no further.
    if (m_keysAttached && keyHandler && keyHandler(event))
        return;
    // Enter never moves through the grid on its own.
    if (vln::isEnterKey(event))
        return;
    // A paste on a cell goes into its editor, as a typed key does.
    if (event->matches(QKeySequence::Paste) && edit(currentIndex(), AnyKeyPressed, event))
        return;
    QTableView::keyPressEvent(event);
}

bool TEntryGrid::sendKey(int key)
{
    // Goes straight to the handler, ignoring m_keysAttached; returns false when no handler is set.
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    return keyHandler ? keyHandler(&e) : false;
}

QString TEntryGrid::footerText(int col) const
{
    return m_footerTexts[size_t(col)];
}

void TEntryGrid::updateFooter()
{
    const TSheetRows& r = m_model->rows();
    m_footerTexts.fill(QString());
    // Every footer text is reset first, so columns without a footer cell stay empty.
    m_footerTexts[colGoodS] = QString::number(r.count());
    for (int c : {colQty, colUnload, colFreight})
        m_footerTexts[size_t(c)] = FormatNumber(CountKind, QString::number(r.sum(c)));
    for (int k = 0; k < 4; ++k) {
        QLabel* l = m_footerLabels[size_t(k)];
        l->setText(m_footerTexts[size_t(kFooterColumns[k])]);
        // The font is refitted to the label's width less 4 px whenever its text changes.
        l->setFont(fittedFont(m_footerFont, l->text(), l->width() - 4));
    }
}

QFont TEntryGrid::cellFont(int row, int col) const
{
    // The option carries the cell's rect, so the room matches the room used when painting.
    QStyleOptionViewItem o;
    initViewItemOption(&o);
    o.rect = visualRect(m_model->index(row, col));
    o.widget = this;
    const QModelIndex i = m_model->index(row, col);
    const QVariant f = i.data(Qt::FontRole);
    const QFont base = f.isValid() ? f.value<QFont>() : font();
    return fittedFont(base, i.data(Qt::DisplayRole).toString(), textRoom(o));
}

// The footer's cells stand under their columns, as the columns are now wide
// and scrolled.
void TEntryGrid::placeFooter()
{
    // Does nothing until the footer exists.
    if (!m_footer)
        return;
    for (int k = 0; k < 4; ++k) {
        const int c = kFooterColumns[k];
        QLabel* l = m_footerLabels[size_t(k)];
        if (isColumnHidden(c)) {
            l->hide();
            continue;
        }
        // The column's left edge is mapped from viewport coordinates through global ones, so
        // labels follow scrolling and any offset between view and footer.
        const QPoint at = m_footer->mapFromGlobal(viewport()->mapToGlobal(QPoint(columnViewportPosition(c), 0)));
        l->setGeometry(at.x(), 0, columnWidth(c), m_footer->height());
        l->show();
        l->setFont(fittedFont(m_footerFont, l->text(), l->width() - 4));
    }
}

bool TEntryGrid::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_footer || watched == viewport()) &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::Show))
        placeFooter();
    // Only watches events; it never consumes any.
    return QTableView::eventFilter(watched, event);
}
