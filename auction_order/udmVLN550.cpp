#include "auction_order/udmVLN550.h"

#include "common/DbSettings.h"
#include "common/FailureText.h"
#include "common/GpLib.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/Transaction.h"
#include "platform/HostPaths.h"

namespace {

// A sheet is listed once when one of its current lines (line revision = the
// sheet's revision count) is an auction line whose sale flag lies in the sector.
// Sheet numbers of the market and day run from date + market digit + "000" to
// date + "9999"; PLACE_CD keeps the other market's overflow numbers out.
const char* const kSheetListSql =
    "SELECT DISTINCT B.SHEET_NO, NVL(B.ACTN_ODR, B.IN_WARE_NO) AS ACTN_ODR, C.SHIP_NM"
    "  FROM (SELECT t.* FROM SBBSHEET t"
    "         WHERE t.SHEET_NO BETWEEN :SHEET_FROM AND :SHEET_TO"
    "           AND t.PLACE_CD = :PLACE_CD) B,"
    "       SBBSHETT A, SAASHIPT C, SBBSALEFLAG G"
    " WHERE A.SHEET_NO = B.SHEET_NO"
    "   AND A.SEQ = B.UPT_CNT"
    "   AND B.SHIP_NO = C.SHIP_CD"
    "   AND A.SHEET_NO = G.SHEET_NO"
    "   AND A.ORDER_SEQ = G.ORDER_SEQ"
    "   AND A.DS_AUCT = '1'"
    "   AND G.SECT = :SECT"
    " ORDER BY 2, 1";

// A sheet whose stored order (ACTN_ODR, or IN_WARE_NO when NULL) already is its
// new order is not written: a sheet that keeps its arrival position keeps NULL.
// The stored order is compared, not the order the list was loaded with, so
// that a save after another desk's save of the same sector stores this list's
// order whole instead of a mix of both.
const char* const kUpdateOrderSql =
    "UPDATE SBBSHEET SET ACTN_ODR = :ACTN_ODR"
    " WHERE SHEET_NO = :SHEET_NO AND COALESCE(ACTN_ODR, IN_WARE_NO, -1) <> :NEW_ORDER";
const char* const kResetOrderSql = "UPDATE SBBSHEET SET ACTN_ODR = NULL WHERE SHEET_NO = :SHEET_NO";

} // namespace

QString OrderSaveUnknownText(const QString& lost)
{
    return vln::outcomeUnknownText(QString::fromUtf8("경매순서 저장 결과를 확인하지 못했습니다."),
                                   QString::fromUtf8("저장하는 중에 서버와의 연결이 끊어져 경매순서가 저장되었는지 알 수 없습니다."),
                                   QString::fromUtf8("서버에 다시 연결되면 다시 조회하여 저장 여부를 확인하십시오."), lost);
}

TdmVLN550::TdmVLN550() : TdmVLN550(Options{}) {}

TdmVLN550::TdmVLN550(const Options& options)
    : m_programDir(options.programDir.isEmpty() ? vln::hostProgramDir() : options.programDir),
      m_connName(vln::db::Database::uniqueConnectionName(QStringLiteral("dmVLN550"))),
      m_commitCheckMs(options.commitCheckMs)
{
    // DataModuleCreate: the connection string is read once per call.
    ConnStr = ReadConnectionString(options.iniPath.isEmpty() ? vln::gpIniPath() : options.iniPath, &m_settingsError);
}

TdmVLN550::~TdmVLN550()
{
    // DataModuleDestroy: no query outlives its statement; the connection goes.
    RS_TEMP.clear();
    m_db.close();
}

bool TdmVLN550::ConnectDatabase()
{
    return ConnectLibraryDatabase(m_db, ConnStr, m_settingsError, m_connName, m_programDir);
}

bool TdmVLN550::OpenSheetList()
{
    RS_TEMP.clear();
    // A date that is no date would turn the number range into a prefix of
    // several days.
    if (WorkDate.size() != 8 || !IsValidYYYYMMDD(WorkDate))
        return false;
    if (!ConnectDatabase())
        return false;
    vln::db::Query q(m_db, QString::fromLatin1(kSheetListSql));
    q.bindText(QStringLiteral(":SHEET_FROM"), WorkDate + QString::number(PlaceNo) + QStringLiteral("000"))
        .bindText(QStringLiteral(":SHEET_TO"), WorkDate + QStringLiteral("9999"))
        .bindText(QStringLiteral(":PLACE_CD"), QStringLiteral("%1").arg(PlaceNo, 2, 10, QLatin1Char('0')))
        .bindText(QStringLiteral(":SECT"), SectorCode);
    q.exec();
    while (q.next())
        RS_TEMP.push_back(TSheetListRow{q.text(0), q.text(2), int(q.integer(1))});
    return !RS_TEMP.empty();
}

void TdmVLN550::step(TSaveStep s, int row) const
{
    if (m_saveHook)
        m_saveHook(s, row);
}

void TdmVLN550::SaveAuctionOrder(const std::vector<TSaveOrderRow>& rows, bool reset, TMyResult& r)
{
    r = TMyResult{};
    if (!ConnectDatabase())
        return;
    try {
        // The statement outlives the transaction: it is freed after the rollback.
        vln::db::Query update(m_db, QString::fromLatin1(reset ? kResetOrderSql : kUpdateOrderSql));
        step(TSaveStep::Begin, -1);
        vln::db::Transaction tx(m_db);
        for (size_t i = 0; i < rows.size(); ++i) {
            const TSaveOrderRow& row = rows[i];
            if (!reset && row.SheetNo.trimmed().isEmpty())
                continue; // the placeholder row of an empty list
            if (!reset)
                update.bindInt(QStringLiteral(":ACTN_ODR"), row.Order).bindInt(QStringLiteral(":NEW_ORDER"), row.Order);
            update.bindText(QStringLiteral(":SHEET_NO"), row.SheetNo.trimmed());
            step(TSaveStep::Update, int(i));
            update.exec();
        }
        step(TSaveStep::Commit, -1);
        try {
            tx.commit();
        } catch (const vln::db::CommitUnknown& e) {
            // The transaction's own identity tells, whatever another desk
            // wrote to the sheets since.
            switch (vln::db::settleCommit(m_db, e.mark(), m_commitCheckMs)) {
            case vln::db::CommitFate::Committed:
                break;
            case vln::db::CommitFate::NotCommitted:
                throw;
            case vln::db::CommitFate::Unknown:
                r.Unknown = true;
                r.Message = OrderSaveUnknownText(vln::db::errorText(e));
                return;
            }
        }
        r.Success = true;
    } catch (const std::exception& e) {
        // The guard has rolled back whatever the transaction wrote.
        r.Message = vln::db::errorText(e);
        if (r.Message.isEmpty())
            r.Message = QStringLiteral("database error");
    }
}
