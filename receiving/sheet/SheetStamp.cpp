#include "receiving/sheet/SheetStamp.h"

#include "db/Database.h"
#include "db/Query.h"

#include <QCryptographicHash>

using vln::db::Query;

namespace {

void addValue(QCryptographicHash& hash, const Query& q, int c)
{
    // NULL apart from an empty text; a separator no value holds.
    hash.addData(q.value(c).isNull() ? QByteArrayView("\x01") : QByteArrayView(q.text(c).toUtf8()));
    hash.addData(QByteArrayView("\x1f"));
}

} // namespace

TSheetStampRead ReadSheetStamp(vln::db::Database& db, const QString& sheetNo, bool lock)
{
    // One row per current line, or one row without a line for a sheet that
    // has none.
    static const QString select = QStringLiteral(
        "SELECT h.SHIP_NO, h.IN_WARE_NO, h.ETC_DED, h.CAR_NO, h.UPT_CNT, h.DS_AUCT, "
        "t.ORDER_SEQ, t.PROD_NM, t.GOOD_S, t.SPEC_CD, t.PACG_CD, t.SIZE_CD, t.QUAL_CD, "
        "t.PROD_PLACE, t.WEIGHT, t.CART, t.DSTR_AMT, t.UNLOAD_AMT, t.TR_RATE, t.DS_SEND, t.KYU_CHECK, "
        "t.CHULHAJA_ID, f.SECT, f.NOTS "
        "FROM SBBSHEET h LEFT JOIN SBBSHETT t ON t.SHEET_NO = h.SHEET_NO AND t.SEQ = COALESCE(h.UPT_CNT, 0) "
        "LEFT JOIN SBBSALEFLAG f ON f.SHEET_NO = t.SHEET_NO AND f.ORDER_SEQ = t.ORDER_SEQ "
        "WHERE h.SHEET_NO = :SHEET_NO ORDER BY t.ORDER_SEQ");
    constexpr int headerColumns = 6, columns = 24, orderSeq = 6, nots = 23;
    if (lock && db.backend() == vln::db::Backend::PostgreSQL) {
        // The lock first, on its own: a statement that waited for the lock
        // still reads the other rows as they were when it began, so the
        // stamp is read by a statement begun after the lock was granted.
        Query l(db, QStringLiteral("SELECT h.SHEET_NO FROM SBBSHEET h WHERE h.SHEET_NO = :SHEET_NO FOR UPDATE"));
        l.bindText(QStringLiteral(":SHEET_NO"), sheetNo.trimmed());
        l.exec();
    }
    Query q(db, select);
    q.bindText(QStringLiteral(":SHEET_NO"), sheetNo.trimmed());
    q.exec();
    TSheetStampRead r;
    while (q.next()) {
        if (r.stamp.header.isEmpty()) {
            QCryptographicHash hash(QCryptographicHash::Sha256);
            for (int c = 0; c < headerColumns; ++c)
                addValue(hash, q, c);
            r.stamp.header = hash.result().toHex();
            r.uptCnt = int(q.integer(4));
        }
        if (q.value(orderSeq).isNull())
            continue;
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (int c = orderSeq; c < columns; ++c)
            addValue(hash, q, c);
        r.stamp.lines[int(q.integer(orderSeq))] = hash.result().toHex();
        const QString flag = q.text(nots).trimmed();
        if (!flag.isEmpty() && flag != QLatin1String("0"))
            ++r.auctionedLines;
    }
    return r;
}

void WriteTotalsFromLines(vln::db::Database& db, const QString& sheetNo, const QString& regSabun,
                          const std::function<void(const QString& table)>& step)
{
    const QString s = sheetNo.trimmed();
    step(QStringLiteral("SBBSHETT"));
    Query sum(db, QStringLiteral("SELECT COALESCE(SUM(t.CART), 0), COALESCE(SUM(t.UNLOAD_AMT), 0), "
                                 "COALESCE(SUM(t.DSTR_AMT), 0), h.PLACE_CD, h.DT_IN_WARE, h.IN_WARE_NO FROM SBBSHEET h "
                                 "LEFT JOIN SBBSHETT t ON t.SHEET_NO = h.SHEET_NO AND t.SEQ = 0 "
                                 "WHERE h.SHEET_NO = :SHEET_NO GROUP BY h.PLACE_CD, h.DT_IN_WARE, h.IN_WARE_NO"));
    sum.bindText(QStringLiteral(":SHEET_NO"), s);
    sum.exec();
    if (!sum.next())
        return;
    const double qty = sum.number(0), unload = sum.number(1), freight = sum.number(2);
    const QString placeCd = sum.text(3), date = sum.date(4);
    const qint64 inWareNo = sum.integer(5);
    sum.finish();
    step(QStringLiteral("SBBSHEET"));
    Query h(db, QStringLiteral("UPDATE SBBSHEET SET TOT_IN_QTY = :QTY, TOT_UNLOAD_AMT = :UNLOAD, "
                               "TOT_DSTR_AMT = :FREIGHT WHERE SHEET_NO = :SHEET_NO"));
    h.bindDouble(QStringLiteral(":QTY"), qty)
        .bindDouble(QStringLiteral(":UNLOAD"), unload)
        .bindDouble(QStringLiteral(":FREIGHT"), freight)
        .bindText(QStringLiteral(":SHEET_NO"), s);
    h.exec();
    step(QStringLiteral("SBBINWAT"));
    Query a(db, QStringLiteral("UPDATE SBBINWAT SET TOT_IN_QTY = :QTY, DSTR_AMT = :FREIGHT WHERE "
                               "PLACE_CD = :PLACE_CD AND DT_IN_WARE = :DT_IN_WARE AND IN_WARE_NO = :IN_WARE_NO"));
    a.bindDouble(QStringLiteral(":QTY"), qty)
        .bindDouble(QStringLiteral(":FREIGHT"), freight)
        .bindText(QStringLiteral(":PLACE_CD"), placeCd)
        .bindDate(QStringLiteral(":DT_IN_WARE"), date)
        .bindInt(QStringLiteral(":IN_WARE_NO"), inWareNo);
    a.exec();
    step(QStringLiteral("SHEET_GONGJE"));
    Query del(db, QStringLiteral("DELETE FROM SHEET_GONGJE WHERE SHEET_NO = :SHEET_NO"));
    del.bindText(QStringLiteral(":SHEET_NO"), s);
    del.exec();
    if (unload > 0 || freight > 0) {
        step(QStringLiteral("SHEET_GONGJE"));
        Query g(db, QStringLiteral(
            "INSERT INTO SHEET_GONGJE (SHEET_NO, UNL_VAL, FRE_VAL, ETC_VAL, UNL_IND, FRE_IND, ETC_IND, REG_USER) "
            "VALUES (:SHEET_NO, :UNL_VAL, :FRE_VAL, -1, -1, -1, -1, :REG_USER)"));
        g.bindText(QStringLiteral(":SHEET_NO"), s)
            .bindDouble(QStringLiteral(":UNL_VAL"), unload > 0 ? unload : -1)
            .bindDouble(QStringLiteral(":FRE_VAL"), freight > 0 ? freight : -1)
            .bindText(QStringLiteral(":REG_USER"), regSabun);
        g.exec();
    }
}
