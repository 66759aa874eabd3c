#include "common/RecorderCheck.h"

#include "db/Database.h"
#include "db/SqlValues.h"

vln::db::Query QuerySheetsWithoutRecorder(vln::db::Database& db, const QString& sheetPrefix, int market)
{
    const bool everySheet = sheetPrefix.isEmpty();
    const bool everyMarket = market == 0;
    // CROSS JOIN keeps the sheets (A) the outer loop on SQLite, which would
    // otherwise read the range of the sheets' lines when no market narrows
    // it (PostgreSQL takes it as the inner join it is).
    vln::db::Query q(db, QStringLiteral("SELECT B.SHEET_NO, COUNT(*) AS CNT FROM SBBSHEET A CROSS JOIN SBBSHETT B "
                                        "WHERE B.SHEET_NO = A.SHEET_NO AND B.SEQ = A.UPT_CNT AND %1 AND %2 "
                                        "AND B.DS_AUCT IN ('1', '2') "
                                        "AND NOT EXISTS (SELECT 1 FROM SBBRCDER R WHERE R.SHEET_NO = A.SHEET_NO) "
                                        "GROUP BY B.SHEET_NO ORDER BY 1")
                             .arg(everySheet ? QStringLiteral("A.SHEET_NO IS NOT NULL")
                                             : QStringLiteral("A.SHEET_NO >= :SHEET_FROM AND A.SHEET_NO < :SHEET_TO"),
                                  everyMarket ? QStringLiteral("A.PLACE_CD IS NOT NULL")
                                              : QStringLiteral("A.PLACE_CD = :PLACE_CD")));
    if (!everySheet)
        q.bindText(QStringLiteral(":SHEET_FROM"), sheetPrefix)
            .bindText(QStringLiteral(":SHEET_TO"), vln::db::prefixEnd(sheetPrefix));
    if (!everyMarket)
        q.bindText(QStringLiteral(":PLACE_CD"), QStringLiteral("%1").arg(market, 2, 10, QLatin1Char('0')));
    q.exec();
    return q;
}
