// The rows of the sales vouchers: one row per sheet line with its voucher
// label, shipper, producer, item, weight, quantity, prices and sector.
// Jobs 0 and 1 print numbered auction lines, job 3 numbered fixed-price lines,
// job 2 the lines sold on the date that have no ledger number yet (one
// voucher per sheet).
#pragma once
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vln::db {
class Database;
}

// What the print asks for.
struct TReportFilter {
    QString workDate;                 // "YYYYMMDD"
    QString firstLedger, lastLedger;  // 12 digits or empty
    QString sector;                   // "01".."20" or empty: sectors up to it
    QString firstSheet, lastSheet;    // sheet range or empty
    QStringList sheetList;            // corrected sheets; the range decides when both are given
    // Numbered jobs: when set, only these ledger numbers (12 digits) of the
    // range, e.g. those one assignment gave, which need not be every number
    // between its first and last.
    std::optional<QSet<QString>> ledgerNumbers;
    int job = 0;                      // 0..3
    quint16 placeNo = 1;
    QString placeCode;                // place digit
};

struct TReportRow {
    QString MNO;          // voucher label
    QString SHIP_NM, PLCE, CNO, CHULHAJA_ID, GOOD_S_NM1;
    double WIT = 0;
    QString SPEC_NM, PACG_NM, SIZE_NM;
    double QTY = 0, PRC = 0, AMT = 0;
    QString BRO_CD;
    double UAMT = 0;
    QString SECT, SHEET, QUAL_NM;
    double DSTR_AMT = 0;
    QString MNGNO;        // ledger number (12 digits); job 2: the place digit
};

// The statement of the filter's job; empty for a job outside 0 to 3.
QString BuildReportSQL(const TReportFilter& f);

// The rows; nullopt when the job has no statement or the statement finds no
// row (the print reports both as nothing to print). Throws vln::db::DbError
// when the database fails.
std::optional<std::vector<TReportRow>> OpenReportQuery(vln::db::Database& db, const TReportFilter& f);

// "1 - No. 5" for the ledger number 100000000005.
QString VoucherLabel(const QString& ledgerNo);
