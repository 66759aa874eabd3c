#include "db/SheetColumns.h"

namespace vln::db::sheetcolumns {

namespace {

std::vector<Column> concat(std::initializer_list<std::vector<Column>> parts)
{
    std::vector<Column> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The goods columns that the sheet line and the arrival line share.
std::vector<Column> goods()
{
    return {{"PROD_NM", ":PROD_NM"}, {"GOOD_S", ":GOOD_S"},     {"SPEC_CD", ":SPEC_CD"},
            {"PACG_CD", ":PACG_CD"}, {"SIZE_CD", ":SIZE_CD"},   {"QUAL_CD", ":QUAL_CD"},
            {"PROD_PLACE", ":PROD_PLACE"}, {"PACK_CD", "NULL"}, {"YN_TESTI", "'N'"},
            {"YN_PALLET", "'N'"},    {"WEIGHT", ":WEIGHT"},     {"CART", ":CART"}};
}

} // namespace

const ColumnList& sheetHeader()
{
    static const ColumnList row(
        QStringLiteral("SBBSHEET"),
        {{"SHEET_NO", ":SHEET_NO", Column::Key}, {"PLACE_CD", ":PLACE_CD"}, {"DT_IN_WARE", ":DT_IN_WARE"},
         {"IN_WARE_NO", ":IN_WARE_NO"}, {"SHIP_NO", ":SHIP_NO"}, {"TOT_IN_QTY", ":TOT_IN_QTY"},
         {"TOT_SA_QTY", "0"}, {"TOT_SA_AMT", "0"}, {"TOT_TR_AMT", "0"}, {"TOT_DSTR_AMT", ":TOT_DSTR_AMT"},
         {"TOT_UNLOAD_AMT", ":TOT_UNLOAD_AMT"}, {"TOT_COMP_AMT", "0"}, {"ETC_DED", ":ETC_DED"},
         {"CAR_NO", ":CAR_NO"}, {"DS_AUCT", ":DS_AUCT"}, {"DS_HOLD", "NULL"}, {"DS_EXCT", "NULL"},
         {"DS_EXG", "'Y'"}, {"UPT_CNT", "0", Column::InsertOnly}, {"DT_REG", "SYSDATE()"},
         {"REG_SABUN", ":REG_SABUN"}});
    return row;
}

const ColumnList& sheetLine()
{
    static const ColumnList line(
        QStringLiteral("SBBSHETT"),
        concat({{{"SHEET_NO", ":SHEET_NO", Column::Key},
                 {"SEQ", "0", Column::Key},
                 {"ORDER_SEQ", ":ORDER_SEQ", Column::Key}},
                goods(),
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

const ColumnList& arrival()
{
    static const ColumnList row(
        QStringLiteral("SBBINWAT"),
        {{"PLACE_CD", ":PLACE_CD", Column::Key}, {"DT_IN_WARE", ":DT_IN_WARE", Column::Key},
         {"IN_WARE_NO", ":IN_WARE_NO", Column::Key}, {"SHIP_CD", ":SHIP_CD"}, {"TOT_IN_QTY", ":TOT_IN_QTY"},
         {"CAR_NO", ":CAR_NO"}, {"DSTR_AMT", ":DSTR_AMT"}, {"DT_DSTR", ":DT_DSTR"}, {"REG_SABUN", ":REG_SABUN"}});
    return row;
}

const ColumnList& arrivalLine()
{
    static const ColumnList line(QStringLiteral("SBBINWTT"),
                                 concat({{{"PLACE_CD", ":PLACE_CD", Column::Key},
                                          {"DT_IN_WARE", ":DT_IN_WARE", Column::Key},
                                          {"IN_WARE_NO", ":IN_WARE_NO", Column::Key},
                                          {"SEQ", ":SEQ", Column::Key}},
                                         goods()}));
    return line;
}

} // namespace vln::db::sheetcolumns
