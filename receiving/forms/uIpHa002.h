// uIpHa002: the shipper lookup TfrmShipCd (shippers by name and class).
#pragma once
#include "receiving/forms/LookupDialog.h"

class QComboBox;

class TfrmShipCd : public TLookupDialog {
    Q_OBJECT
public:
    explicit TfrmShipCd(TdmIpHa& dm, QWidget* parent = nullptr);

    QLineEdit* edtNm = nullptr;
    QComboBox* cbxGubun = nullptr; // class: "0" every shipper, "1" to "5" one class
    QPushButton* BitBtn1 = nullptr;

    // Result texts: SHIP_CD, SHIP_NM of the chosen row.
    QString ShipCd, ShipNm;

protected:
    TLookupRows query() override;
    QString emptyMessage() const override;
    void takeRow(int row) override;
    QWidget* searchField() const override;
    void searchKey() override;
    void formShow() override;
};

// The open shipper lookup (while ShowShipperLookup runs).
extern TfrmShipCd* frmShipCd;

// Shows the shipper lookup: Code SHIP_CD, Name SHIP_NM.
TPopResult ShowShipperLookup(TdmIpHa& dm, QWidget* owner);
