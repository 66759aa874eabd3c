// 생산자조회: the look-up of registered producers (every shipper's) of the
// producer library; hands back the chosen producer's whole row.
#pragma once
#include "producer_reg/LookupBase.h"
#include "producer_reg/ProducerRecord.h"

#include <optional>
#include <vector>

class TfrmProdCd : public TLookupBase {
    Q_OBJECT
public:
    TfrmProdCd(TdmVLN008& dm, QWidget* parent);
    QString ChosenCode, ChosenName;
    std::optional<TProducer> ChosenRow;

protected:
    void showEvent(QShowEvent* event) override;
    void search() override;
    void choose() override;

private:
    std::vector<TProducer> m_rows;
};
