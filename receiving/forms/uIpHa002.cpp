/*
 * Builds the shipper lookup on the shared lookup dialog, with six result columns, a name field, a
 * class combo and a search button. A click on the button goes through searchKey, which refuses a
 * blank name, and then runSearch, whose query passes the name and the combo's class number to
 * LookupShippers. takeRow copies the chosen row's code and name into ShipCd and ShipNm.
 * ShowShipperLookup returns those two texts once the modal run ends.
 */
#include "receiving/forms/uIpHa002.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QHBoxLayout>

TfrmShipCd* frmShipCd = nullptr;

TfrmShipCd::TfrmShipCd(TdmIpHa& dm, QWidget* parent)
    : TLookupDialog(dm, u("출하처조회"), u("출하처조회"),
                    {{QStringLiteral("SHIP_CD"), u("출하처코드"), 80},
                     {QStringLiteral("SHIP_NM"), u("출하처명"), 160},
                     {QStringLiteral("ACCOUNT_NO"), u("계좌번호"), 120},
                     {QStringLiteral("TELL_NO1"), u("전화번호"), 100},
                     {QStringLiteral("TELL_NO2"), u("휴대전화"), 100},
                     {QStringLiteral("ADDR"), u("주소"), 240}},
                    parent)
{
    resize(753, 599);
    edtNm = addSearchField(u("출하처명:"));
    searchLayout()->addWidget(new QLabel(u("구분:"), Panel2));
    cbxGubun = new QComboBox(Panel2);
    const char* classes[] = {"전체검색", "개인출하자", "수집상", "생산자단체", "출하조직", "수입상"};
    // Each item's data is its index as text, "0" for every shipper and "1" to "5" for one class;
    // query turns it back into a number.
    for (int i = 0; i < 6; ++i)
        cbxGubun->addItem(u(classes[i]), QString::number(i));
    searchLayout()->addWidget(cbxGubun);
    BitBtn1 = addSearchButton(u("조회"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { searchKey(); });
}

QWidget* TfrmShipCd::searchField() const
{
    return edtNm;
}

void TfrmShipCd::formShow()
{
    // The class goes back to the first entry, every shipper, each time the dialog is shown, before
    // the base class does its own showing.
    cbxGubun->setCurrentIndex(0);
    TLookupDialog::formShow();
}

void TfrmShipCd::searchKey()
{
    // A blank name searches nothing; the name field keeps the focus.
    if (edtNm->text().trimmed().isEmpty()) {
        edtNm->setFocus();
        return;
    }
    runSearch();
}

TLookupRows TfrmShipCd::query()
{
    // For example, choosing "수집상" stores "2", so LookupShippers gets 2 as the class.
    return LookupShippers(m_dm, edtNm->text(), cbxGubun->currentData().toString().toInt());
}

QString TfrmShipCd::emptyMessage() const
{
    return u("출하처 정보가 없습니다.");
}

void TfrmShipCd::takeRow(int row)
{
    ShipCd = TrimmedValue(model().rows(), row, QStringLiteral("SHIP_CD"));
    ShipNm = TrimmedValue(model().rows(), row, QStringLiteral("SHIP_NM"));
}

TPopResult ShowShipperLookup(TdmIpHa& dm, QWidget* owner)
{
    TfrmShipCd dlg(dm, owner);
    TOpenDialog<TfrmShipCd> open(frmShipCd, &dlg);
    dlg.exec();
    // The result is read after exec returns, so it holds whatever takeRow last set, or the empty
    // starting texts if no row was taken.
    return MakePopResult(dlg.ShipCd, dlg.ShipNm);
}
