/*
 * The arrival-registration dialog TfrmIpHa, built in code: a command bar, a header of sheet fields
 * with sheet navigation, a one-line entry panel, the entry grid and a status strip, stacked top to
 * bottom. The constructor builds every region first and only then wires the handlers, so no
 * handler runs against a half-built form. F1–F12 reach the form through a key preview. MapFormKey
 * turns each key, with the grid and header state, into one command, which FormKeyDown dispatches.
 * The first show loads the work date, the sectors and the saved entry mode. Closing runs FormClose
 * once: it rolls back any open transaction and writes the entry mode back.
 */
#include "receiving/forms/uIpHa001.h"

#include "common/GpLib.h"
#include "platform/Dialogs.h"
#include "platform/HostPaths.h"
#include "receiving/forms/CEdit.h"
#include "receiving/forms/EntryGrid.h"
#include "receiving/forms/NumberEdit.h"
#include "platform/KeyPreview.h"
#include "platform/Utf8.h"
#include "receiving/forms/uIpHa001_p.h"
#include "receiving/forms/uIpHa008.h"
#include "common/ProducerName.h"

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

// The form of the run; the destructor resets it only while it still points at the form being
// destroyed.
TfrmIpHa* frmIpHa = nullptr;

// Save button captions by stage; setSaveStage indexes this array, so a stage must be 0 ("검증") or 1
// ("저장").
const std::array<QString, 2> SaveCaptions{QString::fromUtf8("검증\r(F5)"), QString::fromUtf8("저장\r(F5)")};

namespace {

// Fixed pixel size of every command-bar button, shared by the whole bar.
const int kButtonWidth = 79;
const int kButtonHeight = 72;

using vln::u;

} // namespace

// ---------------------------------------------------------------------------

void TCaptionButton::setCaption(const QString& caption)
{
    // The caption is stored as given, and the button shows vln::displayText of it.
    m_caption = caption;
    setText(vln::displayText(caption));
}

// Four sunken panels, side by side with 2 px between them. Their minimum widths are 70, 761, 73
// and 50 px.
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
        // Panels 0 (message) and 3 (version) are centred; panels 1 and 2 are left-aligned.
        l->setAlignment(Qt::AlignVCenter | ((i == 0 || i == 3) ? Qt::AlignHCenter : Qt::AlignLeft));
        m_labels[size_t(i)] = l;
        // Only the last panel has a stretch factor, so any width beyond the minimums goes to it.
        lay->addWidget(l, i == 3 ? 1 : 0);
    }
    setFixedHeight(22);
}

// Returns the stored text, not the label's displayed form; i must be 0 to 3, as nothing checks the
// index.
QString TStatusPanels::panelText(int i) const
{
    return m_texts[size_t(i)];
}

void TStatusPanels::setPanelText(int i, const QString& text)
{
    // The raw text is kept for panelText, and the label shows vln::displayText of it.
    m_texts[size_t(i)] = text;
    m_labels[size_t(i)]->setText(vln::displayText(text));
}

// ---------------------------------------------------------------------------

TFormCommand MapFormKey(int key, Qt::KeyboardModifiers modifiers, const TFormKeyState& s)
{
    // Only the four modifier keys count, so flags such as the keypad flag do not spoil the exact
    // comparison below. Ctrl+F2 gives ChangeOrder, but Ctrl+Shift+F2 gives Search, because `held`
    // must equal Control alone.
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    switch (key) {
    case Qt::Key_F1: return TFormCommand::AddNew;
    case Qt::Key_F2: return held == Qt::ControlModifier ? TFormCommand::ChangeOrder : TFormCommand::Search;
    case Qt::Key_F3: return TFormCommand::SearchChul;
    // Outside the grid F4 always searches shippers. Inside the grid it does so only when the grid
    // has rows and the current row is marked saved; otherwise it gives None.
    case Qt::Key_F4:
        if (!s.gridFocused)
            return TFormCommand::SearchShip;
        // In the grid an unsaved row belongs to the grid's own F4.
        return (s.gridHasRows && s.currentRowSaved) ? TFormCommand::SearchShip : TFormCommand::None;
    case Qt::Key_F5: return TFormCommand::Save;
    // The item history opens only when both the shipper and the producer fields are filled.
    case Qt::Key_F6: return s.shipperAndProducer ? TFormCommand::ItemHistory : TFormCommand::None;
    case Qt::Key_F7: return TFormCommand::DelMaster;
    case Qt::Key_F8: return TFormCommand::DelDetail;
    case Qt::Key_F10: return TFormCommand::Print;
    case Qt::Key_F11: return TFormCommand::Prod;
    case Qt::Key_F12: return TFormCommand::Exit;
    // F9, and any key not listed, maps to no command.
    default: return TFormCommand::None;
    }
}

// ---------------------------------------------------------------------------
// FormCreate: the regions top to bottom, then the wiring.

TfrmIpHa::TfrmIpHa(TdmIpHa& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    // The object name "frmIpHa" is set here, before any child exists.
    setObjectName(QStringLiteral("frmIpHa"));
    setWindowTitle(u("입하내역등록"));
    resize(1031, 768);
    QFont f(u("굴림체"));
    f.setPixelSize(12);
    setFont(f);

    // The order of these calls matters: buildHeader and buildNavigation create the fields that the
    // tab order, the market text and wireHeader use below.
    buildCommandBar();
    buildHeader();
    ItemInputPanel = new TItemInputPanel(m_dm, this);
    SS = new TEntryGrid(this);
    SS->setObjectName(QStringLiteral("SS"));
    StatusBar1 = new TStatusPanels(this);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // Regions are stacked in this order; only the grid gets stretch 1, so it takes all extra
    // height.
    for (QWidget* w : std::initializer_list<QWidget*>{Panel1, Panel2, ItemInputPanel, SS, SS->footer(), StatusBar1})
        root->addWidget(w, w == SS ? 1 : 0);
    // No pointer is kept; the form as parent owns and deletes it.
    new TfrmItemHistory(this); // lives as long as the form

    // Header tab order; the line entry follows the producer field.
    const TItemInputPanel* p = ItemInputPanel;
    // Each entry is chained to the next one by setTabOrder. The header's editable fields lead into
    // the line panel's fields and then into the grid.
    QWidget* order[] = {txtChul, txtTeln, mskTotHaca, mskTotUnim, mskEtc, txtCarNo, cmbSect, txtCHCD,
                        p->txtITEM, p->txtITEM_V, p->mskWeit, p->txtDanWi, p->txtPoJa, p->txtSize, p->txtDUNK,
                        p->mskQnty, p->mskHaCa, p->mskUnIm, p->txtNorm, SS};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The market: its panel and the read-only market field.
    const bool fruit = m_dm.PlaceNo == 1;
    const QString market = fruit ? u("과일") : u("채소");
    const QColor marketColour = fruit ? QColor(Qt::yellow) : QColor(0, 255, 64);
    pnlMaejang->setText(market);
    pnlMaejang->setStyleSheet(QStringLiteral("background: %1;").arg(marketColour.name()));
    cmbMjKb->setText(market);

    m_dm.WriteLog(u("---입하등록 시작---"));
    ItemInputPanel->hide(); // grid mode is the starting mode
    // The designed read-only flags are captured before any mode switch changes them, so that grid
    // mode can restore them later.
    FColReadOnly.resize(GridColumnCount); // the grid columns' read-only flags as designed
    for (int c = 0; c < GridColumnCount; ++c)
        FColReadOnly[size_t(c)] = SS->columnReadOnly(c);
    StatusBar1->setPanelText(0, u("메시지"));
    // Panel 3 shows the host program's file version as "Ver …".
    StatusBar1->setPanelText(3, QStringLiteral("Ver %1").arg(GetFileVersionText(vln::hostProgramPath())));
    btnFixNo->hide(); // shows only after a failed save

    wireHeader();
    wireGrid();
    wireLinePanel();
    installNavigationHints();
    // The preview sees keys before the focused control does; previewKey decides which keys the
    // form takes.
    m_keyPreview = new vln::KeyPreview(this, [this](QWidget* w, QKeyEvent* k) { return previewKey(w, k); });
    // Every focus change in the application reaches onFocusChanged, which tracks header and grid
    // entry.
    connect(qApp, &QApplication::focusChanged, this, &TfrmIpHa::onFocusChanged);
}

TfrmIpHa::~TfrmIpHa()
{
    // The children go after this body: no focus or key handling reaches the
    // form while they are deleted, and none of their signals (a grid cell's
    // editor commits its text to the grid as it goes, and the grid tells the
    // form of the edit).
    disconnect(qApp, nullptr, this, nullptr);
    // Each child's connections to the form are cut too, so signals sent while the children are
    // deleted reach no handler.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
    // The key preview goes before the children, so no key reaches previewKey during their
    // deletion.
    delete m_keyPreview;
    // Another form may have been made the global since; it is left alone.
    if (frmIpHa == this)
        frmIpHa = nullptr;
}

// The command bar: the market panel, then one button a command.
void TfrmIpHa::buildCommandBar()
{
    // The command bar is 73 px high and holds the market panel and ten buttons.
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

    // One row per command: the member that receives the button, its object name, its icon, its
    // caption and its click handler.
    struct Command {
        TCaptionButton* TfrmIpHa::*button;
        const char* name;
        QStyle::StandardPixmap icon;
        const char* caption; // the save button's caption is its stage's
        void (TfrmIpHa::*click)();
    };
    static const Command commands[] = {
        {&TfrmIpHa::cmdAddNew, "cmdAddNew", QStyle::SP_FileIcon, "신규\r\n(F1)", &TfrmIpHa::cmdAddNewClick},
        {&TfrmIpHa::cmdSearch, "cmdSearch", QStyle::SP_FileDialogContentsView, "원장번호\r\n조회(F2)", &TfrmIpHa::cmdSearchClick},
        {&TfrmIpHa::cmdSearch_CHUL, "cmdSearch_CHUL", QStyle::SP_DirHomeIcon, "생산자\r\n검색(F3)", &TfrmIpHa::cmdSearch_CHULClick},
        {&TfrmIpHa::cmdSearch_SHIP, "cmdSearch_SHIP", QStyle::SP_DriveNetIcon, "출하처\r\n검색(F4)", &TfrmIpHa::cmdSearch_SHIPClick},
        {&TfrmIpHa::cmdSave, "cmdSave", QStyle::SP_DialogSaveButton, nullptr, &TfrmIpHa::cmdSaveClick},
        {&TfrmIpHa::cmdDel_Master, "cmdDel_Master", QStyle::SP_TrashIcon, "원장삭제\r\n(F7)", &TfrmIpHa::cmdDel_MasterClick},
        {&TfrmIpHa::cmdDel_Detail, "cmdDel_Detail", QStyle::SP_DialogDiscardButton, "행삭제(F8)", &TfrmIpHa::cmdDel_DetailClick},
        {&TfrmIpHa::cmdPrint, "cmdPrint", QStyle::SP_FileDialogDetailedView, "판매원표\r\n인쇄(F10)", &TfrmIpHa::cmdPrintClick},
        {&TfrmIpHa::cmdProd, "cmdProd", QStyle::SP_FileDialogInfoView, "생산자\r\n(F11)", &TfrmIpHa::cmdProdClick},
        {&TfrmIpHa::cmdExit, "cmdExit", QStyle::SP_DialogCloseButton, "종료\r\n(F12)", &TfrmIpHa::cmdExitClick},
    };
    for (const Command& c : commands) {
        auto* b = new TCaptionButton(Panel1);
        // The new button is stored through the member pointer, so the table fills cmdAddNew …
        // cmdExit.
        this->*c.button = b;
        b->setObjectName(QLatin1String(c.name));
        b->setFixedSize(kButtonWidth, kButtonHeight);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIcon(style()->standardIcon(c.icon));
        b->setIconSize(QSize(24, 24));
        // Clicking a command button leaves the keyboard focus in the field being edited.
        b->setFocusPolicy(Qt::NoFocus);
        // The save button has a null caption here; setSaveStage gives it one after the loop.
        if (c.caption)
            b->setCaption(u(c.caption));
        lay->addWidget(b);
        // Each clicked signal goes to the row's own handler through its member-function pointer.
        connect(b, &QToolButton::clicked, this, c.click);
    }
    // This must follow the loop, because cmdSave only exists once the loop has created it.
    setSaveStage(0);
    lay->addStretch(1);
}

namespace {

// How a header field takes input.
enum THeaderFlag {
    ReadOnly = 0x01, // no typing (and a grey background)
    NoTab = 0x02,    // reached by a click only
    Rate = 0x04,     // two decimals, no separators
    Amount = 0x08,   // thousands separators, at most 14 digits (NUMERIC(18,4))
    Total = 0x10,    // thousands separators
    Bytes = 0x20,    // the limit counts bytes of code page 949 (a syllable 2)
};

// A field of the header: the control, its label, where the pair stands (row,
// and the column pair of the group's grid) and how it takes input.
struct THeaderField {
    QWidget* widget;
    const char* name;
    const char* caption;
    int row, col;
    int flags;
    int limit; // characters (or bytes); 0: none
};

// setUpField sets the object name, the focus policy, read-only state, length limits, paste
// handling and number format. It then places the field and a right-aligned label in the group's
// grid.
void setUpField(const THeaderField& f, QGridLayout* g)
{
    QWidget* w = f.widget;
    w->setObjectName(QLatin1String(f.name));
    // NoTab fields take the focus by a click only, so Tab and the tab order skip them.
    w->setFocusPolicy((f.flags & NoTab) ? Qt::ClickFocus : Qt::StrongFocus);
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setReadOnly(f.flags & ReadOnly);
        if (f.flags & ReadOnly)
            e->setStyleSheet(QStringLiteral("QLineEdit { background: #f0f0f0; }"));
        // With Bytes the limit counts code page 949 bytes, for example ProducerNameBytes for
        // txtCHCD. Otherwise it counts characters.
        if (f.limit > 0 && (f.flags & Bytes))
            LimitCp949Bytes(e, f.limit);
        else if (f.limit > 0)
            e->setMaxLength(f.limit);
        if (!qobject_cast<TCEdit*>(e)) // the currency edit takes a paste itself
            TypeInArrivingText(e);
    }
    // Rate gives two decimals, Amount and Total add thousands separators, and only Amount caps the
    // input at 14 digits.
    if (auto* c = qobject_cast<TCEdit*>(w)) {
        if (f.flags & Rate)
            c->setCurrencyPoint(2);
        if (f.flags & (Amount | Total))
            c->setCurrencyComma(true);
        if (f.flags & Amount)
            c->setCurrMaxLength(14);
    }
    // The label's parent is the field's own parent, so both live in the group box.
    auto* l = new QLabel(u(f.caption), w->parentWidget());
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A field's pair takes grid columns 2·col and 2·col+1; col 3, for example, puts the label in
    // column 6 and the control in column 7.
    g->addWidget(l, f.row, f.col * 2);
    g->addWidget(w, f.row, f.col * 2 + 1);
}

} // namespace

// The sheet header: the settlement group's fields, and the sheet navigation
// with the entry-mode switch beside it.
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
    QWidget* const gb = GroupBox1;
    // Each row creates its control and stores it in the form's member in one step. Where a field
    // appears depends on row and col, not on its place in this array.
    const THeaderField fields[] = {
        // control                              name             caption         row col flags                   limit
        {mskDate = new QDateEdit(gb),          "mskDate",       "입하일자",     0, 0, NoTab,                    0},
        {cmbMjKb = new TFittingEdit(gb),       "cmbMjKb",       "매장구분",     0, 1, ReadOnly | NoTab,         0},
        {txtWon_No = new TFittingEdit(gb),     "txtWon_No",     "원장번호",     0, 2, ReadOnly | NoTab,         0},
        {txtIpNo = new TFittingEdit(gb),       "txtIpNo",       "입하번호",     0, 3, ReadOnly | NoTab,         0},
        {txtChul = new TFittingEdit(gb),       "txtChul",       "출하처코드",   1, 0, 0,                        6},
        {txtChul_V = new TFittingEdit(gb),     "txtChul_V",     "출하처명",     1, 1, ReadOnly | NoTab,         0},
        {txtChGb = new TFittingEdit(gb),       "txtChGb",       "출하처구분",   1, 2, ReadOnly | NoTab,         0},
        {mskSuyl = new TCEdit(gb),             "mskSuyl",       "수수료율",     1, 3, ReadOnly | NoTab | Rate,  0},
        {mskJayl = new TCEdit(gb),             "mskJayl",       "장려금율",     1, 4, ReadOnly | NoTab | Rate,  0},
        {txtTeln = new TFittingEdit(gb),       "txtTeln",       "전화번호",     2, 2, ReadOnly,                 0},
        {mskTotHaca = new TCEdit(gb),          "mskTotHaca",    "총하차비",     3, 1, Amount,                   0},
        {mskTotUnim = new TCEdit(gb),          "mskTotUnim",    "총운임",       3, 2, Amount,                   0},
        {mskEtc = new TCEdit(gb),              "mskEtc",        "기타공제액",   3, 3, Amount,                   0},
        {txtCarNo = new TFittingEdit(gb),      "txtCarNo",      "차량번호",     2, 3, 0,                        20},
        {mskTotQnty = new TCEdit(gb),          "mskTotQnty",    "총출하물량",   3, 0, NoTab | Total,            0},
        {txtCHCD = new TFittingEdit(gb),       "txtCHCD",       "생산자",       2, 0, Bytes,                    ProducerNameBytes},
        {txtChulaja_ID = new TFittingEdit(gb), "txtChulaja_ID", "출하자번호",   2, 1, ReadOnly | NoTab,         0},
        {cmbJIBU = new QComboBox(gb),          "cmbJIBU",       "대금지급방법", 3, 4, NoTab,                    0},
        {cmbSect = new QComboBox(gb),          "cmbSect",       "섹터구분",     2, 4, 0,                        0},
    };
    // Every field goes through the same setup, so a field's behaviour is fixed by its flags and
    // limit.
    for (const THeaderField& f : fields)
        setUpField(f, g);
    // The date shows as yyyy-MM-dd and can be picked from a calendar pop-up.
    mskDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    mskDate->setCalendarPopup(true);
    const char* payMethods[] = {"펌뱅킹", "PC뱅킹", "현금", "온라인송금", "경리과보류", "대체"};
    // Each payment method's item data is its 1-based position as text, from "1" for 펌뱅킹 to "6" for
    // 대체.
    for (int i = 0; i < 6; ++i)
        cmbJIBU->addItem(u(payMethods[i]), QString::number(i + 1));

    btnFixNo = new QToolButton(GroupBox1);
    btnFixNo->setObjectName(QStringLiteral("btnFixNo"));
    btnFixNo->setText(u("입하번호정리"));
    btnFixNo->setAutoRaise(true);
    btnFixNo->setFocusPolicy(Qt::NoFocus);
    btnFixNo->setStyleSheet(QStringLiteral("QToolButton { color: red; font-weight: bold; text-decoration: underline; }"));
    // Row 0 uses pairs 0–3 only, so the repair button takes the fifth pair's columns 8 and 9
    // there.
    g->addWidget(btnFixNo, 0, 8, 1, 2);
    lay->addWidget(GroupBox1, 1);
    buildNavigation();
    lay->addWidget(GroupBox2);
}

// The sheet navigation "원장이동": four buttons, their hint, and the check box
// of the one-line mode.
void TfrmIpHa::buildNavigation()
{
    // The navigation box has a fixed width of 152 px beside the stretching settlement group.
    GroupBox2 = new QGroupBox(u("원장이동"), Panel2);
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox2->setFixedWidth(152);
    auto* v = new QVBoxLayout(GroupBox2);
    v->setContentsMargins(4, 4, 4, 4);
    auto* nav = new QHBoxLayout;
    nav->setSpacing(2);
    struct NavButton {
        QToolButton* TfrmIpHa::*button;
        const char* name;
        QStyle::StandardPixmap icon;
        const char* hint;
        void (TfrmIpHa::*click)();
    };
    static const NavButton buttons[] = {
        {&TfrmIpHa::cmdFirst, "cmdFirst", QStyle::SP_MediaSkipBackward, "첫번째", &TfrmIpHa::cmdFirstClick},
        {&TfrmIpHa::cmdPre, "cmdPre", QStyle::SP_MediaSeekBackward, "이전번호", &TfrmIpHa::cmdPreClick},
        {&TfrmIpHa::cmdNext, "cmdNext", QStyle::SP_MediaSeekForward, "다음번호", &TfrmIpHa::cmdNextClick},
        {&TfrmIpHa::cmdLast, "cmdLast", QStyle::SP_MediaSkipForward, "마지막", &TfrmIpHa::cmdLastClick},
    };
    // Each navigation button gets a 32 px auto-raised icon button with a tooltip hint and no
    // keyboard focus.
    for (const NavButton& n : buttons) {
        auto* b = new QToolButton(GroupBox2);
        this->*n.button = b;
        b->setObjectName(QLatin1String(n.name));
        b->setAutoRaise(true);
        b->setIcon(style()->standardIcon(n.icon));
        b->setIconSize(QSize(22, 22));
        b->setFixedSize(32, 32);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(u(n.hint));
        nav->addWidget(b);
        connect(b, &QToolButton::clicked, this, n.click);
    }
    v->addLayout(nav);
    lblAllowHint = new QLabel(GroupBox2);
    lblAllowHint->setObjectName(QStringLiteral("lblAllowHint"));
    lblAllowHint->setAlignment(Qt::AlignCenter);
    v->addWidget(lblAllowHint);
    v->addStretch(1);
    cbxSingle = new QCheckBox(u("기존방식(건별)입력"), GroupBox2);
    cbxSingle->setObjectName(QStringLiteral("cbxSingle"));
    // ClickFocus keeps the mode check box out of the Tab and Enter chain of the header.
    cbxSingle->setFocusPolicy(Qt::ClickFocus);
    v->addWidget(cbxSingle);
}

// The header's own handlers: keys and focus of its fields (eventFilter), the
// change handlers, the repair button and the entry-mode switch.
void TfrmIpHa::wireHeader()
{
    // The form filters these six controls. eventFilter routes keys of txtChul, txtChul_V, txtCHCD
    // and txtCarNo, and focus of txtCHCD and mskDate. cmbSect keeps its defaults.
    for (QWidget* w : std::initializer_list<QWidget*>{txtChul, txtChul_V, txtCHCD, txtCarNo, cmbSect, mskDate})
        w->installEventFilter(this);
    // toggled also fires on setChecked from code, so EntryModeSetting's restore runs
    // cbxSingleClick too.
    connect(cbxSingle, &QCheckBox::toggled, this, &TfrmIpHa::cbxSingleClick);
    connect(btnFixNo, &QToolButton::clicked, this, &TfrmIpHa::btnFixNoClick);
    connect(txtChul, &QLineEdit::textChanged, this, &TfrmIpHa::txtChulChange);
    connect(txtCHCD, &QLineEdit::textChanged, this, &TfrmIpHa::txtCHCDChange);
    connect(cmbSect, &QComboBox::currentTextChanged, this, &TfrmIpHa::cmbSectValueChange);
    // The date also changes from code, as in FormShow's setDate. The focus test below keeps such
    // changes from starting a new sheet.
    connect(mskDate, &QDateEdit::dateChanged, this, [this] {
        // Typed into the field or picked from its calendar: a new sheet.
        QWidget* f = QApplication::focusWidget();
        QWidget* calendar = mskDate->calendarWidget();
        // Counts as user input only while the focus is in the date edit, one of its children, or
        // its calendar pop-up.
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
}

void TfrmIpHa::wireGrid()
{
    // The grid passes its key presses to SSKeyDown first.
    SS->keyHandler = [this](QKeyEvent* e) { return SSKeyDown(e); };
    // Moving to another grid row calls SSRowEnter with the new row number.
    connect(SS->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& now) { SSRowEnter(now.row()); });
    connect(SS->gridModel(), &TSheetModel::cellEdited, this, &TfrmIpHa::onCellEdited);
    // The grid model asks the form for each row's package colour; the line panel uses the same
    // packageColour.
    SS->gridModel()->setPackageColour([this](const TSheetRows& rows, int r) { return packageColour(rows, r); });
    // One-line mode: a click on a line of the grid takes it into the panel.
    connect(SS, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        // Clicks on grid lines matter only in one-line mode, where the panel is visible.
        if (ItemInputPanel->isVisible() && i.isValid())
            gridLineClicked(i.row());
    });
}

void TfrmIpHa::wireLinePanel()
{
    TItemInputPanel* p = ItemInputPanel;
    // The panel's pick list is shown over the grid.
    p->setPickListArea(SS);
    p->itemLookup = [this] { return ShowItemLookup(); };
    p->packageColour = [this](const TSheetRows& rows, int r) { return packageColour(rows, r); };
    // After the focus has settled on the line number.
    connect(p, &TItemInputPanel::serialEntered, this, &TfrmIpHa::txtSerlEnter, Qt::QueuedConnection);
    connect(p, &TItemInputPanel::amountsEntered, this, &TfrmIpHa::UpdateTotals);
    connect(p, &TItemInputPanel::lineColourChanged, this,
            [this](const QColor& c) { TItemInputPanel::setBackground(txtCHCD, c); });
    // A finished panel line is handed to CommitPanelLine.
    connect(p, &TItemInputPanel::lineEntered, this, &TfrmIpHa::CommitPanelLine);
}

// ---------------------------------------------------------------------------
// FormShow

void TfrmIpHa::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centring and FormShow run on the first show only; later shows just call the base handler.
    if (!m_shown) {
        m_shown = true;
        // The form is centred on the available area of its current screen.
        if (QScreen* s = screen())
            move(s->availableGeometry().center() - rect().center());
        FormShow();
    }
}

void TfrmIpHa::FormShow()
{
    // The work date is copied from the data module when the form is shown, not when it is built.
    FWorkDate = m_dm.WorkDate;
    // The denied list is reset to DeniedListSize default entries each time it is filled.
    FDeniedList.assign(DeniedListSize, TDeniedInfo{});

    for (QToolButton* b : findChildren<QToolButton*>())
        b->setCursor(Qt::PointingHandCursor);
    lblAllowHint->clear();

    // The work date's digits are formatted with dashes before parsing; if the result is not a
    // valid date, the date edit keeps its current date.
    const QDate date = QDate::fromString(FormatDateDigitsDash(m_dm.WorkDate), QStringLiteral("yyyy-MM-dd"));
    if (date.isValid())
        mskDate->setDate(date);

    ClearHeader();
    ClearItemArea();

    cmbSect->clear();
    // Sectors "01" to "20", with the same two-digit text as their item data; the first is
    // selected.
    for (int i = 1; i <= 20; ++i) {
        const QString s = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        cmbSect->addItem(s, s);
    }
    cmbSect->setCurrentIndex(0);

    txtChul->setFocus();
    // The grid is capped at 14 rows, the same count that txtSerlEnter and cbxSingleClick check.
    SS->setMaxRowCount(14);
    // This runs last, since restoring one-line mode calls cbxSingleClick, which needs the cleared
    // header and the row limit.
    EntryModeSetting(false);
}

void TfrmIpHa::EntryModeSetting(bool Save)
{
    // false loads the saved mode. It can only switch one-line mode on; it never unchecks the box.
    if (!Save) {
        if (m_dm.ReadSingleMode())
            cbxSingle->setChecked(true); // runs cbxSingleClick
        return;
    }
    // true writes the box's state back; if the write fails, the returned error text is shown.
    QString error;
    if (!m_dm.WriteSingleMode(cbxSingle->isChecked(), &error))
        ShowError(error);
}

// ---------------------------------------------------------------------------
// Keys

void TfrmIpHa::FormKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    // Only F1–F12 are handled here; every other key returns unhandled.
    if (key < Qt::Key_F1 || key > Qt::Key_F12)
        return;
    TFormKeyState s;
    s.gridFocused = SS->hasFocus() || SS->isAncestorOf(QApplication::focusWidget());
    // In the grid, F4 first posts the pending cell edit, so the saved check below reads the
    // committed row.
    if (key == Qt::Key_F4 && s.gridFocused)
        SS->postEdit();
    s.gridHasRows = SS->rowCount() > 0;
    const int row = SS->currentIndex().isValid() ? SS->currentIndex().row() : -1;
    // A row counts as saved when its colSaved text is a nonzero integer; empty text gives 0, so it
    // counts as unsaved.
    s.currentRowSaved = row >= 0 && SS->cellText(row, colSaved).trimmed().toInt() != 0;
    s.shipperAndProducer = !isBlank(txtChul) && !isBlank(txtCHCD);

    switch (MapFormKey(key, event->modifiers(), s)) {
    case TFormCommand::AddNew: cmdAddNewClick(); break;
    case TFormCommand::ChangeOrder: ChangeOrderKey(); break;
    case TFormCommand::Search: cmdSearchClick(); break;
    // These two commands go through their buttons' click(), and so through the clicked signal; the
    // others call their handlers directly.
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

// The form's key preview: the function keys are its commands, and inside the
// header Enter moves on like Tab once the control has had it.
bool TfrmIpHa::previewKey(QWidget* control, QKeyEvent* key)
{
    if (key->key() >= Qt::Key_F1 && key->key() <= Qt::Key_F12) {
        // The command may move the focus or close the cell editor that holds
        // it: the control gets its copy of the key now, and the key is
        // previewed once, whichever parent it travels to afterwards.
        QPointer<QWidget> target(control);
        FormKeyDown(key);
        if (target)
            m_keyPreview->deliver(target, *key);
        return true;
    }
    // Outside the function keys, the preview acts only on Enter and only while the form is
    // visible.
    if (!vln::isEnterKey(key) || !isVisible())
        return false;
    // The control sees its Enter first; then the focus moves on, unless the
    // control detached the Enter handling meanwhile.
    m_keyPreview->deliver(control, *key);
    // m_enterAsTab is true only while the focus is in the header, so an Enter elsewhere stays with
    // its control.
    if (m_enterAsTab && isVisible())
        focusNextPrevChild(true);
    return true;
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
        // These handlers' results are final: returning true consumes the key before the control
        // sees it.
        if (watched == txtChul)
            return txtChulKeyDown(key);
        if (watched == txtChul_V)
            return txtChul_VKeyDown(key);
        if (watched == txtCHCD)
            return txtCHCDKeyDown(key);
        const bool enter = vln::isEnterKey(key);
        // An empty car number becomes "0000" on Enter, and the key then goes on to the control.
        if (watched == txtCarNo && enter && txtCarNo->text().trimmed().isEmpty())
            txtCarNo->setText(QStringLiteral("0000"));
        // cmbSect: Enter goes on to the producer field, the next in tab order.
    } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        // Entering and leaving a field means another control of the form, not
        // another window (a message box) or a pop-up taking the keyboard.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        const bool ownControl = why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason;
        // m_noCHCDExit suppresses the producer field's exit handling while it is set.
        if (ownControl && event->type() == QEvent::FocusIn && watched == txtCHCD)
            txtCHCDEnter();
        else if (ownControl && event->type() == QEvent::FocusOut && watched == txtCHCD && !m_noCHCDExit)
            txtCHCDExit();
        else if (ownControl && event->type() == QEvent::FocusOut && watched == mskDate)
            mskDateExit();
    }
    // Every event not consumed above goes through the base class.
    return QDialog::eventFilter(watched, event);
}

void TfrmIpHa::txtSerlEnter()
{
    TItemInputPanel* p = ItemInputPanel;
    // Because the call is queued, the focus may have left the line number meanwhile; then nothing
    // happens.
    if (!p->txtSerl->hasFocus())
        return;
    p->ClearLineAmounts();
    p->startNewLine();
    const int rows = SS->rowCount();
    // A new line number comes only while the grid has fewer than 14 rows, or while row 14's order
    // sequence (index 13) is below the limit. Otherwise the item input is cleared.
    if (rows < 14 || SS->cellText(13, colOrderSeq).trimmed().toInt() < m_dm.OrderSeqLimit())
        p->txtSerl->setValue(m_dm.NextOrderSeq(txtWon_No->text(), true));
    else
        p->ClearItemInput();
    // Either way the cursor goes on to the item code.
    p->txtITEM->setFocus();
}

void TfrmIpHa::onFocusChanged(QWidget* old, QWidget* now)
{
    // The lambda returns false for a null widget, so it is safe when focus comes from or goes to
    // nowhere.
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
        // With rows present, the hint says either that the sheet has already been auctioned
        // (FLocked) or how to reorder with Ctrl+F2.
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
        // In one-line mode every grid column is read-only, and the grid loses its key handler and
        // batch editing.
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
            ItemInputPanel->txtSerl->setFocus(); // assigns the next line number
        else
            ItemInputPanel->txtITEM->setFocus();
    } else {
        LoadLineIntoInput(-1);
        ItemInputPanel->hide();
        // Grid mode restores each column's designed flag from FColReadOnly, captured in the
        // constructor.
        for (int c = 0; c < GridColumnCount; ++c)
            SS->setColumnReadOnly(c, FColReadOnly[size_t(c)]);
        SS->setKeyHandlerAttached(true);
        SS->setBatchEditing(true);
        if (isBlank(txtChul)) {
            txtChul->setFocus();
        } else if (isBlank(txtCHCD)) {
            txtCHCD->setFocus();
        } else {
            // With both shipper and producer filled, the grid takes the focus at the goods column
            // of its last row.
            SS->setFocus();
            if (SS->rowCount() > 0)
                SS->setCurrentIndex(SS->gridModel()->index(SS->rowCount() - 1, colGoodS));
        }
    }
}

void TfrmIpHa::setSaveStage(int stage)
{
    // The caption comes from SaveCaptions, so stage 0 shows 검증 and stage 1 shows 저장.
    cmdSave->setCaption(SaveCaptions[size_t(stage)]);
}

// ---------------------------------------------------------------------------
// Closing

void TfrmIpHa::cmdExitClick()
{
    // close() leads through the dialog's reject to done, where FormClose runs.
    close();
}

void TfrmIpHa::done(int r)
{
    // m_closed makes FormClose run at most once, however often done is reached.
    if (!m_closed) {
        m_closed = true;
        FormClose();
    }
    QDialog::done(r);
}

void TfrmIpHa::FormClose()
{
    // Any transaction left open is rolled back before the lists are cleared and the entry mode is
    // saved.
    m_dm.RollbackOpenTransaction();
    FColReadOnly.clear();
    FDeniedList.clear();
    EntryModeSetting(true);
}

// ---------------------------------------------------------------------------
// Shared by the form's commands

QString TfrmIpHa::arrivalDate() const
{
    // The arrival date as eight digits, year, month and day with no separators.
    return mskDate->date().toString(QStringLiteral("yyyyMMdd"));
}

void TfrmIpHa::box(vln::MsgIcon icon, const QString& text)
{
    // Messages carry the form's window title as their caption and the form as parent.
    vln::showMessage(windowTitle(), icon, text, this);
}
