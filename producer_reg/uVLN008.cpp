#include "producer_reg/uVLN008.h"

#include "producer_reg/BulkImport.h"
#include "producer_reg/ProducerListModel.h"
#include "producer_reg/XlsxExport.h"
#include "producer_reg/uProdcd.h"
#include "producer_reg/uShcd.h"
#include "producer_reg/uZipcd.h"
#include "producer_reg/udmVLN008.h"

#include "common/GpLib.h"
#include "db/DbError.h"
#include "platform/BusyWindow.h"
#include "platform/Dialogs.h"
#include "platform/KeyPreview.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <optional>

namespace {

const QString kCaption = QString::fromUtf8("생산자정보등록");

void selectText(QComboBox* c, const QString& text)
{
    const int i = c->findText(text);
    c->setCurrentIndex(i >= 0 ? i : 0);
}

// The workbook's file dialog. QFileDialog reads a name holding a double
// quote as a list of quoted names ("a" "b"), so a file named so could not be
// chosen ("File not found"); a name that, as it stands, is an existing file
// is taken as it is.
class TWorkbookFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    QString chosenFile() const
    {
        if (!m_chosen.isEmpty())
            return m_chosen;
        const QStringList files = selectedFiles();
        return files.isEmpty() ? QString() : files.first();
    }
    void accept() override
    {
        const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        const QString typed = edit ? edit->text() : QString();
        if (typed.contains(QLatin1Char('"'))) {
            const QFileInfo file(directory().absoluteFilePath(typed));
            if (file.isFile()) {
                m_chosen = file.absoluteFilePath();
                QDialog::accept();
                return;
            }
        }
        QFileDialog::accept();
    }

private:
    QString m_chosen;
};

} // namespace

TfrmReg::TfrmReg(TdmVLN008& dm, QWidget* parent) : QDialog(parent, Qt::Window), m_dm(dm)
{
    setObjectName(QStringLiteral("frmReg"));
    setWindowTitle(kCaption);
    buildUi();
    // The window sees the keys before its controls while it exists.
    m_keyPreview = new vln::KeyPreview(this, [this](QWidget* w, QKeyEvent* k) { return previewKey(w, k); },
                                       [this](QWidget* w, QEvent* e) { return previewEvent(w, e); });
    m_statusVersion->setText(QStringLiteral("Ver %1").arg(GetFileVersionText(HostFolder() + QStringLiteral("VLN008.so"))));
}

TfrmReg::~TfrmReg()
{
    // No key or focus handling reaches the window while its controls go.
    delete m_keyPreview;
}

void TfrmReg::buildUi()
{
    setupUi(this);
    cbxBANK = {cbxBANK1, cbxBANK2, cbxBANK3, cbxBANK4};
    edtACCOUNT_CD = {edtACCOUNT_CD1, edtACCOUNT_CD2, edtACCOUNT_CD3, edtACCOUNT_CD4};
    edtACCOUNT_NM = {edtACCOUNT_NM1, edtACCOUNT_NM2, edtACCOUNT_NM3, edtACCOUNT_NM4};

    // What the edits take: digits; digits and '-'; digits, letters and '-'.
    const char* const digits = "[0-9]*";
    const char* const phone = "[0-9-]*";
    const char* const account = "[0-9A-Za-z-]*";
    const std::pair<QLineEdit*, const char*> rules[] = {
        {edtID_NO1, digits}, {edtID_NO2, digits}, {edtTEL1, phone}, {edtTEL2, phone}, {edtTEL3, phone},
        {edtFAX, phone}, {edtACCOUNT_CD1, account}, {edtACCOUNT_CD2, account}, {edtACCOUNT_CD3, account},
        {edtACCOUNT_CD4, account}};
    for (const auto& [e, pattern] : rules)
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(pattern)), e));

    // The flag groups hand over "유" as 0 and "무" as 1.
    const std::array<std::pair<QRadioButton*, QRadioButton*>, 3> flags{
        {{rdoACCOUNT_YN0, rdoACCOUNT_YN1}, {rdoJANGRYU_YN0, rdoJANGRYU_YN1}, {rdoUNLOAD_YN0, rdoUNLOAD_YN1}}};
    for (size_t i = 0; i < flags.size(); ++i) {
        rdoYN[i] = new QButtonGroup(flags[i].first->parentWidget());
        rdoYN[i]->addButton(flags[i].first, 0);
        rdoYN[i]->addButton(flags[i].second, 1);
    }

    // The progress between the buttons keeps its place while hidden: showing
    // it for an import or an export moves no button and leaves the window's
    // size alone.
    QSizePolicy progressPolicy = pnlProgress->sizePolicy();
    progressPolicy.setRetainSizeWhenHidden(true);
    pnlProgress->setSizePolicy(progressPolicy);

    m_list = new TProducerListModel(this);
    // A row the grid shows that could not be read: told as the window's other
    // reads are, once the paint that asked for it is over.
    m_list->setReadFailedHandler([this](const std::exception& e) {
        QTimer::singleShot(0, this, [this, text = ReadFailureText(m_dm, e)] { errorBox(text); });
    });
    DBGrid1->setModel(m_list);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);

    m_statusFirst = new QLabel(QString::fromUtf8("메시지"), StatusBar1);
    m_statusMessage = new QLabel(StatusBar1);
    m_statusMessage->setObjectName(QStringLiteral("StatusMessage"));
    m_statusVersion = new QLabel(StatusBar1);
    m_statusVersion->setObjectName(QStringLiteral("StatusVersion"));
    StatusBar1->addWidget(m_statusFirst);
    StatusBar1->addWidget(m_statusMessage, 1);
    StatusBar1->addPermanentWidget(m_statusVersion);
    connectControls();
}

void TfrmReg::connectControls()
{
    connect(edtSHIP_NM, &QLineEdit::textChanged, this, [this] { edtSHIP_CD->clear(); });
    connect(btnShipCd, &QPushButton::clicked, this, [this] { ShipperLookup(); });
    connect(btnProd, &QPushButton::clicked, this, [this] { ProducerLookup(); });
    connect(btnSelZipcd, &QPushButton::clicked, this, [this] { ZipLookup(); });
    connect(edtID_NO1, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t.size() == 6)
            edtID_NO2->setFocus();
    });
    connect(edtID_NO2, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t.size() == 7)
            edtTEL1->setFocus();
    });
    connect(btnSetFilter, &QPushButton::clicked, this, [this] { ApplyFilter(); });
    connect(edtSearchValue, &QLineEdit::textEdited, this, [this] { SearchValueEdited(); });
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { LoadCurrentListRow(); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { TitleClicked(c); });
    connect(Btn_excel, &QPushButton::clicked, this, [this] { ExportList(); });
    connect(btnBulk, &QPushButton::clicked, this, [this] { BulkImport(); });
    connect(btnRefresh, &QPushButton::clicked, this, [this] { NewScreen(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { Delete(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
}

// ---------------------------------------------------------------------------
// Boxes

void TfrmReg::errorBox(const QString& text)
{
    vln::showMessage(kCaption, vln::MsgIcon::Error, text, this);
}

void TfrmReg::infoBox(const QString& text)
{
    vln::showMessage(kCaption, vln::MsgIcon::Information, text, this);
}

bool TfrmReg::askYesNo(const QString& text, bool defaultNo)
{
    vln::MsgRequest r;
    r.caption = kCaption;
    r.icon = vln::MsgIcon::Question;
    r.buttons = vln::MsgYes | vln::MsgNo;
    r.defaultButton = defaultNo ? vln::MsgNo : vln::MsgYes;
    r.text = text;
    return vln::messageBox(r, this) == vln::MsgYes;
}

bool TfrmReg::readCall(const std::function<void()>& call)
{
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        errorBox(ReadFailureText(m_dm, e));
    }
    return false;
}

void TfrmReg::setStatus(const QString& text)
{
    m_statusMessage->setText(text);
}

void TfrmReg::startProgress(int maximum)
{
    ProgressBar1->setMaximum(std::max(1, maximum));
    pnlProgress->show();
    setStatus(QString::fromUtf8("자료 처리 중...!!! 잠시만 기다려 주십시오."));
}

void TfrmReg::endProgress()
{
    ProgressBar1->setValue(0);
    pnlProgress->hide();
    setStatus(QString());
}

void TfrmReg::showCount()
{
    setStatus(m_list->isOpen() ? FormatRowCount(m_list->rowCount()) : QString());
}

// ---------------------------------------------------------------------------
// Show

QString TfrmReg::ExportFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

bool TfrmReg::prepare()
{
    edtPROD_NM->clear();
    m_state.oldProdNm.clear();
    edtChulhajaID->setMaxLength(12);
    for (QLineEdit* e : findChildren<QLineEdit*>())
        e->clear();
    for (QComboBox* c : findChildren<QComboBox*>())
        c->clear();
    FConnStr = m_dm.GetConnectionString();
    if (!m_dm.ConnectDatabase(FConnStr, this))
        return false;
    cbxTEL2->addItem(kNoneItem);
    cbxTEL2->addItems(MobilePrefixes);
    if (!readCall([this] { m_bankItems = m_dm.BankItems(); }))
        m_bankItems.clear();
    m_bankItems.prepend(kNoneItem);
    for (QComboBox* c : cbxBANK)
        c->addItems(m_bankItems);
    ClearEntry();
    LoadProducerList(QString());
    for (int c = 0; c < kGridColumnCount; ++c)
        cbxSearchColumn->addItem(ProdColumnCaption(c));
    cbxSearchColumn->setCurrentIndex(PC_PROD_NM);
    LoadGpIni();
    btnProd->hide();
    if (!FShipCd.isEmpty()) {
        edtSHIP_NM->setText(FShipNm);
        edtSHIP_CD->setText(FShipCd);
        edtSHIP_CD->setEnabled(false);
        edtSHIP_NM->setEnabled(false);
        btnShipCd->setEnabled(false);
        CheckBox1->setChecked(true);
        CheckBox1->setEnabled(false);
        btnProd->show();
        btnBulk->setEnabled(false);
    }
    return true;
}

int TfrmReg::execute(bool maximized)
{
    if (!prepare())
        return QDialog::Rejected;
    setWindowModality(Qt::ApplicationModal);
    if (maximized)
        setWindowState(Qt::WindowMaximized);
    else
        setWindowState(Qt::WindowNoState);
    show();
    activateWindow();
    if (m_list->isOpen())
        edtSearchValue->setFocus();
    else if (!FShipCd.isEmpty())
        edtPROD_NM->setFocus();
    else
        edtSHIP_CD->setFocus();
    lblFiltered->clear();
    return exec();
}

void TfrmReg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    m_statusMessage->setMinimumWidth(std::max(0, StatusBar1->width() - m_statusFirst->width() - 150));
}

// ---------------------------------------------------------------------------
// Entry

bool TfrmReg::editMode() const
{
    return !edtPROD_CD->isEnabled();
}

void TfrmReg::ClearEntry()
{
    for (QLineEdit* e : Panel1->findChildren<QLineEdit*>()) {
        if (CheckBox1->isChecked() && (e == edtSHIP_CD || e == edtSHIP_NM))
            continue;
        e->clear();
    }
    for (QComboBox* c : Panel1->findChildren<QComboBox*>())
        c->setCurrentIndex(0);
    for (QButtonGroup* g : rdoYN)
        g->button(0)->setChecked(true);
    edtPROD_CD->setEnabled(true);
    edtChulhajaID->setEnabled(true);
    FResultDeclNo = QStringLiteral("0");
    FResultProdNm.clear();
    m_state = TLoadedState{};
    // A save of unknown outcome was of the entry just cleared.
    m_dm.ForgetUnknownSave();
}

void TfrmReg::proposeCode(const QString& shipCd)
{
    readCall([&] { edtPROD_CD->setText(m_dm.NextProdCode(shipCd)); });
}

void TfrmReg::NewScreen()
{
    ClearEntry();
    if (edtSHIP_CD->text().size() == 6) {
        proposeCode(edtSHIP_CD->text());
        edtPROD_NM->setFocus();
        m_state.oldProdNm.clear();
    } else if (edtSHIP_CD->isEnabled()) {
        edtSHIP_CD->setFocus();
    }
}

TProducerEntry TfrmReg::readEntry() const
{
    TProducerEntry e;
    e.shipCd = edtSHIP_CD->text();
    e.shipNm = edtSHIP_NM->text();
    e.prodCd = edtPROD_CD->text();
    e.prodNm = edtPROD_NM->text();
    e.declNo = edtChulhajaID->text();
    e.idNo1 = edtID_NO1->text();
    e.idNo2 = edtID_NO2->text();
    e.tel1 = edtTEL1->text();
    e.tel2Prefix = cbxTEL2->currentText();
    e.tel2 = edtTEL2->text();
    e.tel3 = edtTEL3->text();
    e.fax = edtFAX->text();
    e.zip1 = edtZIPCODE1->text();
    e.zip2 = edtZIPCODE2->text();
    e.addr1 = edtADDR1->text();
    e.addr2 = edtADDR2->text();
    e.addr3 = edtADDR3->text();
    for (size_t i = 0; i < 4; ++i) {
        e.bank[i] = cbxBANK[i]->currentText();
        e.accountCd[i] = edtACCOUNT_CD[i]->text();
        e.accountNm[i] = edtACCOUNT_NM[i]->text();
    }
    e.accountYn = std::max(0, rdoYN[0]->checkedId());
    e.jangryuYn = std::max(0, rdoYN[1]->checkedId());
    e.unloadYn = std::max(0, rdoYN[2]->checkedId());
    e.bigo = edtBIGO->text();
    return e;
}

void TfrmReg::showEntry(const TProducerEntry& e)
{
    edtSHIP_NM->setText(e.shipNm); // the name first: it empties the code
    edtSHIP_CD->setText(e.shipCd);
    edtPROD_CD->setText(e.prodCd);
    edtPROD_NM->setText(e.prodNm);
    edtChulhajaID->setText(e.declNo);
    edtID_NO1->setText(e.idNo1);
    edtID_NO2->setText(e.idNo2);
    edtTEL1->setText(e.tel1);
    selectText(cbxTEL2, e.tel2Prefix);
    edtTEL2->setText(e.tel2);
    edtTEL3->setText(e.tel3);
    edtFAX->setText(e.fax);
    edtZIPCODE1->setText(e.zip1);
    edtZIPCODE2->setText(e.zip2);
    edtADDR1->setText(e.addr1);
    edtADDR2->setText(e.addr2);
    edtADDR3->setText(e.addr3);
    for (size_t i = 0; i < 4; ++i) {
        selectText(cbxBANK[i], e.bank[i]);
        edtACCOUNT_CD[i]->setText(e.accountCd[i]);
        edtACCOUNT_NM[i]->setText(e.accountNm[i]);
    }
    rdoYN[0]->button(e.accountYn)->setChecked(true);
    rdoYN[1]->button(e.jangryuYn)->setChecked(true);
    rdoYN[2]->button(e.unloadYn)->setChecked(true);
    edtBIGO->setText(e.bigo);
}

void TfrmReg::LoadProducerRow(const TProducer& row, bool copyMode)
{
    ClearEntry();
    TProducerEntry e = readEntry();
    EntryFromProducer(row, m_bankItems, !copyMode, e, m_state);
    showEntry(e);
    edtPROD_CD->setEnabled(false);
    FResultProdNm = e.prodNm;
    FResultDeclNo = e.declNo;
    edtChulhajaID->setEnabled(m_state.declEnabled);
    if (copyMode && row[PC_SHIP_CD].trimmed() != FShipCd) {
        // A new registration of the person under the fixed shipper.
        proposeCode(FShipCd);
        edtPROD_CD->setEnabled(true);
        m_state.editMode = false;
    }
}

void TfrmReg::LoadCurrentListRow()
{
    const int r = DBGrid1->currentIndex().row();
    if (!m_list->isOpen() || r < 0)
        return;
    const TProducer& row = m_list->producer(r);
    if (row[PC_PROD_CD].isEmpty())
        return; // not read (the database out of reach): the failure is told
    LoadProducerRow(row, false);
}

void TfrmReg::TabIntoProducerName()
{
    const QString code = edtPROD_CD->text().trimmed();
    if (!edtPROD_CD->isEnabled() || code.isEmpty() || !m_list->isOpen())
        return;
    int r = -1;
    if (!readCall([&] {
            m_list->filterOff();
            r = m_list->findCode(code);
        }) || r < 0)
        return;
    DBGrid1->setCurrentIndex(m_list->index(r, 0));
    LoadCurrentListRow();
    edtPROD_NM->setFocus();
}

void TfrmReg::focusField(TEntryFocus f)
{
    switch (f) {
    case TEntryFocus::ShipCd:
        if (edtSHIP_CD->isEnabled())
            edtSHIP_CD->setFocus();
        break;
    case TEntryFocus::ProdNm:
        edtPROD_NM->setFocus();
        break;
    case TEntryFocus::ProdCd:
        edtPROD_CD->setFocus();
        break;
    case TEntryFocus::ChulhajaID:
        edtChulhajaID->setFocus();
        break;
    case TEntryFocus::IdNo1:
        edtID_NO1->setFocus();
        break;
    case TEntryFocus::None:
        break;
    }
}

// ---------------------------------------------------------------------------
// Shipper, producer and zip look-ups

void TfrmReg::ShipperNameEntered()
{
    const QString text = edtSHIP_NM->text();
    if (text.size() > 2) {
        QString code, name;
        if (!readCall([&] { m_dm.FindShipper(text, code, name); }))
            return;
        if (!code.isEmpty() && code != QLatin1String("-1")) {
            edtSHIP_CD->setText(code);
            proposeCode(code);
            edtPROD_CD->setEnabled(true);
            edtPROD_NM->setFocus();
            return;
        }
    }
    ShipperLookup();
}

void TfrmReg::ShipperLookup()
{
    if (!m_dm.ConnectDatabase(FConnStr, this))
        return;
    TfrmShipCd dlg(m_dm, this);
    dlg.edit()->setText(edtSHIP_NM->text().isEmpty() ? edtSHIP_CD->text() : edtSHIP_NM->text());
    if (dlg.exec() != QDialog::Accepted)
        return;
    edtSHIP_NM->setText(dlg.ChosenName);
    edtSHIP_CD->setText(dlg.ChosenCode);
    proposeCode(dlg.ChosenCode);
    edtPROD_CD->setEnabled(true);
    edtPROD_NM->setFocus();
}

void TfrmReg::ProducerLookup()
{
    if (FShipCd.isEmpty() || !m_dm.ConnectDatabase(FConnStr, this))
        return;
    TfrmProdCd dlg(m_dm, this);
    dlg.edit()->setText(edtPROD_NM->text());
    if (dlg.exec() != QDialog::Accepted || !dlg.ChosenRow)
        return;
    LoadProducerRow(*dlg.ChosenRow, true);
    if (edtChulhajaID->text().size() == 12)
        edtID_NO1->setFocus();
    else
        edtChulhajaID->setFocus();
}

void TfrmReg::ZipLookup()
{
    TfrmZipcd dlg(m_dm, this);
    if (dlg.exec() == QDialog::Accepted) {
        edtZIPCODE1->setText(dlg.ChosenZip1);
        edtZIPCODE2->setText(dlg.ChosenZip2);
        edtADDR1->setText(dlg.ChosenSido);
        edtADDR2->setText(dlg.ChosenDong);
    } else {
        for (QLineEdit* e : {edtZIPCODE1, edtZIPCODE2, edtADDR1, edtADDR2})
            e->clear();
    }
    if (!edtZIPCODE1->text().isEmpty())
        edtADDR3->setFocus();
}

// ---------------------------------------------------------------------------
// Save and delete

void TfrmReg::Save()
{
    // Clicks and keys on the window are dropped while the save runs (not
    // while the clerk answers its question).
    std::optional<vln::BusyWindow> busy(std::in_place, this);
    TProducerEntry e = readEntry();
    const TSaveOutcome r = SaveProducerEntry(m_dm, e, m_state, GpIni.user_id, [this, &busy] {
        busy.reset();
        const bool yes = askYesNo(QString::fromUtf8("생산자코드가 비어있습니다") + QStringLiteral("\r\n")
                                      + QString::fromUtf8("자동으로 부여하겠습니까?"),
                                  false);
        busy.emplace(this);
        return yes;
    });
    busy.reset();
    edtChulhajaID->setText(e.declNo);
    if (!r.resultProdNm.isEmpty())
        FResultProdNm = r.resultProdNm;
    if (!r.resultDeclNo.isEmpty())
        FResultDeclNo = r.resultDeclNo;
    if (!r.saved) {
        if (!r.error.isEmpty())
            errorBox(r.error);
        focusField(r.focus);
        return;
    }
    infoBox(QString::fromUtf8("저장되었습니다"));
    if (!editMode())
        edtPROD_CD->setText(r.prodCd);
    // When the list's filter hides the saved producer the panel shows the
    // list's row, but the library still hands back the producer just saved.
    const QString resultDecl = FResultDeclNo, resultName = FResultProdNm;
    LoadProducerList(edtPROD_CD->text());
    LoadCurrentListRow();
    FResultDeclNo = resultDecl;
    FResultProdNm = resultName;
}

void TfrmReg::Delete()
{
    if (!editMode())
        return;
    if (!askYesNo(QString::fromUtf8("삭제하시겠습니까?"), true))
        return;
    try {
        m_dm.ReconnectIfLost();
        m_dm.DeleteProducer(edtPROD_CD->text());
    } catch (const std::exception& e) {
        errorBox(vln::db::errorText(e));
        return;
    }
    infoBox(QString::fromUtf8("삭제되었습니다."));
    ClearEntry();
    LoadProducerList(QString());
}

// ---------------------------------------------------------------------------
// List, filter and export

void TfrmReg::LoadProducerList(const QString& code)
{
    Btn_excel->setEnabled(false);
    m_list->setSource(&m_dm, FShipCd);
    if (!readCall([&] { m_list->reload(); }))
        m_list->clear();
    if (!m_list->isOpen())
        return;
    Btn_excel->setEnabled(true);
    int r = 0;
    if (!code.isEmpty() && !readCall([&] { r = m_list->findCode(code); }))
        r = 0;
    DBGrid1->setCurrentIndex(m_list->index(std::max(r, 0), 0));
}

void TfrmReg::TitleClicked(int column)
{
    if (m_list->titleClicked(column) && m_list->rowCount() > 0)
        DBGrid1->setCurrentIndex(m_list->index(0, 0));
}

bool TfrmReg::listOpen()
{
    if (!m_list->isOpen())
        LoadProducerList(QString());
    return m_list->isOpen();
}

void TfrmReg::ApplyFilter()
{
    const int column = cbxSearchColumn->currentIndex();
    if (column < 0)
        return;
    if (!readCall([&] { m_list->filterOff(); }) || !listOpen())
        return;
    const QString v = edtSearchValue->text().trimmed();
    if (v.isEmpty())
        return;
    bool found = false;
    if (!readCall([&] { found = m_list->applyFilter(column, v); }))
        return;
    if (found) {
        lblFiltered->clear();
        setStatus(FormatRowCount(m_list->rowCount()));
    } else {
        lblFiltered->setText(QString::fromUtf8("검색 자료 없음."));
        setStatus(FormatRowCount(0));
    }
    if (m_list->rowCount() > 0)
        DBGrid1->setCurrentIndex(m_list->index(0, 0));
}

void TfrmReg::SearchValueEdited()
{
    lblFiltered->clear();
    if (!edtSearchValue->text().trimmed().isEmpty())
        return;
    if (listOpen()) {
        readCall([&] { m_list->filterOff(); });
        setStatus(FormatRowCount(m_list->rowCount()));
    } else {
        setStatus(QString());
    }
}

void TfrmReg::ExportList()
{
    if (!m_list->isOpen())
        return;
    QStringList titles;
    for (int c = 0; c < kGridColumnCount; ++c)
        titles << ProdColumnCaption(c);
    const QString folder = ExportFolder();
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(
        QString::fromUtf8("생산자정보_%1.xlsx").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"))));
    QString error;
    bool written = false;
    {
        // The list is read (every row shown, by one statement) and written
        // while the window shows the wait cursor and repaints its progress:
        // clicks and keys on the window meanwhile are dropped.
        vln::BusyWindow busy(this);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto done = qScopeGuard([this] {
            QApplication::restoreOverrideCursor();
            endProgress();
        });
        // Half the bar for the reading, half for the writing.
        const int total = std::max(1, m_list->rowCount());
        startProgress(2 * total);
        busy.processEvents();
        auto show = [this, &busy](int n) {
            ProgressBar1->setValue(std::min(n, ProgressBar1->maximum()));
            busy.processEvents();
        };
        try {
            m_dm.ReconnectIfLost(); // the export reads its rows once, by one statement
            const TTextTable rows = m_list->exportRows(show);
            const int read = std::max(1, int(rows.rows()));
            ProgressBar1->setMaximum(2 * read);
            written = WriteXlsxTable(path, titles, rows, &error, QStringLiteral("Sheet1"),
                                     [&show, read](int n) { show(read + n); });
        } catch (const std::exception& e) {
            error = ReadFailureText(m_dm, e);
        }
    }
    if (!written) {
        errorBox(error);
        return;
    }
    setStatus(path);
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// ---------------------------------------------------------------------------
// Bulk import

void TfrmReg::BulkImport()
{
    if (!FShipCd.isEmpty())
        return;
    TWorkbookFileDialog dialog(this, QString::fromUtf8("일괄등록"));
    dialog.setObjectName(QStringLiteral("dlgBulkFile"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("*.xls *.xlsx"), QStringLiteral("*.*")});
    dialog.selectFile(QStringLiteral("*.xls"));
    if (dialog.exec() != QDialog::Accepted || dialog.chosenFile().isEmpty())
        return;
    const QString path = dialog.chosenFile();

    TBulkResult result;
    std::optional<QString> fatal; // the box's text when the run ends early
    {
        // Rows are written while the window repaints its progress: clicks and
        // keys on the window meanwhile are dropped.
        vln::BusyWindow busy(this);
        startProgress(0);
        busy.processEvents();
        try {
            std::vector<TBulkRow> rows;
            QString error;
            bool tooLarge = false;
            if (!ReadBulkRows(path, rows, &error, &tooLarge)) {
                if (!tooLarge)
                    throw std::runtime_error(error.toStdString());
                fatal = BulkTooLargeText(error);
            } else {
                startProgress(int(rows.size()));
                result = ImportBulkRows(m_dm, rows, m_bankItems, GpIni.user_id, [this, &busy](int n) {
                    ProgressBar1->setValue(n);
                    busy.processEvents();
                });
            }
        } catch (const std::exception& e) {
            fatal = BulkFatalText(vln::db::errorText(e));
        }
    }
    if (fatal) {
        endProgress();
        vln::showMessage(QString::fromUtf8("확인"), vln::MsgIcon::Error, *fatal, this);
        return;
    }
    if (!result.resultProdNm.isEmpty())
        FResultProdNm = result.resultProdNm;
    if (result.log.isEmpty()) {
        infoBox(QString::fromUtf8("저장되었습니다"));
    } else {
        bool fallback = false;
        const QString logPath = WriteBulkLog(HostFolder(), result.log, QDateTime::currentDateTime(), &fallback);
        QDesktopServices::openUrl(QUrl::fromLocalFile(logPath));
        QString text = QString::fromUtf8("처리중 일부자료에 대해 장애가 발생하였습니다.");
        if (fallback)
            text += QStringLiteral("\r\n") + logPath;
        infoBox(text);
    }
    endProgress();
    LoadProducerList(QString());
}

// ---------------------------------------------------------------------------
// Keys

bool TfrmReg::inListPanel(QWidget* w) const
{
    return w && (w == Panel2 || Panel2->isAncestorOf(w));
}

// The window's keys, seen before the control that has the focus.
bool TfrmReg::previewKey(QWidget* focus, QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Escape:
        if (askYesNo(QString::fromUtf8("종료하시겠습니까?"), false))
            close();
        return true;
    case Qt::Key_F1:
        NewScreen();
        return true;
    case Qt::Key_F5:
        Save();
        return true;
    case Qt::Key_F9:
        if (focus == edtSHIP_CD || focus == edtSHIP_NM)
            ShipperLookup();
        else if (focus == edtPROD_NM) {
            if (!FShipCd.isEmpty())
                ProducerLookup();
            else {
                edtSearchValue->setText(edtPROD_NM->text());
                edtSearchValue->setFocus();
            }
        } else if (focus == edtZIPCODE1 || focus == edtZIPCODE2 || focus == edtADDR1 || focus == edtADDR2
                   || focus == edtADDR3)
            ZipLookup();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QComboBox*>(focus)) {
            focusNextChild();
            if (focus == edtSHIP_NM)
                ShipperNameEntered();
            else if (focus == edtSearchValue)
                ApplyFilter();
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Focus and wheel events of the window's controls, seen before the control.
bool TfrmReg::previewEvent(QWidget* w, QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        auto* fe = static_cast<QFocusEvent*>(event);
        if (w == edtPROD_NM) {
            setStatus(QString::fromUtf8("조회: F9"));
            if (fe->reason() == Qt::TabFocusReason)
                TabIntoProducerName();
        } else if (inListPanel(w)) {
            showCount();
        } else {
            setStatus(QString());
        }
        break;
    }
    case QEvent::FocusOut:
        if (w == edtChulhajaID)
            edtChulhajaID->setText(DigitsOnly(edtChulhajaID->text()));
        break;
    case QEvent::Wheel:
        if (w == DBGrid1->viewport() && m_list->rowCount() > 0) {
            const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
            const int r = std::clamp(DBGrid1->currentIndex().row() + (dy > 0 ? -1 : 1), 0, m_list->rowCount() - 1);
            DBGrid1->setCurrentIndex(m_list->index(r, std::max(0, DBGrid1->currentIndex().column())));
            DBGrid1->viewport()->update();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}
