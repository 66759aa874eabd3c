// uIpHa010: the sheet lookup by shipper TfrmSavedShip (the day's sheets listed
// at once, in shipper-name or shipper-code order, with a find field).
#pragma once
#include "receiving/forms/LookupDialog.h"

class QRadioButton;

class TfrmSavedShip : public TSheetLookupDialog {
    Q_OBJECT
public:
    explicit TfrmSavedShip(TdmIpHa& dm, QWidget* parent = nullptr);

    QLabel* lblName = nullptr;
    QLineEdit* edtName = nullptr;     // find text
    QPushButton* btnLocate = nullptr; // "찾기"
    QRadioButton* rbName = nullptr;
    QRadioButton* rbCode = nullptr;


    // Moves to the first row whose shipper name (code in code order) begins
    // with the trimmed find text; "찾을 수 없습니다." when none does.
    void btnLocateClick();

protected:
    TLookupRows query() override;
    QString emptyMessage() const override { return {}; }
    QWidget* searchField() const override;
    bool escapeInListReturns() const override { return false; }
    void searchKey() override { btnLocateClick(); }
    void afterSearch(bool found) override;
    void formShow() override;

private:
    void orderChanged();
};

extern TfrmSavedShip* frmSavedShip;

// Shows the sheet lookup by shipper for the arrival date; Code SHEET_NO.
TPopResult ShowShipperSheetLookup(TdmIpHa& dm, QWidget* owner, const QString& arrivalDate);
