#include "voucher_print/udmVLN501.h"

#include "voucher_print/LedgerNumbers.h"

#include "common/DbSettings.h"
#include "common/RecorderCheck.h"
#include "db/Query.h"
#include "db/SqlValues.h"
#include "platform/HostPaths.h"

using vln::db::Query;

TdmVLN501* dmVLN501 = nullptr;

TdmVLN501::TdmVLN501() : TdmVLN501(vln::gpIniPath(), vln::hostProgramDir()) {}

TdmVLN501::TdmVLN501(const QString& iniPath, const QString& programDir)
    : m_programDir(programDir),
      m_connName(vln::db::Database::uniqueConnectionName(QStringLiteral("dmVLN501")))
{
    ConnStr = ReadConnectionString(iniPath, &m_settingsError);
}

TdmVLN501::~TdmVLN501()
{
    m_db.close();
    PlaceCode.clear();
    ConnStr.clear();
}

bool TdmVLN501::ConnectDatabase(const QString& s)
{
    return ConnectLibraryDatabase(m_db, s, m_settingsError, m_connName, m_programDir);
}

vln::db::Database& TdmVLN501::Db()
{
    if (!m_db.isOpen())
        OpenSystemDatabase(m_db, ConnStr, m_settingsError, m_connName, m_programDir, TDbOpener::Library);
    return m_db;
}

bool TdmVLN501::HasSheetsWithoutRecorder(const QString& workDate, quint16 placeNo)
{
    bool found = false;
    vln::db::readReconnecting(Db(), [&] { found = QuerySheetsWithoutRecorder(m_db, workDate, placeNo).next(); });
    return found;
}

bool TdmVLN501::HasUnnumberedPreviousDay(const QString& workDate, quint16 placeNo)
{
    bool found = false;
    vln::db::readReconnecting(Db(), [&] { found = UnnumberedPreviousDay(workDate, placeNo); });
    return found;
}

bool TdmVLN501::UnnumberedPreviousDay(const QString& workDate, quint16 placeNo)
{
    Query day(m_db, QStringLiteral("SELECT TO_CHAR(MAX(T.DT_WORK), 'YYYYMMDD') AS DT_WORK FROM SAADATET T "
                                   "WHERE T.DT_WORK < :DT_WORK AND T.DS_DAY = 'N'"));
    day.bindDate(QStringLiteral(":DT_WORK"), workDate);
    const QString previous = day.scalar().toString().trimmed();
    day.finish();
    if (previous.isEmpty())
        return false;
    // The day's sheets of the market as one key range of (PLACE_CD, SHEET_NO):
    // the lines of "B.SHEET_NO LIKE 'day%' AND A.PLACE_CD = ...".
    Query q(m_db, QStringLiteral(
        "SELECT COUNT(*) AS CNT FROM SBBSHEET A "
        "INNER JOIN SBBSHETT B ON B.SHEET_NO = A.SHEET_NO AND B.SEQ = A.UPT_CNT "
        "LEFT OUTER JOIN SBJANGNM J ON J.SHEET_NO = B.SHEET_NO AND J.SEQ = B.SEQ AND J.ORDER_SEQ = B.ORDER_SEQ "
        "WHERE A.SHEET_NO >= :SHEET_FROM AND A.SHEET_NO < :SHEET_TO AND A.PLACE_CD = :PLACE_CD "
        "AND B.DS_AUCT IN ('1', '2') AND B.CONTR_PR > 0 AND B.BRO_CD IS NOT NULL AND J.SHEET_NO IS NULL"));
    q.bindText(QStringLiteral(":SHEET_FROM"), previous)
        .bindText(QStringLiteral(":SHEET_TO"), vln::db::prefixEnd(previous))
        .bindText(QStringLiteral(":PLACE_CD"), QStringLiteral("0") + QString::number(placeNo));
    return q.scalar().toLongLong() > 0;
}

QString TdmVLN501::GetNextLedgerNo()
{
    qint64 next = 0;
    vln::db::readReconnecting(Db(), [&] { next = NextLedgerNumber(m_db, PlaceNo, PlaceCode); });
    return LedgerText(next).mid(1);
}

void TdmVLN501::LoadModifiedSheets(const QString& workDate, const QString& prefix, QStringList& list)
{
    vln::db::readReconnecting(Db(), [&] { ModifiedSheets(workDate, prefix, list); });
}

void TdmVLN501::ModifiedSheets(const QString& workDate, const QString& prefix, QStringList& list)
{
    list.clear();
    // Corrected lines whose current version is in SBBSHETT (T1) or itself in
    // the history (T2), with a reason, a ledger-number row of the date for the
    // current line and the earlier version in the history.
    Query q(m_db, QStringLiteral(
        "SELECT DISTINCT W.SHEET_NO, S.SHIP_NM FROM ("
        " SELECT DISTINCT R.SHEET_NO, R.C_ORDER_SEQ AS ORDER_SEQ, M.SHIP_NO"
        " FROM SBJANGNM J, V_REAUCT_RELA_T1 R, SBBSHETT D, SBBSHETT_HIS H, SBBSHEET M"
        " WHERE R.CRT_TIME = H.CRT_TIME AND R.SHEET_NO = H.SHEET_NO AND R.O_ORDER_SEQ = H.ORDER_SEQ"
        " AND R.SHEET_NO = M.SHEET_NO AND R.SHEET_NO = D.SHEET_NO AND R.C_ORDER_SEQ = D.ORDER_SEQ"
        " AND R.J_SAUE > ' ' AND J.NDATE = :NDATE1 AND J.SHEET_NO = R.SHEET_NO AND J.ORDER_SEQ = R.C_ORDER_SEQ"
        " AND J.NEWSHEET_NO LIKE :PREFIX1"
        " UNION ALL"
        " SELECT DISTINCT R.SHEET_NO, R.C_ORDER_SEQ AS ORDER_SEQ, M.SHIP_NO"
        " FROM SBJANGNM J, V_REAUCT_RELA_T2 R, SBBSHETT_HIS D, SBBSHETT_HIS H, SBBSHEET M"
        " WHERE R.CRT_TIME = H.CRT_TIME AND R.SHEET_NO = H.SHEET_NO AND R.O_ORDER_SEQ = H.ORDER_SEQ"
        " AND R.SHEET_NO = M.SHEET_NO AND R.N_CRT_TIME = D.CRT_TIME AND R.SHEET_NO = D.SHEET_NO"
        " AND R.C_ORDER_SEQ = D.ORDER_SEQ"
        " AND R.J_SAUE > ' ' AND J.NDATE = :NDATE2 AND J.SHEET_NO = R.SHEET_NO AND J.ORDER_SEQ = R.C_ORDER_SEQ"
        " AND J.NEWSHEET_NO LIKE :PREFIX2"
        ") W, SAASHIPT S WHERE W.SHIP_NO = S.SHIP_CD ORDER BY 1"));
    q.bindText(QStringLiteral(":NDATE1"), workDate)
        .bindText(QStringLiteral(":PREFIX1"), prefix + QLatin1Char('%'))
        .bindText(QStringLiteral(":NDATE2"), workDate)
        .bindText(QStringLiteral(":PREFIX2"), prefix + QLatin1Char('%'));
    q.exec();
    while (q.next())
        list << QStringLiteral("%1 - %2").arg(q.text(0), q.text(1).trimmed());
}
