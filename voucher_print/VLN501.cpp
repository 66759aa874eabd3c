// VLN501.so: the sales-voucher printing library. Its one entry, MK_REPORT,
// opens the printing window of a market modally and returns when it closes;
// window and data module are freed before it returns.
#include "voucher_print/uVLN501.h"
#include "voucher_print/udmVLN501.h"

#include "platform/Cp949.h"
#include "platform/Dialogs.h"

#include <cstdint>
#include <memory>

namespace {

void runReport(std::uint16_t placeNo, const char* placeCode)
{
    std::unique_ptr<TdmVLN501> dm(new TdmVLN501);
    dmVLN501 = dm.get();
    std::unique_ptr<TfrmWPPrint> frm(new TfrmWPPrint(*dm));
    frmWPPrint = frm.get();
    dm->PlaceNo = placeNo;
    dm->PlaceCode = vln::fromCp949(placeCode);
    frm->exec();
    frmWPPrint = nullptr;
    frm.reset();
    dmVLN501 = nullptr;
}

} // namespace

// MK_REPORT(market number, place digit): the place digit is a zero-terminated
// code-page-949 text that the caller keeps.
extern "C" __attribute__((visibility("default"))) void MK_REPORT(std::uint16_t placeNo, const char* placeCode) noexcept
{
    if (!vln::widgetApplicationFor("VLN501: MK_REPORT"))
        return;
    vln::runEntry(QString::fromUtf8("판매원표출력"), QStringLiteral("Unknown error"),
                  [&] { runReport(placeNo, placeCode); });
    frmWPPrint = nullptr;
    dmVLN501 = nullptr;
}
