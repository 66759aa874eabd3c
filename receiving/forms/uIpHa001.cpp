#include "receiving/forms/uIpHa001.h"

#include "common/GpLib.h"
#include "platform/Dialogs.h"
#include "db/Database.h"
#include "platform/HostPaths.h"
#include "receiving/forms/CEdit.h"
#include "receiving/forms/EntryGrid.h"
#include "receiving/forms/NumberEdit.h"
#include "platform/Utf8.h"

#include <QApplication>
#include <QTimer>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QItemSelectionModel>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

TfrmIpHa* frmIpHa = nullptr;

const std::array<QString, 2> SaveCaptions{QString::fromUtf8("검증\r(F5)"), QString::fromUtf8("저장\r(F5)")};

namespace {

const int kButtonWidth = 79;
const int kButtonHeight = 72;

using vln::u;

bool isBlank(const QLineEdit* e) { return e->text().trimmed().isEmpty(); }

// Sees every key of the form before the focused control does (key preview).
class KeyPreview : public QObject {
public:
    using Handler = std::function<bool(QObject*, QEvent*)>;
    explicit KeyPreview(Handler h, QObject* parent) : QObject(parent), m_handler(std::move(h)) {}
    bool eventFilter(QObject* watched, QEvent* event) override { return m_handler(watched, event); }

private:
    Handler m_handler;
};

} // namespace

// ---------------------------------------------------------------------------

void TCaptionButton::setCaption(const QString& caption)
{
    m_caption = caption;
    setText(vln::displayText(caption));
}

TStatusPanels::TStatusPanels(QWidget* parent) : QWidget(parent)
{
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(2);
    const int widths[4] = {70, 761, 73, 50};
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(this);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setMinimumWidth(widths[i]);
        l->setAlignment(Qt::AlignVCenter | ((i == 0 || i == 3) ? Qt::AlignHCenter : Qt::AlignLeft));
        m_labels[size_t(i)] = l;
        lay->addWidget(l, i == 3 ? 1 : 0);
    }
    setFixedHeight(22);
}

QString TStatusPanels::panelText(int i) const
{
    return m_texts[size_t(i)];
}

void TStatusPanels::setPanelText(int i, const QString& text)
{
    m_texts[size_t(i)] = text;
    m_labels[size_t(i)]->setText(vln::displayText(text));
}

// ---------------------------------------------------------------------------

TFormCommand MapFormKey(int key, Qt::KeyboardModifiers modifiers, const TFormKeyState& s)
{
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (key) {
    case Qt::Key_F1: return TFormCommand::AddNew;
    case Qt::Key_F2: return held == Qt::ControlModifier ? TFormCommand::ChangeOrder : TFormCommand::Search;
    case Qt::Key_F3: return TFormCommand::SearchChul;
    case Qt::Key_F4:
        if (!s.gridFocused)
            return TFormCommand::SearchShip;
        // In the grid an unsaved row belongs to the grid's own F4.
        return (s.gridHasRows && s.currentRowSaved) ? TFormCommand::SearchShip : TFormCommand::None;
    case Qt::Key_F5: return TFormCommand::Save;
    case Qt::Key_F6: return s.shipperAndProducer ? TFormCommand::ItemHistory : TFormCommand::None;
    case Qt::Key_F7: return TFormCommand::DelMaster;
    case Qt::Key_F8: return TFormCommand::DelDetail;
    case Qt::Key_F10: return TFormCommand::Print;
    case Qt::Key_F11: return TFormCommand::Prod;
    case Qt::Key_F12: return TFormCommand::Exit;
    default: return TFormCommand::None;
    }
}

// ---------------------------------------------------------------------------
// FormCreate

TfrmIpHa::TfrmIpHa(TdmIpHa& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmIpHa"));
    setWindowTitle(u("입하내역등록"));
    resize(1031, 768);
    QFont f(u("굴림체"));
    f.setPixelSize(12);
    setFont(f);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    buildCommandBar();
    buildHeader();
    buildLinePanel();
    SS = new TEntryGrid(this);
    SS->setObjectName(QStringLiteral("SS"));
    SS_SEARCH = new QTableView(this);
    SS_SEARCH->setObjectName(QStringLiteral("SS_SEARCH"));
    SS_SEARCH->setFixedSize(250, 327);
    SS_SEARCH->hide();
    installLinePanel();
    StatusBar1 = new TStatusPanels(this);
    root->addWidget(Panel1);
    root->addWidget(Panel2);
    root->addWidget(ItemInputPanel);
    root->addWidget(SS, 1);
    root->addWidget(SS->footer());
    root->addWidget(StatusBar1);

    // Header tab order; the line entry follows the producer field.
    QWidget* order[] = {txtChul, txtTeln, mskTotHaca, mskTotUnim, mskEtc, txtCarNo, cmbSect, txtCHCD,
                        txtITEM, txtITEM_V, mskWeit, txtDanWi, txtPoJa, txtSize, txtDUNK, mskQnty,
                        mskHaCa, mskUnIm, txtNorm, SS};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // 1. Market panel and the read-only market field.
    const bool fruit = m_dm.PlaceNo == 1;
    const QString market = fruit ? u("과일") : u("채소");
    const QColor marketColour = fruit ? QColor(Qt::yellow) : QColor(0, 255, 64);
    pnlMaejang->setText(market);
    pnlMaejang->setStyleSheet(QStringLiteral("background: %1;").arg(marketColour.name()));
    cmbMjKb->setText(market);

    // 2. Start of the run in the arrival log.
    m_dm.WriteLog(u("---입하등록 시작---"));

    // 3. Grid mode is the starting mode.
    ItemInputPanel->hide();

    // 4. The grid columns' read-only flags as designed.
    FColReadOnly.resize(GridColumnCount);
    for (int c = 0; c < GridColumnCount; ++c)
        FColReadOnly[size_t(c)] = SS->columnReadOnly(c);

    // 5. Button captions.
    cmdAddNew->setCaption(u("신규\r\n(F1)"));
    cmdSearch->setCaption(u("원장번호\r\n조회(F2)"));
    cmdSearch_CHUL->setCaption(u("생산자\r\n검색(F3)"));
    cmdSearch_SHIP->setCaption(u("출하처\r\n검색(F4)"));
    setSaveStage(0);
    cmdDel_Master->setCaption(u("원장삭제\r\n(F7)"));
    cmdDel_Detail->setCaption(u("행삭제(F8)"));
    cmdPrint->setCaption(u("판매원표\r\n인쇄(F10)"));
    cmdProd->setCaption(u("생산자\r\n(F11)"));
    cmdExit->setCaption(u("종료\r\n(F12)"));

    // 6. Status bar.
    StatusBar1->setPanelText(0, u("메시지"));
    StatusBar1->setPanelText(3, QStringLiteral("Ver %1").arg(GetFileVersionText(vln::hostProgramPath())));

    // 7. The repair button shows only after a failed save.
    btnFixNo->hide();

    connect(cbxSingle, &QCheckBox::toggled, this, &TfrmIpHa::cbxSingleClick);
    connect(cmdAddNew, &QToolButton::clicked, this, &TfrmIpHa::cmdAddNewClick);
    connect(cmdSearch, &QToolButton::clicked, this, &TfrmIpHa::cmdSearchClick);
    connect(cmdSearch_CHUL, &QToolButton::clicked, this, &TfrmIpHa::cmdSearch_CHULClick);
    connect(cmdSearch_SHIP, &QToolButton::clicked, this, &TfrmIpHa::cmdSearch_SHIPClick);
    connect(cmdSave, &QToolButton::clicked, this, &TfrmIpHa::cmdSaveClick);
    connect(cmdDel_Master, &QToolButton::clicked, this, &TfrmIpHa::cmdDel_MasterClick);
    connect(cmdDel_Detail, &QToolButton::clicked, this, &TfrmIpHa::cmdDel_DetailClick);
    connect(cmdPrint, &QToolButton::clicked, this, &TfrmIpHa::cmdPrintClick);
    connect(cmdProd, &QToolButton::clicked, this, &TfrmIpHa::cmdProdClick);
    connect(cmdExit, &QToolButton::clicked, this, &TfrmIpHa::cmdExitClick);
    connect(btnFixNo, &QToolButton::clicked, this, &TfrmIpHa::btnFixNoClick);
    connect(cmdFirst, &QToolButton::clicked, this, &TfrmIpHa::cmdFirstClick);
    connect(cmdPre, &QToolButton::clicked, this, &TfrmIpHa::cmdPreClick);
    connect(cmdNext, &QToolButton::clicked, this, &TfrmIpHa::cmdNextClick);
    connect(cmdLast, &QToolButton::clicked, this, &TfrmIpHa::cmdLastClick);

    mskHaCa->installEventFilter(this);
    txtSerl->installEventFilter(this);
    for (QWidget* w : std::initializer_list<QWidget*>{txtChul, txtChul_V, txtCHCD, txtCarNo, cmbSect, mskDate})
        w->installEventFilter(this);
    connect(txtChul, &QLineEdit::textChanged, this, &TfrmIpHa::txtChulChange);
    connect(txtCHCD, &QLineEdit::textChanged, this, &TfrmIpHa::txtCHCDChange);
    connect(cmbSect, &QComboBox::currentTextChanged, this, &TfrmIpHa::cmbSectValueChange);
    connect(mskDate, &QDateEdit::dateChanged, this, [this] {
        // Typed into the field or picked from its calendar: a new sheet.
        QWidget* f = QApplication::focusWidget();
        QWidget* calendar = mskDate->calendarWidget();
        if (f && (f == mskDate || mskDate->isAncestorOf(f) || (calendar && (f == calendar || calendar->isAncestorOf(f))))) {
            addNewFromDate();
            // A step by key selects its section after this signal; with the cursor already in
            // the shipper field that highlight would mark the date as a second active field.
            QTimer::singleShot(0, mskDate, [this] {
                if (!mskDate->hasFocus())
                    if (auto* text = mskDate->findChild<QLineEdit*>())
                        text->deselect();
            });
        }
    });
    SS->keyHandler = [this](QKeyEvent* e) { return SSKeyDown(e); };
    connect(SS->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) { SSRowEnter(now.row()); });
    connect(SS->gridModel(), &TSheetModel::cellEdited, this, &TfrmIpHa::onCellEdited);
    SS->gridModel()->setPackageColour([this](const TSheetRows& rows, int r) { return packageColour(rows, r); });
    m_keyPreview = new KeyPreview([this](QObject* w, QEvent* e) {
        if (e->type() != QEvent::KeyPress || m_redelivering)
            return false;
        auto* widget = qobject_cast<QWidget*>(w);
        if (!widget || widget->window() != this)
            return false;
        // A key is delivered to the focused control first and then to its
        // parents: preview it once, at the first receiver.
        QWidget* focus = QApplication::focusWidget();
        if (widget != (focus ? focus : this))
            return false;
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F12) {
            // The command may move the focus or close the cell editor that
            // holds it: the control gets its copy of the key now, and the key
            // is previewed once, whichever parent it travels to afterwards.
            QPointer<QWidget> target(widget);
            FormKeyDown(key);
            if (target) {
                m_redelivering = true;
                QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat());
                QApplication::sendEvent(target, &copy);
                m_redelivering = false;
            }
            return true;
        }
        FormKeyDown(key);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && isVisible()) {
            // The control sees its Enter first; then the focus moves on, unless
            // the control detached the Enter handling meanwhile.
            m_redelivering = true;
            QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat());
            QApplication::sendEvent(widget, &copy);
            m_redelivering = false;
            if (m_enterAsTab && isVisible())
                focusNextPrevChild(true);
            return true;
        }
        return false;
    }, this);
    qApp->installEventFilter(m_keyPreview);
    connect(qApp, &QApplication::focusChanged, this, &TfrmIpHa::onFocusChanged);
}

TfrmIpHa::~TfrmIpHa()
{
    // The children go after this body: no focus or key handling reaches the
    // form while they are deleted.
    disconnect(qApp, nullptr, this, nullptr);
    delete m_keyPreview;
    if (frmIpHa == this)
        frmIpHa = nullptr;
}

void TfrmIpHa::buildCommandBar()
{
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(73);
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto* lay = new QHBoxLayout(Panel1);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    pnlMaejang = new QLabel(Panel1);
    pnlMaejang->setObjectName(QStringLiteral("pnlMaejang"));
    pnlMaejang->setFixedWidth(209);
    pnlMaejang->setAlignment(Qt::AlignCenter);
    QFont mf(u("굴림체"));
    mf.setPixelSize(64);
    mf.setBold(true);
    pnlMaejang->setFont(mf);
    pnlMaejang->setAutoFillBackground(true);
    lay->addWidget(pnlMaejang);

    QStyle* st = style();
    auto make = [&](TCaptionButton*& b, const char* name, QStyle::StandardPixmap icon) {
        b = new TCaptionButton(Panel1);
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(kButtonWidth, kButtonHeight);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIcon(st->standardIcon(icon));
        b->setIconSize(QSize(24, 24));
        b->setFocusPolicy(Qt::NoFocus);
        lay->addWidget(b);
    };
    make(cmdAddNew, "cmdAddNew", QStyle::SP_FileIcon);
    make(cmdSearch, "cmdSearch", QStyle::SP_FileDialogContentsView);
    make(cmdSearch_CHUL, "cmdSearch_CHUL", QStyle::SP_DirHomeIcon);
    make(cmdSearch_SHIP, "cmdSearch_SHIP", QStyle::SP_DriveNetIcon);
    make(cmdSave, "cmdSave", QStyle::SP_DialogSaveButton);
    make(cmdDel_Master, "cmdDel_Master", QStyle::SP_TrashIcon);
    make(cmdDel_Detail, "cmdDel_Detail", QStyle::SP_DialogDiscardButton);
    make(cmdPrint, "cmdPrint", QStyle::SP_FileDialogDetailedView);
    make(cmdProd, "cmdProd", QStyle::SP_FileDialogInfoView);
    make(cmdExit, "cmdExit", QStyle::SP_DialogCloseButton);
    lay->addStretch(1);
}

void TfrmIpHa::buildHeader()
{
    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(165);
    auto* lay = new QHBoxLayout(Panel2);
    lay->setContentsMargins(2, 0, 2, 2);
    lay->setSpacing(4);

    GroupBox1 = new QGroupBox(u("수탁판매대금정산서"), Panel2);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* g = new QGridLayout(GroupBox1);
    g->setContentsMargins(6, 4, 6, 4);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(3);

    auto place = [&](QWidget* w, const char* label, int row, int col) {
        auto* l = new QLabel(u(label), GroupBox1);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(l, row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
    };
    // Read-only fields take no typing and have no tab stop.
    auto edit = [&](auto*& e, const char* name, bool readOnly, bool tabStop) {
        e = new std::remove_reference_t<decltype(*e)>(GroupBox1);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        if (!tabStop)
            e->setFocusPolicy(Qt::ClickFocus);
        if (readOnly)
            e->setStyleSheet(QStringLiteral("QLineEdit { background: #f0f0f0; }"));
    };

    mskDate = new QDateEdit(GroupBox1);
    mskDate->setObjectName(QStringLiteral("mskDate"));
    mskDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    mskDate->setCalendarPopup(true);
    mskDate->setFocusPolicy(Qt::ClickFocus);
    edit(cmbMjKb, "cmbMjKb", true, false);
    edit(txtWon_No, "txtWon_No", true, false);
    edit(txtIpNo, "txtIpNo", true, false);
    edit(txtChul, "txtChul", false, true);
    txtChul->setMaxLength(6);
    edit(txtChul_V, "txtChul_V", true, false);
    edit(txtChGb, "txtChGb", true, false);
    edit(mskSuyl, "mskSuyl", true, false);
    edit(mskJayl, "mskJayl", true, false);
    edit(txtTeln, "txtTeln", true, true);
    edit(mskTotHaca, "mskTotHaca", false, true);
    edit(mskTotUnim, "mskTotUnim", false, true);
    edit(mskEtc, "mskEtc", false, true);
    edit(txtCarNo, "txtCarNo", false, true);
    edit(mskTotQnty, "mskTotQnty", false, false);
    edit(txtCHCD, "txtCHCD", false, true);
    edit(txtChulaja_ID, "txtChulaja_ID", true, false);
    // Rates with two decimals and no separators; amounts with thousands separators.
    for (TCEdit* e : {mskSuyl, mskJayl})
        e->setCurrencyPoint(2);
    for (TCEdit* e : {mskTotHaca, mskTotUnim, mskEtc, mskTotQnty})
        e->setCurrencyComma(true);
    // Every field takes at most what its column holds: the amounts 14 digits
    // (NUMERIC(18,4)), the vehicle number 20 characters, the producer 10 bytes.
    for (TCEdit* e : {mskTotHaca, mskTotUnim, mskEtc})
        e->setCurrMaxLength(14);
    txtCarNo->setMaxLength(20);
    LimitCp949Bytes(txtCHCD, 10);

    cmbJIBU = new QComboBox(GroupBox1);
    cmbJIBU->setObjectName(QStringLiteral("cmbJIBU"));
    cmbJIBU->setFocusPolicy(Qt::ClickFocus);
    const char* payMethods[] = {"펌뱅킹", "PC뱅킹", "현금", "온라인송금", "경리과보류", "대체"};
    for (int i = 0; i < 6; ++i)
        cmbJIBU->addItem(u(payMethods[i]), QString::number(i + 1));
    cmbSect = new QComboBox(GroupBox1);
    cmbSect->setObjectName(QStringLiteral("cmbSect"));
    cmbSect->setFocusPolicy(Qt::StrongFocus);

    btnFixNo = new QToolButton(GroupBox1);
    btnFixNo->setObjectName(QStringLiteral("btnFixNo"));
    btnFixNo->setText(u("입하번호정리"));
    btnFixNo->setAutoRaise(true);
    btnFixNo->setFocusPolicy(Qt::NoFocus);
    btnFixNo->setStyleSheet(QStringLiteral("QToolButton { color: red; font-weight: bold; text-decoration: underline; }"));

    place(mskDate, "입하일자", 0, 0);
    place(cmbMjKb, "매장구분", 0, 1);
    place(txtWon_No, "원장번호", 0, 2);
    place(txtIpNo, "입하번호", 0, 3);
    g->addWidget(btnFixNo, 0, 8, 1, 2);
    place(txtChul, "출하처코드", 1, 0);
    place(txtChul_V, "출하처명", 1, 1);
    place(txtChGb, "출하처구분", 1, 2);
    place(mskSuyl, "수수료율", 1, 3);
    place(mskJayl, "장려금율", 1, 4);
    place(txtCHCD, "생산자", 2, 0);
    place(txtChulaja_ID, "출하자번호", 2, 1);
    place(txtTeln, "전화번호", 2, 2);
    place(txtCarNo, "차량번호", 2, 3);
    place(cmbSect, "섹터구분", 2, 4);
    place(mskTotQnty, "총출하물량", 3, 0);
    place(mskTotHaca, "총하차비", 3, 1);
    place(mskTotUnim, "총운임", 3, 2);
    place(mskEtc, "기타공제액", 3, 3);
    place(cmbJIBU, "대금지급방법", 3, 4);
    lay->addWidget(GroupBox1, 1);

    GroupBox2 = new QGroupBox(u("원장이동"), Panel2);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setFixedWidth(152);
    auto* v = new QVBoxLayout(GroupBox2);
    v->setContentsMargins(4, 4, 4, 4);
    auto* nav = new QHBoxLayout;
    nav->setSpacing(2);
    QStyle* st = style();
    auto navButton = [&](QToolButton*& b, const char* name, QStyle::StandardPixmap icon, const char* hint) {
        b = new QToolButton(GroupBox2);
        b->setObjectName(QLatin1String(name));
        b->setAutoRaise(true);
        b->setIcon(st->standardIcon(icon));
        b->setIconSize(QSize(22, 22));
        b->setFixedSize(32, 32);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(u(hint));
        nav->addWidget(b);
    };
    navButton(cmdFirst, "cmdFirst", QStyle::SP_MediaSkipBackward, "첫번째");
    navButton(cmdPre, "cmdPre", QStyle::SP_MediaSeekBackward, "이전번호");
    navButton(cmdNext, "cmdNext", QStyle::SP_MediaSeekForward, "다음번호");
    navButton(cmdLast, "cmdLast", QStyle::SP_MediaSkipForward, "마지막");
    v->addLayout(nav);
    lblAllowHint = new QLabel(GroupBox2);
    lblAllowHint->setObjectName(QStringLiteral("lblAllowHint"));
    lblAllowHint->setAlignment(Qt::AlignCenter);
    v->addWidget(lblAllowHint);
    v->addStretch(1);
    cbxSingle = new QCheckBox(u("기존방식(건별)입력"), GroupBox2);
    cbxSingle->setObjectName(QStringLiteral("cbxSingle"));
    cbxSingle->setFocusPolicy(Qt::ClickFocus);
    v->addWidget(cbxSingle);
    lay->addWidget(GroupBox2);
}

void TfrmIpHa::buildLinePanel()
{
    ItemInputPanel = new QGroupBox(u("품목등록"), this);
    ItemInputPanel->setObjectName(QStringLiteral("ItemInputPanel"));
    ItemInputPanel->setFixedHeight(66);
    auto* g = new QGridLayout(ItemInputPanel);
    g->setContentsMargins(4, 2, 4, 2);
    g->setHorizontalSpacing(3);
    g->setVerticalSpacing(1);
    auto edit = [&](QLineEdit*& e, const char* name) {
        e = new QLineEdit(ItemInputPanel);
        e->setObjectName(QLatin1String(name));
    };
    txtSerl = new TCEdit(ItemInputPanel);
    txtSerl->setObjectName(QStringLiteral("txtSerl"));
    txtSerl->setReadOnly(true);
    QFont bold = txtSerl->font();
    bold.setBold(true);
    txtSerl->setFont(bold);
    txtSerl->setFocusPolicy(Qt::ClickFocus); // reached by code only
    // The numbers take what their grid columns hold.
    auto number = [&](QLineEdit*& e, const char* name, const TNumberKind& kind) {
        e = new TNumberEdit(kind, ItemInputPanel);
        e->setObjectName(QLatin1String(name));
    };
    edit(txtITEM, "txtITEM");
    edit(txtITEM_V, "txtITEM_V");
    number(mskWeit, "mskWeit", PanelWeightKind);
    edit(txtDanWi, "txtDanWi");
    edit(txtPoJa, "txtPoJa");
    edit(txtSize, "txtSize");
    edit(txtDUNK, "txtDUNK");
    number(mskQnty, "mskQnty", CountKind);
    number(mskHaCa, "mskHaCa", CountKind);
    number(mskUnIm, "mskUnIm", CountKind);
    edit(txtNorm, "txtNorm");
    // The texts as wide as the grid's columns.
    for (QLineEdit* e : {txtITEM, txtITEM_V, txtDanWi, txtPoJa, txtSize, txtDUNK, txtNorm})
        e->setMaxLength(GridColumns[size_t(e == txtITEM ? colGoodS : e == txtITEM_V ? colGoodName : colUnit)].dataWidth);
    struct Cell { const char* caption; QList<QLineEdit*> edits; int stretch; };
    const Cell cells[] = {
        {"순번", {txtSerl}, 1},   {"품목", {txtITEM, txtITEM_V}, 4}, {"중량", {mskWeit}, 2},
        {"단위", {txtDanWi}, 2},  {"포장", {txtPoJa}, 2},   {"크기", {txtSize}, 2},
        {"품질", {txtDUNK}, 2},   {"수량", {mskQnty}, 2},   {"하역비", {mskHaCa}, 2},
        {"운임", {mskUnIm}, 2},   {"규격", {txtNorm}, 2},
    };
    int col = 0;
    for (const Cell& c : cells) {
        auto* l = new QLabel(u(c.caption), ItemInputPanel);
        l->setAlignment(Qt::AlignCenter);
        g->addWidget(l, 0, col, 1, int(c.edits.size()));
        for (QLineEdit* e : c.edits) {
            g->addWidget(e, 1, col);
            g->setColumnStretch(col, c.stretch);
            ++col;
        }
    }
}

// ---------------------------------------------------------------------------
// FormShow

void TfrmIpHa::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        if (QScreen* s = screen())
            move(s->availableGeometry().center() - rect().center());
        FormShow();
    }
}

void TfrmIpHa::FormShow()
{
    FWorkDate = m_dm.WorkDate;
    FDeniedList.assign(DeniedListSize, TDeniedInfo{});

    for (QToolButton* b : findChildren<QToolButton*>())
        b->setCursor(Qt::PointingHandCursor);
    lblAllowHint->clear();

    const QDate date = QDate::fromString(FormatDateDigitsDash(m_dm.WorkDate), QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        mskDate->setDate(date);

    ClearHeader();
    ClearItemArea();

    cmbSect->clear();
    for (int i = 1; i <= 20; ++i) {
        const QString s = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        cmbSect->addItem(s, s);
    }
    cmbSect->setCurrentIndex(0);

    txtChul->setFocus();
    SS->setMaxRowCount(14);
    EntryModeSetting(false);
}

void TfrmIpHa::EntryModeSetting(bool Save)
{
    if (!Save) {
        if (m_dm.ReadSingleMode())
            cbxSingle->setChecked(true); // runs cbxSingleClick
        return;
    }
    QString error;
    if (!m_dm.WriteSingleMode(cbxSingle->isChecked(), &error))
        ShowError(error);
}

// ---------------------------------------------------------------------------
// Keys

void TfrmIpHa::FormKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    if (key < Qt::Key_F1 || key > Qt::Key_F12)
        return;
    TFormKeyState s;
    s.gridFocused = SS->hasFocus() || SS->isAncestorOf(QApplication::focusWidget());
    if (key == Qt::Key_F4 && s.gridFocused)
        SS->postEdit();
    s.gridHasRows = SS->rowCount() > 0;
    const int row = SS->currentIndex().isValid() ? SS->currentIndex().row() : -1;
    s.currentRowSaved = row >= 0 && SS->cellText(row, colSaved).trimmed().toInt() != 0;
    s.shipperAndProducer = !isBlank(txtChul) && !isBlank(txtCHCD);

    switch (MapFormKey(key, event->modifiers(), s)) {
    case TFormCommand::AddNew: cmdAddNewClick(); break;
    case TFormCommand::ChangeOrder: ChangeOrderKey(); break;
    case TFormCommand::Search: cmdSearchClick(); break;
    case TFormCommand::SearchChul: cmdSearch_CHUL->click(); break;
    case TFormCommand::SearchShip: cmdSearch_SHIP->click(); break;
    case TFormCommand::Save: cmdSaveClick(); break;
    case TFormCommand::ItemHistory: ItemHistoryKey(); break;
    case TFormCommand::DelMaster: cmdDel_MasterClick(); break;
    case TFormCommand::DelDetail: cmdDel_DetailClick(); break;
    case TFormCommand::Print: cmdPrintClick(); break;
    case TFormCommand::Prod: cmdProdClick(); break;
    case TFormCommand::Exit: cmdExitClick(); break;
    case TFormCommand::None: break;
    }
}

void TfrmIpHa::keyPressEvent(QKeyEvent* event)
{
    // No default button and no closing by Esc: the form's keys are its key map.
    event->ignore();
}

bool TfrmIpHa::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == txtChul)
            return txtChulKeyDown(key);
        if (watched == txtChul_V)
            return txtChul_VKeyDown(key);
        if (watched == txtCHCD)
            return txtCHCDKeyDown(key);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == txtCarNo && enter && txtCarNo->text().trimmed().isEmpty())
            txtCarNo->setText(QStringLiteral("0000"));
        // cmbSect: Enter goes on to the producer field, the next in tab order.
    } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // Entering and leaving a field means another control of the form, not
        // another window (a message box) or a pop-up taking the keyboard.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        const bool ownControl = why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason;
        if (ownControl && event->type() == QEvent::FocusIn && watched == txtCHCD)
            txtCHCDEnter();
        else if (ownControl && event->type() == QEvent::FocusOut && watched == txtCHCD && !m_noCHCDExit)
            txtCHCDExit();
        else if (ownControl && event->type() == QEvent::FocusOut && watched == mskDate)
            mskDateExit();
    }
    if (watched == mskHaCa && event->type() == QEvent::KeyPress) {
        mskHaCaKeyDown(static_cast<QKeyEvent*>(event));
    } else if (watched == txtSerl && event->type() == QEvent::FocusIn) {
        // After the focus has settled on the field.
        QMetaObject::invokeMethod(this, &TfrmIpHa::txtSerlEnter, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmIpHa::mskHaCaKeyDown(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (CountOf(mskHaCa->text()).value_or(0) <= 0)
            mskHaCa->setText(QStringLiteral("0"));
        UpdateTotals();
        mskUnIm->setFocus();
    } else if (event->key() == Qt::Key_Escape) {
        mskQnty->setFocus();
    }
}

void TfrmIpHa::txtSerlEnter()
{
    if (!txtSerl->hasFocus())
        return;
    ClearLineAmounts();
    m_panelLine = 0; // a new line
    m_panelDeclNo.clear();
    const int rows = SS->rowCount();
    if (rows < 14 || SS->cellText(13, colOrderSeq).trimmed().toInt() < m_dm.OrderSeqLimit())
        txtSerl->setValue(m_dm.NextOrderSeq(txtWon_No->text(), true));
    else
        ClearItemInput();
    txtITEM->setFocus();
}

void TfrmIpHa::onFocusChanged(QWidget* old, QWidget* now)
{
    auto inside = [](QWidget* parent, QWidget* w) { return w && (w == parent || parent->isAncestorOf(w)); };
    // Enter moves the focus only inside the header.
    if (inside(Panel2, now))
        m_enterAsTab = true;
    else if (inside(Panel2, old))
        m_enterAsTab = false;

    const bool gridNow = inside(SS, now);
    const bool gridOld = inside(SS, old);
    if (gridNow && !gridOld) {
        // Entering the grid from the header: column 1 of the last row.
        if (SS->rowCount() > 0 && SS->currentColumn() <= colOrderSeq && SS->batchEditing())
            SS->goTo(SS->rowCount() - 1, colGoodS);
        if (SS->rowCount() > 0)
            StatusBar1->setPanelText(1, FLocked ? u("경매 진행된 자료임.") : u(" Ctrl + F2 : 경매순서조정"));
    } else if (gridOld && !gridNow && inside(this, now)) {
        StatusBar1->setPanelText(1, u(" Ctrl + F2 : 경매순서조정"));
    }
}

// ---------------------------------------------------------------------------
// Entry mode

void TfrmIpHa::cbxSingleClick()
{
    if (cbxSingle->isChecked()) {
        // One-line mode: unsaved grid lines are verified or saved first.
        if (!SS->cellText(0, colGoodS).trimmed().isEmpty() && !FLocked)
            cmdSave->click();
        LoadLineIntoInput(-1);
        ItemInputPanel->show();
        for (int c = 0; c < GridColumnCount; ++c)
            SS->setColumnReadOnly(c, true);
        SS->setKeyHandlerAttached(false);
        SS->setBatchEditing(false);
        const int rows = SS->rowCount();
        if (isBlank(txtChul))
            txtChul->setFocus();
        else if (isBlank(txtCHCD))
            txtCHCD->setFocus();
        else if (rows > 0 && SS->cellText(rows - 1, colOrderSeq).trimmed().toInt() < 14)
            txtSerl->setFocus(); // assigns the next line number
        else
            txtITEM->setFocus();
    } else {
        LoadLineIntoInput(-1);
        ItemInputPanel->hide();
        for (int c = 0; c < GridColumnCount; ++c)
            SS->setColumnReadOnly(c, FColReadOnly[size_t(c)]);
        SS->setKeyHandlerAttached(true);
        SS->setBatchEditing(true);
        if (isBlank(txtChul)) {
            txtChul->setFocus();
        } else if (isBlank(txtCHCD)) {
            txtCHCD->setFocus();
        } else {
            SS->setFocus();
            if (SS->rowCount() > 0)
                SS->setCurrentIndex(SS->gridModel()->index(SS->rowCount() - 1, colGoodS));
        }
    }
}

void TfrmIpHa::setSaveStage(int stage)
{
    cmdSave->setCaption(SaveCaptions[size_t(stage)]);
}

// ---------------------------------------------------------------------------
// Closing

void TfrmIpHa::cmdExitClick()
{
    close();
}

void TfrmIpHa::done(int r)
{
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    QDialog::done(r);
}

void TfrmIpHa::FormClose()
{
    // A transaction still open on the connection is rolled back.
    if (m_dm.IsConnected() && m_dm.Db().inTransaction())
        m_dm.DBConn().rollback();
    FColReadOnly.clear();
    FDeniedList.clear();
    EntryModeSetting(true);
}

// ---------------------------------------------------------------------------
// Routines of the header, line panel and grid used by the frame.

void TfrmIpHa::ClearLineAmounts()
{
    mskQnty->setText(QStringLiteral("0"));
    mskHaCa->setText(QStringLiteral("0"));
    mskUnIm->setText(QStringLiteral("0"));
}


