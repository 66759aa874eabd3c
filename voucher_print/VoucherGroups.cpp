#include "voucher_print/VoucherGroups.h"

#include "db/Database.h"
#include "db/Query.h"

#include <map>
#include <optional>
#include <set>

using vln::db::Query;

namespace {

// Widens [lo, hi] to hold v.
void widen(QString& lo, QString& hi, const QString& v)
{
    if (lo.isEmpty() || v < lo)
        lo = v;
    if (hi.isEmpty() || v > hi)
        hi = v;
}

QString remarkEntry(const QString& sheetNo, const QString& remark)
{
    return QStringLiteral("%1:%2").arg(sheetNo.right(4), remark);
}

} // namespace

TVoucherLists::TVoucherLists(vln::db::Database& db, const QString& workDate, const std::vector<TReportRow>& rows)
{
    // The ledger numbers and sheets the groups ask for, as key ranges.
    QString staffLo, staffHi, ledgerLo, ledgerHi, sheetLo, sheetHi;
    for (const TReportRow& r : rows) {
        const QString mno = r.MNGNO.trimmed(), sheet = r.SHEET.trimmed();
        if (mno.size() > 7)
            widen(staffLo, staffHi, mno);
        if (mno.size() == 12)
            widen(ledgerLo, ledgerHi, mno);
        else if (!sheet.isEmpty())
            widen(sheetLo, sheetHi, sheet);
    }
    if (!staffLo.isEmpty()) {
        // Each ledger number's recorder rows in the order of the recorder
        // table's key, a pair once.
        Query q(db, QStringLiteral(
            "SELECT DISTINCT J.NEWSHEET_NO, T.SHEET_NO, T.KMCD, NVL(K.KEMENAME, T.KMCD) AS AUCTIONEER_NAME, "
            "T.RECORDER, NVL(R.KEMENAME, T.RECORDER) AS RECORDER_NAME "
            "FROM SBJANGNM J INNER JOIN SBBRCDER T ON T.SHEET_NO = J.SHEET_NO "
            "LEFT OUTER JOIN SAAKEMET K ON K.KEMECODE = T.KMCD "
            "LEFT OUTER JOIN SAAKEMET R ON R.KEMECODE = T.RECORDER "
            "WHERE J.NDATE = :NDATE AND J.NEWSHEET_NO BETWEEN :LO AND :HI "
            "ORDER BY J.NEWSHEET_NO, T.SHEET_NO, T.KMCD, T.RECORDER"));
        q.bindText(QStringLiteral(":NDATE"), workDate).bindText(QStringLiteral(":LO"), staffLo).bindText(QStringLiteral(":HI"), staffHi);
        q.exec();
        std::map<QString, std::set<std::pair<QString, QString>>> seen;
        while (q.next()) {
            const QString number = q.text(0);
            if (!seen[number].insert({q.text(2), q.text(4)}).second)
                continue;
            Staff& s = m_staff[number];
            s.auctioneers.append(TAllItems{q.text(2), q.text(3)});
            s.recorders.append(TAllItems{q.text(4), q.text(5)});
        }
    }
    if (!ledgerLo.isEmpty()) {
        // The remarks of each ledger number's sheets, by sheet number.
        Query q(db, QStringLiteral(
            "SELECT DISTINCT J.NEWSHEET_NO, M.SHEET_NO, M.REMK1 FROM SBJANGNM J "
            "INNER JOIN SBBSHEET M ON M.SHEET_NO = J.SHEET_NO "
            "WHERE J.NDATE = :NDATE AND J.NEWSHEET_NO BETWEEN :LO AND :HI AND M.REMK1 IS NOT NULL "
            "ORDER BY J.NEWSHEET_NO, M.SHEET_NO"));
        q.bindText(QStringLiteral(":NDATE"), workDate).bindText(QStringLiteral(":LO"), ledgerLo).bindText(QStringLiteral(":HI"), ledgerHi);
        q.exec();
        while (q.next()) {
            const QString remark = q.text(2).trimmed();
            if (!remark.isEmpty())
                m_ledgerRemarks[q.text(0)] << remarkEntry(q.text(1), remark);
        }
    }
    if (!sheetLo.isEmpty()) {
        // Vouchers without a ledger number: the remark of their own sheet.
        Query q(db, QStringLiteral("SELECT M.SHEET_NO, M.REMK1 FROM SBBSHEET M "
                                   "WHERE M.SHEET_NO BETWEEN :LO AND :HI AND M.REMK1 IS NOT NULL"));
        q.bindText(QStringLiteral(":LO"), sheetLo).bindText(QStringLiteral(":HI"), sheetHi);
        q.exec();
        while (q.next()) {
            const QString remark = q.text(1).trimmed();
            if (!remark.isEmpty())
                m_sheetRemarks[q.text(0)] = remarkEntry(q.text(0), remark);
        }
    }
}

void TVoucherLists::load(const QString& ledgerNo, const QString& sheetNo, THeaderSum& group) const
{
    group.Auctioneers.clear();
    group.Recorders.clear();
    group.Remarks.clear();
    if (ledgerNo.size() > 7) {
        const auto it = m_staff.find(ledgerNo);
        if (it != m_staff.end()) {
            group.Auctioneers = it->second.auctioneers;
            group.Recorders = it->second.recorders;
        }
    }
    if (ledgerNo.size() == 12) {
        const auto it = m_ledgerRemarks.find(ledgerNo);
        if (it != m_ledgerRemarks.end())
            group.Remarks = it->second;
    } else {
        const auto it = m_sheetRemarks.find(sheetNo);
        if (it != m_sheetRemarks.end())
            group.Remarks << it->second;
    }
}

void LoadAuctioneers(vln::db::Database& db, const QString& workDate, const QString& ledgerNo, TAUCTIONEERS& auctioneers,
                     TAUCTIONEERS& recorders)
{
    TReportRow row;
    row.MNGNO = ledgerNo;
    THeaderSum g;
    TVoucherLists(db, workDate, {row}).load(ledgerNo, QString(), g);
    auctioneers = g.Auctioneers;
    recorders = g.Recorders;
}

void LoadSheetRemarks(vln::db::Database& db, const QString& workDate, const QString& ledgerNo, QStringList& remarks,
                      const QString& sheetNo)
{
    TReportRow row;
    row.MNGNO = ledgerNo;
    row.SHEET = sheetNo;
    THeaderSum g;
    TVoucherLists(db, workDate, {row}).load(ledgerNo, sheetNo, g);
    remarks = g.Remarks;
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

std::vector<THeaderSum> BuildVoucherGroups(vln::db::Database& db, const QString& workDate, std::vector<TReportRow>& rows)
{
    std::optional<TVoucherLists> lists;
    vln::db::readReconnecting(db, [&] { lists.emplace(db, workDate, rows); });
    return BuildVoucherGroups(rows, [&](const TReportRow& row, THeaderSum& g) { lists->load(row.MNGNO, row.SHEET, g); });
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
