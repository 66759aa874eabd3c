/*
 * Fills a database with a few past business days of demo auction history, followed by the work
 * date's first, not yet auctioned arrivals. loadDemoHistory drives one HistoryWriter. It first
 * registers extra shippers and producers. Then, for each past day, it opens and closes the day,
 * writes every market's sheets in a rotated order with auction results, stores the next arrival
 * number and numbers the day's lines. Finally it reorders one sector's auction and writes the work
 * date's arrivals. HistoryWriter keeps only the database and a running ledger number per market,
 * so numberDay must see each market's dates in ascending order for its numbers to continue from
 * day to day.
 */
#include "db/DemoHistory.h"

#include "db/Database.h"
#include "db/Query.h"
#include "db/SheetColumns.h"

#include <QDate>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace vln::db {

namespace {

// Counts only written days: Sundays are skipped and do not count toward this total.
constexpr int kPastDays = 3;

// One line of a sheet template; cart and price are the base values that priceLines varies for the
// past days.
struct LineTpl {
    const char* item;
    double weight;
    const char* spec;
    const char* pacg;
    const char* size;
    const char* qual;
    int cart;
    int price;  // of one package at the auction
};

// A sheet as it usually arrives. Each market's sheets are picked by index, both by the day
// rotation and by firstArrivals.
struct SheetTpl {
    const char* ship;
    const char* prodCd;  // the producer whose name and declaration number go on the lines
    const char* sect;
    const char* carNo;
    // Charged once per sheet, on its first line only.
    int freight;
    const char* send;  // payment method "1".."6"
    std::vector<LineTpl> lines;
};

struct Market {
    const char* placeCode;  // "1" fruit, "2" vegetables
    const char* kmcd;       // the market's auctioneer
    std::vector<SheetTpl> sheets;
    std::vector<int> firstArrivals;  // the work date's sheets registered so far
};

// What usually arrives at each market; each past day in its own order, with
// its own quantities and prices.
const Market kMarkets[] = {
    {"1", "K001",
     {{"100001", "100001001", "01", "87사1234", 0, "1",
       {{"110101", 10, "2", "01", "02", "01", 30, 45000}, {"110101", 10, "2", "01", "03", "02", 20, 38000}}},
      {"300001", "300001001", "01", "80바5521", 0, "4", {{"110102", 10, "2", "01", "02", "01", 50, 42000}}},
      {"400001", "400001001", "02", "82아3307", 0, "1",
       {{"110201", 15, "2", "01", "01", "01", 40, 52000}, {"110201", 15, "2", "01", "02", "02", 25, 47000}}},
      {"400002", "400002001", "02", "88자7012", 200000, "1",
       {{"110701", 10, "2", "01", "03", "02", 60, 23000}, {"110701", 10, "2", "01", "04", "02", 40, 19000}}},
      {"100002", "100002001", "02", "86다4410", 150000, "1", {{"110201", 15, "2", "01", "02", "01", 25, 49000}}},
      {"300001", "300001002", "01", "80바5522", 0, "4", {{"110301", 5, "2", "01", "02", "02", 30, 21000}}}},
     {0, 1, 2, 3}},
    {"2", "K002",
     {{"200001", "200001001", "01", "90타1185", 0, "1", {{"120101", 10, "2", "04", "09", "02", 100, 8500}}},
      {"600001", "600001001", "01", "84라2290", 180000, "1", {{"120201", 20, "2", "04", "02", "02", 80, 12000}}},
      {"200001", "200001002", "03", "90타1186", 0, "3", {{"120401", 10, "3", "07", "09", "03", 50, 15000}}},
      {"100003", "100003001", "03", "85가7731", 160000, "1", {{"120301", 20, "2", "04", "02", "02", 60, 18000}}},
      {"600001", "600001002", "01", "84라2291", 0, "1",
       {{"120501", 20, "2", "01", "02", "01", 40, 32000}, {"120501", 20, "2", "01", "03", "02", 30, 27000}}},
      {"500001", "500001001", "03", "94우5150", 0, "4", {{"120601", 10, "2", "01", "09", "02", 50, 25000}}}},
     {0, 1, 3}},
};

// Buyers' codes as the auction system writes them.
const char* const kBuyers[] = {"1011", "1024", "1037", "1052", "1068", "1075", "1083", "1096"};

// The recorder of a sector's auction lane.
QString recorderOf(const QString& sect)
{
    // Only sector "01" gets R001; every other sector shares R002.
    return sect == QLatin1String("01") ? QStringLiteral("R001") : QStringLiteral("R002");
}

QString three(int n)
{
    // Zero-padded to at least three digits: 7 gives "007". Wider numbers are kept whole, so 1234
    // stays "1234".
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

// "YYYYMMDD" plus minutes after midnight as "YYYYMMDDHHMMSS".
QString at(const QString& date, int minutes, int seconds = 0)
{
    // For example, minutes 245 and seconds 40 append "040540" (245 / 60 = 4 hours, 245 % 60 = 5
    // minutes).
    return date + QStringLiteral("%1%2%3")
                      .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                      .arg(minutes % 60, 2, 10, QLatin1Char('0'))
                      .arg(seconds, 2, 10, QLatin1Char('0'));
}

// Writes one market day's rows through a single database handle. Every method inserts directly,
// with no transaction of its own.
class HistoryWriter {
public:
    explicit HistoryWriter(Database& db) : m_db(db) {}

    // Inserts two fixed shippers, then three producers that copy details from their shipper's row.
    void shippersAndProducers(const QString& regDate);
    // Writes the day row and one closing row for each of the places "01" and "02".
    void businessDay(const QString& date, bool closed);
    // Sheet n of the date; auctioned sheets carry the auction's results.
    void sheet(const QString& date, const Market& m, int n, const SheetTpl& s, int variant, bool auctioned);
    // Stores the next arrival number the market will hand out for the date.
    void dayCounter(const QString& date, const Market& m, int next);
    // Numbers the date's lines of the market as the printing library does.
    void numberDay(const QString& date, const Market& m);
    // The auction order that a clerk set for a sector of a day.
    void reverseAuctionOrder(const QString& date, const Market& m, const QString& sect);

private:
    struct Sheet;
    Sheet sheetOf(const QString& date, const Market& m, int n, const SheetTpl& s, bool auctioned);
    double feeRateOf(const QString& date, const QString& ship);
    void priceLines(Sheet& x, int variant);
    void writeHeaders(const Sheet& x);
    void writeLine(const Sheet& x, size_t j);

    QVariant value(const char* sql, const QStringList& texts);

    Database& m_db;
    // Index 0 is the fruit market (place "1"), index 1 every other. Each stays empty until
    // numberDay first runs for its market, and then persists across dates.
    std::optional<qint64> m_nextLedger[2];
};

// The first column of the first row of a statement whose parameters :P1, :P2,
// ... take the texts in order.
QVariant HistoryWriter::value(const char* sql, const QStringList& texts)
{
    Query q(m_db, QString::fromUtf8(sql));
    // The placeholder names are 1-based, so texts[0] binds :P1.
    for (int i = 0; i < texts.size(); ++i)
        q.bindText(QStringLiteral(":P%1").arg(i + 1), texts[i]);
    return q.scalar();
}

void HistoryWriter::shippersAndProducers(const QString& regDate)
{
    // Literal rows, so a second call repeats the same keys.
    m_db.exec(QString::fromUtf8(
        "INSERT INTO SAASHIPT (SHIP_CD, SHIP_NM, DS_SHIP, TELL_NO1, TELL_NO2, ZIP_CODE2, ADDR1, ADDR11, ACCOUNT_NO, "
        "BASE_RATE, RB_RATE) VALUES ('600001', '춘천고랭지영농조합', '4', '033-252-6001', NULL, '200800', "
        "'강원도 춘천시 효자동', ' 15', '11-6001-0001', 5, 0)"));
    m_db.exec(QString::fromUtf8(
        "INSERT INTO SAASHIPT (SHIP_CD, SHIP_NM, DS_SHIP, TELL_NO1, TELL_NO2, ZIP_CODE2, ADDR1, ADDR11, ACCOUNT_NO, "
        "BASE_RATE, RB_RATE) VALUES ('100003', '박영호', '1', '061-333-1003', '010-2233-1003', '520800', "
        "'전라남도 나주시 금남동', ' 77', '11-1003-0003', 0, 0)"));
    // Columns, in order: producer code, name, shipper code, shipper name, ID number, phone,
    // declaration number.
    const char* producers[][7] = {
        {"600001001", "최강호", "600001", "춘천고랭지영농조합", "690808-1000008", "010-3344-6011", "120220000008"},
        {"600001002", "김순옥", "600001", "춘천고랭지영농조합", "710909-2000009", "010-3344-6012", "120220000009"},
        {"100003001", "박영호", "100003", "박영호", "660110-1000010", "010-2233-1003", "150720000010"},
    };
    // Prepared once and rebound for each producer. The INSERT ... SELECT takes the postcode from
    // the shipper's row, so a producer whose shipper row is absent inserts nothing.
    Query q(m_db, QStringLiteral(
        "INSERT INTO SAASHITT (PROD_CD, PROD_NM, SHIP_CD, SHIP_NM, ID_NO, TEL2, ZIPCODE, ADDR1, ADDR2, BANK1, "
        "ACCOUNT_CD1, ACCOUNT_NM1, ACCOUNT_YN, JANGRYU_YN, UNLOAD_YN, DT_REG, REG_SABUN, CHULHAJA_ID) "
        "SELECT :PROD_CD, :PROD_NM, t.SHIP_CD, :SHIP_NM, :ID_NO, :TEL2, t.ZIP_CODE2, :ADDR1, :ADDR2, '11', "
        ":ACCOUNT_CD1, :PROD_NM2, 'Y', 'N', 'N', :DT_REG, 'DEMO', :CHULHAJA_ID FROM SAASHIPT t WHERE t.SHIP_CD = :SHIP_CD"));
    for (const auto& p : producers) {
        const QString code = QString::fromUtf8(p[0]);
        // Read from the shipper, then split below into the two address columns.
        const QString address = value("SELECT ADDR1 FROM SAASHIPT WHERE SHIP_CD = :P1", {QString::fromUtf8(p[2])}).toString();
        q.bindText(QStringLiteral(":PROD_CD"), code)
            .bindText(QStringLiteral(":PROD_NM"), QString::fromUtf8(p[1]))
            .bindText(QStringLiteral(":PROD_NM2"), QString::fromUtf8(p[1]))
            .bindText(QStringLiteral(":SHIP_CD"), QString::fromUtf8(p[2]))
            .bindText(QStringLiteral(":SHIP_NM"), QString::fromUtf8(p[3]))
            .bindText(QStringLiteral(":ID_NO"), QString::fromUtf8(p[4]))
            .bindText(QStringLiteral(":TEL2"), QString::fromUtf8(p[5]))
            .bindText(QStringLiteral(":ADDR1"), address.section(QLatin1Char(' '), 0, 1))
            .bindText(QStringLiteral(":ADDR2"), address.section(QLatin1Char(' '), 2))
            .bindText(QStringLiteral(":ACCOUNT_CD1"), code.left(1) + code.mid(3, 3) + QStringLiteral("-0") + code.right(3))
            .bindText(QStringLiteral(":DT_REG"), regDate)
            .bindText(QStringLiteral(":CHULHAJA_ID"), QString::fromUtf8(p[6]));
        q.exec();
    }
}

void HistoryWriter::businessDay(const QString& date, bool closed)
{
    Query day(m_db, QStringLiteral("INSERT INTO SAADATET (DT_WORK, DS_DAY) VALUES (:D, 'N')"));
    day.bindDate(QStringLiteral(":D"), date);
    day.exec();
    // One prepared statement serves both places; the closed flag becomes "Y" or "N".
    Query close(m_db, QStringLiteral("INSERT INTO SAACLOST (DT_WORK, PLACE_CD, DS_PLACE_C) VALUES (:D, :P, :C)"));
    for (const char* place : {"01", "02"}) {
        close.bindDate(QStringLiteral(":D"), date)
            .bindText(QStringLiteral(":P"), QString::fromLatin1(place))
            .bindText(QStringLiteral(":C"), closed ? QStringLiteral("Y") : QStringLiteral("N"));
        close.exec();
    }
}

// One sheet as the registration form and the auction system leave it: what
// its lines take from the code tables, their prices when auctioned, and totals.
struct HistoryWriter::Sheet {
    // price is per package. sa is price × cart, tr the fee on sa, and comp = sa - tr - unload -
    // freight. kyu is "1" or "0".
    struct Line {
        int cart = 0;
        double price = 0, sa = 0, tr = 0, unload = 0, freight = 0, comp = 0, rate = 0;
        QString kyu, buyer;
    };
    // placeCode is "1" or "2", and placeCd is the same with a leading zero ("01", "02").
    QString date, placeCode, placeCd, sheetNo, regSabun, ship, sect, kmcd, prodPlace, prodNm, declNo;
    int n = 0, regMinutes = 0, auctionMinutes = 0;
    bool auctioned = false;
    const SheetTpl* tpl = nullptr;
    std::vector<Line> lines;
    double totQty = 0, totSa = 0, totTr = 0, totUnload = 0, totComp = 0;
};

HistoryWriter::Sheet HistoryWriter::sheetOf(const QString& date, const Market& m, int n, const SheetTpl& s,
                                            bool auctioned)
{
    Sheet x;
    x.date = date;
    x.n = n;
    x.tpl = &s;
    x.auctioned = auctioned;
    x.placeCode = QString::fromLatin1(m.placeCode);
    x.placeCd = QLatin1Char('0') + x.placeCode;
    // Date, place and a three-digit count: sheet 3 of the fruit market gives "YYYYMMDD" + "1" +
    // "003".
    x.sheetNo = date + x.placeCode + three(n);
    x.regSabun = x.placeCode == QLatin1String("1") ? QStringLiteral("02000001") : QStringLiteral("02000002");
    x.ship = QString::fromLatin1(s.ship);
    x.sect = QString::fromLatin1(s.sect);
    x.kmcd = QString::fromLatin1(m.kmcd);
    // For n = 3: registration at 87 minutes (01:27) and auction at 252 minutes (04:12).
    x.regMinutes = 60 + 9 * n;       // arrivals from one o'clock on
    x.auctionMinutes = 240 + 4 * n;  // the auction from four o'clock on

    // What the registration form takes from the code tables.
    x.prodPlace =
        value("SELECT GET_MAPPING_PLACE_POINTOF(:P1, GET_DEF_CHULA_SANJI(t.ZIP_CODE2)) FROM SAASHIPT t WHERE t.SHIP_CD = :P2",
              {date, x.ship}).toString();
    x.prodNm =
        value("SELECT PROD_NM FROM SAASHITT WHERE PROD_CD = :P1", {QString::fromLatin1(s.prodCd)}).toString().left(5);
    x.declNo = value("SELECT CHULHAJA_ID FROM SAASHITT WHERE PROD_CD = :P1", {QString::fromLatin1(s.prodCd)}).toString();
    // A producer without a declaration number gets "0", never an empty text.
    if (x.declNo.isEmpty())
        x.declNo = QStringLiteral("0");
    return x;
}

double HistoryWriter::feeRateOf(const QString& date, const QString& ship)
{
    // The shipper's own rate wins unless it is zero.
    const double rate = value("SELECT BASE_RATE FROM SAASHIPT WHERE SHIP_CD = :P1", {ship}).toDouble();
    if (rate != 0)
        return rate;
    // Otherwise the newest rate applying on or before the date: rows are sorted newest first and
    // scalar reads the first. With no row, the result is 0.
    Query q(m_db, QStringLiteral("SELECT BASE_RATE FROM SAARATET WHERE PRM_GU = '2' AND DT_APPL <= :D "
                                 "ORDER BY DT_APPL DESC"));
    q.bindDate(QStringLiteral(":D"), date);
    return q.scalar().toDouble();
}

// The lines with their quantities (varied by the day), standard flag, fee
// rate, unloading fee, freight and, when auctioned, price and buyer.
void HistoryWriter::priceLines(Sheet& x, int variant)
{
    const double feeRate = feeRateOf(x.date, x.ship);
    for (size_t j = 0; j < x.tpl->lines.size(); ++j) {
        const LineTpl& t = x.tpl->lines[j];
        const int jj = int(j);
        Sheet::Line l;
        // Past days shift each quantity by -5..5 and keep it at least 1. For variant 1, n 2, j 0:
        // (7 + 6 + 0) % 11 - 5 = -3, so 30 packages become 27.
        l.cart = variant == 0 ? t.cart : std::max(1, t.cart + (variant * 7 + x.n * 3 + jj) % 11 - 5);
        const QString item = QString::fromLatin1(t.item);
        // Prepared anew for each line because the bound values change with the line's template.
        Query standard(m_db, QStringLiteral("SELECT F_IS_STD_PACG_CD(:D, :G, :S, :P, :W) FROM DUAL"));
        standard.bindText(QStringLiteral(":D"), x.date)
            .bindText(QStringLiteral(":G"), item)
            .bindText(QStringLiteral(":S"), QString::fromLatin1(t.spec))
            .bindText(QStringLiteral(":P"), QString::fromLatin1(t.pacg))
            .bindDouble(QStringLiteral(":W"), t.weight);
        // The line counts as standard only when the function returns exactly 1.
        l.kyu = standard.scalar().toInt() == 1 ? QStringLiteral("1") : QStringLiteral("0");
        const double goodRate =
            value("SELECT GOOD_RATE FROM SAAGOOST WHERE GOOD_S = :P1 AND GOOD_RATE > 0", {item}).toDouble();
        // An item's own positive rate overrides the shipper or default fee rate.
        l.rate = goodRate > 0 ? goodRate : feeRate;
        // Items unloaded by the market pay the unloading fee per package.
        l.unload = l.cart * value("SELECT u.UNLOAD_AMT FROM SAAUNLDT u, SAAGOOST g WHERE u.GOOD_S = :P1 "
                                  "AND u.PACG_CD = :P2 AND g.GOOD_S = u.GOOD_S AND g.GOOD_S_UN = '1'",
                                  {item, QString::fromLatin1(t.pacg)})
                                .toDouble();
        l.freight = j == 0 ? x.tpl->freight : 0;
        if (x.auctioned) {
            // Scales the template price by 96%..104% and rounds to hundreds. For variant 1, n 1, j
            // 0: (5 + 3) % 9 - 4 = 4, so 45000 gives 46800.
            l.price = std::round(t.price * (100.0 + (variant * 5 + x.n * 3 + jj) % 9 - 4) / 100.0 / 100.0) * 100.0;
            l.sa = l.price * l.cart;
            // Rounded to a whole amount: 46800 × 30 = 1404000 at rate 5 gives 70200.
            l.tr = std::round(l.sa * l.rate / 100.0);
            l.comp = l.sa - l.tr - l.unload - l.freight;
            // Rotates through all eight buyer codes by day, sheet and line.
            l.buyer = QString::fromLatin1(kBuyers[(variant + x.n + jj) % 8]);
        }
        // Quantity and unloading fee add up even when the sheet is not auctioned. Sale, fee and
        // compensation then stay 0.
        x.totQty += l.cart;
        x.totSa += l.sa;
        x.totTr += l.tr;
        x.totUnload += l.unload;
        x.totComp += l.comp;
        x.lines.push_back(l);
    }
}

// The sheet header, the arrival header and, with unloading fees or freight,
// the deduction row.
void HistoryWriter::writeHeaders(const Sheet& x)
{
    const double freight = x.tpl->freight;
    // The columns that the sheet header and the arrival header share.
    auto bindArrival = [&](Query& q) -> Query& {
        return q.bindText(QStringLiteral(":PLACE_CD"), x.placeCd)
            .bindDate(QStringLiteral(":DT_IN_WARE"), x.date)
            .bindInt(QStringLiteral(":IN_WARE_NO"), x.n)
            .bindDouble(QStringLiteral(":TOT_IN_QTY"), x.totQty)
            .bindText(QStringLiteral(":CAR_NO"), QString::fromUtf8(x.tpl->carNo))
            .bindText(QStringLiteral(":REG_SABUN"), x.regSabun);
    };
    // A sold sheet: its sale's totals and the time it was registered.
    Query h(m_db, sheetcolumns::sheetHeader()
                      .with({{"TOT_SA_QTY", ":TOT_SA_QTY"}, {"TOT_SA_AMT", ":TOT_SA_AMT"}, {"TOT_TR_AMT", ":TOT_TR_AMT"},
                             {"TOT_COMP_AMT", ":TOT_COMP_AMT"}, {"DT_REG", ":DT_REG"}})
                      .insert());
    bindArrival(h)
        .bindText(QStringLiteral(":SHEET_NO"), x.sheetNo)
        .bindText(QStringLiteral(":SHIP_NO"), x.ship)
        .bindDouble(QStringLiteral(":TOT_SA_QTY"), x.auctioned ? x.totQty : 0)
        .bindDouble(QStringLiteral(":TOT_SA_AMT"), x.totSa)
        .bindDouble(QStringLiteral(":TOT_TR_AMT"), x.totTr)
        .bindDouble(QStringLiteral(":TOT_DSTR_AMT"), freight)
        .bindDouble(QStringLiteral(":TOT_UNLOAD_AMT"), x.totUnload)
        .bindDouble(QStringLiteral(":TOT_COMP_AMT"), x.totComp)
        .bindDouble(QStringLiteral(":ETC_DED"), 0)
        .bindText(QStringLiteral(":DS_AUCT"), QStringLiteral("1"))
        .bindDateTime(QStringLiteral(":DT_REG"), at(x.date, x.regMinutes));
    h.exec();

    Query inwat(m_db, sheetcolumns::arrival().insert());
    bindArrival(inwat)
        .bindText(QStringLiteral(":SHIP_CD"), x.ship)
        .bindDouble(QStringLiteral(":DSTR_AMT"), freight)
        .bindDate(QStringLiteral(":DT_DSTR"), x.date);
    inwat.exec();

    // The deduction row is written only when there is something to deduct. Whichever of the two is
    // zero is written as -1, as the remaining columns are.
    if (x.totUnload > 0 || freight > 0) {
        Query g(m_db, QStringLiteral(
            "INSERT INTO SHEET_GONGJE (SHEET_NO, UNL_VAL, FRE_VAL, ETC_VAL, UNL_IND, FRE_IND, ETC_IND, REG_USER) "
            "VALUES (:SHEET_NO, :UNL_VAL, :FRE_VAL, -1, -1, -1, -1, :REG_USER)"));
        g.bindText(QStringLiteral(":SHEET_NO"), x.sheetNo)
            .bindDouble(QStringLiteral(":UNL_VAL"), x.totUnload > 0 ? x.totUnload : -1)
            .bindDouble(QStringLiteral(":FRE_VAL"), freight > 0 ? freight : -1)
            .bindText(QStringLiteral(":REG_USER"), x.regSabun);
        g.exec();
    }
}

// Line j: the sheet line, its sale flag, the arrival line and, when
// auctioned, its winning bid.
void HistoryWriter::writeLine(const Sheet& x, size_t j)
{
    const LineTpl& t = x.tpl->lines[j];
    const Sheet::Line& l = x.lines[j];
    // Line numbers are 1-based and shared by the sheet line, sale flag, arrival line and bid.
    const int orderSeq = int(j) + 1;
    // The columns that the sheet line and the arrival line share.
    auto bindGoods = [&](Query& q) -> Query& {
        return q.bindText(QStringLiteral(":PROD_NM"), x.prodNm)
            .bindText(QStringLiteral(":GOOD_S"), QString::fromLatin1(t.item))
            .bindText(QStringLiteral(":SPEC_CD"), QString::fromLatin1(t.spec))
            .bindText(QStringLiteral(":PACG_CD"), QString::fromLatin1(t.pacg))
            .bindText(QStringLiteral(":SIZE_CD"), QString::fromLatin1(t.size))
            .bindText(QStringLiteral(":QUAL_CD"), QString::fromLatin1(t.qual))
            .bindText(QStringLiteral(":PROD_PLACE"), x.prodPlace)
            .bindDouble(QStringLiteral(":WEIGHT"), t.weight)
            .bindInt(QStringLiteral(":CART"), l.cart);
    };
    // A sold line: its price, amounts, fee rate and buyer.
    Query d(m_db, sheetcolumns::sheetLine()
                      .with({{"CONTR_PR", ":CONTR_PR"}, {"SA_AMT", ":SA_AMT"}, {"TR_AMT", ":TR_AMT"},
                             {"COMP_AMT", ":COMP_AMT"}, {"TR_RATE", ":TR_RATE"}, {"TRUST_AMT", ":TRUST_AMT"},
                             {"BRO_CD", ":BRO_CD"}})
                      .insert());
    bindGoods(d)
        .bindText(QStringLiteral(":SHEET_NO"), x.sheetNo)
        .bindInt(QStringLiteral(":ORDER_SEQ"), orderSeq)
        .bindDouble(QStringLiteral(":CONTR_PR"), l.price)
        .bindDouble(QStringLiteral(":SA_AMT"), l.sa)
        .bindDouble(QStringLiteral(":DSTR_AMT"), l.freight)
        .bindDouble(QStringLiteral(":TR_AMT"), l.tr)
        .bindDouble(QStringLiteral(":UNLOAD_AMT"), l.unload)
        .bindDouble(QStringLiteral(":COMP_AMT"), l.comp)
        .bindDouble(QStringLiteral(":TR_RATE"), l.rate)
        .bindValue(QStringLiteral(":TRUST_AMT"), x.auctioned ? QVariant(l.sa) : QVariant(QMetaType::fromType<double>()))
        .bindText(QStringLiteral(":BRO_CD"), l.buyer)
        .bindDate(QStringLiteral(":DT_SALE"), x.date)
        .bindText(QStringLiteral(":DS_AUCT"), QStringLiteral("1"))
        .bindText(QStringLiteral(":DS_SEND"), QString::fromLatin1(x.tpl->send))
        .bindText(QStringLiteral(":KYU_CHECK"), l.kyu)
        .bindText(QStringLiteral(":CHULHAJA_ID"), x.declNo);
    d.exec();

    // NOTS is "1" for an auctioned line and "0" otherwise; SECT carries the sheet's sector for
    // numberDay and reverseAuctionOrder.
    Query f(m_db, sheetcolumns::saleFlag().with({{"NOTS", ":NOTS"}}).insert());
    f.bindText(QStringLiteral(":SHEET_NO"), x.sheetNo)
        .bindInt(QStringLiteral(":ORDER_SEQ"), orderSeq)
        .bindText(QStringLiteral(":SECT"), x.sect)
        .bindText(QStringLiteral(":NOTS"), x.auctioned ? QStringLiteral("1") : QStringLiteral("0"));
    f.exec();

    Query a(m_db, sheetcolumns::arrivalLine().insert());
    bindGoods(a)
        .bindText(QStringLiteral(":PLACE_CD"), x.placeCd)
        .bindDate(QStringLiteral(":DT_IN_WARE"), x.date)
        .bindInt(QStringLiteral(":IN_WARE_NO"), x.n)
        .bindInt(QStringLiteral(":SEQ"), orderSeq);
    a.exec();

    if (x.auctioned) {
        // The winning bid of the line.
        Query b(m_db, QStringLiteral(
            "INSERT INTO UNGCHALDATA (KMDT, IPNO, SERL, NAKN, KMCD, JMCD1, UCHL1) "
            "VALUES (:KMDT, :IPNO, 1, :NAKN, :KMCD, :JMCD1, :UCHL1)"));
        b.bindText(QStringLiteral(":KMDT"), at(x.date, x.auctionMinutes, 20 * orderSeq))
            .bindText(QStringLiteral(":IPNO"), x.sheetNo.right(4) + QStringLiteral("%1").arg(orderSeq, 2, 10, QLatin1Char('0')))
            .bindText(QStringLiteral(":NAKN"), QString::number(l.cart))
            .bindText(QStringLiteral(":KMCD"), x.kmcd)
            .bindText(QStringLiteral(":JMCD1"), l.buyer)
            .bindDouble(QStringLiteral(":UCHL1"), l.price);
        b.exec();
    }
}

void HistoryWriter::sheet(const QString& date, const Market& m, int n, const SheetTpl& s, int variant, bool auctioned)
{
    // The order matters: priceLines needs sheetOf's lookups, and the headers need priceLines'
    // totals.
    Sheet x = sheetOf(date, m, n, s, auctioned);
    priceLines(x, variant);
    writeHeaders(x);
    for (size_t j = 0; j < x.lines.size(); ++j)
        writeLine(x, j);

    // The auction system's auctioneer and recorder of the sheet.
    Query r(m_db, QStringLiteral(
        "INSERT INTO SBBRCDER (SHEET_NO, KMCD, RECORDER, EVNTDATE) VALUES (:SHEET_NO, :KMCD, :RECORDER, :EVNTDATE)"));
    r.bindText(QStringLiteral(":SHEET_NO"), x.sheetNo)
        .bindText(QStringLiteral(":KMCD"), x.kmcd)
        .bindText(QStringLiteral(":RECORDER"), recorderOf(x.sect))
        .bindDateTime(QStringLiteral(":EVNTDATE"), at(date, auctioned ? x.auctionMinutes : x.regMinutes + 5));
    r.exec();
}

void HistoryWriter::dayCounter(const QString& date, const Market& m, int next)
{
    // SEQ is the next arrival number: the count of sheets written plus one.
    Query q(m_db, QStringLiteral("INSERT INTO SAAWARET (PLACE_CD, DT_WORK, SEQ) VALUES (:P, :D, :SEQ)"));
    q.bindText(QStringLiteral(":P"), QLatin1Char('0') + QString::fromLatin1(m.placeCode))
        .bindDate(QStringLiteral(":D"), date)
        .bindInt(QStringLiteral(":SEQ"), next);
    q.exec();
}

void HistoryWriter::numberDay(const QString& date, const Market& m)
{
    const QString placeCode = QString::fromLatin1(m.placeCode);
    std::optional<qint64>& next = m_nextLedger[placeCode == QLatin1String("1") ? 0 : 1];
    if (!next)
        next = (placeCode == QLatin1String("1") ? 100000000000LL : 200000000000LL) + 1;
    // The lines of the day in the order of the numbering that separates
    // auctioneers and recorders.
    Query rows(m_db, QStringLiteral(
        "SELECT a.SHIP_NO, b.SHEET_NO, b.SEQ, b.ORDER_SEQ, f.SECT, r.KMCD, r.RECORDER "
        "FROM SBBSHEET a JOIN SBBSHETT b ON b.SHEET_NO = a.SHEET_NO AND b.SEQ = a.UPT_CNT "
        "JOIN SBBSALEFLAG f ON f.SHEET_NO = b.SHEET_NO AND f.ORDER_SEQ = b.ORDER_SEQ "
        "JOIN SBBRCDER r ON r.SHEET_NO = a.SHEET_NO "
        "WHERE a.DT_IN_WARE = :D AND a.PLACE_CD = :P "
        "ORDER BY a.SHIP_NO, r.KMCD, r.RECORDER, b.SHEET_NO, b.SEQ, b.ORDER_SEQ"));
    rows.bindDate(QStringLiteral(":D"), date).bindText(QStringLiteral(":P"), QLatin1Char('0') + placeCode);
    rows.exec();
    struct Row {
        QString ship, sheetNo, sect, kmcd, recorder;
        qint64 seq, orderSeq;
    };
    std::vector<Row> lines;  // read to the end before the first insert
    while (rows.next())
        lines.push_back({rows.text(0).trimmed(), rows.text(1).trimmed(), rows.text(4).trimmed(), rows.text(5).trimmed(),
                         rows.text(6).trimmed(), rows.integer(2), rows.integer(3)});
    Query ins(m_db, QStringLiteral(
        "INSERT INTO SBJANGNM (NDATE, NEWSHEET_NO, PROD_PLACE, SHEET_NO, SEQ, ORDER_SEQ) "
        "VALUES (:NDATE, :NEWSHEET_NO, :PROD_PLACE, :SHEET_NO, :SEQ, :ORDER_SEQ)"));
    // A new number with every shipper, auctioneer, recorder and sector, and
    // after 15 lines.
    std::optional<QString> shipper;
    QString kmcd, recorder, sect;
    qint64 number = *next;
    int count = 0;
    for (const Row& r : lines) {
        const bool party = !shipper || *shipper != r.ship || kmcd != r.kmcd || recorder != r.recorder;
        if (party || count >= 15 || (!sect.isEmpty() && sect != r.sect)) {
            if (shipper)
                ++number;
            count = 0;
            // kmcd and recorder change only at a break, while shipper and sect are updated on
            // every row.
            kmcd = r.kmcd;
            recorder = r.recorder;
        }
        ins.bindText(QStringLiteral(":NDATE"), date)
            .bindText(QStringLiteral(":NEWSHEET_NO"), QString::number(number))
            .bindText(QStringLiteral(":PROD_PLACE"), r.ship)
            .bindText(QStringLiteral(":SHEET_NO"), r.sheetNo)
            .bindInt(QStringLiteral(":SEQ"), r.seq)
            .bindInt(QStringLiteral(":ORDER_SEQ"), r.orderSeq);
        ins.exec();
        shipper = r.ship;
        sect = r.sect;
        ++count;
    }
    // A day with no lines leaves the ledger where it was. Otherwise the next date continues right
    // after the last number used.
    if (!lines.empty())
        next = number + 1;
}

// Gives the sector's sheets auction orders 1, 2, ... from the highest sheet number down.
void HistoryWriter::reverseAuctionOrder(const QString& date, const Market& m, const QString& sect)
{
    QStringList sheets;
    {
        // Every sheet number is collected before the first UPDATE runs.
        Query q(m_db, QStringLiteral("SELECT DISTINCT a.SHEET_NO FROM SBBSHEET a JOIN SBBSALEFLAG f ON f.SHEET_NO = a.SHEET_NO "
                                     "WHERE a.DT_IN_WARE = :D AND a.PLACE_CD = :P AND f.SECT = :S ORDER BY a.SHEET_NO DESC"));
        q.bindDate(QStringLiteral(":D"), date)
            .bindText(QStringLiteral(":P"), QLatin1Char('0') + QString::fromLatin1(m.placeCode))
            .bindText(QStringLiteral(":S"), sect);
        q.exec();
        while (q.next())
            sheets << q.text(0);
    }
    Query u(m_db, QStringLiteral("UPDATE SBBSHEET SET ACTN_ODR = :ODR WHERE SHEET_NO = :SHEET_NO"));
    for (int i = 0; i < sheets.size(); ++i) {
        u.bindInt(QStringLiteral(":ODR"), i + 1).bindText(QStringLiteral(":SHEET_NO"), sheets[i]);
        u.exec();
    }
}

} // namespace

// Returns kPastDays dates before workDate, oldest first, skipping Sundays: for a Monday work date,
// Thursday, Friday and Saturday.
QStringList demoHistoryDays(const QString& workDate)
{
    QStringList days;
    QDate d = QDate::fromString(workDate, QStringLiteral("yyyyMMdd"));
    while (days.size() < kPastDays) {
        d = d.addDays(-1);
        if (d.dayOfWeek() != Qt::Sunday)
            days.prepend(d.toString(QStringLiteral("yyyyMMdd")));
    }
    return days;
}

void loadDemoHistory(Database& db, const QString& workDate)
{
    // Shippers and producers come first, because the sheets read their codes back from the tables.
    HistoryWriter w(db);
    // The new producers were registered a year ago.
    w.shippersAndProducers(
        QDate::fromString(workDate, QStringLiteral("yyyyMMdd")).addYears(-1).toString(QStringLiteral("yyyyMMdd")));
    const QStringList days = demoHistoryDays(workDate);
    for (int k = 0; k < days.size(); ++k) {
        const QString& date = days[k];
        w.businessDay(date, true);
        for (const Market& m : kMarkets) {
            const int count = int(m.sheets.size());
            for (int n = 1; n <= count; ++n)
                w.sheet(date, m, n, m.sheets[size_t((n - 1 + k) % count)], k + 1, true);
            // The counter is written before numberDay, which reads only the sheets just inserted.
            w.dayCounter(date, m, count + 1);
            w.numberDay(date, m);
        }
    }
    // Yesterday the fruit market's second sector went up in reverse order.
    w.reverseAuctionOrder(days.last(), kMarkets[0], QStringLiteral("02"));
    // The work date's first arrivals (the work date itself is an open
    // business day of the demo code tables).
    for (const Market& m : kMarkets) {
        int n = 0;
        // Work-date sheets use variant 0 (template quantities) and stay unsold. They are not
        // numbered, and the counter records the next free number.
        for (int i : m.firstArrivals)
            w.sheet(workDate, m, ++n, m.sheets[size_t(i)], 0, false);
        w.dayCounter(workDate, m, n + 1);
    }
}

} // namespace vln::db
