// The voucher groups of a print: runs of report rows with the same voucher
// label and shipper. Each group carries its total quantity, its auctioneers
// and recorders and the remarks of its sheets; within a group a producer,
// declaration number or item equal to the row above is blanked for the print.
#pragma once
#include "voucher_print/VoucherQuery.h"

#include "common/GpLib.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <vector>

namespace vln::db {
class Database;
}

using TAUCTIONEERS = QList<TAllItems>;

struct THeaderSum {
    QString Mno, Plce;
    int QtySum = 0;
    TAUCTIONEERS Auctioneers, Recorders;
    QStringList Remarks;
};

// Auctioneers and recorders of a ledger number (names from SAAKEMET, the code
// when there is none), one entry per distinct pair, in the order of the
// recorder table's key. Nothing for a number of 7 characters or fewer.
// Throws vln::db::DbError.
void LoadAuctioneers(vln::db::Database& db, const QString& workDate, const QString& ledgerNo, TAUCTIONEERS& auctioneers,
                     TAUCTIONEERS& recorders);
// "<last 4 of the sheet number>:<remark>" of the ledger number's sheets (12
// characters), or of the sheet itself otherwise. Throws vln::db::DbError.
void LoadSheetRemarks(vln::db::Database& db, const QString& workDate, const QString& ledgerNo, QStringList& remarks,
                      const QString& sheetNo);

// The group values of a new voucher label: lists for (workDate, MNGNO, SHEET).
using TGroupLoader = std::function<void(const TReportRow& row, THeaderSum& group)>;

// Blanks repeated values within each group (comparing trimmed values) and
// returns the groups in row order; the rows keep their values otherwise.
std::vector<THeaderSum> BuildVoucherGroups(std::vector<TReportRow>& rows, const TGroupLoader& load);

// The variables a voucher's page header and footer show.
struct TGroupValues {
    int qtySum = 0;
    QString auctioneer, recorder, remarks;
};
// The first group with the row's label and shipper (trimmed); nullptr when none.
const THeaderSum* FindGroup(const std::vector<THeaderSum>& groups, const QString& mno, const QString& plce);
// Names joined by CR; remarks "※비고: a; b" or empty.
TGroupValues GroupValues(const THeaderSum& g);
