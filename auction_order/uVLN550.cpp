#include "auction_order/uVLN550.h"

#include "auction_order/OrderGridModel.h"
#include "auction_order/udmVLN550.h"
#include "common/GpLib.h"
#include "db/DbError.h"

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
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <set>

namespace {

QString u(const char* s) { return QString::fromUtf8(s); }

const QString kDashes50(50, QLatin1Char('-'));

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

bool isEnterKey(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Focus that comes or goes with the window's activation (a message box) is no
// change of the control that has the focus within the window.
bool isWindowFocusChange(const QEvent* event)
{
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
    resize(821, 627);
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

    buildCriteria();
    buildLists();
    buildStatusBar();
    connectHandlers();

    // Key preview: the window sees the keys of its controls first.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus)
            w->installEventFilter(this);

    setStatusText(2, QStringLiteral("Ver %1").arg(GetFileVersionText(HostFolder() + QStringLiteral("VLN550.so"))));
}

TfrmOrder::~TfrmOrder()
{
    // The controls go after this body: no focus handling reaches the window while
    // they are deleted.
    for (QWidget* w : findChildren<QWidget*>())
        w->removeEventFilter(this);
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
    static_cast<QVBoxLayout*>(layout())->addWidget(Panel1);
}

void TfrmOrder::buildLists()
{
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);

    grdMlist = makeGrid(splitter, "grdMlist");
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
    auto moveButton = [&](QToolButton*& b, const char* name, const char* caption, const char* hint) {
        b = new QToolButton(Panel2);
        b->setObjectName(QLatin1String(name));
        b->setText(u(caption));
        b->setToolTip(u(hint));
        b->setFocusPolicy(Qt::NoFocus); // picture buttons: the grid keeps the focus
        b->setFixedSize(41, 41);
        buttons->addWidget(b);
    };
    moveButton(cmdToRightAll, "cmdToRightAll", "(F5)", "오른쪽으로 전체 이동");
    moveButton(cmdToRightSlts, "cmdToRightSlts", "(F6)", "선택된 자료 오른쪽으로 이동");
    moveButton(cmdToLeftSlts, "cmdToLeftSlts", "(F7)", "선택된 자료 왼쪽으로 이동");
    moveButton(cmdToLeftAll, "cmdToLeftAll", "(F8)", "왼쪽으로 전체 이동");
    buttons->addSpacing(20);
    moveButton(cmdUp, "cmdUp", "Ctrl+↑", "선택된 자료 위로 이동");
    moveButton(cmdDown, "cmdDown", "Ctrl+↓", "선택된 자료 아래로 이동");
    buttons->addStretch(1);
    rightLay->addWidget(Panel2);

    grdMlistOrdered = makeGrid(rightSide, "grdMlistOrdered");
    m_rightModel = new TOrderGridModel(m_lists.right(), {u("원장번호"), u("출하처"), u("조정 후 순서"), u("이전경매순서")}, this);
    grdMlistOrdered->setModel(m_rightModel);
    grdMlistOrdered->setColumnWidth(0, 115);
    grdMlistOrdered->setColumnWidth(1, 135);
    grdMlistOrdered->setColumnWidth(2, 90);
    grdMlistOrdered->setColumnHidden(3, true);
    rightLay->addWidget(grdMlistOrdered, 1);

    splitter->addWidget(grdMlist);
    splitter->addWidget(rightSide);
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
    const int widths[] = {50, 650, 50};
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(StatusBar1);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(widths[i]);
        l->setAlignment(i == 1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        row->addWidget(l, i == 1 ? 1 : 0);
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
    connect(grdMlist, &QTableView::doubleClicked, this, &TfrmOrder::cmdToRightSltsClick);
    connect(grdMlistOrdered, &QTableView::doubleClicked, this, &TfrmOrder::cmdToLeftSltsClick);
    connect(grdMlistOrdered->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TfrmOrder::grdMlistOrderedRowEnter);
    connect(cbxItem, &QComboBox::currentIndexChanged, this, &TfrmOrder::criteriaChange);
    connect(edtSect, &QLineEdit::textChanged, this, &TfrmOrder::criteriaChange);
    connect(edtPmdate, &QLineEdit::textChanged, this, &TfrmOrder::criteriaChange);
}

// ---------------------------------------------------------------------------
// Showing, keys, focus

void TfrmOrder::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    m_criteriaDetached = true;
    cbxItem->setCurrentIndex(int(m_dm.PlaceNo) - 1);
    edtSect->setText(m_dm.SectorCode);
    edtPmdate->setText(m_dm.WorkDate);
    m_criteriaDetached = false;
    if (const QScreen* s = screen()) {
        const QRect area = s->geometry();
        resize(width(), area.height() - 50);
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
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

bool TfrmOrder::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        // A key goes to the focused control and then to its parents: preview it
        // once, at the first receiver.
        QWidget* focus = QApplication::focusWidget();
        if (watched != (focus && focus->window() == this ? static_cast<QObject*>(focus) : this))
            return false;
        return FormKeyDown(watched, static_cast<QKeyEvent*>(event));
    }
    case QEvent::FocusIn:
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
    return QDialog::eventFilter(watched, event);
}

bool TfrmOrder::FormKeyDown(QObject* receiver, QKeyEvent* event)
{
    const int key = event->key();
    const bool ctrlOnly = (event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier))
        == Qt::ControlModifier;
    auto clickEnabled = [](QToolButton* b) {
        if (b->isEnabled())
            b->click();
        return true;
    };
    switch (key) {
    case Qt::Key_Escape: close(); return true;
    case Qt::Key_F2: cmdSearch->click(); return true;
    case Qt::Key_F3: cmdSave->click(); return true;
    case Qt::Key_F5: return clickEnabled(cmdToRightAll);
    case Qt::Key_F6: return clickEnabled(cmdToRightSlts);
    case Qt::Key_F7: return clickEnabled(cmdToLeftSlts);
    case Qt::Key_F8: return clickEnabled(cmdToLeftAll);
    default: break;
    }
    if (isEnterKey(key)) {
        QWidget* next = receiver == cbxItem ? static_cast<QWidget*>(edtSect)
            : receiver == edtSect         ? static_cast<QWidget*>(edtPmdate)
            : receiver == edtPmdate       ? static_cast<QWidget*>(cmdSearch)
                                          : nullptr;
        if (next) {
            next->setFocus(Qt::OtherFocusReason);
            return true;
        }
        return false;
    }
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
    refreshLists(0, 0);
    EnableMoveLeft(false);
    EnableMoveRight(false);
}

void TfrmOrder::grdMlistOrderedEnter()
{
    cmdUp->setEnabled(cmdToLeftSlts->isEnabled());
    cmdDown->setEnabled(cmdToLeftSlts->isEnabled());
}

void TfrmOrder::grdMlistOrderedExit()
{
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
    if (m_lists.leftHasRows() && m_lists.rightHasRows()) {
        const int c = std::clamp(currentRow(grdMlistOrdered), 0, int(m_lists.right().size()) - 1);
        setMessage(u("오른쪽 선택된 원장번호(%1) 다음으로 추가 됩니다.").arg(m_lists.right()[size_t(c)].SheetNo));
    } else {
        setMessage(QString());
    }
}

void TfrmOrder::EnableMoveLeft(bool on)
{
    cmdToLeftSlts->setEnabled(on);
    cmdToLeftAll->setEnabled(on);
}

void TfrmOrder::EnableMoveRight(bool on)
{
    cmdToRightAll->setEnabled(on);
    cmdToRightSlts->setEnabled(on);
}

// ---------------------------------------------------------------------------
// Search

void TfrmOrder::cmdSearchClick()
{
    m_lists.clear();
    refreshLists(0, 0);
    grdMlistOrderedRowEnter();

    m_dm.PlaceNo = quint16(qMax(0, cbxItem->currentIndex() + 1));
    m_dm.PlaceCode = QString::number(m_dm.PlaceNo);
    m_dm.SectorCode = (QStringLiteral("00") + edtSect->text().trimmed()).right(2);
    m_criteriaDetached = true;
    edtSect->setText(m_dm.SectorCode);
    m_criteriaDetached = false;

    m_dm.WorkDate = DigitsOnly(edtPmdate->text());
    if (!IsValidYYYYMMDD(m_dm.WorkDate)) {
        box(vln::MsgIcon::Error, u("날짜를 확인하시오."));
        edtPmdate->setFocus(Qt::OtherFocusReason);
        return;
    }

    bool found = false;
    try {
        found = m_dm.OpenSheetList();
    } catch (const vln::db::DbError& e) {
        m_dm.RS_TEMP.clear();
        EnableMoveRight(false);
        EnableMoveLeft(false);
        box(vln::MsgIcon::Error, e.message());
        return;
    }
    if (found) {
        FillSheetList();
        grdMlist->setFocus(Qt::OtherFocusReason);
        EnableMoveRight(true);
        EnableMoveLeft(false);
    } else {
        m_lists.clear();
        refreshLists(0, 0);
        EnableMoveRight(false);
        EnableMoveLeft(false);
        box(vln::MsgIcon::Warning, u("해당 자료가 없습니다."));
    }
}

void TfrmOrder::FillSheetList()
{
    TOrderRows rows;
    rows.reserve(m_dm.RS_TEMP.size());
    for (const TSheetListRow& s : m_dm.RS_TEMP)
        rows.push_back(TOrderRow{s.SheetNo, s.ShipNm, s.ActnOdr, 0});
    m_dm.RS_TEMP.clear();
    m_lists.load(std::move(rows));
    refreshLists(0, 0);
}

// ---------------------------------------------------------------------------
// Moves

std::vector<int> TfrmOrder::rowsToMove(QTableView* grid) const
{
    std::set<int> rows;
    for (const QModelIndex& i : grid->selectionModel()->selectedIndexes())
        rows.insert(i.row());
    if (rows.empty())
        rows.insert(currentRow(grid));
    return {rows.begin(), rows.end()};
}

int TfrmOrder::currentRow(const QTableView* grid)
{
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? i.row() : 0;
}

void TfrmOrder::moveRight(bool all)
{
    if (!m_lists.leftHasRows())
        return;
    const std::vector<int> rows = all ? std::vector<int>{} : rowsToMove(grdMlist);
    const int leftCurrent = currentRow(grdMlist);
    const int rightCurrent = m_lists.rightHasRows() ? currentRow(grdMlistOrdered) : 0;
    m_lists.moveRight(rows, rightCurrent);
    refreshLists(leftCurrent, rightCurrent);
    afterMove(true);
}

void TfrmOrder::moveLeft(bool all)
{
    if (!m_lists.rightHasRows())
        return;
    const std::vector<int> rows = all ? std::vector<int>{} : rowsToMove(grdMlistOrdered);
    const int leftCurrent = currentRow(grdMlist);
    const int rightCurrent = currentRow(grdMlistOrdered);
    m_lists.moveLeft(rows);
    refreshLists(leftCurrent, rightCurrent);
    afterMove(false);
}

void TfrmOrder::afterMove(bool towardsRight)
{
    // Moving back is possible now; moving on stays possible while the list the
    // rows came from has rows, otherwise the focus follows the rows.
    const bool more = towardsRight ? m_lists.leftHasRows() : m_lists.rightHasRows();
    EnableMoveLeft(towardsRight || more);
    EnableMoveRight(!towardsRight || more);
    if (!more)
        (towardsRight ? grdMlistOrdered : grdMlist)->setFocus(Qt::OtherFocusReason);
    grdMlistOrderedRowEnter();
}

void TfrmOrder::cmdToRightAllClick() { moveRight(true); }
void TfrmOrder::cmdToRightSltsClick() { moveRight(false); }
void TfrmOrder::cmdToLeftSltsClick() { moveLeft(false); }
void TfrmOrder::cmdToLeftAllClick() { moveLeft(true); }

void TfrmOrder::cmdUpClick() { moveWithinRight(&TOrderLists::up); }
void TfrmOrder::cmdDownClick() { moveWithinRight(&TOrderLists::down); }

void TfrmOrder::moveWithinRight(int (TOrderLists::*move)(int))
{
    if (!m_lists.rightHasRows())
        return;
    const int c = (m_lists.*move)(currentRow(grdMlistOrdered));
    refreshLists(currentRow(grdMlist), c);
}

// ---------------------------------------------------------------------------
// Apply and reset

void TfrmOrder::cmdSaveClick()
{
    Apply(false);
}

void TfrmOrder::Apply(bool reset)
{
    if (m_lists.leftHasRows()) {
        box(vln::MsgIcon::Warning, u("조정되지 않은 내역이 존재합니다.\r좌측 내역엔 자료가 없어야 합니다."));
        grdMlist->setFocus(Qt::OtherFocusReason);
        return;
    }
    QCoreApplication::processEvents();

    // An empty list hands over its placeholder row.
    std::vector<TSaveOrderRow> rows;
    for (const TOrderRow& r : m_lists.right())
        rows.push_back(TSaveOrderRow{r.SheetNo, r.Order, r.PrevOrder});
    if (rows.empty())
        rows.push_back(TSaveOrderRow{});

    TMyResult result;
    m_dm.SaveAuctionOrder(rows, reset, result);
    if (result.Success) {
        box(vln::MsgIcon::Information, u("적용하였습니다."));
        if (reset) {
            m_initTag = 1;
        } else {
            m_initTag = 0;
            m_lists.takeOrdersAsPrevious();
            refreshLists(currentRow(grdMlist), currentRow(grdMlistOrdered));
        }
    } else if (!result.Message.isEmpty()) {
        box(vln::MsgIcon::Error, u("처리중 장애가발생하였습니다.") + QStringLiteral("\r") + kDashes50
                                     + QStringLiteral("\r") + result.Message);
    }
}

void TfrmOrder::cmdInitClick()
{
    const QString question = u("순서가 조정된 내역을 입하순번으로 초기화 하시겠습니까?\r\n"
                               "\r\n"
                               "아직 적용되기 전 상태라면 `아니오` 또는 `NO`를 클릭하시고,\r\n"
                               "\r\n"
                               "다시 조회 하십시오.");
    if (box(vln::MsgIcon::Question, question, vln::MsgYes | vln::MsgNo, vln::MsgNo) != vln::MsgYes)
        return;
    m_initTag = -1;
    Apply(true);
    if (m_initTag == 1)
        cmdSearch->click();
}

void TfrmOrder::cmdCloseClick()
{
    close();
}

// ---------------------------------------------------------------------------
// Helpers

void TfrmOrder::setMessage(const QString& text)
{
    setStatusText(1, text);
}

void TfrmOrder::setStatusText(int panel, const QString& text)
{
    m_statusTexts[size_t(panel)] = text;
    m_statusPanels[size_t(panel)]->setText(text);
}

void TfrmOrder::refreshLists(int leftCurrent, int rightCurrent)
{
    const auto restore = [](QTableView* grid, TOrderGridModel* model, int row) {
        model->refresh();
        row = std::clamp(row, 0, model->rowCount() - 1);
        grid->selectionModel()->setCurrentIndex(model->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    restore(grdMlist, m_leftModel, leftCurrent);
    restore(grdMlistOrdered, m_rightModel, rightCurrent);
}

int TfrmOrder::box(vln::MsgIcon icon, const QString& text, int buttons, int defaultButton)
{
    return vln::messageBox(vln::MsgRequest{windowTitle(), icon, buttons, defaultButton, text}, this);
}
