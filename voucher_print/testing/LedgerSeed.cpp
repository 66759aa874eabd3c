#include "LedgerSeed.h"

#include "db/Database.h"
#include "db/Query.h"

using vln::db::Query;

namespace ledgerseed {

Seeder::Seeder(vln::db::Database& db)
    : m_db(db),
      m_sheet(std::make_unique<Query>(db, QStringLiteral(
          "INSERT INTO SBBSHEET (SHEET_NO, PLACE_CD, DT_IN_WARE, IN_WARE_NO, SHIP_NO, DS_AUCT, UPT_CNT) "
          "VALUES (:SHEET_NO, :PLACE_CD, :DT_IN_WARE, :IN_WARE_NO, :SHIP_NO, :DS_AUCT, :UPT_CNT)"))),
      m_line(std::make_unique<Query>(db, QStringLiteral(
          "INSERT INTO SBBSHETT (SHEET_NO, SEQ, ORDER_SEQ, GOOD_S, TRUST_AMT, DS_AUCT, CONTR_PR, BRO_CD) "
          "VALUES (:SHEET_NO, :SEQ, :ORDER_SEQ, :GOOD_S, :TRUST_AMT, :DS_AUCT, :CONTR_PR, :BRO_CD)"))),
      m_flag(std::make_unique<Query>(db, QStringLiteral(
          "INSERT INTO SBBSALEFLAG (SHEET_NO, ORDER_SEQ, SECT, NOTS) VALUES (:SHEET_NO, :ORDER_SEQ, :SECT, :NOTS)"))),
      m_rcder(std::make_unique<Query>(db, QStringLiteral(
          "INSERT INTO SBBRCDER (SHEET_NO, KMCD, RECORDER) VALUES (:SHEET_NO, :KMCD, :RECORDER)")))
{
}

Seeder::~Seeder() = default;

QString Seeder::add(const QString& date, const QString& placeCode, int n, const Sheet& s)
{
    const QString sheetNo = date + placeCode + QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    m_sheet->bindText(":SHEET_NO", sheetNo)
        .bindText(":PLACE_CD", "0" + placeCode)
        .bindDate(":DT_IN_WARE", date)
        .bindInt(":IN_WARE_NO", n)
        .bindText(":SHIP_NO", s.ship)
        .bindText(":DS_AUCT", s.dsAuct)
        .bindInt(":UPT_CNT", s.uptCnt);
    m_sheet->exec();
    int orderSeq = 0;
    for (const Line& l : s.lines) {
        ++orderSeq;
        m_line->bindText(":SHEET_NO", sheetNo)
            .bindInt(":SEQ", s.uptCnt)
            .bindInt(":ORDER_SEQ", orderSeq)
            .bindText(":GOOD_S", "100001")
            .bindValue(":TRUST_AMT", l.trusted ? QVariant(1000.0) : QVariant(QMetaType::fromType<double>()))
            .bindText(":DS_AUCT", l.dsAuct)
            .bindDouble(":CONTR_PR", l.contrPr)
            .bindText(":BRO_CD", l.broCd);
        m_line->exec();
        m_flag->bindText(":SHEET_NO", sheetNo)
            .bindInt(":ORDER_SEQ", orderSeq)
            .bindText(":SECT", l.sect)
            .bindText(":NOTS", l.nots);
        m_flag->exec();
    }
    for (const auto& [kmcd, recorder] : s.recorders) {
        m_rcder->bindText(":SHEET_NO", sheetNo).bindText(":KMCD", kmcd).bindText(":RECORDER", recorder);
        m_rcder->exec();
    }
    return sheetNo;
}

void Seeder::businessDay(const QString& date)
{
    Query q(m_db, QStringLiteral("INSERT INTO SAADATET (DT_WORK, DS_DAY) VALUES (:D, 'N')"));
    q.bindDate(":D", date);
    q.exec();
}

std::vector<Sheet> benchmarkDay(int lines, int sheets, int shippers)
{
    std::vector<Sheet> day(static_cast<size_t>(sheets));
    for (int i = 0; i < sheets; ++i) {
        day[size_t(i)].ship = QStringLiteral("%1").arg(100001 + i % shippers);
        // A shipper's sheets share their auctioneer and recorder.
        const int shipper = i % shippers;
        day[size_t(i)].recorders = {{QStringLiteral("K%1").arg(shipper % 3), QStringLiteral("R%1").arg(shipper % 5)}};
    }
    // Spread the lines over the sheets, at most 14 each.
    for (int l = 0; l < lines; ++l) {
        Sheet& s = day[size_t(l % sheets)];
        if (s.lines.size() < 14) {
            Line line;
            // The first half of the day's sheets in one sector, the rest in another.
            const int sheet = l % sheets;
            line.sect = QStringLiteral("%1").arg(1 + (sheet % shippers) % 3 + (2 * sheet >= sheets ? 1 : 0), 2, 10,
                                                 QLatin1Char('0'));
            s.lines.push_back(line);
        }
    }
    return day;
}

} // namespace ledgerseed
