// 우편번호조회: the zip-code look-up of the producer library.
#pragma once
#include "producer_reg/LookupBase.h"

class TfrmZipcd : public TLookupBase {
    Q_OBJECT
public:
    TfrmZipcd(TdmVLN008& dm, QWidget* parent);
    QString ChosenZip1, ChosenZip2, ChosenSido, ChosenDong;

protected:
    void showEvent(QShowEvent* event) override;
    void search() override;
    void choose() override;
};
