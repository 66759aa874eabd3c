// uIpHa005: the sheet lookup by number TfrmMaster (sheets of one day).
#pragma once
#include "receiving/forms/LookupDialog.h"

class TfrmMaster : public TSheetLookupDialog {
    Q_OBJECT
public:
    explicit TfrmMaster(TdmIpHa& dm, QWidget* parent = nullptr);

    QLineEdit* edtNo = nullptr;     // any change closes the list
    QPushButton* BitBtn1 = nullptr;


protected:
    TLookupRows query() override;
    QString emptyMessage() const override;
    QWidget* searchField() const override;

private:
    bool m_settingNumber = false;
};

extern TfrmMaster* frmMaster;

// Shows the sheet lookup by number for the arrival date; Code SHEET_NO.
TPopResult ShowSheetLookup(TdmIpHa& dm, QWidget* owner, const QString& arrivalDate);
