// Voucher printing of the printing window's "출력" button: the window's filter,
// the report query, the voucher groups, the layout on the job's template and
// the preview window.
#pragma once
#include <QPointF>
#include <QString>
#include <QStringList>

class TfrmWPPrint;
class TdmVLN501;

// Prints the vouchers of the window's date, range, sector and corrected sheets.
void PrintVouchers(TfrmWPPrint& form, TdmVLN501& dm);
// Frees what the printing step holds when the window closes.
void ReleaseVoucherPrinting();

// Printer calibration from gp.ini ([VOUCHERPRINT] OFFSETX, OFFSETY, in the
// templates' pixels of 1/96 inch): moves every field.
QPointF PrintOffset(const QString& iniPath);

// A start or end ledger-number edit as the report filter takes it: 12 digits,
// or empty when it holds no number above 0.
QString LedgerFilterText(const QString& edit, quint16 placeNo, const QString& placeCode);
