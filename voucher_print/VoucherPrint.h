// Voucher printing of the printing window's "출력" button: the report query,
// the report engine and the preview. Not built yet: the button does nothing
// until it is.
#pragma once

class TfrmWPPrint;
class TdmVLN501;

// Prints the vouchers of the window's date, range and sector.
void PrintVouchers(TfrmWPPrint& form, TdmVLN501& dm);
// Frees what the printing step holds when the window closes.
void ReleaseVoucherPrinting();
