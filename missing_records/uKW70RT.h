// uKW70RT: TfrmKW70RT01 "경매사기록사누락분정리", the missing-record window:
// search a month's sheets without an auctioneer/recorder row, open one to see
// its neighbours' recorder rows and its bids, pick a neighbour and apply.
#pragma once
#include <QDialog>
#include <memory>

class QButtonGroup;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableWidget;
class QToolButton;
class TdmKW70RT;
namespace vln {
class BusyWindow;
}

class TfrmKW70RT01 : public QDialog {
    Q_OBJECT
public:
    // FormCreate. The data module must outlive the window unless the window
    // owns it (adoptDataModule).
    explicit TfrmKW70RT01(TdmKW70RT& dm, QWidget* parent = nullptr);
    ~TfrmKW70RT01() override;
    void adoptDataModule(std::unique_ptr<TdmKW70RT> dm);

    // Market radio group: 0 "전체", 1 "과일", 2 "야채".
    int marketIndex() const;
    void setMarketIndex(int index);
    // The year-month field's six digits.
    QString yearMonth() const;

    QFrame* Panel1 = nullptr;
    QLabel* lblTitle = nullptr;
    QToolButton* btnSearch = nullptr;
    QToolButton* btnClose = nullptr;
    QFrame* Panel3 = nullptr;
    QLineEdit* edtYM = nullptr;
    QGroupBox* rgMaejang = nullptr;
    QLabel* StaticText1 = nullptr;
    QTableWidget* ListView1 = nullptr;
    QFrame* Panel4 = nullptr;
    QTableWidget* ListView2 = nullptr;
    QTableWidget* ListView3 = nullptr;
    QFrame* Panel2 = nullptr;
    QLineEdit* edtSheet_no = nullptr;
    QLineEdit* edtSource_no = nullptr;
    QLineEdit* edtKmcd = nullptr;
    QLineEdit* edtRcdr = nullptr;
    QLineEdit* edtEvent = nullptr;
    QLabel* lblEvent = nullptr;
    QToolButton* btnSave = nullptr;
    QFrame* StatusBar1 = nullptr;
    QLabel* StatusPanel[3] = {};

    bool CheckInputs() const;
    void ClearInputs(int mode);
    void RemoveSheetFromList(const QString& sheetNo);

public slots:
    void btnSearchClick();
    void btnCloseClick();
    void ListView1DblClick();
    void ListView2DblClick();
    void btnSaveClick();

protected:
    void showEvent(QShowEvent* event) override;      // FormShow
    void resizeEvent(QResizeEvent* event) override;  // FormResize
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;  // edtYMKeyDown, Panel1Resize

private:
    void buildLayout();
    void SearchMissingSheets(vln::BusyWindow& busy);
    void FormResize();

    TdmKW70RT& m_dm;
    std::unique_ptr<TdmKW70RT> m_ownedDm;
    QButtonGroup* m_market = nullptr;
};
