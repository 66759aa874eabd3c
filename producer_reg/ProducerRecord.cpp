/*
 * Holds the SAASHITT column names and list titles by column number, and builds the producer insert
 * and update statements from those names, every column up to the registering clerk bound as
 * ":<column>" and the code as key.
 */
#include "producer_reg/ProducerRecord.h"

#include "db/ColumnList.h"


namespace {

// Indexed by TProdColumn, so the names must stay in the enum's order.
const char* const kNames[kProdColumnCount] = {
    "PROD_CD", "PROD_NM", "SHIP_CD", "SHIP_NM", "CHULHAJA_ID", "ID_NO",
    "TEL1", "TEL2", "TEL3", "FAX", "ZIPCODE", "ADDR1", "ADDR2", "ADDR3",
    "BANK1", "ACCOUNT_CD1", "ACCOUNT_NM1", "BANK2", "ACCOUNT_CD2", "ACCOUNT_NM2",
    "BANK3", "ACCOUNT_CD3", "ACCOUNT_NM3", "BANK4", "ACCOUNT_CD4", "ACCOUNT_NM4",
    "ACCOUNT_YN", "JANGRYU_YN", "UNLOAD_YN", "BIGO",
    "DT_REG", "REG_SABUN", "DT_DEL"};

const char* const kCaptions[kGridColumnCount] = {
    "생산자코드", "생산자명", "출하처코드", "출하처명", "출하자신고번호", "실명번호",
    "전화번호", "핸드폰1", "핸드폰2", "FAX", "우편번호", "주소1", "주소2", "주소3",
    "은행코드1", "계좌번호1", "예금주1", "은행코드2", "계좌번호2", "예금주2",
    "은행코드3", "계좌번호3", "예금주3", "은행코드4", "계좌번호4", "예금주4",
    "송금유무", "장려금지급유무", "하역비지급유무", "비고"};

} // namespace

QString ProdColumnName(int column)
{
    // The column is not checked; it must lie below kProdColumnCount.
    return QString::fromLatin1(kNames[column]);
}

QString ProdColumnCaption(int column)
{
    return QString::fromUtf8(kCaptions[column]);
}

namespace {

// The producer's row: every column up to the registering clerk, the code its key.
const vln::db::ColumnList& producerRow()
{
    // Built once, on the first call, and shared by the insert and the update.
    static const vln::db::ColumnList row = [] {
        std::vector<vln::db::Column> columns;
        // Stops at PC_REG_SABUN, so DT_DEL is never written by these statements.
        for (int c = 0; c <= PC_REG_SABUN; ++c) {
            vln::db::Column column(kNames[c], "", c == PC_PROD_CD ? vln::db::Column::Key : vln::db::Column::Value);
            // For example, PROD_NM is bound as ":PROD_NM".
            column.value = QLatin1Char(':') + column.name;
            columns.push_back(column);
        }
        return vln::db::ColumnList(QStringLiteral("SAASHITT"), std::move(columns));
    }();
    return row;
}

} // namespace

QString ProducerInsertSql()
{
    return producerRow().insert();
}

QString ProducerUpdateSql()
{
    return producerRow().update();
}
