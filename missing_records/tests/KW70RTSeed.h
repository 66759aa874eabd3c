// Test rows for the missing-record library: sheets with their current and
// older lines, recorder rows and bids, inserted with plain statements.
#pragma once
#include "db/Database.h"
#include "db/Query.h"
#include "db/testing/DbTest.h"

#include <QString>
#include <QStringList>

namespace kw70rtseed {

using vln::db::Database;
using vln::db::Query;

// A sheet header; its lines: one per character of dsAuct ('1', '2', '0', ...) of
// revision seq.
inline void sheet(Database& db, const QString& sheetNo, const QString& placeCd, int uptCnt = 0)
{
    Query q(db, QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO, PLACE_CD, UPT_CNT) VALUES (:S, :P, :U)"));
    q.bindText(QStringLiteral(":S"), sheetNo).bindText(QStringLiteral(":P"), placeCd).bindInt(QStringLiteral(":U"), uptCnt);
    q.exec();
}

inline void lines(Database& db, const QString& sheetNo, int seq, const QString& dsAuct)
{
    Query q(db, QStringLiteral("INSERT INTO SBBSHETT (SHEET_NO, SEQ, ORDER_SEQ, DS_AUCT) VALUES (:S, :Q, :O, :D)"));
    for (int i = 0; i < dsAuct.size(); ++i) {
        q.bindText(QStringLiteral(":S"), sheetNo)
            .bindInt(QStringLiteral(":Q"), seq)
            .bindInt(QStringLiteral(":O"), i + 1)
            .bindText(QStringLiteral(":D"), dsAuct.mid(i, 1));
        q.exec();
    }
}

// A sheet of the current revision 0 whose lines are all for auction.
inline void auctioned(Database& db, const QString& sheetNo, const QString& placeCd, int lineCount = 1)
{
    sheet(db, sheetNo, placeCd);
    lines(db, sheetNo, 0, QString(lineCount, u'1'));
}

// evnt: "YYYYMMDDHHMMSS".
inline void recorder(Database& db, const QString& sheetNo, const QString& kmcd, const QString& rec, const QString& evnt)
{
    Query q(db, QStringLiteral("INSERT INTO SBBRCDER (SHEET_NO, KMCD, RECORDER, EVNTDATE) VALUES (:S, :K, :R, :E)"));
    q.bindText(QStringLiteral(":S"), sheetNo)
        .bindText(QStringLiteral(":K"), kmcd)
        .bindText(QStringLiteral(":R"), rec)
        .bindDateTime(QStringLiteral(":E"), evnt);
    q.exec();
}

inline void bid(Database& db, const QString& kmdt, const QString& ipno, int serl, const QString& kmcd,
                const QString& jmcd1, double uchl1)
{
    Query q(db, QStringLiteral("INSERT INTO UNGCHALDATA (KMDT, IPNO, SERL, NAKN, KMCD, JMCD1, UCHL1) "
                               "VALUES (:T, :I, :N, :A, :K, :J, :U)"));
    q.bindText(QStringLiteral(":T"), kmdt)
        .bindText(QStringLiteral(":I"), ipno)
        .bindInt(QStringLiteral(":N"), serl)
        .bindText(QStringLiteral(":A"), QStringLiteral("1"))
        .bindText(QStringLiteral(":K"), kmcd)
        .bindText(QStringLiteral(":J"), jmcd1)
        .bindDouble(QStringLiteral(":U"), uchl1);
    q.exec();
}

// The SBBRCDER rows of a sheet as "kmcd/recorder/YYYYMMDDHHMMSS", ordered.
inline QStringList recorderRows(Database& db, const QString& sheetNo)
{
    Query q(db, QStringLiteral("SELECT KMCD, RECORDER, EVNTDATE FROM SBBRCDER WHERE SHEET_NO = :S ORDER BY KMCD, RECORDER"));
    q.bindText(QStringLiteral(":S"), sheetNo);
    q.exec();
    QStringList rows;
    while (q.next())
        rows << q.text(0) + u'/' + q.text(1) + u'/' + q.dateTime(2);
    return rows;
}

// The month used by the tests: March 2024.
// 202403151001 fruit, 2 auction lines and one not for sale   -> listed, 2
// 202403151002 fruit, has its recorder row                  -> not listed
// 202403151003 fruit, revision 1 without sale lines          -> not listed
// 202403151004 fruit, revision 1 with one sale line          -> listed, 1
// 202403151005 fruit, no sale line                           -> not listed
// 202403152001 vegetables, a negotiated-sale line            -> listed, 1
// 202404011001 fruit, next month                             -> not listed
inline void month(Database& db)
{
    sheet(db, QStringLiteral("202403151001"), QStringLiteral("01"));
    lines(db, QStringLiteral("202403151001"), 0, QStringLiteral("120"));
    auctioned(db, QStringLiteral("202403151002"), QStringLiteral("01"));
    recorder(db, QStringLiteral("202403151002"), QStringLiteral("K02"), QStringLiteral("R02"), QStringLiteral("20240315090000"));
    sheet(db, QStringLiteral("202403151003"), QStringLiteral("01"), 1);
    lines(db, QStringLiteral("202403151003"), 0, QStringLiteral("11"));
    lines(db, QStringLiteral("202403151003"), 1, QStringLiteral("0"));
    sheet(db, QStringLiteral("202403151004"), QStringLiteral("01"), 1);
    lines(db, QStringLiteral("202403151004"), 0, QStringLiteral("111"));
    lines(db, QStringLiteral("202403151004"), 1, QStringLiteral("20"));
    sheet(db, QStringLiteral("202403151005"), QStringLiteral("01"));
    lines(db, QStringLiteral("202403151005"), 0, QStringLiteral("03"));
    sheet(db, QStringLiteral("202403152001"), QStringLiteral("02"));
    lines(db, QStringLiteral("202403152001"), 0, QStringLiteral("2"));
    auctioned(db, QStringLiteral("202404011001"), QStringLiteral("01"));
}

} // namespace kw70rtseed

namespace kw70rtseed {

// Neighbours and bids of the first (001), a middle (500) and the last (999)
// arrival number of 15 March 2024, fruit; each of the three lacks its row.
// 001: neighbours 003 and 002 have rows, no bids.
// 500: neighbours 499 and 501 have rows (502 too, not a neighbour); three bids
//      of the day (newest 10:15:00 by K91), one of the next day and one of 501.
// 999: neighbour 998 has a row, no bids.
inline void neighbours(Database& db)
{
    const QString day = QStringLiteral("20240315");
    recorder(db, QStringLiteral("202403151003"), QStringLiteral("K03"), QStringLiteral("R03"), day + QStringLiteral("091500"));
    for (const char* n : {"1500", "1999"})
        auctioned(db, day + QLatin1String(n), QStringLiteral("01"));
    recorder(db, day + QStringLiteral("1499"), QStringLiteral("K49"), QStringLiteral("R49"), day + QStringLiteral("140509"));
    recorder(db, day + QStringLiteral("1501"), QStringLiteral("K51"), QStringLiteral("R51"), day + QStringLiteral("150000"));
    recorder(db, day + QStringLiteral("1502"), QStringLiteral("K52"), QStringLiteral("R52"), day + QStringLiteral("160000"));
    recorder(db, day + QStringLiteral("1998"), QStringLiteral("K98"), QStringLiteral("R98"), day + QStringLiteral("170000"));
    bid(db, day + QStringLiteral("093000"), QStringLiteral("1500"), 1, QStringLiteral("K90"), QStringLiteral("J1"), 15000);
    bid(db, day + QStringLiteral("101500"), QStringLiteral("1500"), 2, QStringLiteral("K91"), QStringLiteral("J2"), 16000);
    bid(db, day + QStringLiteral("081000"), QStringLiteral("1500"), 3, QStringLiteral("K92"), QStringLiteral("J3"), 1234567);
    bid(db, QStringLiteral("20240316120000"), QStringLiteral("1500"), 4, QStringLiteral("K93"), QStringLiteral("J4"), 1);
    bid(db, day + QStringLiteral("110000"), QStringLiteral("1501"), 5, QStringLiteral("K94"), QStringLiteral("J5"), 2);
}

} // namespace kw70rtseed

namespace kw70rtseed {

// A test database holding the month and the neighbours above.
class SeededTest : public vln::dbtest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        month(db());
        neighbours(db());
    }
};

} // namespace kw70rtseed
