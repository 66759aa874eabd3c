/*
 * Holds the item lookup and LineEntryFont, the font that the history window also uses.
 * ShowItemLookup sets WorkDate and the trimmed name before exec. searchKey first makes sure the
 * database connection is up, then refuses a blank name before calling runSearch. query passes the
 * name and WorkDate to LookupItems, and takeRow copies three columns of the chosen row into the
 * result texts.
 */
#include "receiving/forms/uIpHa004.h"

#include <QFont>
#include <QLineEdit>
#include <QPushButton>

TfrmItemCd* frmItemCd = nullptr;

QFont LineEntryFont()
{
    QFont f(u("굴림체"));
    // The size is set in pixels, so the text keeps the same height whatever the screen's DPI.
    f.setPixelSize(13);
    return f;
}

TfrmItemCd::TfrmItemCd(TdmIpHa& dm, QWidget* parent)
    : TLookupDialog(dm, u("품종코드조회"), u("품종코드조회"),
                    {{QStringLiteral("GOOD_S"), u("품종코드"), 77, false, Qt::AlignCenter},
                     {QStringLiteral("GOOD_S_NM1"), u("품종명(약칭)"), 130},
                     {QStringLiteral("GOOD_S_NM2"), u("품종명"), 169},
                     {QStringLiteral("GOOD_S_UN"), u("품준규격품종"), 169}},
                    parent)
{
    // A font set on the dialog is inherited by its child widgets, the list and the search fields
    // among them.
    setFont(LineEntryFont());
    resize(610, 482);
    edtNm = addSearchField(u("품종명:"));
    BitBtn1 = addSearchButton(u("조회"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { searchKey(); });
}

QWidget* TfrmItemCd::searchField() const
{
    return edtNm;
}

void TfrmItemCd::searchKey()
{
    // If the connection fails, the search just ends here and the list keeps its old rows.
    if (!m_dm.ConnectDatabase(m_dm.ConnStr))
        return;
    if (edtNm->text().trimmed().isEmpty()) {
        edtNm->setFocus();
        return;
    }
    runSearch();
}

TLookupRows TfrmItemCd::query()
{
    return LookupItems(m_dm, edtNm->text(), WorkDate);
}

QString TfrmItemCd::emptyMessage() const
{
    return u("품목코드 정보가 없습니다.");
}

void TfrmItemCd::takeRow(int row)
{
    const TLookupRows& rows = model().rows();
    GoodS = TrimmedValue(rows, row, QStringLiteral("GOOD_S"));
    GoodSNm2 = TrimmedValue(rows, row, QStringLiteral("GOOD_S_NM2"));
    GoodSUn = TrimmedValue(rows, row, QStringLiteral("GOOD_S_UN"));
}

TPopResult ShowItemLookup(TdmIpHa& dm, QWidget* owner, const QString& workDate, const QString& name)
{
    TfrmItemCd dlg(dm, owner);
    TOpenDialog<TfrmItemCd> open(frmItemCd, &dlg);
    // WorkDate has to be set before exec, because query reads it on every search.
    dlg.WorkDate = workDate;
    dlg.edtNm->setText(name.trimmed());
    dlg.exec();
    return MakePopResult(dlg.GoodS, dlg.GoodSNm2, dlg.GoodSUn);
}
