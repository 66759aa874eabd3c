// 생산자정보등록: the producer registration window. Left the entry of one
// producer, right the producer list with its filter and the spreadsheet
// export. The window wires keys and widgets; the rules live in
// ProducerRules, the database work in the data module.
#pragma once
#include "producer_reg/ProducerRules.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QButtonGroup;
class QTableView;
class QStatusBar;
class QProgressBar;
class TdmVLN008;
class TProducerListModel;
class QKeyEvent;
namespace vln { class KeyPreview; }

class TfrmReg : public QDialog {
    Q_OBJECT
public:
    TfrmReg(TdmVLN008& dm, QWidget* parent);
    ~TfrmReg() override;

    // Set before showing: a non-empty code fixes the window to that shipper.
    QString FShipCd, FShipNm;
    // Handed back when the window has closed.
    QString FResultDeclNo, FResultProdNm;

    // Sets the window up, then shows it modally. When the database cannot be
    // reached the failure box is shown and the window does not open.
    int execute(bool maximized);

    // The export's folder (default: the user's documents folder).
    static QString ExportFolder();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildUi();
    bool previewKey(QWidget* focus, QKeyEvent* key);
    bool previewEvent(QWidget* w, QEvent* event);
    bool prepare();
    void ClearEntry();
    void NewScreen();
    void LoadProducerList(const QString& code);
    void LoadProducerRow(const TProducer& row, bool copyMode);
    void LoadCurrentListRow();
    void ShipperNameEntered();
    void ShipperLookup();
    void ProducerLookup();
    void ZipLookup();
    void Save();
    void Delete();
    void ApplyFilter();
    void SearchValueEdited();
    void TitleClicked(int column);
    void ExportList();
    void BulkImport();
    void TabIntoProducerName();
    void proposeCode(const QString& shipCd);

    TProducerEntry readEntry() const;
    void showEntry(const TProducerEntry& e);
    void focusField(TEntryFocus f);
    bool editMode() const;
    bool inListPanel(QWidget* w) const;
    void setStatus(const QString& text);
    void showCount();
    void errorBox(const QString& text);
    void infoBox(const QString& text);
    bool askYesNo(const QString& text, bool defaultNo);
    bool dbCall(const std::function<void()>& call);

    TdmVLN008& m_dm;
    QString FConnStr;
    TLoadedState m_state;
    QStringList m_bankItems;

    // Entry panel
    QWidget* Panel1 = nullptr;
    QLineEdit *edtSHIP_CD = nullptr, *edtSHIP_NM = nullptr, *edtPROD_CD = nullptr, *edtPROD_NM = nullptr;
    QPushButton *btnShipCd = nullptr, *btnProd = nullptr, *btnSelZipcd = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLineEdit *edtChulhajaID = nullptr, *edtID_NO1 = nullptr, *edtID_NO2 = nullptr, *edtTEL1 = nullptr;
    QComboBox* cbxTEL2 = nullptr;
    QLineEdit *edtTEL2 = nullptr, *edtTEL3 = nullptr, *edtFAX = nullptr;
    QLineEdit *edtZIPCODE1 = nullptr, *edtZIPCODE2 = nullptr, *edtADDR1 = nullptr, *edtADDR2 = nullptr, *edtADDR3 = nullptr;
    std::array<QComboBox*, 4> cbxBANK{};
    std::array<QLineEdit*, 4> edtACCOUNT_CD{}, edtACCOUNT_NM{};
    std::array<QButtonGroup*, 3> rdoYN{}; // ACCOUNT_YN, JANGRYU_YN, UNLOAD_YN
    QLineEdit* edtBIGO = nullptr;
    // List panel
    QWidget* Panel2 = nullptr;
    QComboBox* cbxSearchColumn = nullptr;
    QLineEdit* edtSearchValue = nullptr;
    QPushButton* btnSetFilter = nullptr;
    QLabel* lblFiltered = nullptr;
    QTableView* DBGrid1 = nullptr;
    TProducerListModel* m_list = nullptr;
    // Buttons and status bar
    QPushButton *btnBulk = nullptr, *Btn_excel = nullptr, *btnRefresh = nullptr, *btnSave = nullptr,
                *btnDelete = nullptr, *btnClose = nullptr;
    QWidget* pnlProgress = nullptr;
    QProgressBar* m_progress = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel *m_statusFirst = nullptr, *m_statusMessage = nullptr, *m_statusVersion = nullptr;
    vln::KeyPreview* m_keyPreview = nullptr;
};
