// uKW70RT: TfrmKW70RT01 "경매사기록사누락분정리", the missing-record window:
// search a month's sheets without an auctioneer/recorder row, open one to see
// its neighbours' recorder rows and its bids, pick a neighbour and apply.
#pragma once
#include "ui_uKW70RT.h" // uic, from uKW70RT.ui

#include <QDialog>
#include <memory>

class QButtonGroup;
class QLabel;
class TdmKW70RT;
namespace vln {
class BusyWindow;
}

// The controls, under the names their key handling and the tests use, are laid out in uKW70RT.ui.
class TfrmKW70RT01 : public QDialog, public Ui::TfrmKW70RT01 {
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

    // StatusPanel0 to StatusPanel2: "메시지", the message, the version.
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
    void SearchMissingSheets(vln::BusyWindow& busy);
    void FormResize();

    TdmKW70RT& m_dm;
    std::unique_ptr<TdmKW70RT> m_ownedDm;
    QButtonGroup* m_market = nullptr;
};
