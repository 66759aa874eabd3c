// One producer (a row of SAASHITT) as texts, and the column tables that the
// list, the export and the import share.
#pragma once
#include <QString>

#include <array>

// Columns of SAASHITT in the order of the producer list; the first
// kGridColumnCount are the list's (and the spreadsheet's) columns.
enum TProdColumn : int {
    PC_PROD_CD, PC_PROD_NM, PC_SHIP_CD, PC_SHIP_NM, PC_CHULHAJA_ID, PC_ID_NO,
    PC_TEL1, PC_TEL2, PC_TEL3, PC_FAX, PC_ZIPCODE, PC_ADDR1, PC_ADDR2, PC_ADDR3,
    PC_BANK1, PC_ACCOUNT_CD1, PC_ACCOUNT_NM1, PC_BANK2, PC_ACCOUNT_CD2, PC_ACCOUNT_NM2,
    PC_BANK3, PC_ACCOUNT_CD3, PC_ACCOUNT_NM3, PC_BANK4, PC_ACCOUNT_CD4, PC_ACCOUNT_NM4,
    PC_ACCOUNT_YN, PC_JANGRYU_YN, PC_UNLOAD_YN, PC_BIGO,
    PC_DT_REG, PC_REG_SABUN, PC_DT_DEL,
    kProdColumnCount
};
inline constexpr int kGridColumnCount = PC_BIGO + 1;

// Column name of SAASHITT ("PROD_CD", ...).
QString ProdColumnName(int column);
// Title of a list column ("생산자코드", ...); column < kGridColumnCount.
QString ProdColumnCaption(int column);
// Bank slot i (0 to 3): the columns of its bank code, account number and holder.
inline constexpr int BankColumn(int slot) { return PC_BANK1 + 3 * slot; }
inline constexpr int AccountCdColumn(int slot) { return PC_ACCOUNT_CD1 + 3 * slot; }
inline constexpr int AccountNmColumn(int slot) { return PC_ACCOUNT_NM1 + 3 * slot; }

struct TProducer {
    std::array<QString, kProdColumnCount> v;
    QString& operator[](int column) { return v[size_t(column)]; }
    const QString& operator[](int column) const { return v[size_t(column)]; }
};
