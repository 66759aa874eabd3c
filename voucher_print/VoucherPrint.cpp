#include "voucher_print/VoucherPrint.h"

// Stub until the report engine exists: nothing is queried or printed.
void PrintVouchers(TfrmWPPrint&, TdmVLN501&) {}

void ReleaseVoucherPrinting() {}
