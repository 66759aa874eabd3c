// udmVLN550: the data module of the auction-order library. It opens its own
// connection from the connection string in gp.ini beside the host program, lists
// the sheets of a market, sector and auction date, and stores their auction
// order (SBBSHEET.ACTN_ODR, NULL = arrival order). Nothing else is written.
#pragma once
#include "db/Database.h"

#include <QString>

#include <functional>
#include <vector>

// Result of the save: success flag and the database's message on failure (empty
// when the save could not even connect).
struct TMyResult {
    bool Success = false;
    QString Message;
    bool Unknown = false; // the COMMIT's answer was lost and its outcome not found
                          // out: Message is the whole text for the clerk
};

// One sheet of the list, in the list's order.
struct TSheetListRow {
    QString SheetNo;
    QString ShipNm;
    int ActnOdr = 0; // ACTN_ODR, or IN_WARE_NO when it is NULL
};

// One row of the ordered list handed to the save.
struct TSaveOrderRow {
    QString SheetNo;
    int Order = 0; // after adjustment
};

// The statements of one save, for fault injection in tests.
enum class TSaveStep { Begin, Update, Commit };

// The message of a save whose COMMIT answer was lost, and the database could
// not be asked in time whether it was stored.
QString OrderSaveUnknownText(const QString& lost);

class TdmVLN550 {
public:
    struct Options {
        QString iniPath;    // gp.ini; empty = beside the host program
        QString programDir; // folder of a relative SQLite file; empty = the host program's
        int commitCheckMs = 15000; // a save whose COMMIT answer was lost: how long to
                                   // keep trying to connect again and find out its outcome
    };

    TdmVLN550();                       // DataModuleCreate with the defaults
    explicit TdmVLN550(const Options& options);
    ~TdmVLN550();                      // DataModuleDestroy
    TdmVLN550(const TdmVLN550&) = delete;
    TdmVLN550& operator=(const TdmVLN550&) = delete;

    // ---- values of the call, changed by the window's search
    QString ConnStr;         // read from gp.ini at creation
    quint16 PlaceNo = 0;     // 1 fruit, 2 vegetables
    QString PlaceCode;       // "1" or "2"; kept, never read
    QString SectorCode;      // "01".."20"
    QString WorkDate;        // auction date "YYYYMMDD"

    // Connects unless connected; on failure the box "DB에 접속할 수 없습니다." (caption
    // "FAX전송", information icon) and false.
    bool ConnectDatabase();
    bool IsConnected() const { return m_db.isOpen(); }

    // The sheets of PlaceNo, SectorCode and WorkDate that have a current auction
    // line in the sector, ordered by effective order, then sheet number, into
    // RS_TEMP. True when there are any; false when none, when WorkDate is no
    // "YYYYMMDD" date or when there is no connection.
    // Database errors throw vln::db::DbError.
    bool OpenSheetList();
    std::vector<TSheetListRow> RS_TEMP;

    // Writes the order of the rows in one transaction: with reset NULL for every
    // row, otherwise the new order of each sheet whose stored order differs from
    // it. A failure rolls everything back and leaves the message in r. A
    // COMMIT whose answer was lost is settled by the transaction's identity
    // (vln::db::settleCommit): committed, the save succeeded; not committed,
    // it failed with the lost answer's text; not found out within
    // commitCheckMs, it failed with OrderSaveUnknownText.
    void SaveAuctionOrder(const std::vector<TSaveOrderRow>& rows, bool reset, TMyResult& r);

    // Test hook, called before each statement of a save (throw to make it fail).
    using SaveStepHook = std::function<void(TSaveStep step, int row)>;
    void setSaveStepHook(SaveStepHook hook) { m_saveHook = std::move(hook); }

    vln::db::Database& Db() { return m_db; }

private:
    void step(TSaveStep s, int row) const;

    vln::db::Database m_db;
    QString m_programDir;
    QString m_connName;
    QString m_settingsError; // gp.ini exists but could not be read
    SaveStepHook m_saveHook;
    int m_commitCheckMs;
};
