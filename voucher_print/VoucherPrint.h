// Voucher printing of the printing window's "출력" button: the window's filter,
// the report query, the voucher groups, the layout on the job's template and
// the preview window.
#pragma once
#include "voucher_print/ReportEngine.h"
#include "voucher_print/VoucherQuery.h"

#include <QDate>
#include <QPointF>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class TfrmWPPrint;
class TdmVLN501;

// The window's last assignment: the ledger numbers it gave (12 digits), its
// date and the first and last number it left in the ledger-number edits.
// While the window still shows that range, "출력" prints exactly these
// numbers: a typed start that lay among numbers of an earlier run of the day
// leaves those numbers inside the range shown, and they are not this run's
// vouchers. The range is compared as numbers: leaving an edit rewrites the
// 11 digits the run left as the 12-digit number they name.
struct TAssignedRun {
    QDate workDate;
    qint64 first = 0, last = 0;
    QSet<QString> numbers;
};

// The run's numbers when the date and the edits' numbers (LedgerEditNumber)
// still show its range.
std::optional<QSet<QString>> NumbersShown(const std::optional<TAssignedRun>& run, const QDate& workDate,
                                          qint64 first, qint64 last);

// The laid-out pages of a print: the filter's report rows (OpenReportQuery),
// their voucher groups and the job's template (jobText: the job's name, for
// the fixed-price comment). Throws vln::db::DbError when the groups' lists
// cannot be read.
std::vector<rpt::TPage> VoucherPages(vln::db::Database& db, const TReportFilter& f, std::vector<TReportRow> rows,
                                     const QString& jobText, QPointF offset = {});

// Prints the vouchers of the window's date, range, sector and corrected sheets.
void PrintVouchers(TfrmWPPrint& form, TdmVLN501& dm);
// Frees what the printing step holds when the window closes.
void ReleaseVoucherPrinting();

// Printer calibration from gp.ini ([VOUCHERPRINT] OFFSETX, OFFSETY, in the
// templates' pixels of 1/96 inch): moves every field.
QPointF PrintOffset(const QString& iniPath);

// The ledger number a start or end edit names: its 12 digits, or its value
// added to the market's base; 0 when it holds no number above 0.
qint64 LedgerEditNumber(const QString& edit, quint16 placeNo, const QString& placeCode);
