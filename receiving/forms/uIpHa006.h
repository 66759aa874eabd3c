// uIpHa006: the sheet lookup by producer TfrmDetail (sheets of one day).
#pragma once
#include "receiving/forms/LookupDialog.h"

class TfrmDetail : public TSheetLookupDialog {
    Q_OBJECT
public:
    explicit TfrmDetail(TdmIpHa& dm, QWidget* parent = nullptr);

    QLineEdit* edtName = nullptr;
    QPushButton* BitBtn1 = nullptr;


protected:
    TLookupRows query() override;
    QString emptyMessage() const override;
    QWidget* searchField() const override;
};

extern TfrmDetail* frmDetail;

// Shows the sheet lookup by producer for the arrival date; Code SHEET_NO.
TPopResult ShowProducerSheetLookup(TdmIpHa& dm, QWidget* owner, const QString& arrivalDate);
