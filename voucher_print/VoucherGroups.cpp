#include "voucher_print/VoucherGroups.h"

#include "db/Database.h"
#include "db/Query.h"

#include <set>

using vln::db::Query;

void LoadAuctioneers(vln::db::Database& db, const QString& workDate, const QString& ledgerNo, TAUCTIONEERS& auctioneers,
                     TAUCTIONEERS& recorders)
{
    auctioneers.clear();
    recorders.clear();
    if (ledgerNo.size() <= 7)
        return;
    Query q(db, QStringLiteral(
        "SELECT T.KMCD, NVL(K.KEMENAME, T.KMCD) AS AUCTIONEER_NAME, T.RECORDER, NVL(R.KEMENAME, T.RECORDER) AS RECORDER_NAME "
        "FROM SBBRCDER T LEFT OUTER JOIN SAAKEMET K ON K.KEMECODE = T.KMCD "
        "LEFT OUTER JOIN SAAKEMET R ON R.KEMECODE = T.RECORDER "
        "WHERE T.SHEET_NO IN (SELECT J.SHEET_NO FROM SBJANGNM J WHERE J.NDATE = :NDATE AND J.NEWSHEET_NO = :NEWSHEET_NO) "
        "ORDER BY T.SHEET_NO, T.KMCD, T.RECORDER"));
    q.bindText(QStringLiteral(":NDATE"), workDate).bindText(QStringLiteral(":NEWSHEET_NO"), ledgerNo);
    q.exec();
    std::set<std::pair<QString, QString>> seen;
    while (q.next()) {
        if (!seen.insert({q.text(0), q.text(2)}).second)
            continue;
        auctioneers.append(TAllItems{q.text(0), q.text(1)});
        recorders.append(TAllItems{q.text(2), q.text(3)});
    }
}

void LoadSheetRemarks(vln::db::Database& db, const QString& workDate, const QString& ledgerNo, QStringList& remarks,
                      const QString& sheetNo)
{
    remarks.clear();
    const bool byLedger = ledgerNo.size() == 12;
    Query q(db, byLedger ? QStringLiteral("SELECT M.SHEET_NO, M.REMK1 FROM SBBSHEET M WHERE M.SHEET_NO IN "
                                          "(SELECT DISTINCT J.SHEET_NO FROM SBJANGNM J WHERE J.NDATE = :NDATE "
                                          "AND J.NEWSHEET_NO = :SHEET_NO) ORDER BY M.SHEET_NO")
                         : QStringLiteral("SELECT M.SHEET_NO, M.REMK1 FROM SBBSHEET M WHERE M.SHEET_NO = :SHEET_NO"));
    if (byLedger)
        q.bindText(QStringLiteral(":NDATE"), workDate);
    q.bindText(QStringLiteral(":SHEET_NO"), byLedger ? ledgerNo : sheetNo);
    q.exec();
    while (q.next()) {
        const QString remark = q.text(1).trimmed();
        if (!remark.isEmpty())
            remarks << QStringLiteral("%1:%2").arg(q.text(0).right(4), remark);
    }
}

namespace {

// The values the walk compares and hands on, trimmed. The print copy keeps the
// query's values (a fixed-price sector " 9" keeps its place in its box); only
// a blanked value changes it.
TReportRow trimmedRow(const TReportRow& row)
{
    TReportRow r = row;
    for (QString* s : {&r.MNO, &r.SHIP_NM, &r.PLCE, &r.CNO, &r.CHULHAJA_ID, &r.GOOD_S_NM1, &r.SPEC_NM, &r.PACG_NM,
                       &r.SIZE_NM, &r.BRO_CD, &r.SECT, &r.SHEET, &r.QUAL_NM, &r.MNGNO})
        *s = s->trimmed();
    return r;
}

} // namespace

std::vector<THeaderSum> BuildVoucherGroups(std::vector<TReportRow>& rows, const TGroupLoader& load)
{
    std::vector<THeaderSum> groups;
    QString mno, plce, cno, chulhajaId, goods;
    bool first = true;
    THeaderSum lists; // the lists read for the current label
    for (TReportRow& r : rows) {
        const TReportRow t = trimmedRow(r);
        const int qty = int(t.QTY);
        const bool newLabel = first || t.MNO != mno;
        if (newLabel || t.PLCE != plce) {
            if (newLabel) {
                first = false;
                mno = t.MNO;
                lists = THeaderSum{};
                if (load)
                    load(t, lists);
            }
            plce = t.PLCE;
            cno = t.CNO;
            chulhajaId = t.CHULHAJA_ID;
            goods = t.GOOD_S_NM1;
            THeaderSum g = lists;
            g.Mno = t.MNO;
            g.Plce = t.PLCE;
            g.QtySum = qty;
            groups.push_back(std::move(g));
            continue;
        }
        groups.back().QtySum += qty;
        if (t.CNO != cno) {
            cno = t.CNO;
            chulhajaId = t.CHULHAJA_ID;
            goods = t.GOOD_S_NM1;
            continue;
        }
        r.CNO.clear();
        if (t.CHULHAJA_ID != chulhajaId) {
            chulhajaId = t.CHULHAJA_ID;
            goods = t.GOOD_S_NM1;
            continue;
        }
        r.CHULHAJA_ID.clear();
        if (t.GOOD_S_NM1 != goods)
            goods = t.GOOD_S_NM1;
        else
            r.GOOD_S_NM1.clear();
    }
    return groups;
}

const THeaderSum* FindGroup(const std::vector<THeaderSum>& groups, const QString& mno, const QString& plce)
{
    const QString m = mno.trimmed(), p = plce.trimmed();
    for (const THeaderSum& g : groups)
        if (g.Mno == m && g.Plce == p)
            return &g;
    return nullptr;
}

TGroupValues GroupValues(const THeaderSum& g)
{
    TGroupValues v;
    v.qtySum = g.QtySum;
    QStringList a, r;
    for (int i = 0; i < g.Auctioneers.size(); ++i) {
        a << g.Auctioneers[i].Name;
        r << (i < g.Recorders.size() ? g.Recorders[i].Name : QString());
    }
    v.auctioneer = a.join(QLatin1Char('\r'));
    v.recorder = r.join(QLatin1Char('\r'));
    QString remarks;
    for (const QString& s : g.Remarks)
        if (!s.isEmpty())
            remarks += s + QStringLiteral("; ");
    if (!remarks.isEmpty())
        v.remarks = QString::fromUtf8("※비고: ") + remarks.left(remarks.size() - 2);
    return v;
}
