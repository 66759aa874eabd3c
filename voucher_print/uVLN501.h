// uVLN501: the printing window "판매원표출력" of one market. The clerk numbers
// the day's lines into ledger numbers, checks the recorder rows and prints the
// sales vouchers. The window wires controls and keys; the rules live in
// uVLN501Rules, the database work in udmVLN501 and LedgerNumbers.
#pragma once
#include "platform/Dialogs.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QToolButton;
class TdmVLN501;

class TfrmWPPrint : public QDialog {
    Q_OBJECT
public:
    // FormCreate: builds the window; reads nothing of the market yet.
    explicit TfrmWPPrint(TdmVLN501& dm, QWidget* parent = nullptr);
    ~TfrmWPPrint() override;

    // The work date of the date field as "YYYYMMDD".
    QString WorkDate() const;

    QLabel* Panel1 = nullptr;
    QDateEdit* mskDat1 = nullptr;
    QComboBox* cbJob = nullptr;
    QLineEdit* txtSNumsk = nullptr;
    QLineEdit* txtENumsk = nullptr;
    QComboBox* cbSector = nullptr;
    QComboBox* cbSangi = nullptr;
    QLineEdit* txtSShtNoMSK = nullptr;
    QLineEdit* txtEShtNoMSK = nullptr;
    QCheckBox* ckbPrintAuctioneer = nullptr;
    QToolButton* btnCkRcdr = nullptr;
    QToolButton* btnM = nullptr;
    QFrame* pnlModified_Sheet_nos = nullptr;
    QListWidget* clModified_Sheet_nos = nullptr;
    QToolButton* btnAll_Modified_Sheet_nos = nullptr;
    QToolButton* btnNone_Modified_Sheet_nos = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* cmdMakeNum = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* btnCancel = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* StatusPanels[3] = {};

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormShow();
    void FormClose();
    void LoadSectors();
    void cbJobValueChange();
    void txtSNumskExit(QLineEdit* edit);
    void txtSShtNoMSKExit(QLineEdit* edit);
    void mskDat1Change();
    void btnMClick();
    void tickAll(Qt::CheckState state);
    void cmdMakeNumClick();
    void btnCkRcdrClick();
    void cmdPrintClick();

    void MakeNumbers();
    int ShowBox(vln::MsgIcon icon, const QString& text, int buttons = vln::MsgOk, int defaultButton = vln::MsgOk);
    void ShowProgress(int done, int total);

    TdmVLN501& m_dm;
    bool m_shown = false;
};

// The instance of the running call (set by the library entry).
extern TfrmWPPrint* frmWPPrint;
