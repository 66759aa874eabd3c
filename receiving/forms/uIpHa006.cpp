/*
 * Builds the sheet lookup by producer name on the sheet-lookup base. The button runs the search,
 * and query passes Date and the typed name to LookupSheetsByProducer. Unlike the number lookup,
 * editing the name leaves the current list in place. ShowProducerSheetLookup hands the dialog
 * pointer and the arrival date to ShowSheetDialog.
 */
#include "receiving/forms/uIpHa006.h"

#include <QLineEdit>
#include <QPushButton>

TfrmDetail* frmDetail = nullptr;

TfrmDetail::TfrmDetail(TdmIpHa& dm, QWidget* parent)
    : TSheetLookupDialog(dm, u("원장내역조회"), u("생산자조회"),
                    {{QStringLiteral("SHEET_NO"), u("원장번호"), 110},
                     {QStringLiteral("PROD_NM"), u("생산자명"), 160}},
                    parent)
{
    resize(420, 482);
    edtName = addSearchField(u("생산자명:"));
    BitBtn1 = addSearchButton(u("조회"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { runSearch(); });
}

QWidget* TfrmDetail::searchField() const
{
    return edtName;
}

TLookupRows TfrmDetail::query()
{
    return LookupSheetsByProducer(m_dm, Date, edtName->text());
}

QString TfrmDetail::emptyMessage() const
{
    return u("찾는 출하자가 없습니다.");
}

TPopResult ShowProducerSheetLookup(TdmIpHa& dm, QWidget* owner, const QString& arrivalDate)
{
    return ShowSheetDialog(frmDetail, dm, owner, arrivalDate);
}
