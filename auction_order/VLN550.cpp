// VLN550.so: the auction-order library. Its one export CHANGE_ORDER opens the
// auction-order window for a market, a sector and an auction date, modally on
// the caller's thread, and returns when the window has closed. Window and data
// module (with its own database connection) are gone before it returns.
#include "auction_order/uVLN550.h"
#include "auction_order/udmVLN550.h"

#include "platform/Cp949.h"
#include "platform/Dialogs.h"

#include <cstdint>
#include <memory>

namespace {

void ChangeOrder(std::uint16_t placeNo, const char* placeCode, const char* sectorCode, const char* workDate)
{
    auto dm = std::make_unique<TdmVLN550>();
    auto form = std::make_unique<TfrmOrder>(*dm);
    dm->PlaceNo = placeNo;
    dm->PlaceCode = vln::fromCp949(placeCode);
    dm->SectorCode = vln::fromCp949(sectorCode);
    dm->WorkDate = vln::fromCp949(workDate);
    form->exec();
    form.reset(); // the window before its data module
    dm.reset();
}

} // namespace

// CHANGE_ORDER(market number, place digit, two-digit sector, auction date
// "YYYYMMDD"): texts are zero-terminated code-page-949 bytes owned by the caller;
// a null pointer counts as an empty text. Nothing is thrown out of the entry.
extern "C" __attribute__((visibility("default"))) void CHANGE_ORDER(std::uint16_t placeNo, const char* placeCode,
                                                                      const char* sectorCode, const char* workDate)
{
    if (!vln::widgetApplicationFor("VLN550: CHANGE_ORDER"))
        return;
    vln::runEntry(QString::fromUtf8("경매순서조정"), QStringLiteral("Unexpected failure in CHANGE_ORDER"),
                  [&] { ChangeOrder(placeNo, placeCode, sectorCode, workDate); });
}
