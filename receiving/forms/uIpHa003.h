// uIpHa003: the producer lookup TfrmProdCd (live producers of one shipper).
#pragma once
#include "receiving/forms/LookupDialog.h"

class TfrmProdCd : public TLookupDialog {
    Q_OBJECT
public:
    explicit TfrmProdCd(TdmIpHa& dm, QWidget* parent = nullptr);

    QLineEdit* edtShipCd = nullptr; // the shipper, read-only
    QLineEdit* edtShipNM = nullptr;
    QLineEdit* edtNm = nullptr;     // producer name, searched as typed
    QPushButton* BitBtn1 = nullptr;

    // Result texts: PROD_CD, PROD_NM, CHULHAJA_ID ("0" when blank).
    QString ProdCd, ProdNm, ChulhajaId;

protected:
    TLookupRows query() override;
    QString emptyMessage() const override;
    void takeRow(int row) override;
    QWidget* searchField() const override;
    void formShow() override;
};

extern TfrmProdCd* frmProdCd;

// Shows the producer lookup for the shipper (code and name as on the form) with
// the name searched at once when given; Code PROD_CD, Name PROD_NM, Extra
// CHULHAJA_ID. Afterwards the denied-goods list is loaded for the chosen code
// on the arrival date (emptied when nothing was chosen); a database error of
// that load passes to the caller.
TPopResult ShowProducerLookup(TdmIpHa& dm, QWidget* owner, const QString& shipCd, const QString& shipNm,
                              const QString& name, const QString& arrivalDate, TDeniedInfos& deniedList);
