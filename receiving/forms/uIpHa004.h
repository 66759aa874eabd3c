// uIpHa004: the item lookup TfrmItemCd (items by name on the work date).
#pragma once
#include "receiving/forms/LookupDialog.h"

class TfrmItemCd : public TLookupDialog {
    Q_OBJECT
public:
    explicit TfrmItemCd(TdmIpHa& dm, QWidget* parent = nullptr);

    QLineEdit* edtNm = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QString WorkDate; // "YYYYMMDD"; no valid date: the server's date

    // Result texts: GOOD_S, GOOD_S_NM2, GOOD_S_UN.
    QString GoodS, GoodSNm2, GoodSUn;

protected:
    TLookupRows query() override;
    QString emptyMessage() const override;
    void takeRow(int row) override;
    QWidget* searchField() const override;
    void searchKey() override;
};

extern TfrmItemCd* frmItemCd;

// Shows the item lookup with the name searched at once when given; Code GOOD_S,
// Name GOOD_S_NM2, Extra GOOD_S_UN.
TPopResult ShowItemLookup(TdmIpHa& dm, QWidget* owner, const QString& workDate, const QString& name);

// The font of the line-entry windows.
QFont LineEntryFont();
