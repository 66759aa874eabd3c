#include "receiving/forms/uIpHa010.h"

#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

TfrmSavedShip* frmSavedShip = nullptr;

TfrmSavedShip::TfrmSavedShip(TdmIpHa& dm, QWidget* parent)
    : TSheetLookupDialog(dm, u("원장내역조회"), u("출하처조회"),
                    {{QStringLiteral("SHIP_NO"), u("출하처"), 70},
                     {QStringLiteral("SHIP_NM"), u("출하처명"), 160},
                     {QStringLiteral("SHEET_NO"), u("원장번호"), 110}},
                    parent)
{
    resize(445, 482);
    rbName = new QRadioButton(u("이름순"), Panel2);
    rbCode = new QRadioButton(u("코드순"), Panel2);
    rbName->setChecked(true);
    searchLayout()->addWidget(rbName);
    searchLayout()->addWidget(rbCode);
    edtName = addSearchField(u("출하처명:"), &lblName);
    btnLocate = addSearchButton(u("찾기"));
    btnLocate->setEnabled(false);
    connect(btnLocate, &QPushButton::clicked, this, [this] { btnLocateClick(); });
    connect(rbName, &QRadioButton::clicked, this, [this] { orderChanged(); });
    connect(rbCode, &QRadioButton::clicked, this, [this] { orderChanged(); });
    // The cancel button is the dialog's: Esc closes it from anywhere.
}

QWidget* TfrmSavedShip::searchField() const
{
    return edtName;
}

void TfrmSavedShip::formShow()
{
    takeRow(-1);
    runSearch();
}

void TfrmSavedShip::orderChanged()
{
    lblName->setText(rbCode->isChecked() ? u("출하처코드:") : u("출하처명:"));
    runSearch();
}

TLookupRows TfrmSavedShip::query()
{
    return LookupSheetsByShipper(m_dm, Date, rbCode->isChecked());
}

void TfrmSavedShip::afterSearch(bool found)
{
    btnOK->setEnabled(found);
    btnLocate->setEnabled(found);
    if (found) {
        DBGrid1->setCurrentIndex(model().index(0, 0));
        edtName->setFocus();
    } else {
        vln::showMessage(windowTitle(), vln::MsgIcon::Error, u("등록된 내역이 없습니다."), this);
    }
}

void TfrmSavedShip::btnLocateClick()
{
    const QString text = edtName->text().trimmed();
    const TLookupRows& rows = model().rows();
    if (!model().isOpen() || rows.isEmpty() || text.isEmpty())
        return;
    const QString field = rbCode->isChecked() ? QStringLiteral("SHIP_NO") : QStringLiteral("SHIP_NM");
    for (int r = 0; r < rows.count(); ++r) {
        if (rows.value(r, field).startsWith(text, Qt::CaseSensitive)) {
            DBGrid1->setCurrentIndex(model().index(r, 0));
            DBGrid1->setFocus();
            return;
        }
    }
    vln::showMessage(QCoreApplication::applicationName(), vln::MsgIcon::None, u("찾을 수 없습니다."), this);
}

TPopResult ShowShipperSheetLookup(TdmIpHa& dm, QWidget* owner, const QString& arrivalDate)
{
    return ShowSheetDialog(frmSavedShip, dm, owner, arrivalDate);
}
