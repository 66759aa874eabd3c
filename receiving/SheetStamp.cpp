#include "receiving/SheetStamp.h"

#include "db/Database.h"
#include "db/Query.h"

#include <QCryptographicHash>

using vln::db::Query;

TSheetStampRead ReadSheetStamp(vln::db::Database& db, const QString& sheetNo, bool lock)
{
    // One row per current line, or one row without a line for a sheet that
    // has none; the order is fixed so that the same sheet gives the same stamp.
    static const QString select = QStringLiteral(
        "SELECT h.SHIP_NO, h.IN_WARE_NO, h.TOT_IN_QTY, h.TOT_DSTR_AMT, h.TOT_UNLOAD_AMT, h.ETC_DED, h.CAR_NO, "
        "h.UPT_CNT, h.DS_AUCT, t.ORDER_SEQ, t.PROD_NM, t.GOOD_S, t.SPEC_CD, t.PACG_CD, t.SIZE_CD, t.QUAL_CD, "
        "t.PROD_PLACE, t.WEIGHT, t.CART, t.DSTR_AMT, t.UNLOAD_AMT, t.TR_RATE, t.DS_SEND, t.KYU_CHECK, "
        "t.CHULHAJA_ID, f.SECT, f.NOTS "
        "FROM SBBSHEET h LEFT JOIN SBBSHETT t ON t.SHEET_NO = h.SHEET_NO AND t.SEQ = COALESCE(h.UPT_CNT, 0) "
        "LEFT JOIN SBBSALEFLAG f ON f.SHEET_NO = t.SHEET_NO AND f.ORDER_SEQ = t.ORDER_SEQ "
        "WHERE h.SHEET_NO = :SHEET_NO ORDER BY t.ORDER_SEQ");
    static const QString locked = select + QStringLiteral(" FOR UPDATE OF h");
    Query q(db, lock && db.backend() == vln::db::Backend::PostgreSQL ? locked : select);
    q.bindText(QStringLiteral(":SHEET_NO"), sheetNo.trimmed());
    q.exec();
    TSheetStampRead r;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    constexpr int columns = 27;
    bool any = false;
    while (q.next()) {
        any = true;
        for (int c = 0; c < columns; ++c) {
            // NULL apart from an empty text; a separator no value holds.
            const QVariant v = q.value(c);
            hash.addData(v.isNull() ? QByteArrayView("\x01") : QByteArrayView(q.text(c).toUtf8()));
            hash.addData(QByteArrayView("\x1f"));
        }
        hash.addData(QByteArrayView("\x1e"));
        r.uptCnt = int(q.integer(7));
        const QString nots = q.text(26).trimmed();
        if (!nots.isEmpty() && nots != QLatin1String("0"))
            ++r.auctionedLines;
    }
    if (any)
        r.stamp = hash.result().toHex();
    return r;
}
