#include "voucher_print/VoucherQuery.h"

#include "voucher_print/LedgerNumbers.h"

#include "db/Database.h"
#include "db/Query.h"

using vln::db::Query;

namespace {

bool numbered(int job)
{
    return job == 0 || job == 1 || job == 3;
}

// The name tables. A line keeps its row when a code has no name, also the
// package code.
const QString kNameJoins = QStringLiteral(
    " LEFT JOIN SAASHIPT B ON A.PLCE = B.SHIP_CD"
    " LEFT JOIN SAAGOOST C ON A.GNO = C.GOOD_S"
    " LEFT JOIN SAASPECT D ON A.PCKCD = D.SPEC_CD"
    " LEFT JOIN SAASIZET F ON A.SZCD = F.SIZE_CD"
    " LEFT JOIN SAAQUALT G ON A.QUCD = G.QUAL_CD"
    " LEFT JOIN SAAPACGT E ON A.PACG = E.PACG_CD");

const QString kOuterColumns = QStringLiteral(
    "SELECT A.NNO, B.SHIP_NM, A.PLCE, A.CNO,"
    " GET_CHULHAJA_ID(A.PLCE, A.CNO, A.CHULHAJA_ID, A.SHEET) AS CHULHAJA_ID,"
    " C.GOOD_S_NM1, A.WIT, D.SPEC_NM, E.PACG_NM, F.SIZE_NM, A.QTY, A.PRC, A.AMT, A.BRO_CD, A.UAMT,"
    " A.SECT, A.SHEET, G.QUAL_NM, A.DSTR_AMT");

const QString kLineSums = QStringLiteral(
    " MAX(C.PROD_NM) CNO, MAX(C.GOOD_S) GNO, MAX(C.WEIGHT) WIT, MAX(C.SPEC_CD) PCKCD, MAX(C.SIZE_CD) SZCD,"
    " MAX(C.QUAL_CD) QUCD, SUM(C.CART) QTY, SUM(C.CONTR_PR) PRC, SUM(C.SA_AMT) AMT, MAX(C.BRO_CD) BRO_CD,"
    " SUM(C.UNLOAD_AMT) UAMT, MAX(C.PACG_CD) PACG, MAX(C.SHEET_NO) SHEET, SUM(C.DSTR_AMT) DSTR_AMT,"
    " NVL(MAX(C.CHULHAJA_ID), '0') CHULHAJA_ID");

// The lines joined to their names, in voucher order.
QString withNames(const QString& lines)
{
    return lines + kNameJoins + QStringLiteral(" ORDER BY A.NNO, A.PLCE, A.SHEET, A.SEQ, A.ORDER_SEQ");
}

QString numberedSql(const TReportFilter& f)
{
    const bool fixed = f.job == 3;
    QString s = kOuterColumns + QStringLiteral(" FROM (SELECT A.NEWSHEET_NO NNO, A.PROD_PLACE PLCE,") + kLineSums;
    s += fixed ? QStringLiteral(", ' 9' SECT") : QStringLiteral(", MAX(D.SECT) SECT");
    s += QStringLiteral(", A.SEQ, A.ORDER_SEQ FROM SBJANGNM A, SBBSHEET B, SBBSHETT C");
    if (!fixed)
        s += QStringLiteral(", SBBSALEFLAG D");
    // The market's ledger numbers: 12-digit texts beginning with its digit.
    s += QStringLiteral(
        " WHERE A.NDATE = :NDATE AND SUBSTR(A.NEWSHEET_NO, 1, 1) = :PLACE"
        " AND A.SHEET_NO = B.SHEET_NO AND B.SHEET_NO = C.SHEET_NO AND B.UPT_CNT = C.SEQ"
        " AND B.PLACE_CD = :PLACE_CD AND A.SHEET_NO = C.SHEET_NO AND A.SEQ = C.SEQ AND A.ORDER_SEQ = C.ORDER_SEQ");
    if (!fixed)
        s += QStringLiteral(" AND NVL(B.DS_AUCT, '0') <> '2' AND C.SHEET_NO = D.SHEET_NO AND C.ORDER_SEQ = D.ORDER_SEQ");
    if (!f.firstSheet.isEmpty() || !f.lastSheet.isEmpty()) {
        s += QStringLiteral(" AND A.NEWSHEET_NO IN (SELECT DISTINCT T.NEWSHEET_NO FROM SBJANGNM T WHERE T.NDATE = :TDATE");
        if (!f.firstSheet.isEmpty())
            s += QStringLiteral(" AND T.SHEET_NO >= :FIRST_SHEET");
        if (!f.lastSheet.isEmpty())
            s += QStringLiteral(" AND T.SHEET_NO <= :LAST_SHEET");
        s += QLatin1Char(')');
    } else if (!f.sheetList.isEmpty()) {
        s += QStringLiteral(" AND A.NEWSHEET_NO IN (SELECT DISTINCT T.NEWSHEET_NO FROM SBJANGNM T WHERE T.NDATE = :TDATE"
                            " AND T.SHEET_NO IN (");
        for (int i = 0; i < f.sheetList.size(); ++i)
            s += (i ? QStringLiteral(", :S") : QStringLiteral(":S")) + QString::number(i);
        s += QStringLiteral("))");
    }
    if (f.job == 0)
        s += QStringLiteral(" AND D.NOTS = '0'");
    else if (f.job == 1)
        s += QStringLiteral(" AND (CASE WHEN C.TRUST_AMT IS NULL THEN D.NOTS WHEN D.NOTS = '4' THEN '5' ELSE D.NOTS END)"
                            " IN ('1', '2', '5', '6')");
    else
        s += QStringLiteral(" AND B.DS_AUCT = '2'");
    if (!f.firstLedger.isEmpty())
        s += QStringLiteral(" AND A.NEWSHEET_NO >= :FIRST_LEDGER");
    if (!f.lastLedger.isEmpty())
        s += QStringLiteral(" AND A.NEWSHEET_NO <= :LAST_LEDGER");
    if (!fixed && !f.sector.isEmpty())
        s += QStringLiteral(" AND D.SECT <= :SECT");
    return withNames(s + QStringLiteral(" GROUP BY A.NEWSHEET_NO, A.PROD_PLACE, A.SHEET_NO, A.SEQ, A.ORDER_SEQ) A"));
}

QString unnumberedSql(const TReportFilter& f)
{
    QString s = kOuterColumns + QStringLiteral(" FROM (SELECT :NNO NNO, B.SHIP_NO PLCE,") + kLineSums;
    s += QStringLiteral(", MAX(D.SECT) SECT, C.SEQ, C.ORDER_SEQ FROM SBBSHEET B, SBBSHETT C, SBBSALEFLAG D WHERE ")
        + UnnumberedLineCondition(QStringLiteral("C"));
    s += QStringLiteral(
        " AND C.DT_SALE = :DT_SALE AND B.PLACE_CD = :PLACE_CD AND B.SHEET_NO = C.SHEET_NO AND B.UPT_CNT = C.SEQ"
        " AND C.SHEET_NO = D.SHEET_NO AND C.ORDER_SEQ = D.ORDER_SEQ");
    if (!f.sector.isEmpty())
        s += QStringLiteral(" AND D.SECT <= :SECT");
    if (!f.firstSheet.isEmpty())
        s += QStringLiteral(" AND B.SHEET_NO >= :FIRST_SHEET");
    if (!f.lastSheet.isEmpty())
        s += QStringLiteral(" AND B.SHEET_NO <= :LAST_SHEET");
    return withNames(s + QStringLiteral(" GROUP BY B.SHIP_NO, C.SHEET_NO, C.SEQ, C.ORDER_SEQ) A"));
}

QString digitOf(const TReportFilter& f)
{
    return f.placeNo == 1 ? QStringLiteral("1") : QStringLiteral("2");
}

} // namespace

QString VoucherLabel(const QString& ledgerNo)
{
    return ledgerNo.left(1) + QStringLiteral(" - No. ") + QString::number(ledgerNo.mid(1, 11).toLongLong());
}

QString BuildReportSQL(const TReportFilter& f)
{
    if (numbered(f.job))
        return numberedSql(f);
    if (f.job == 2)
        return unnumberedSql(f);
    return {};
}

std::optional<std::vector<TReportRow>> OpenReportQuery(vln::db::Database& db, const TReportFilter& f)
{
    const QString sql = BuildReportSQL(f);
    if (sql.isEmpty())
        return std::nullopt;
    Query q(db, sql);
    q.bindText(QStringLiteral(":NDATE"), f.workDate).bindText(QStringLiteral(":PLACE_CD"), QStringLiteral("0") + f.placeCode);
    if (numbered(f.job)) {
        q.bindText(QStringLiteral(":PLACE"), f.placeCode);
        if (!f.firstSheet.isEmpty() || !f.lastSheet.isEmpty() || !f.sheetList.isEmpty())
            q.bindText(QStringLiteral(":TDATE"), f.workDate);
        if (f.firstSheet.isEmpty() && f.lastSheet.isEmpty())
            for (int i = 0; i < f.sheetList.size(); ++i)
                q.bindText(QStringLiteral(":S") + QString::number(i), f.sheetList[i]);
        if (!f.firstLedger.isEmpty())
            q.bindText(QStringLiteral(":FIRST_LEDGER"), f.firstLedger);
        if (!f.lastLedger.isEmpty())
            q.bindText(QStringLiteral(":LAST_LEDGER"), f.lastLedger);
        if (f.job != 3 && !f.sector.isEmpty())
            q.bindText(QStringLiteral(":SECT"), f.sector);
    } else {
        q.bindText(QStringLiteral(":NNO"), digitOf(f)).bindDate(QStringLiteral(":DT_SALE"), f.workDate);
        if (!f.sector.isEmpty())
            q.bindText(QStringLiteral(":SECT"), f.sector);
    }
    if (!f.firstSheet.isEmpty())
        q.bindText(QStringLiteral(":FIRST_SHEET"), f.firstSheet);
    if (!f.lastSheet.isEmpty())
        q.bindText(QStringLiteral(":LAST_SHEET"), f.lastSheet);
    q.exec();
    std::vector<TReportRow> rows;
    while (q.next()) {
        TReportRow r;
        const QString nno = q.text(0);
        if (numbered(f.job) && f.ledgerNumbers && !f.ledgerNumbers->contains(nno.trimmed()))
            continue;
        r.MNGNO = nno;
        r.SHIP_NM = q.text(1);
        r.PLCE = q.text(2);
        r.CNO = q.text(3);
        r.CHULHAJA_ID = q.text(4);
        r.GOOD_S_NM1 = q.text(5);
        r.WIT = q.number(6);
        r.SPEC_NM = q.text(7);
        r.PACG_NM = q.text(8);
        r.SIZE_NM = q.text(9);
        r.QTY = q.number(10);
        r.PRC = q.number(11);
        r.AMT = q.number(12);
        r.BRO_CD = q.text(13);
        r.UAMT = q.number(14);
        r.SECT = q.text(15);
        r.SHEET = q.text(16);
        r.QUAL_NM = q.text(17);
        r.DSTR_AMT = q.number(18);
        r.MNO = f.job == 2 ? nno + QLatin1Char('-') + r.SHEET.mid(8, 4) : VoucherLabel(nno);
        rows.push_back(std::move(r));
    }
    if (rows.empty())
        return std::nullopt;
    return rows;
}
