// The auction-order window: its controls, showing it, its key map and the
// focus rules of its lists.
#include "auction_order/uVLN550.h"

#include "auction_order/OrderGridModel.h"
#include "auction_order/udmVLN550.h"
#include "common/GpLib.h"
#include "platform/KeyPreview.h"
#include "platform/Utf8.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using vln::u;

// The grids are read only and select whole rows, several at once. Tab leaves the grid instead of
// moving between cells, and rows are 20 pixels high with no row header.
QTableView* makeGrid(QWidget* parent, const char* name)
{
    auto* g = new QTableView(parent);
    g->setObjectName(QLatin1String(name));
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::ExtendedSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setTabKeyNavigation(false);
    g->verticalHeader()->setDefaultSectionSize(20);
    g->verticalHeader()->setVisible(false);
    return g;
}

// Enter in a list moves to the next cell: the next shown column of the row,
// after the last one the first of the next row; the last cell stays current.
void moveToNextCell(QTableView* grid)
{
    const QAbstractItemModel* m = grid->model();
    const QModelIndex at = grid->currentIndex();
    // With no current cell the walk starts before column 0 of row 0, so the first Enter makes
    // (0,0) current.
    int row = at.isValid() ? at.row() : 0, column = at.isValid() ? at.column() : -1;
    do {
        // Trace for a 6-row grid with hidden column 3, from (5,2): column 3 is hidden, so the loop
        // continues; column 4 is past the end, so the row becomes 6, which is past the last row,
        // and the function returns with the current cell unchanged.
        if (++column >= m->columnCount()) {
            column = 0;
            if (++row >= m->rowCount())
                return;
        }
    } while (grid->isColumnHidden(column));
    // The whole row of the new cell becomes the only selection.
    grid->selectionModel()->setCurrentIndex(m->index(row, column),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Focus that comes or goes with the window's activation (a message box) is no
// change of the control that has the focus within the window.
bool isWindowFocusChange(const QEvent* event)
{
    // Called only for FocusIn and FocusOut events, which carry a QFocusEvent.
    const auto reason = static_cast<const QFocusEvent*>(event)->reason();
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

// ---------------------------------------------------------------------------
// FormCreate

TfrmOrder::TfrmOrder(TdmVLN550& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmOrder"));
    setWindowTitle(u("경매순서조정"));
    // This is the starting size; showEvent later sets the height from the screen.
    resize(821, 627);
    // The font is set on the window, so every control inherits the 12-pixel font unless it sets
    // its own.
    QFont f(u("굴림"));
    f.setPixelSize(12);
    setFont(f);

    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    pnlT = new QLabel(u("경매순서조정"), this);
    pnlT->setObjectName(QStringLiteral("pnlT"));
    pnlT->setFixedHeight(60);
    pnlT->setAlignment(Qt::AlignCenter);
    pnlT->setStyleSheet(QStringLiteral("QLabel { background: #ff8000; color: white; font-weight: bold; font-size: 20px; }"));
    lay->addWidget(pnlT);

    // Each build step adds its part to the vertical layout made above, in this order: criteria,
    // lists, status bar. The handlers are connected only after all the controls exist.
    buildCriteria();
    buildLists();
    buildStatusBar();
    connectHandlers();

    // Key preview: the window sees the keys of its controls first.
    m_keyPreview = new vln::KeyPreview(this, [this](QWidget* w, QKeyEvent* k) { return FormKeyDown(w, k); },
                                       [this](QWidget* w, QEvent* e) { return previewEvent(w, e); });

    // The third status panel shows the version of the file beside the host folder.
    setStatusText(2, QStringLiteral("Ver %1").arg(GetFileVersionText(HostFolder() + QStringLiteral("VLN550.so"))));
}

TfrmOrder::~TfrmOrder()
{
    // The controls go after this body: no focus handling reaches the window while
    // they are deleted.
    delete m_keyPreview;
}

void TfrmOrder::buildCriteria()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(8, 4, 8, 4);

    auto label = [&](const char* text) { row->addWidget(new QLabel(u(text), Panel1)); };
    label("품목");
    cbxItem = new QComboBox(Panel1);
    cbxItem->setObjectName(QStringLiteral("cbxItem"));
    cbxItem->addItems({u("과일"), u("채소")});
    cbxItem->setCurrentIndex(0);
    row->addWidget(cbxItem);
    label("섹터");
    edtSect = new QLineEdit(Panel1);
    edtSect->setObjectName(QStringLiteral("edtSect"));
    // The sector takes at most two characters; the search pads one digit to two, for example "7"
    // becomes "07".
    edtSect->setMaxLength(2);
    edtSect->setFixedWidth(40);
    row->addWidget(edtSect);
    label("경매일자");
    edtPmdate = new QLineEdit(Panel1);
    edtPmdate->setObjectName(QStringLiteral("edtPmdate"));
    // Digits only, the separators shown; the date is read as the digits of the
    // text (eight of them make a date).
    edtPmdate->setInputMask(QStringLiteral("0000/00/99;_"));
    edtPmdate->setFixedWidth(90);
    row->addWidget(edtPmdate);
    row->addStretch(1);

    auto button = [&](QPushButton*& b, const char* name, const char* caption) {
        b = new QPushButton(u(caption), Panel1);
        b->setObjectName(QLatin1String(name));
        row->addWidget(b);
    };
    button(cmdSearch, "cmdSearch", "조회(F2)");
    button(cmdSave, "cmdSave", "적용(F3)");
    button(cmdInit, "cmdInit", "초기화");
    button(cmdClose, "cmdClose", "닫기(Esc)");
    // layout() is the vertical layout made in the constructor, which is why the criteria must be
    // built after it.
    static_cast<QVBoxLayout*>(layout())->addWidget(Panel1);
}

void TfrmOrder::buildLists()
{
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    // Neither list can be dragged down to zero width.
    splitter->setChildrenCollapsible(false);

    grdMlist = makeGrid(splitter, "grdMlist");
    // The left model shows the left list with three titles; the right model below adds a fourth
    // column for the previous order.
    m_leftModel = new TOrderGridModel(m_lists.left(), {u("원장번호"), u("출하처"), u("조정 전 순서")}, this);
    grdMlist->setModel(m_leftModel);
    grdMlist->setColumnWidth(0, 115);
    grdMlist->setColumnWidth(1, 135);
    grdMlist->setColumnWidth(2, 90);

    auto* rightSide = new QWidget(splitter);
    auto* rightLay = new QHBoxLayout(rightSide);
    rightLay->setContentsMargins(0, 0, 0, 0);
    rightLay->setSpacing(0);

    Panel2 = new QFrame(rightSide);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedWidth(45);
    auto* buttons = new QVBoxLayout(Panel2);
    buttons->setContentsMargins(2, 2, 2, 2);
    buttons->addStretch(1);
    // Picture buttons: the picture shows the direction, the caption the key.
    // The caption's font is small enough for "Ctrl+↑" within the 41 pixels.
    QFont captionFont = font();
    // The captions use a 10-pixel font, smaller than the window's 12.
    captionFont.setPixelSize(10);
    auto moveButton = [&](QToolButton*& b, const char* name, const char* caption, const char* hint,
                          QStyle::StandardPixmap picture) {
        b = new QToolButton(Panel2);
        b->setObjectName(QLatin1String(name));
        b->setText(u(caption));
        b->setToolTip(u(hint));
        b->setIcon(style()->standardIcon(picture));
        b->setIconSize(QSize(16, 16));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setFont(captionFont);
        b->setFocusPolicy(Qt::NoFocus); // picture buttons: the grid keeps the focus
        // 41 pixels fills Panel2's 45 pixels less its 2-pixel margins on both sides.
        b->setFixedSize(41, 41);
        buttons->addWidget(b);
    };
    moveButton(cmdToRightAll, "cmdToRightAll", "(F5)", "오른쪽으로 전체 이동", QStyle::SP_MediaSeekForward);
    moveButton(cmdToRightSlts, "cmdToRightSlts", "(F6)", "선택된 자료 오른쪽으로 이동", QStyle::SP_ArrowRight);
    moveButton(cmdToLeftSlts, "cmdToLeftSlts", "(F7)", "선택된 자료 왼쪽으로 이동", QStyle::SP_ArrowLeft);
    moveButton(cmdToLeftAll, "cmdToLeftAll", "(F8)", "왼쪽으로 전체 이동", QStyle::SP_MediaSeekBackward);
    // A 20-pixel gap separates the four move buttons from Up and Down.
    buttons->addSpacing(20);
    moveButton(cmdUp, "cmdUp", "Ctrl+↑", "선택된 자료 위로 이동", QStyle::SP_ArrowUp);
    moveButton(cmdDown, "cmdDown", "Ctrl+↓", "선택된 자료 아래로 이동", QStyle::SP_ArrowDown);
    buttons->addStretch(1);
    rightLay->addWidget(Panel2);

    grdMlistOrdered = makeGrid(rightSide, "grdMlistOrdered");
    m_rightModel = new TOrderGridModel(m_lists.right(), {u("원장번호"), u("출하처"), u("조정 후 순서"), u("이전경매순서")}, this);
    grdMlistOrdered->setModel(m_rightModel);
    grdMlistOrdered->setColumnWidth(0, 115);
    grdMlistOrdered->setColumnWidth(1, 135);
    grdMlistOrdered->setColumnWidth(2, 90);
    // The previous-order column is hidden, and moveToNextCell skips it.
    grdMlistOrdered->setColumnHidden(3, true);
    rightLay->addWidget(grdMlistOrdered, 1);

    splitter->addWidget(grdMlist);
    splitter->addWidget(rightSide);
    // 386 plus 435 makes 821, the starting width of the window.
    splitter->setSizes({386, 821 - 386});
    static_cast<QVBoxLayout*>(layout())->addWidget(splitter, 1);
}

void TfrmOrder::buildStatusBar()
{
    StatusBar1 = new QFrame(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto* row = new QHBoxLayout(StatusBar1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // Minimum widths of the three panels: a label, the message, which takes the spare width, and
    // the version.
    const int widths[] = {50, 650, 50};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(StatusBar1);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(widths[i]);
        l->setAlignment(i == 1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        row->addWidget(l, i == 1 ? 1 : 0);
        // setStatusText writes to these panels by index 0 to 2.
        m_statusPanels[size_t(i)] = l;
    }
    setStatusText(0, u("메시지"));
    static_cast<QVBoxLayout*>(layout())->addWidget(StatusBar1);
}

void TfrmOrder::connectHandlers()
{
    connect(cmdSearch, &QPushButton::clicked, this, &TfrmOrder::cmdSearchClick);
    connect(cmdSave, &QPushButton::clicked, this, &TfrmOrder::cmdSaveClick);
    connect(cmdInit, &QPushButton::clicked, this, &TfrmOrder::cmdInitClick);
    connect(cmdClose, &QPushButton::clicked, this, &TfrmOrder::cmdCloseClick);
    connect(cmdToRightAll, &QToolButton::clicked, this, &TfrmOrder::cmdToRightAllClick);
    connect(cmdToRightSlts, &QToolButton::clicked, this, &TfrmOrder::cmdToRightSltsClick);
    connect(cmdToLeftSlts, &QToolButton::clicked, this, &TfrmOrder::cmdToLeftSltsClick);
    connect(cmdToLeftAll, &QToolButton::clicked, this, &TfrmOrder::cmdToLeftAllClick);
    connect(cmdUp, &QToolButton::clicked, this, &TfrmOrder::cmdUpClick);
    connect(cmdDown, &QToolButton::clicked, this, &TfrmOrder::cmdDownClick);
    // A double-click on a grid moves its selected rows to the other list, as F6 and F7 do.
    connect(grdMlist, &QTableView::doubleClicked, this, &TfrmOrder::cmdToRightSltsClick);
    connect(grdMlistOrdered, &QTableView::doubleClicked, this, &TfrmOrder::cmdToLeftSltsClick);
    // Each change of the current right row rewrites the insertion hint in the status bar.
    connect(grdMlistOrdered->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmOrder::grdMlistOrderedRowEnter);
    // Any edit of the criteria empties the lists, except while showEvent fills them in.
    connect(cbxItem, &QComboBox::currentIndexChanged, this, &TfrmOrder::criteriaChange);
    connect(edtSect, &QLineEdit::textChanged, this, &TfrmOrder::criteriaChange);
    connect(edtPmdate, &QLineEdit::textChanged, this, &TfrmOrder::criteriaChange);
}

// ---------------------------------------------------------------------------
// Showing, keys, focus

void TfrmOrder::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Shows that come from the window system skip the reset; only a show() call reloads the
    // criteria and disables the buttons.
    if (event->spontaneous())
        return;
    // While this is set, criteriaChange ignores the signals fired by filling in the three criteria
    // controls.
    m_criteriaDetached = true;
    // Place numbers start at 1 and item indexes at 0, so place 2 selects index 1.
    cbxItem->setCurrentIndex(int(m_dm.PlaceNo) - 1);
    edtSect->setText(m_dm.SectorCode);
    edtPmdate->setText(m_dm.WorkDate);
    m_criteriaDetached = false;
    if (const QScreen* s = screen()) {
        const QRect area = s->geometry();
        // The width stays, the height becomes the screen height minus 50, and the window is
        // centred on the screen.
        resize(width(), area.height() - 50);
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    // Nothing can be moved until a search fills the lists.
    EnableMoveLeft(false);
    EnableMoveRight(false);
    cmdUp->setEnabled(false);
    cmdDown->setEnabled(false);
    cmdSearch->setFocus();
}

void TfrmOrder::keyPressEvent(QKeyEvent* event)
{
    // No default button and no closing of its own: the window's keys are its key map.
    event->ignore();
}

bool TfrmOrder::previewEvent(QWidget* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        // A message box opening or closing changes the window's activation, not the focused
        // control, so Up and Down keep their state.
        if (isWindowFocusChange(event))
            break;
        if (watched == grdMlistOrdered)
            grdMlistOrderedEnter();
        else if (watched == grdMlist)
            grdMlistEnter();
        break;
    case QEvent::FocusOut:
        if (watched == grdMlistOrdered && !isWindowFocusChange(event))
            grdMlistOrderedExit();
        break;
    default:
        break;
    }
    // The focus events always reach the grids as well.
    return false;
}

bool TfrmOrder::FormKeyDown(QObject* receiver, QKeyEvent* event)
{
    const int key = event->key();
    // True only for Ctrl without Shift or Alt, so Ctrl+Shift+Up is not a move.
    const bool ctrlOnly = (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier))
        == Qt::ControlModifier;
    auto clickEnabled = [](QToolButton* b) {
        if (b->isEnabled())
            b->click();
        // F5 to F8 are eaten even when their button is disabled, so the grid never sees them.
        return true;
    };
    switch (key) {
    // Esc, F2 and F3 act at any time; whatever check each command makes is done by the handler the
    // click runs.
    case Qt::Key_Escape: close(); return true;
    case Qt::Key_F2: cmdSearch->click(); return true;
    case Qt::Key_F3: cmdSave->click(); return true;
    case Qt::Key_F5: return clickEnabled(cmdToRightAll);
    case Qt::Key_F6: return clickEnabled(cmdToRightSlts);
    case Qt::Key_F7: return clickEnabled(cmdToLeftSlts);
    case Qt::Key_F8: return clickEnabled(cmdToLeftAll);
    default: break;
    }
    if (vln::isEnterKey(event)) {
        // Enter walks from the item box to the sector, then to the date, then to the search
        // button. On the search button nothing is found here, so the button gets the key.
        QWidget* next = receiver == cbxItem ? static_cast<QWidget*>(edtSect)
            : receiver == edtSect         ? static_cast<QWidget*>(edtPmdate)
            : receiver == edtPmdate       ? static_cast<QWidget*>(cmdSearch)
                                          : nullptr;
        if (next) {
            next->setFocus(Qt::OtherFocusReason);
            return true;
        }
        if (receiver == grdMlist || receiver == grdMlistOrdered) {
            moveToNextCell(static_cast<QTableView*>(receiver));
            return true;
        }
        // In any other control, Enter goes on to that control.
        return false;
    }
    // Right and Left switch between the lists whatever cell is current, so they never move between
    // columns.
    if (receiver == grdMlist && key == Qt::Key_Right) {
        grdMlistOrdered->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (receiver == grdMlistOrdered && key == Qt::Key_Left) {
        grdMlist->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (receiver == grdMlistOrdered && ctrlOnly && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        QToolButton* b = key == Qt::Key_Up ? cmdUp : cmdDown;
        // When Up or Down is disabled, Ctrl with the arrow goes on to the grid.
        if (!b->isEnabled())
            return false;
        b->click();
        return true;
    }
    return false;
}

void TfrmOrder::criteriaChange()
{
    if (m_criteriaDetached)
        return;
    m_lists.clear();
    // Both grids are redrawn from the emptied lists, so each shows only its placeholder row.
    refreshLists(0, 0);
    EnableMoveLeft(false);
    EnableMoveRight(false);
}

void TfrmOrder::grdMlistOrderedEnter()
{
    // Up and Down become usable in the right list only when moving left is possible, that is, when
    // the right list has rows.
    cmdUp->setEnabled(cmdToLeftSlts->isEnabled());
    cmdDown->setEnabled(cmdToLeftSlts->isEnabled());
}

void TfrmOrder::grdMlistOrderedExit()
{
    // Leaving the right list by a change of control disables Up and Down; a change of the window's
    // activation does not.
    cmdUp->setEnabled(false);
    cmdDown->setEnabled(false);
}

void TfrmOrder::grdMlistEnter()
{
    cmdUp->setEnabled(false);
    cmdDown->setEnabled(false);
}

void TfrmOrder::grdMlistOrderedRowEnter()
{
    // The hint appears only when there are left rows to add and a right row to add them after.
    if (m_lists.leftHasRows() && m_lists.rightHasRows()) {
        // The current row is kept within the right list, so -1 becomes 0 and, with five rows, 7
        // becomes 4.
        const int c = std::clamp(currentRow(grdMlistOrdered), 0, int(m_lists.right().size()) - 1);
        // Moved rows are inserted after the sheet named here.
        setMessage(u("오른쪽 선택된 원장번호(%1) 다음으로 추가 됩니다.").arg(m_lists.right()[size_t(c)].SheetNo));
    } else {
        setMessage(QString());
    }
}

void TfrmOrder::EnableMoveLeft(bool on)
{
    // The two left-move buttons are always on or off together.
    cmdToLeftSlts->setEnabled(on);
    cmdToLeftAll->setEnabled(on);
}

void TfrmOrder::EnableMoveRight(bool on)
{
    // The two right-move buttons are always on or off together.
    cmdToRightAll->setEnabled(on);
    cmdToRightSlts->setEnabled(on);
}
