#include "voucher_print/uVLN501.h"

#include "voucher_print/LedgerNumbers.h"
#include "voucher_print/VoucherPrint.h"
#include "voucher_print/uVLN501Rules.h"
#include "voucher_print/udmVLN501.h"

#include "common/GpLib.h"
#include "common/uDLLib.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "platform/BusyWindow.h"
#include "platform/Cp949.h"
#include "platform/Fonts.h"
#include "platform/KeyPreview.h"
#include "platform/Utf8.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolButton>

TfrmWPPrint* frmWPPrint = nullptr;

namespace {

using vln::u;

const QString kCaption = QString::fromUtf8("판매원표출력");

} // namespace

// ---------------------------------------------------------------------------
// FormCreate

TfrmWPPrint::TfrmWPPrint(TdmVLN501& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    // Fonts in pixels, which a .ui file cannot give: 돋움체 of 12, the title
    // of 16, bold.
    vln::installFontSubstitutions();
    QFont font(u("돋움체"));
    font.setPixelSize(12);
    setFont(font);
    setupUi(this);
    QFont title = Panel1->font();
    title.setBold(true);
    title.setPixelSize(16);
    Panel1->setFont(title);
    clModified_Sheet_nos->setFont(font);

    // Status bar: "메시지" (50), the message (230, stretching), the version (50).
    const int widths[3] = {50, 230, 50};
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(StatusBar1);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanels[i]->setMinimumWidth(widths[i]);
        StatusPanels[i]->setFrameShape(QFrame::Panel);
        StatusPanels[i]->setFrameShadow(QFrame::Sunken);
        StatusBar1->addPermanentWidget(StatusPanels[i], i == 1 ? 1 : 0);
    }
    StatusPanels[0]->setAlignment(Qt::AlignCenter);
    StatusPanels[2]->setAlignment(Qt::AlignCenter);
    StatusPanels[0]->setText(u("메시지"));
    // Version of the library's file beside the host program.
    StatusPanels[2]->setText(QStringLiteral("Ver %1").arg(GetFileVersionText(HostFolder() + QStringLiteral("VLN501.so"))));

    connect(cbJob, &QComboBox::currentIndexChanged, this, [this] { cbJobValueChange(); });
    connect(cbSangi, &QComboBox::currentIndexChanged, this, [this] { cbJobValueChange(); });
    connect(txtSNumsk, &QLineEdit::editingFinished, this, [this] { txtSNumskExit(txtSNumsk); });
    connect(txtENumsk, &QLineEdit::editingFinished, this, [this] { txtSNumskExit(txtENumsk); });
    connect(txtSShtNoMSK, &QLineEdit::editingFinished, this, [this] { txtSShtNoMSKExit(txtSShtNoMSK); });
    connect(txtEShtNoMSK, &QLineEdit::editingFinished, this, [this] { txtSShtNoMSKExit(txtEShtNoMSK); });
    connect(mskDat1, &QDateEdit::dateChanged, this, [this] { mskDat1Change(); });
    // The clerk's own range replaces the last assignment's.
    connect(txtSNumsk, &QLineEdit::textEdited, this, [this] { m_lastRun.reset(); });
    connect(txtENumsk, &QLineEdit::textEdited, this, [this] { m_lastRun.reset(); });
    connect(btnM, &QToolButton::clicked, this, [this] { btnMClick(); });
    connect(btnAll_Modified_Sheet_nos, &QToolButton::clicked, this, [this] { tickAll(Qt::Checked); });
    connect(btnNone_Modified_Sheet_nos, &QToolButton::clicked, this, [this] { tickAll(Qt::Unchecked); });
    connect(btnCkRcdr, &QToolButton::clicked, this, [this] { btnCkRcdrClick(); });
    connect(cmdMakeNum, &QPushButton::clicked, this, [this] { cmdMakeNumClick(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrintClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { close(); });

    // Key preview: every control's keys pass the window first.
    m_keyPreview = new vln::KeyPreview(this, [this](QWidget* w, QKeyEvent* k) { return previewKey(w, k); });
}

TfrmWPPrint::~TfrmWPPrint()
{
    delete m_keyPreview;
}

QString TfrmWPPrint::WorkDate() const
{
    return mskDat1->date().toString(QStringLiteral("yyyyMMdd"));
}

int TfrmWPPrint::ShowBox(vln::MsgIcon icon, const QString& text, int buttons, int defaultButton)
{
    return vln::messageBox(vln::MsgRequest{kCaption, icon, buttons, defaultButton, text}, this);
}

// ---------------------------------------------------------------------------
// FormShow, FormClose, keys

void TfrmWPPrint::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TfrmWPPrint::FormShow()
{
    for (QAbstractButton* b : findChildren<QAbstractButton*>())
        if (b != ckbPrintAuctioneer)
            b->setCursor(Qt::PointingHandCursor);
    mskDat1->setDate(QDate::currentDate());
    cbSangi->clear();
    cbSangi->addItem(u("전체"), u("전체"));
    LoadSectors();
    cbJob->setCurrentIndex(0);
    cbSector->setCurrentIndex(0);
    cbSangi->setCurrentIndex(0);
    txtSNumsk->setMaxLength(12);
    txtENumsk->setMaxLength(12);
    ProgressBar1->hide();
    Panel1->setText(PrintWindowTitle(m_dm.PlaceCode));
    pnlModified_Sheet_nos->hide();
    clModified_Sheet_nos->clear();
    resize(width(), height() - pnlModified_Sheet_nos->height());
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void TfrmWPPrint::LoadSectors()
{
    if (!m_dm.ConnectDatabase(m_dm.ConnStr))
        return;
    cbSector->clear();
    cbSector->addItem(u("전체"));
    for (int i = 1; i <= 20; ++i)
        cbSector->addItem(QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
}

void TfrmWPPrint::closeEvent(QCloseEvent* e)
{
    FormClose();
    QDialog::closeEvent(e);
}

void TfrmWPPrint::FormClose()
{
    // The report's datasets and voucher groups belong to the printing step.
    ReleaseVoucherPrinting();
}

void TfrmWPPrint::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        btnCancel->click();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool TfrmWPPrint::previewKey(QWidget* control, QKeyEvent* k)
{
    if (k->key() == Qt::Key_Escape) {
        btnCancel->click();
        return true;
    }
    if (vln::isEnterKey(k)) {
        // The edit sees the key as well (its exit normalisation runs).
        focusNextChild();
        m_keyPreview->deliver(control, *k);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Controls

void TfrmWPPrint::cbJobValueChange()
{
    const bool numbered = cbJob->currentIndex() != int(TLedgerJob::Unauctioned);
    txtSNumsk->setEnabled(numbered);
    txtENumsk->setEnabled(numbered);
}

void TfrmWPPrint::txtSNumskExit(QLineEdit* edit)
{
    edit->setText(NormaliseLedgerEdit(edit->text(), m_dm.PlaceCode));
}

void TfrmWPPrint::txtSShtNoMSKExit(QLineEdit* edit)
{
    edit->setText(NormaliseSheetEdit(edit->text(), WorkDate()));
}

void TfrmWPPrint::mskDat1Change()
{
    // The date field reports its date again when the clerk presses Enter in
    // it; only another date ends the last run and the corrected-sheet list.
    if (mskDat1->date() == m_workDate)
        return;
    m_workDate = mskDat1->date();
    m_lastRun.reset();
    // The corrected-sheet list belongs to the date it was read for.
    if (pnlModified_Sheet_nos->isVisible())
        btnM->click();
}

void TfrmWPPrint::tickAll(Qt::CheckState state)
{
    for (int i = 0; i < clModified_Sheet_nos->count(); ++i)
        clModified_Sheet_nos->item(i)->setCheckState(state);
}

void TfrmWPPrint::btnMClick()
{
    if (ProgressBar1->isVisible())
        return;
    const int h = pnlModified_Sheet_nos->height();
    auto centreVertically = [this] {
        if (QScreen* s = screen())
            move(x(), s->availableGeometry().height() / 2 - height() / 2);
    };
    if (pnlModified_Sheet_nos->isVisible()) {
        clModified_Sheet_nos->clear();
        btnM->setToolTip(u("정정된 원표내역(출력용) 보이기"));
        pnlModified_Sheet_nos->hide();
        resize(width(), height() - h);
        centreVertically();
        return;
    }
    btnM->setToolTip(u("정정된 원표내역(출력용) 숨기기"));
    pnlModified_Sheet_nos->show();
    resize(width(), height() + h);
    centreVertically();
    vln::BusyWindow busy(this);
    busy.processEvents();
    clModified_Sheet_nos->clear();
    clModified_Sheet_nos->addItem(u("잠시만 기다려 주십시오."));
    clModified_Sheet_nos->repaint();
    QStringList items;
    try {
        m_dm.LoadModifiedSheets(WorkDate(), m_dm.PlaceCode, items);
    } catch (const std::exception& e) {
        ShowBox(vln::MsgIcon::Error, vln::db::errorText(e));
        return;
    }
    clModified_Sheet_nos->clear();
    if (items.isEmpty()) {
        ShowWarning(u("정리되어 저장된 정정내역이 없습니다."));
        return;
    }
    for (const QString& item : items) {
        auto* it = new QListWidgetItem(item, clModified_Sheet_nos);
        it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
        it->setCheckState(Qt::Unchecked);
    }
    btnAll_Modified_Sheet_nos->click();
}

void TfrmWPPrint::cmdPrintClick()
{
    vln::BusyWindow busy(this);
    try {
        PrintVouchers(*this, m_dm);
    } catch (const std::exception& e) {
        ShowBox(vln::MsgIcon::Error, vln::db::errorText(e));
    }
}

// ---------------------------------------------------------------------------
// Ledger-number assignment and recorder check

void TfrmWPPrint::ShowProgress(int done, int total)
{
    if (done == 0) {
        ProgressBar1->setMaximum(std::max(total, 1));
        ProgressBar1->setValue(0);
    } else {
        ProgressBar1->setValue(done);
    }
    // Let the bar paint now and then; the window is busy meanwhile (see
    // cmdMakeNumClick), so what the clerk clicks or types is dropped.
    if (done == 0 || done == total || done % 64 == 0)
        QCoreApplication::processEvents();
}

void TfrmWPPrint::cmdMakeNumClick()
{
    vln::BusyWindow busy(this);
    try {
        MakeNumbers();
    } catch (const std::exception& e) {
        // A failed check or read before the transaction.
        ShowBox(vln::MsgIcon::Error, vln::db::errorText(e));
    }
}

bool TfrmWPPrint::AssignmentAllowed(const QString& workDate)
{
    if (cbJob->currentIndex() == int(TLedgerJob::Unauctioned)) {
        ShowBox(vln::MsgIcon::Warning, JobRefusedText(cbJob->currentText()));
        cbJob->setFocus();
        return false;
    }
    for (QLineEdit* edit : {txtSNumsk, txtENumsk, txtSShtNoMSK, txtEShtNoMSK}) {
        if (!IsValidRangeEdit(edit->text())) {
            edit->setFocus();
            return false;
        }
    }
    if (m_dm.HasSheetsWithoutRecorder(workDate, m_dm.PlaceNo)) {
        ShowWarning(u("기록사를 확인 하십시오."));
        btnCkRcdr->click();
        return false;
    }
    if (m_dm.HasUnnumberedPreviousDay(workDate, m_dm.PlaceNo)) {
        ShowWarning(PreviousDayUnnumberedText());
        if (mskDat1->isEnabled() && mskDat1->isVisible())
            mskDat1->setFocus();
        return false;
    }
    return true;
}

TLedgerRequest TfrmWPPrint::LedgerRequestOf(const QString& workDate, bool split, qint64 start) const
{
    TLedgerRequest r;
    r.workDate = workDate;
    r.placeNo = m_dm.PlaceNo;
    r.placeCode = m_dm.PlaceCode;
    r.job = TLedgerJob(cbJob->currentIndex());
    r.split = split;
    // The automatic start is read again under the market's lock: another desk
    // may have numbered since.
    r.startText = start > 0 ? txtSNumsk->text() : QString();
    r.firstSheet = txtSShtNoMSK->text();
    r.lastSheet = txtEShtNoMSK->text();
    if (cbSector->currentIndex() > 0)
        r.sector = cbSector->currentText().left(2);
    return r;
}

void TfrmWPPrint::MakeNumbers()
{
    if (pnlModified_Sheet_nos->isVisible())
        btnM->click();
    ProgressBar1->setValue(0);
    const QString workDate = WorkDate();
    if (!AssignmentAllowed(workDate))
        return;

    ProgressBar1->show();
    const bool split = ckbPrintAuctioneer->isChecked();
    const qint64 s = RangeEditValue(txtSNumsk->text());
    if (ShowBox(vln::MsgIcon::Question, ConfirmAssignText(s, split), vln::MsgYes | vln::MsgNo, vln::MsgYes)
        != vln::MsgYes) {
        ProgressBar1->hide();
        return;
    }
    if (s <= 0)
        txtSNumsk->setText(m_dm.GetNextLedgerNo());

    const TLedgerRequest r = LedgerRequestOf(workDate, split, s);
    TLedgerOutcome out;
    try {
        TLedgerAssignment a(m_dm.Db());
        a.onProgress = [this](int done, int total) { ShowProgress(done, total); };
        out = a.run(r);
    } catch (const TLedgerRangeError& e) {
        ProgressBar1->hide();
        ShowBox(vln::MsgIcon::Warning, LedgerRangeRefusedText(e.beyond, LedgerBase(r.placeNo, r.placeCode), e.last,
                                                              r.placeCode));
        txtSNumsk->setFocus();
        return;
    } catch (const std::exception& e) {
        ProgressBar1->hide();
        ShowBox(vln::MsgIcon::Error, ProcessFailureText(vln::db::errorText(e)));
        return;
    }
    if (out.rows == 0) {
        ShowBox(vln::MsgIcon::Information, AssignedText(0));
        ProgressBar1->hide();
        txtSNumsk->clear();
        m_lastRun.reset();
        return;
    }
    ProgressBar1->setValue(ProgressBar1->maximum());
    // The edits name the new range for the print: a typed start that lay among
    // numbers given before has moved on to the first one given now.
    if (s <= 0 || out.first != LedgerStartNumber(s, r.placeNo, r.placeCode))
        txtSNumsk->setText(LedgerText(out.first).mid(1));
    txtENumsk->setText(LedgerText(out.last).mid(1));
    // The range may hold numbers of an earlier run: "출력" prints this run's.
    m_lastRun = TAssignedRun{mskDat1->date(), out.first, out.last, {}};
    for (const qint64 n : out.given)
        m_lastRun->numbers.insert(LedgerText(n));
    ShowBox(vln::MsgIcon::Information, AssignedText(out.numbers));
    ProgressBar1->hide();
}

void TfrmWPPrint::btnCkRcdrClick()
{
    const QByteArray conn = vln::toCp949(m_dm.ConnStr);
    CallKW70RTModal(conn.constData(), RecorderCheckBlock(m_dm.PlaceNo, m_dm.PlaceCode, WorkDate()));
}
