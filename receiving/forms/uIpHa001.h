// uIpHa001: the registration form TfrmIpHa, the working window of the program.
// This module holds the form's frame: its regions and controls, creating and
// showing it, the key map, the switch between grid mode and one-line mode (kept
// in gp.ini), closing and the status bar. The commands behind the keys and
// buttons (header entry, loading, saving, deleting, navigation, lookups, the
// library calls) are the named handlers below.
#pragma once
#include "receiving/forms/CEdit.h"
#include "receiving/forms/ItemInputPanel.h"
#include "receiving/sheet/SheetRecords.h"
#include "receiving/sheet/SheetSave.h"
#include "receiving/sheet/SheetStamp.h"
#include "receiving/datamodule/udmIpHa.h"
#include "platform/Dialogs.h"

#include <QDialog>
#include <QString>
#include <QToolButton>
#include <array>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableView;
class QKeyEvent;
class TEntryGrid;
class TfrmItemHistory;
namespace vln { class KeyPreview; }
struct TSaveOutcome;


// A command button whose caption is kept exactly as the system defines it (CR LF
// or a lone CR); the button shows it with line breaks.
class TCaptionButton : public QToolButton {
    Q_OBJECT
public:
    using QToolButton::QToolButton;
    const QString& caption() const { return m_caption; }
    void setCaption(const QString& caption);

private:
    QString m_caption;
};

// The status bar: four panels whose texts are kept exactly as set.
class TStatusPanels : public QWidget {
    Q_OBJECT
public:
    explicit TStatusPanels(QWidget* parent = nullptr);
    QString panelText(int i) const;
    void setPanelText(int i, const QString& text);
    QLabel* panel(int i) const { return m_labels[size_t(i)]; }

private:
    std::array<QLabel*, 4> m_labels{};
    std::array<QString, 4> m_texts;
};

// Captions of the save button: verify stage first, save stage second.
extern const std::array<QString, 2> SaveCaptions;

// What a function key means on the form, given the state it depends on.
enum class TFormCommand {
    None, AddNew, ChangeOrder, Search, SearchChul, SearchShip, Save, ItemHistory,
    DelMaster, DelDetail, Print, Prod, Exit,
};
struct TFormKeyState {
    bool gridFocused = false;
    bool gridHasRows = false;
    bool currentRowSaved = false;     // grid column 21 of the current row is not 0
    bool shipperAndProducer = false;  // shipper and producer fields both non-blank
};
TFormCommand MapFormKey(int key, Qt::KeyboardModifiers modifiers, const TFormKeyState& state);

class TfrmIpHa : public QDialog {
    Q_OBJECT
public:
    // FormCreate.
    explicit TfrmIpHa(TdmIpHa& dm, QWidget* parent = nullptr);
    ~TfrmIpHa() override;

    TdmIpHa& dm() const { return m_dm; }

    // ---- command bar
    QFrame* Panel1 = nullptr;
    QLabel* pnlMaejang = nullptr;
    TCaptionButton* cmdAddNew = nullptr;
    TCaptionButton* cmdSearch = nullptr;
    TCaptionButton* cmdSearch_CHUL = nullptr;
    TCaptionButton* cmdSearch_SHIP = nullptr;
    TCaptionButton* cmdSave = nullptr;
    TCaptionButton* cmdDel_Master = nullptr;
    TCaptionButton* cmdDel_Detail = nullptr;
    TCaptionButton* cmdPrint = nullptr;
    TCaptionButton* cmdProd = nullptr;
    TCaptionButton* cmdExit = nullptr;

    // ---- sheet header
    QFrame* Panel2 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QDateEdit* mskDate = nullptr;
    QLineEdit* cmbMjKb = nullptr;
    QLineEdit* txtWon_No = nullptr;
    QLineEdit* txtIpNo = nullptr;
    QLineEdit* txtChul = nullptr;
    QLineEdit* txtChul_V = nullptr;
    QLineEdit* txtChGb = nullptr;
    TCEdit* mskSuyl = nullptr;
    TCEdit* mskJayl = nullptr;
    QLineEdit* txtTeln = nullptr;
    TCEdit* mskTotHaca = nullptr;
    TCEdit* mskTotUnim = nullptr;
    TCEdit* mskEtc = nullptr;
    QLineEdit* txtCarNo = nullptr;
    TCEdit* mskTotQnty = nullptr;
    QComboBox* cmbJIBU = nullptr;
    QComboBox* cmbSect = nullptr;
    QLineEdit* txtCHCD = nullptr;
    QLineEdit* txtChulaja_ID = nullptr;
    QToolButton* btnFixNo = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QToolButton* cmdFirst = nullptr;
    QToolButton* cmdPre = nullptr;
    QToolButton* cmdNext = nullptr;
    QToolButton* cmdLast = nullptr;
    QLabel* lblAllowHint = nullptr;
    QCheckBox* cbxSingle = nullptr;

    // ---- line panel (one-line mode), with its pick list SS_SEARCH
    TItemInputPanel* ItemInputPanel = nullptr;

    // ---- entry grid, status bar
    TEntryGrid* SS = nullptr;
    TStatusPanels* StatusBar1 = nullptr;

    // Reads (Save false) or writes (Save true) the entry mode in gp.ini.
    void EntryModeSetting(bool Save);

    // Tag of cmdAddNew: NewSheetTag while F1 saves the sheet before clearing it.
    static constexpr int NewSheetTag = 1024;
    int addNewTag() const { return m_addNewTag; }

    // Amount fields (currency edits): their value as a number, and setting it.
    static double amountOf(const QLineEdit* e);
    static void setAmount(QLineEdit* e, double v, int decimals = 0, bool thousands = true);

    // The header as it stands, for the verification and the save.
    THeaderValues headerValues() const;
    // Defaults a new grid line takes from the header (InitGridLine).
    TLineDefaults lineDefaults() const;

    // ---- header entry
    void LoadShipper();
    void ApplyDeclNoToLines(const QString& D);
    bool CheckDayClosed();
    // ---- loading
    void LoadSheet(const QString& SheetNo);
    void LoadSheetLines();
    void TakeRowSnapshot();
    // ---- grid
    bool AppendGridLine();
    void UpdateTotals();
    void ClearItemArea();
    void ClearHeader();

    // Whether a carriage return currently moves the focus (inside the header).
    bool enterAsTabAttached() const { return m_enterAsTab; }

public slots:
    // Command handlers: the frame routes keys and buttons here. New sheet,
    // load by number and save are in uIpHa001_sheet.cpp; deletes, navigation,
    // the library calls, the number repair and the lookups by producer and
    // shipper in uIpHa001_ops.cpp; the item history in uIpHa001_panel.cpp.
    void cmdAddNewClick();       // F1: new sheet
    void cmdSearchClick();       // F2: sheet by number
    void cmdSearch_CHULClick();  // F3: sheets by producer
    void cmdSearch_SHIPClick();  // F4: sheets by shipper
    void cmdSaveClick();         // F5: verify, then save
    void cmdDel_MasterClick();   // F7: delete the sheet
    void cmdDel_DetailClick();   // F8: delete a line
    void cmdPrintClick();        // F10: sales-voucher printing library
    void cmdProdClick();         // F11: producer library
    void cmdExitClick();         // F12: closes the form
    void ChangeOrderKey();       // Ctrl+F2: auction-order prompt and library call
    void ItemHistoryKey();       // F6: item history into the line panel or grid row
    void btnFixNoClick();        // arrival-number repair
    void cmdFirstClick();        // navigation
    void cmdPreClick();
    void cmdNextClick();
    void cmdLastClick();

    void cbxSingleClick();
    void txtSerlEnter();
    // cmdAddNewClick with the date field as sender: no automatic save.
    void addNewFromDate();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int r) override;

private:
    void buildCommandBar();
    void buildHeader();
    void buildNavigation();
    void wireHeader();
    void wireGrid();
    void wireLinePanel();
    void FormShow();
    bool previewKey(QWidget* control, QKeyEvent* key);
    void FormKeyDown(QKeyEvent* event);
    void FormClose();
    void onFocusChanged(QWidget* old, QWidget* now);
    void setSaveStage(int stage);
    // The arrival date field as "YYYYMMDD".
    QString arrivalDate() const;
    // A box with the form's caption and an OK button.
    void box(vln::MsgIcon icon, const QString& text);

    // The line panel's line from a grid row (-1: an empty panel).
    void LoadLineIntoInput(int row);

    // Header entry handlers; true when the key is swallowed.
    bool txtChulKeyDown(QKeyEvent* event);
    bool txtChul_VKeyDown(QKeyEvent* event);
    bool txtCHCDKeyDown(QKeyEvent* event);
    void txtCHCDEnter();
    void txtCHCDExit();
    void txtChulChange();
    void txtCHCDChange();
    void cmbSectValueChange();
    void mskDateExit();
    void resolveProducer();
    bool cutProducerName();
    void shipperChosen(const TPopResult& r, bool moveOn);
    void addNew(bool fromDate);
    void searchAndLoad(const QString& sheetNo, bool trimPrev);
    // The sheet loaded again from the database, as F2 of its number does.
    void reloadSheet(const QString& sheetNo);
    void saveStage();
    bool readyToSave();
    bool verifyStage();
    void showSaveOutcome(const TSaveOutcome& o);
    // An earlier save of unknown outcome turned out stored: the screen takes
    // over its numbers, line numbers, saved flags and stamp (in grid mode
    // also the header and row snapshots); what the clerk typed since stays.
    void takeStoredSave(const TSaveOutcome& o, bool gridMode);
    void setTextQuietly(QLineEdit* e, const QString& text);

    // Grid entry (SSKeyDown) and its helpers.
    bool SSKeyDown(QKeyEvent* event);
    bool gridEnter(int r, int c);
    void gridLookupAgain(int r, int c, const char* message);
    void gridEnterItem(int r, int c, const QString& t);
    void gridEnterCode(int r, int c, const QString& t);
    void gridEnterStd(int r, const QString& t);
    void gridF9(int r, int c);
    void onCellEdited(int r, int c);
    void SSRowEnter(int r);
    QColor packageColour(const TSheetRows& rows, int r);

    // Lookups of the program, opened on the form's data module
    // (uIpHa001_ops.cpp): shippers (uIpHa002), producers (uIpHa003), items
    // (uIpHa004), the code pick list (uIpHa009), the day's sheets (uIpHa005).
    TPopResult ShowShipperLookup();
    TPopResult ShowProducerLookup(const QString& name);
    TPopResult ShowItemLookup();
    TPopResult ShowCodeHelp(int column);
    TPopResult ShowSheetLookup();

    // Navigation and deletes (uIpHa001_ops.cpp).
    void navigate(int step);
    void installNavigationHints();
    void afterDelete(bool reload, const QString& sheetNo);
    void startNewAfterDelete();
    QString sheetToDelete();
    void deleteFailed(const TCMResult& result, const QString& caption, const QString& sheetNo);
    // The item-input panel's commit (uIpHa001_panel.cpp).
    void gridLineClicked(int row);
    void CommitPanelLine();
    bool panelLineChecked(TPanelLine& l);
    bool readyToCommit();
    TRecBuff panelRecord(const TPanelLine& l, int row);
    void SaveSingleRow(int row);
    // One-line mode: lines of a commit whose outcome stayed unknown are on the
    // grid (FUnsettled), to be settled and saved by F1 or F5 (saveKeptLines).
    bool hasKeptLines() const;
    void saveKeptLines();
    // The item history: created with the form; lines recorded from row `first` on.
    TfrmItemHistory* itemHistory() const;
    void RecordItemHistory(int first);

    // Form state shared by the form's commands (the window tests read and set
    // it through their probe).
    friend struct TfrmIpHaProbe;
    QString FWorkDate;
    QString FPendingSheetNo;
    QString FPrevShipCd;
    QString FLastShipCd;
    QString FProdPlace;
    double FFeeRate = 0;
    QString FProdCode, FProdName, FDeclNo;
    TDeniedInfos FDeniedList;
    bool FLocked = false;
    std::vector<bool> FColReadOnly;
    int FSaveOutcome = 0;
    TMstPart FMstPart;
    TSheetStamp FSheetStamp; // the sheet as loaded or last saved here (ReadSheetStamp)
    TUnsettledSave FUnsettled; // the last save's outcome stayed unknown: the next save settles it
    std::vector<TRecBuff> FRowSnapshot;
    bool FLineLocked = false;

    int m_serlTag = 0; // -1: the panel's line number was given by this commit
    int m_saveTag = 0; // outcome of the one-line save: 0 saved, negative failed

    int m_addNewTag = 1;
    bool m_saving = false;      // a save runs: no second one starts
    bool m_quietChul = false;   // txtChulChange detached
    bool m_quietCHCD = false;   // txtCHCDChange detached
    bool m_noCHCDExit = false;  // txtCHCDExit detached

    TdmIpHa& m_dm;
    vln::KeyPreview* m_keyPreview = nullptr;
    bool m_enterAsTab = true;
    bool m_closed = false;
    bool m_shown = false;
};

// The registration form while it is open (set by the start-up).
extern TfrmIpHa* frmIpHa;
