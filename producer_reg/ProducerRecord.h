// One producer (a row of SAASHITT) as texts, and the column tables that the
// list, the export and the import share.
#pragma once
#include <QString>

#include <array>
#include <functional>
#include <vector>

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

// The producer row's write statements: every column from PROD_CD to
// REG_SABUN, each bound as ":<column>"; the update keyed by :PROD_CD.
QString ProducerInsertSql();
QString ProducerUpdateSql();

struct TProducer {
    std::array<QString, kProdColumnCount> v;
    QString& operator[](int column) { return v[size_t(column)]; }
    const QString& operator[](int column) const { return v[size_t(column)]; }
};

// What the producer list of the window shows (ProducerListModel.h).
struct TProducerView {
    enum class Order { ByCode, ByNameAsc, ByNameDesc };
    QString shipCd;          // empty: every shipper
    Order order = Order::ByCode;
    int filterColumn = -1;   // a grid column; -1: no filter
    QString filterValue;     // the column equals it or is LIKE '%value%'
};

// Where the rows come from (the data module). Database errors throw.
class TProducerSource {
public:
    virtual ~TProducerSource() = default;
    // The rows of the view.
    virtual int CountProducers(const TProducerView& view) = 0;
    // At most `limit` rows from the `offset`-th on, in the view's order; with
    // fromEnd the offset counts back from the view's last row (the rows still
    // in the view's order), so that the end of a long list is read as fast as
    // its start. total, when given, receives the view's row count, read with
    // the rows (0 when there are none).
    virtual std::vector<TProducer> LoadProducerPage(const TProducerView& view, int offset, int limit,
                                                    bool fromEnd = false, int* total = nullptr) = 0;
    // At most `limit` rows of the view right after (or, with before, right
    // before) the key row in the view's order, in the view's order: a page
    // read by the key of its neighbour page costs the same wherever it lies.
    virtual std::vector<TProducer> LoadProducersBeside(const TProducerView& view, const TProducer& key, bool before,
                                                       int limit) = 0;
    // Every row of the view, in its order, by one statement: one consistent
    // state of the table, however other desks change it meanwhile. `row` is
    // called for each row as it is read; no other statement may run on the
    // source until this returns.
    // The row is the callee's to take from.
    virtual void ReadProducers(const TProducerView& view, const std::function<void(TProducer&)>& row) = 0;
    // The row of the producer code (compared without regard to case) in the
    // view, -1 when the view does not hold it.
    virtual int ProducerPosition(const TProducerView& view, const QString& code) = 0;
};
