#include "receiving/sheet/SheetHeaderRows.h"

#include "db/SheetColumns.h"
#include "db/Query.h"

using vln::db::Column;
using vln::db::Query;

namespace {

void bindHeader(Query& q, const TSheetWrite& s)
{
    q.bindText(QStringLiteral(":SHEET_NO"), s.sheetNo)
        .bindText(QStringLiteral(":PLACE_CD"), s.placeCd)
        .bindDate(QStringLiteral(":DT_IN_WARE"), s.h.date)
        .bindInt(QStringLiteral(":IN_WARE_NO"), s.inWareNo)
        .bindText(QStringLiteral(":SHIP_NO"), s.h.shipCode.trimmed())
        .bindDouble(QStringLiteral(":TOT_IN_QTY"), s.h.totalQuantity)
        .bindDouble(QStringLiteral(":TOT_DSTR_AMT"), s.h.totalFreight)
        .bindDouble(QStringLiteral(":TOT_UNLOAD_AMT"), s.h.totalUnloading)
        .bindDouble(QStringLiteral(":ETC_DED"), s.h.otherDeduction)
        .bindText(QStringLiteral(":CAR_NO"), s.carNo())
        .bindText(QStringLiteral(":DS_AUCT"), QStringLiteral("1"))
        .bindText(QStringLiteral(":REG_SABUN"), s.regSabun);
}

} // namespace

QString TSheetWrite::carNo() const
{
    return h.carNo.trimmed().isEmpty() ? QStringLiteral("0000") : h.carNo;
}

TSheetHeaderRows::TSheetHeaderRows(vln::db::Database& db, TStatementStep step)
    : m_db(db), m_step(std::move(step))
{
}

void TSheetHeaderRows::step(const QString& table) const
{
    if (m_step)
        m_step(table);
}

bool TSheetHeaderRows::Insert(const TSheetWrite& s)
{
    step(QStringLiteral("SBBSHEET"));
    Query q(m_db, vln::db::sheetcolumns::sheetHeader().insert());
    bindHeader(q, s);
    q.exec();
    return q.rowsAffected() == 1;
}

bool TSheetHeaderRows::Update(const TSheetWrite& s)
{
    step(QStringLiteral("SBBSHEET"));
    Query q(m_db, vln::db::sheetcolumns::sheetHeader().update(QStringLiteral("UPT_CNT = 0 AND NOT EXISTS (SELECT 1 FROM SBBSALEFLAG f "
                                                    "WHERE f.SHEET_NO = :FLAG_SHEET AND f.NOTS <> '0')")));
    bindHeader(q, s);
    q.bindText(QStringLiteral(":FLAG_SHEET"), s.sheetNo);
    q.exec();
    return q.rowsAffected() == 1;
}

bool TSheetHeaderRows::Exists(const QString& sheetNo)
{
    Query q = bySheet(QStringLiteral("SBBSHEET"),
                      QStringLiteral("SELECT COUNT(*) FROM SBBSHEET WHERE SHEET_NO = :SHEET_NO"), sheetNo);
    return q.next() && q.integer(0) > 0;
}

void TSheetHeaderRows::SetTotals(const QString& sheetNo, double quantity, double unloading, double freight)
{
    step(QStringLiteral("SBBSHEET"));
    Query q(m_db, QStringLiteral("UPDATE SBBSHEET SET TOT_IN_QTY = :QTY, TOT_UNLOAD_AMT = :UNLOAD, "
                                 "TOT_DSTR_AMT = :FREIGHT WHERE SHEET_NO = :SHEET_NO"));
    q.bindDouble(QStringLiteral(":QTY"), quantity)
        .bindDouble(QStringLiteral(":UNLOAD"), unloading)
        .bindDouble(QStringLiteral(":FREIGHT"), freight)
        .bindText(QStringLiteral(":SHEET_NO"), sheetNo);
    q.exec();
}

bool TSheetHeaderRows::Lock(const QString& sheetNo)
{
    const Query q = bySheet(QStringLiteral("SBBSHEET"),
                            QStringLiteral("UPDATE SBBSHEET SET UPT_CNT = UPT_CNT WHERE SHEET_NO = :SHEET_NO"), sheetNo);
    return q.rowsAffected() >= 1;
}

void TSheetHeaderRows::Delete(const QString& sheetNo)
{
    bySheet(QStringLiteral("SBBSHEET"), QStringLiteral("DELETE FROM SBBSHEET WHERE SHEET_NO = :SHEET_NO"), sheetNo);
}

void TSheetHeaderRows::WriteDeduction(const QString& sheetNo, double unloading, double freight,
                                      const QString& regSabun, bool replace)
{
    if (replace)
        DeleteDeduction(sheetNo);
    if (unloading <= 0 && freight <= 0)
        return;
    step(QStringLiteral("SHEET_GONGJE"));
    Query q(m_db, QStringLiteral(
        "INSERT INTO SHEET_GONGJE (SHEET_NO, UNL_VAL, FRE_VAL, ETC_VAL, UNL_IND, FRE_IND, ETC_IND, REG_USER) "
        "VALUES (:SHEET_NO, :UNL_VAL, :FRE_VAL, -1, -1, -1, -1, :REG_USER)"));
    q.bindText(QStringLiteral(":SHEET_NO"), sheetNo)
        .bindDouble(QStringLiteral(":UNL_VAL"), unloading > 0 ? unloading : -1)
        .bindDouble(QStringLiteral(":FRE_VAL"), freight > 0 ? freight : -1)
        .bindText(QStringLiteral(":REG_USER"), regSabun);
    q.exec();
}

void TSheetHeaderRows::DeleteDeduction(const QString& sheetNo)
{
    bySheet(QStringLiteral("SHEET_GONGJE"), QStringLiteral("DELETE FROM SHEET_GONGJE WHERE SHEET_NO = :SHEET_NO"),
            sheetNo);
}

Query TSheetHeaderRows::bySheet(const QString& table, const QString& statement, const QString& sheetNo)
{
    step(table);
    Query q(m_db, statement);
    q.bindText(QStringLiteral(":SHEET_NO"), sheetNo);
    q.exec();
    return q;
}

void WriteTotalsFromLines(vln::db::Database& db, const QString& sheetNo, const QString& regSabun,
                          const TStatementStep& step)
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
    const TArrivalKey arrival{sum.text(3), sum.date(4), sum.integer(5)};
    sum.finish();
    TSheetHeaderRows header(db, step);
    header.SetTotals(s, qty, unload, freight);
    step(QStringLiteral("SBBINWAT"));
    TArrivalRows(db).SetTotals(arrival, qty, freight);
    header.WriteDeduction(s, unload, freight, regSabun, true);
}
