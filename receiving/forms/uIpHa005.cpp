/*
 * Builds the sheet lookup by number, on the sheet-lookup base, which provides Date and the
 * ShowSheetDialog flow. query turns the typed text into sheet numbers with TypedSheetNumbers,
 * writes any rewritten text back into the field, and then looks up those sheets for Date. Any edit
 * by the user closes the model so that stale rows don't stay on view. m_settingNumber keeps the
 * program's own rewrite from closing the list.
 */
#include "receiving/forms/uIpHa005.h"

#include <QLineEdit>
#include <QPushButton>

TfrmMaster* frmMaster = nullptr;

TfrmMaster::TfrmMaster(TdmIpHa& dm, QWidget* parent)
    : TSheetLookupDialog(dm, u("원장내역조회"), u("원장번호조회"),
                    {{QStringLiteral("SHEET_NO"), u("원장번호"), 110},
                     {QStringLiteral("IN_WARE_NO"), u("입하번호"), 70},
                     {QStringLiteral("SHIP_NM"), u("출하자명"), 160}},
                    parent)
{
    resize(420, 482);
    edtNo = addSearchField(u("원장번호:"));
    BitBtn1 = addSearchButton(u("조회"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { runSearch(); });
    connect(edtNo, &QLineEdit::textChanged, this, [this] {
        // setText fires textChanged, so this flag is what tells the rewrite in query apart from
        // typing.
        if (!m_settingNumber)
            model().close();
    });
}

QWidget* TfrmMaster::searchField() const
{
    return edtNo;
}

TLookupRows TfrmMaster::query()
{
    QString rewritten;
    const QStringList numbers = TypedSheetNumbers(m_dm, Date, edtNo->text(), &rewritten);
    // An empty rewrite leaves the field as typed.
    if (!rewritten.isEmpty()) {
        m_settingNumber = true;
        edtNo->setText(rewritten);
        m_settingNumber = false;
    }
    return LookupSheetsByNumber(m_dm, Date, numbers);
}

QString TfrmMaster::emptyMessage() const
{
    return u("원장 내역이 없습니다.");
}

// ShowSheetDialog gets frmMaster, so the dialog it opens is reachable through that pointer.
TPopResult ShowSheetLookup(TdmIpHa& dm, QWidget* owner, const QString& arrivalDate)
{
    return ShowSheetDialog(frmMaster, dm, owner, arrivalDate);
}
