// udmVLN501: the printing library's data module. It holds the library's own
// database connection, opened from the connection string in gp.ini beside the
// host program, the market it works for, and the checks that come before a
// ledger-number assignment.
//
// One instance per call of the library entry; windows call it, it calls the
// database layer and never calls back up.
#pragma once
#include "db/Database.h"

#include <QString>
#include <QStringList>

class TdmVLN501 {
public:
    // DataModuleCreate: reads the connection string; connects nothing.
    TdmVLN501();
    // Same with gp.ini and the folder of a relative SQLite file given.
    TdmVLN501(const QString& iniPath, const QString& programDir);
    // DataModuleDestroy: closes and removes the connection.
    ~TdmVLN501();
    TdmVLN501(const TdmVLN501&) = delete;
    TdmVLN501& operator=(const TdmVLN501&) = delete;

    quint16 PlaceNo = 0;  // 1 fruit, 2 vegetables
    QString PlaceCode;    // place digit "1" or "2"
    QString ConnStr;      // the library's connection string

    // "0" + PlaceCode.
    QString PlaceCd() const { return QStringLiteral("0") + PlaceCode; }

    // Connects with s unless connected; true when connected. Failure: the box
    // "DB에 접속할 수 없습니다." + 50 '-' + the error, caption "FAX전송".
    bool ConnectDatabase(const QString& s);
    // The connection for a statement: connects when it is not open and throws
    // vln::db::DbError when that fails.
    vln::db::Database& Db();
    bool IsConnected() const { return m_db.isOpen(); }

    // Reads throw vln::db::DbError. A connection the server dropped
    // meanwhile (restarted, the session ended) is made again once by the
    // read (vln::db::readReconnecting).
    // A sheet of the date and market with auction or negotiated-sale lines and
    // no recorder row. Market 0 means every market.
    bool HasSheetsWithoutRecorder(const QString& workDate, quint16 placeNo);
    // The last business day (SAADATET, day kind 'N') before the date has sold
    // lines of the market without a ledger number.
    bool HasUnnumberedPreviousDay(const QString& workDate, quint16 placeNo);
    // The next automatic ledger number of the market without its place digit
    // (11 digits).
    QString GetNextLedgerNo();
    // The corrected sheets of the date's ledger numbers beginning with prefix,
    // as "<sheet number> - <shipper name>". Throws vln::db::DbError.
    void LoadModifiedSheets(const QString& workDate, const QString& prefix, QStringList& list);

private:
    // The reads themselves, on m_db.
    bool UnnumberedPreviousDay(const QString& workDate, quint16 placeNo);
    void ModifiedSheets(const QString& workDate, const QString& prefix, QStringList& list);

    vln::db::Database m_db;
    QString m_programDir;
    QString m_connName;
    QString m_settingsError;  // gp.ini could not be read
};

// The instance of the running call (set by the library entry).
extern TdmVLN501* dmVLN501;
