#include "receiving/sheet/SheetLineRows.h"

#include "common/ProducerName.h"
#include "db/ColumnList.h"
#include "db/Query.h"

using vln::db::Column;
using vln::db::ColumnList;
using vln::db::Query;

namespace {

std::vector<Column> concat(std::initializer_list<std::vector<Column>> parts)
{
    std::vector<Column> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The goods columns that the sheet line and the arrival line share.
const std::vector<Column> kGoods = {
    {"PROD_NM", ":PROD_NM"}, {"GOOD_S", ":GOOD_S"}, {"SPEC_CD", ":SPEC_CD"},
    {"PACG_CD", ":PACG_CD"}, {"SIZE_CD", ":SIZE_CD"}, {"QUAL_CD", ":QUAL_CD"},
    {"PROD_PLACE", ":PROD_PLACE"}, {"PACK_CD", "NULL"}, {"YN_TESTI", "'N'"},
    {"YN_PALLET", "'N'"}, {"WEIGHT", ":WEIGHT"}, {"CART", ":CART"}};

const ColumnList& sheetLine()
{
    static const ColumnList line(
        QStringLiteral("SBBSHETT"),
        concat({{{"SHEET_NO", ":SHEET_NO", Column::Key},
                 {"SEQ", "0", Column::Key},
                 {"ORDER_SEQ", ":ORDER_SEQ", Column::Key}},
                kGoods,
                {{"CONTR_PR", "0"}, {"SA_AMT", "0"}, {"DSTR_AMT", ":DSTR_AMT"}, {"TR_AMT", "0"},
                 {"UNLOAD_AMT", ":UNLOAD_AMT"}, {"COMP_AMT", "0"}, {"ETC_DED", "0"},
                 // The item's own fee rate, else the sheet's.
                 {"TR_RATE", "COALESCE((SELECT MAX(g.GOOD_RATE) FROM SAAGOOST g "
                             "WHERE g.GOOD_S = :RATE_GOOD AND g.GOOD_RATE > 0), :DEF_RATE)"},
                 {"TRUST_AMT", "0"}, {"BRO_CD", "NULL"}, {"DS_HOLD", "NULL"}, {"DT_SALE", ":DT_SALE"},
                 {"DS_AUCT", ":DS_AUCT"}, {"DS_SEND", ":DS_SEND"}, {"KYU_CHECK", ":KYU_CHECK"},
                 {"CHULHAJA_ID", ":CHULHAJA_ID"}}}));
    return line;
}

const ColumnList& saleFlag()
{
    static const ColumnList flag(QStringLiteral("SBBSALEFLAG"), {{"SHEET_NO", ":SHEET_NO", Column::Key},
                                                                  {"ORDER_SEQ", ":ORDER_SEQ", Column::Key},
                                                                  {"SECT", ":SECT"},
                                                                  {"NOTS", "'0'"}});
    return flag;
}

const ColumnList& arrivalLine()
{
    static const ColumnList line(QStringLiteral("SBBINWTT"),
                                 concat({{{"PLACE_CD", ":PLACE_CD", Column::Key},
                                          {"DT_IN_WARE", ":DT_IN_WARE", Column::Key},
                                          {"IN_WARE_NO", ":IN_WARE_NO", Column::Key},
                                          {"SEQ", ":SEQ", Column::Key}},
                                         kGoods}));
    return line;
}

void bindGoods(Query& q, const TRecBuff& l, const QString& producer, const QString& i)
{
    q.bindText(QStringLiteral(":PROD_NM") + i, producer)
        .bindText(QStringLiteral(":GOOD_S") + i, l.ItemCode)
        .bindText(QStringLiteral(":SPEC_CD") + i, l.UnitCode)
        .bindText(QStringLiteral(":PACG_CD") + i, l.PackageCode)
        .bindText(QStringLiteral(":SIZE_CD") + i, l.SizeCode)
        .bindText(QStringLiteral(":QUAL_CD") + i, l.QualityCode)
        .bindText(QStringLiteral(":PROD_PLACE") + i, l.ProdPlaceCode)
        .bindDouble(QStringLiteral(":WEIGHT") + i, l.Weight.value())
        .bindInt(QStringLiteral(":CART") + i, l.Quantity);
}

} // namespace

TSheetLineRows::TSheetLineRows(vln::db::Database& db, TStatementStep step)
    : m_db(db), m_step(std::move(step))
{
}

void TSheetLineRows::step(const QString& table) const
{
    if (m_step)
        m_step(table);
}

void TSheetLineRows::Write(const TSheetWrite& s, const std::vector<TRecBuff>& lines,
                           const std::vector<TLineWrite>& writes, bool update)
{
    const int k = int(writes.size());
    if (k == 0)
        return;
    auto statement = [&](const ColumnList& c) { return update ? c.upsertRows(k) : c.insertRows(k); };
    Query line(m_db, statement(sheetLine()));
    Query flag(m_db, statement(saleFlag()));
    Query arrival(m_db, statement(arrivalLine()));
    const QString producer = StoredProducerName(s.h.producerName);
    const TArrivalKey key = s.arrival();
    for (int j = 0; j < k; ++j) {
        const TLineWrite& w = writes[size_t(j)];
        const TRecBuff& l = lines[size_t(w.row)];
        const QString i = QStringLiteral("_%1").arg(j);
        line.bindText(QStringLiteral(":SHEET_NO") + i, s.sheetNo)
            .bindInt(QStringLiteral(":ORDER_SEQ") + i, w.n)
            .bindInt(QStringLiteral(":DSTR_AMT") + i, l.Freight)
            .bindInt(QStringLiteral(":UNLOAD_AMT") + i, l.UnloadingFee)
            .bindText(QStringLiteral(":RATE_GOOD") + i, l.ItemCode)
            .bindDouble(QStringLiteral(":DEF_RATE") + i, s.h.feeRate)
            .bindDate(QStringLiteral(":DT_SALE") + i, s.sheetNo.left(8))
            .bindText(QStringLiteral(":DS_AUCT") + i, QStringLiteral("1"))
            .bindText(QStringLiteral(":DS_SEND") + i, s.h.payCode)
            .bindText(QStringLiteral(":KYU_CHECK") + i, l.Standard ? QStringLiteral("1") : QStringLiteral("0"))
            .bindText(QStringLiteral(":CHULHAJA_ID") + i,
                      l.DeclarationNo.isEmpty() ? QStringLiteral("0") : l.DeclarationNo);
        bindGoods(line, l, producer, i);
        flag.bindText(QStringLiteral(":SHEET_NO") + i, s.sheetNo)
            .bindInt(QStringLiteral(":ORDER_SEQ") + i, w.n)
            .bindText(QStringLiteral(":SECT") + i, s.h.sector.trimmed());
        arrival.bindText(QStringLiteral(":PLACE_CD") + i, key.placeCd)
            .bindDate(QStringLiteral(":DT_IN_WARE") + i, key.date)
            .bindInt(QStringLiteral(":IN_WARE_NO") + i, key.inWareNo)
            .bindInt(QStringLiteral(":SEQ") + i, w.n);
        bindGoods(arrival, l, producer, i);
    }
    step(QStringLiteral("SBBSHETT"));
    line.exec();
    step(QStringLiteral("SBBSALEFLAG"));
    flag.exec();
    step(QStringLiteral("SBBINWTT"));
    arrival.exec();
}

bool TSheetLineRows::IsStored(const QString& sheetNo, int orderSeq)
{
    step(QStringLiteral("SBBSHETT"));
    Query q(m_db, QStringLiteral("SELECT COUNT(*) FROM SBBSHETT T WHERE T.SHEET_NO = :SHEET_NO AND T.SEQ = 0 "
                                 "AND T.ORDER_SEQ = :ORDER_SEQ"));
    q.bindText(QStringLiteral(":SHEET_NO"), sheetNo).bindInt(QStringLiteral(":ORDER_SEQ"), orderSeq);
    return q.scalar().toLongLong() > 0;
}

void TSheetLineRows::Delete(const QString& sheetNo, const TArrivalKey& arrival, int orderSeq)
{
    const bool one = orderSeq > 0;
    step(QStringLiteral("SBBINWTT"));
    Query a(m_db, QStringLiteral("DELETE FROM SBBINWTT WHERE PLACE_CD = :PLACE_CD AND DT_IN_WARE = :DT_IN_WARE "
                                 "AND IN_WARE_NO = :IN_WARE_NO") +
                      (one ? QStringLiteral(" AND SEQ = :ORDER_SEQ") : QString()));
    a.bindText(QStringLiteral(":PLACE_CD"), arrival.placeCd)
        .bindDate(QStringLiteral(":DT_IN_WARE"), arrival.date)
        .bindInt(QStringLiteral(":IN_WARE_NO"), arrival.inWareNo);
    if (one)
        a.bindInt(QStringLiteral(":ORDER_SEQ"), orderSeq);
    a.exec();
    const QString lineCond = one ? QStringLiteral(" AND ORDER_SEQ = :ORDER_SEQ") : QString();
    for (const char* table : {"SBBSALEFLAG", "SBBSHETT"}) {
        step(QString::fromLatin1(table));
        Query q(m_db, QStringLiteral("DELETE FROM %1 WHERE SHEET_NO = :SHEET_NO").arg(QLatin1String(table)) + lineCond);
        q.bindText(QStringLiteral(":SHEET_NO"), sheetNo);
        if (one)
            q.bindInt(QStringLiteral(":ORDER_SEQ"), orderSeq);
        q.exec();
    }
}
