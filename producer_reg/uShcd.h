// 출하처조회: the shipper look-up of the producer library.
#pragma once
#include "producer_reg/LookupBase.h"

class TfrmShipCd : public TLookupBase {
    Q_OBJECT
public:
    TfrmShipCd(TdmVLN008& dm, QWidget* parent);
    QString ChosenCode, ChosenName;

protected:
    void showEvent(QShowEvent* event) override;
    void search() override;
    void choose() override;
};
