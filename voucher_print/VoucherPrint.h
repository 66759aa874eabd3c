// Voucher printing of the printing window's "출력" button: the window's filter,
// the report query, the voucher groups, the layout on the job's template and
// the preview window.
#pragma once
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class TfrmWPPrint;
class TdmVLN501;

// The window's last assignment: the ledger numbers it gave (12 digits) and the
// date and ledger-number edits it left. While the window still shows them,
// "출력" prints exactly these numbers: a typed start that lay among numbers of
// an earlier run of the day leaves those numbers inside the range shown, and
// they are not this run's vouchers.
struct TAssignedRun {
    QString workDate, startEdit, endEdit;
    QSet<QString> numbers;
};

// The run's numbers when the date and the edits still show its range.
std::optional<QSet<QString>> NumbersShown(const std::optional<TAssignedRun>& run, const QString& workDate,
                                          const QString& startEdit, const QString& endEdit);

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
