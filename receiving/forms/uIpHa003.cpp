/*
 * Builds the producer lookup for one shipper, whose code and name sit in read-only fields and are
 * set by ShowProducerLookup together with the trimmed name before exec. On show, formShow resets
 * the results and searches at once when a name was given. query sends the shipper code and the
 * name to LookupProducersOfShipper. takeRow copies code, name and CHULHAJA_ID. Once the dialog is
 * gone, the denied goods are loaded for the chosen code.
 */
#include "receiving/forms/uIpHa003.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

TfrmProdCd* frmProdCd = nullptr;

TfrmProdCd::TfrmProdCd(TdmIpHa& dm, QWidget* parent)
    : TLookupDialog(dm, u("생산자조회"), u("생산자조회"),
                    {{QStringLiteral("PROD_CD"), u("생산자코드"), 80},
                     {QStringLiteral("PROD_NM"), u("생산자명"), 90},
                     {QStringLiteral("CHULHAJA_ID"), u("출하자번호"), 100},
                     {QStringLiteral("SHIP_CD"), u("출하처코드"), 80, true},
                     {QStringLiteral("SHIP_NM"), u("출하처명"), 100, true},
                     {QStringLiteral("ID_NO"), u("실명번호"), 110},
                     {QStringLiteral("TEL1"), u("전화번호"), 100},
                     {QStringLiteral("TEL2"), u("핸드폰번호"), 100}},
                    parent)
{
    // The size is fixed, unlike the other lookups, which only resize.
    setFixedSize(495, 457);
    searchLayout()->addWidget(new QLabel(u("출하처:"), Panel2));
    edtShipCd = new QLineEdit(Panel2);
    edtShipNM = new QLineEdit(Panel2);
    // With no focus, Tab skips the shipper fields; they only show the shipper passed in by the
    // caller.
    for (QLineEdit* e : {edtShipCd, edtShipNM}) {
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        searchLayout()->addWidget(e);
    }
    edtNm = addSearchField(u("생산자명:"));
    BitBtn1 = addSearchButton(u("조회"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { runSearch(); });
    btnOK->setEnabled(true);
}

QWidget* TfrmProdCd::searchField() const
{
    return edtNm;
}

void TfrmProdCd::formShow()
{
    // A row of -1 resets the result texts, and the row >= 0 guard in takeRow keeps ChulhajaId from
    // becoming "0" when nothing is picked.
    takeRow(-1);
    // The focus stays in the list when the launcher's name found rows.
    if (!edtNm->text().isEmpty() && runSearch() && !model().rows().isEmpty())
        return;
    edtNm->setFocus();
}

TLookupRows TfrmProdCd::query()
{
    return LookupProducersOfShipper(m_dm, edtShipCd->text(), edtNm->text());
}

QString TfrmProdCd::emptyMessage() const
{
    return u("생산자 정보가 없습니다.");
}

void TfrmProdCd::takeRow(int row)
{
    const TLookupRows& rows = model().rows();
    ProdCd = TrimmedValue(rows, row, QStringLiteral("PROD_CD"));
    ProdNm = TrimmedValue(rows, row, QStringLiteral("PROD_NM"));
    ChulhajaId = TrimmedValue(rows, row, QStringLiteral("CHULHAJA_ID"));
    // A picked row whose CHULHAJA_ID is blank yields "0"; for example, code "P1" with a blank id
    // returns Extra "0".
    if (row >= 0 && ChulhajaId.isEmpty())
        ChulhajaId = QStringLiteral("0");
}

TPopResult ShowProducerLookup(TdmIpHa& dm, QWidget* owner, const QString& shipCd, const QString& shipNm,
                              const QString& name, const QString& arrivalDate, TDeniedInfos& deniedList)
{
    TPopResult r;
    {
        TfrmProdCd dlg(dm, owner);
        TOpenDialog<TfrmProdCd> open(frmProdCd, &dlg);
        dlg.edtShipCd->setText(shipCd);
        dlg.edtShipNM->setText(shipNm);
        dlg.edtNm->setText(name.trimmed());
        dlg.exec();
        r = MakePopResult(dlg.ProdCd, dlg.ProdNm, dlg.ChulhajaId);
    }
    // r.Code is empty when nothing was picked, and that value is passed on as it is.
    dm.LoadDeniedGoods(r.Code, arrivalDate, deniedList);
    return r;
}
