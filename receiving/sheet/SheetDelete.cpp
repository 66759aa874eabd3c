#include "receiving/sheet/SheetDelete.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "receiving/sheet/SheetStamp.h"
#include "receiving/datamodule/udmIpHa_p.h"
#include "platform/Utf8.h"

using vln::db::DbError;
using vln::db::Query;
using vln::db::Transaction;

namespace {

using vln::u;

// A refusal found inside the transaction.
struct Refusal {
    int code;
    QString text;
};

} // namespace

bool TSheetDelete::LineIsSaved(const QString& sheetNo, int orderSeq)
{
    Query q(m_dm.Db(), QStringLiteral("SELECT COUNT(*) FROM SBBSHETT WHERE SHEET_NO = :SHEET_NO AND ORDER_SEQ = :ORDER_SEQ"));
    q.bindText(QStringLiteral(":SHEET_NO"), sheetNo.trimmed()).bindInt(QStringLiteral(":ORDER_SEQ"), orderSeq);
    return q.scalar().toLongLong() > 0;
}

bool TSheetDelete::SheetIsSaved(const QString& sheetNo)
{
    Query q(m_dm.Db(), QStringLiteral("SELECT COUNT(*) FROM SBBSHEET WHERE SHEET_NO = :SHEET_NO"));
    q.bindText(QStringLiteral(":SHEET_NO"), sheetNo.trimmed());
    return q.scalar().toLongLong() > 0;
}

TDeleteOutcome TSheetDelete::DeleteLine(const QString& date, const QString& sheetNo, int orderSeq)
{
    return run(date, sheetNo, orderSeq);
}

TDeleteOutcome TSheetDelete::DeleteSheet(const QString& date, const QString& sheetNo)
{
    return run(date, sheetNo, 0);
}

void TSheetDelete::step(const QString& table)
{
    ++m_index;
    if (beforeStatement)
        beforeStatement(m_index, table);
}

TDeleteOutcome TSheetDelete::run(const QString& date, const QString& sheetNo, int orderSeq)
{
    TDeleteOutcome out;
    m_index = 0;
    const QString s = sheetNo.trimmed();
    const bool oneLine = orderSeq > 0;
    vln::db::Database& db = m_dm.Db();
    try {
        Transaction tx(db);
        auto exec = [&](Query& q, const QString& table) {
            step(table);
            q.exec();
        };
        auto bySheet = [&](const QString& sql, const QString& table) {
            Query q(db, sql);
            q.bindText(QStringLiteral(":SHEET_NO"), s);
            if (sql.contains(QLatin1String(":ORDER_SEQ")))
                q.bindInt(QStringLiteral(":ORDER_SEQ"), orderSeq);
            exec(q, table);
            return q.rowsAffected();
        };

        // Locks the header row against another desk's save or delete.
        if (bySheet(QStringLiteral("UPDATE SBBSHEET SET UPT_CNT = UPT_CNT WHERE SHEET_NO = :SHEET_NO"),
                    QStringLiteral("SBBSHEET")) < 1)
            throw Refusal{CM_NONE, QString()};
        step(QStringLiteral("SAACLOST"));
        const TCheckResult closed = m_dm.IsDayClosed(date, m_dm.PlaceCd());
        if (closed.failed())
            throw DbError(closed.Message);
        if (closed.yes())
            throw Refusal{CM_DAY_CLOSED, u("마감된 일자입니다.")};
        step(QStringLiteral("SBBSALEFLAG"));
        const TCheckResult auction = m_dm.IsAuctionStarted(s);
        if (auction.failed())
            throw DbError(auction.Message);
        Query rev(db, QStringLiteral("SELECT h.UPT_CNT, h.PLACE_CD, h.DT_IN_WARE, h.IN_WARE_NO FROM SBBSHEET h "
                                     "WHERE h.SHEET_NO = :SHEET_NO"));
        rev.bindText(QStringLiteral(":SHEET_NO"), s);
        exec(rev, QStringLiteral("SBBSHEET"));
        if (!rev.next())
            throw Refusal{CM_NONE, QString()};
        if (auction.yes() || rev.integer(0) > 0)
            throw Refusal{CM_AUCTION_STARTED, u("경매가 진행된 원장번호 입니다.")};
        const QString placeCd = rev.text(1);
        const QString inWareDate = rev.date(2);
        const qint64 inWareNo = rev.integer(3);
        rev.finish();
        step(QStringLiteral("SBBSHETT"));
        const bool current = ReadSheetStamp(db, s).stamp == loadedStamp;

        // Counts taken under the lock: this line, and the lines of the sheet.
        qint64 lines = 0;
        if (oneLine) {
            Query c(db, QStringLiteral("SELECT COUNT(*) AS CNT, SUM(CASE WHEN ORDER_SEQ = :ORDER_SEQ THEN 1 ELSE 0 END) "
                                       "AS HIT FROM SBBSHETT WHERE SHEET_NO = :SHEET_NO"));
            c.bindText(QStringLiteral(":SHEET_NO"), s).bindInt(QStringLiteral(":ORDER_SEQ"), orderSeq);
            exec(c, QStringLiteral("SBBSHETT"));
            c.next();
            lines = c.integer(0);
            if (c.integer(1) < 1)
                throw Refusal{CM_NONE, QString()};
        }
        const bool whole = !oneLine || lines <= 1;
        const QString lineCond = whole ? QString() : QStringLiteral(" AND ORDER_SEQ = :ORDER_SEQ");

        // The arrival lines of the deleted lines (the arrival row of the sheet's numbers).
        {
            Query q(db, QStringLiteral("DELETE FROM SBBINWTT WHERE PLACE_CD = :PLACE_CD AND DT_IN_WARE = :DT_IN_WARE "
                                       "AND IN_WARE_NO = :IN_WARE_NO") +
                            (whole ? QString() : QStringLiteral(" AND SEQ = :ORDER_SEQ")));
            q.bindText(QStringLiteral(":PLACE_CD"), placeCd)
                .bindDate(QStringLiteral(":DT_IN_WARE"), inWareDate)
                .bindInt(QStringLiteral(":IN_WARE_NO"), inWareNo);
            if (!whole)
                q.bindInt(QStringLiteral(":ORDER_SEQ"), orderSeq);
            exec(q, QStringLiteral("SBBINWTT"));
        }
        bySheet(QStringLiteral("DELETE FROM SBBSALEFLAG WHERE SHEET_NO = :SHEET_NO") + lineCond, QStringLiteral("SBBSALEFLAG"));
        bySheet(QStringLiteral("DELETE FROM SBBSHETT WHERE SHEET_NO = :SHEET_NO") + lineCond, QStringLiteral("SBBSHETT"));
        bySheet(QStringLiteral("DELETE FROM SHEET_GONGJE WHERE SHEET_NO = :SHEET_NO"), QStringLiteral("SHEET_GONGJE"));
        if (whole) {
            bySheet(QStringLiteral("DELETE FROM SBBSHEET WHERE SHEET_NO = :SHEET_NO"), QStringLiteral("SBBSHEET"));
        } else {
            // The header's totals follow the lines that remain.
            WriteTotalsFromLines(db, s, m_dm.RegSabun(), [&](const QString& table) { step(table); });
        }
        TSheetStamp after;
        if (!whole && current) {
            step(QStringLiteral("SBBSHETT"));
            after = ReadSheetStamp(db, s).stamp;
        }
        step(QStringLiteral("COMMIT"));
        tx.commit();
        out.stamp = after;
        m_dm.PendingInWareNo = 0;
        out.result = TCMResult{CM_OK, QString()};
        out.sheetDeleted = whole;
    } catch (const Refusal& r) {
        out.result = TCMResult{r.code, r.text};
    } catch (const std::exception& e) {
        out.result = TCMResult{CM_ERROR, udm::exceptionText(e)};
    }
    return out;
}
