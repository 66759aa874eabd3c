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
