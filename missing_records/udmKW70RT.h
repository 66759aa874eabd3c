// udmKW70RT: the missing-record library's data module TdmKW70RT: its one
// database connection (the caller's connection string) and the four
// statements of the repair: sheets without an auctioneer/recorder row, the
// recorder rows of a sheet's neighbours, the sheet's bids, and the insert.
#pragma once
#include "common/uTypes.h"
#include "db/Database.h"

#include <QList>
#include <QString>

// One sheet of the month whose current lines are for auction or negotiated
// sale and that has no SBBRCDER row; Cnt counts those lines.
struct TMissingSheet {
    QString SheetNo;
    int Cnt = 0;
};

// One SBBRCDER row; EvntDate as "YYYY-MM-DD HH:MM:SS" (empty when NULL).
struct TRecorderRow {
    QString SheetNo, Kmcd, Recorder, EvntDate;
};

// One UNGCHALDATA row (numbers as text).
struct TBidRow {
    QString Kmdt, Ipno, Serl, Nakn, Kmcd, Jmcd1, Uchl1;
};

// The three sheet numbers whose recorder rows are shown for a sheet: the one
// before (for arrival number 1 the third), the sheet itself and the one after
// (arrival number 999 gives a four-digit number that matches nothing). False
// when the last three characters are not an arrival number 1..999.
bool NeighbourSheetNumbers(const QString& sheetNo, QString& before, QString& self, QString& after);

class TdmKW70RT {
public:
    TdmKW70RT() = default;   // DataModuleCreate: nothing
    ~TdmKW70RT();            // DataModuleDestroy: disconnects
    TdmKW70RT(const TdmKW70RT&) = delete;
    TdmKW70RT& operator=(const TdmKW70RT&) = delete;

    void setConnectionString(const QString& connStr) { m_connStr = connStr; }
    const QString& connectionString() const { return m_connStr; }
    bool connected() const { return m_db.isOpen(); }
    vln::db::Database& Db() { return m_db; }

    // Connects when not connected. A failure shows "DB접속 오류!", 60 '-' and
    // the reason, and returns false; the next call tries again.
    bool OpenConnection();

    // YearMonth "YYYYMM"; PlaceIndex 0 every market, 1 "01", 2 "02". False
    // when nothing is found. Database failures throw vln::db::DbError.
    bool FindMissingSheets(const QString& YearMonth, int PlaceIndex, QList<TMissingSheet>& rows);

    // The neighbours' recorder rows and the sheet's bids, newest first. False
    // without any query for a sheet number that has no arrival number 1..999,
    // and false when both lists are empty. Database failures throw.
    bool LoadNeighbourRecords(const QString& SheetNo, QList<TRecorderRow>& records, QList<TBidRow>& bids);

    // Inserts the sheet's SBBRCDER row. EventDate: any text whose digits form
    // "YYYYMMDDHHMMSS". Result: 1 done; -1 no connection (its box shown);
    // 0 failed, Detail 1 and the reason in Message. Throws nothing.
    void InsertRecorderRecord(const QString& SheetNo, const QString& Kmcd, const QString& Recorder,
                              const QString& EventDate, TResultVal& Result);

private:
    QString m_connStr;
    vln::db::Database m_db;
};
