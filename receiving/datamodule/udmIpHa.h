// udmIpHa: the data module of the receiving program. It holds the program's one
// database connection, the run-wide values (market, work date, pending arrival
// number), the base-code caches, the numbering of arrival numbers, sheet numbers
// and line numbers, the business checks and the arrival log.
//
// Windows call this module; it calls the database layer and the platform layer and
// never calls back up. Message boxes go through vln::messageBox (recordable in
// tests). Only the user-interface thread uses an instance; every instance has its
// own connection, so tests and the benchmark may run one instance per thread.
#pragma once
#include "common/GpLib.h"
#include "common/uTypes.h"
#include "db/DbError.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QWidget;
namespace vln::db {
class Database;
enum class CommitFate;
}

// ---------------------------------------------------------------------------
// Records

// Result of a lookup launcher; the standard-package check returns its standard
// flag in Found and the mapped package code in Code.
struct TPopResult {
    int Found = 0;
    QString Code;
    QString Name;
    QString Extra;
};

// One entry of the denied-goods list of the sheet being edited.
struct TDeniedInfo {
    QString GoodS; // item code; an empty text ends the list
    int Tag1 = 0;  // 1 denies every item
};
// The form gives the list DeniedListSize entries. First entry "." = loaded, no
// denied good; first entry empty = no list loaded.
using TDeniedInfos = std::vector<TDeniedInfo>;
inline constexpr int DeniedListSize = 255;

// Answer of a check that must reach the database. A write that depends on the
// answer goes ahead only when blocks() is false.
struct TCheckResult {
    int Code = 0;    // 1 yes, 0 no, -1 the question could not be answered
    QString Message; // why it could not be answered (Code -1)
    bool yes() const { return Code == 1; }
    bool failed() const { return Code < 0; }
    bool blocks() const { return Code != 0; }
};

// ---------------------------------------------------------------------------
// Base-code caches: typed in-memory tables. Values are kept trimmed of blanks.
// Look-ups compare exactly (case matters), the first row in cache order wins.

struct TItemRow {    // SAAGOOST
    QString GoodS, GoodSNm1, GoodSNm2, GoodSUn;
};
struct TGradeRow {   // SAAQUALT
    QString QualCd, QualNm;
};
struct TPlaceRow {   // SAAPLACT
    QString ProdPlace, ProdPlaceNm, Zone, AdmnPlace;
};
struct TPackageRow { // SAAPACGT
    QString PacgCd, PacgNm;
};
struct TFeeRow {     // SAARATET
    QString PrmGu;
    double BaseRate = 0;
    double GoodRate = 0;
};
struct TSizeRow {    // V_SAASIZEX (all columns kept in Columns, by lower-case name)
    QString SizeCd, SizeNm, SizeEx;
    QVariantMap Columns;
};
struct TUnitRow {    // SAASPECT
    QString SpecCd, SpecNm;
};
struct TAutoUnloadRow { // SAAUNLDT, all columns by lower-case name
    QVariantMap Columns;
};
struct TProducerRow { // SAASHITT of one shipper
    QString ProdNm, ProdCd, ChulhajaId, TelNo;
};

// "00" + t, last two characters: the leading-zero retry of two-character codes.
QString ZeroPad2(const QString& t);
// t padded on the left with '0' to width characters (longer texts unchanged).
QString PadLeftZeros(const QString& t, int width);

template <class Row>
class TCodeCache {
public:
    const std::vector<Row>& rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    void assign(std::vector<Row> rows) { m_rows = std::move(rows); }
    void clear() { m_rows.clear(); }

    template <class Pred>
    const Row* findFirst(Pred pred) const
    {
        for (const Row& r : m_rows)
            if (pred(r))
                return &r;
        return nullptr;
    }

protected:
    // field = code (trimmed).
    const Row* byField(QString Row::*field, const QString& code) const
    {
        const QString c = code.trimmed();
        return findFirst([&](const Row& r) { return r.*field == c; });
    }
    // code = ZeroPad2(t) or code = t or name = t (t trimmed).
    const Row* byCodeOrName(QString Row::*code, QString Row::*name, const QString& typed) const
    {
        const QString t = typed.trimmed();
        const QString p = ZeroPad2(t);
        return findFirst([&](const Row& r) { return r.*code == p || r.*code == t || r.*name == t; });
    }

    std::vector<Row> m_rows;
};

class TItemCache : public TCodeCache<TItemRow> {
public:
    // GOOD_S = code (trimmed; no padding).
    const TItemRow* byCode(const QString& code) const;
    // The typed item code: padded with '0' to 6 characters, then GOOD_S = it.
    const TItemRow* findCode(const QString& typed) const;
    // GOOD_S_NM2 = name or GOOD_S_NM1 = name.
    const TItemRow* findName(const QString& name) const;
};

class TGradeCache : public TCodeCache<TGradeRow> {
public:
    const TGradeRow* byCode(const QString& code) const;
    // QUAL_CD = ZeroPad2(t) or QUAL_CD = t or QUAL_NM = t.
    const TGradeRow* find(const QString& typed) const;
};

class TPackageCache : public TCodeCache<TPackageRow> {
public:
    const TPackageRow* byCode(const QString& code) const;
    // PACG_CD = ZeroPad2(t) or PACG_CD = t or PACG_NM = t.
    const TPackageRow* find(const QString& typed) const;
};

class TSizeCache : public TCodeCache<TSizeRow> {
public:
    const TSizeRow* byCode(const QString& code) const;
    // Two or more characters: SIZE_CD = t or SIZE_EX = t or SIZE_NM = t;
    // one character: SIZE_CD = ZeroPad2(t) or SIZE_CD = t or SIZE_NM = t.
    const TSizeRow* find(const QString& typed) const;
};

class TUnitCache : public TCodeCache<TUnitRow> {
public:
    const TUnitRow* byCode(const QString& code) const;
    // SPEC_CD = t or SPEC_NM = t.
    const TUnitRow* find(const QString& typed) const;
};

using TPlaceCache = TCodeCache<TPlaceRow>;
using TFeeCache = TCodeCache<TFeeRow>;
using TAutoUnloadCache = TCodeCache<TAutoUnloadRow>;

// Producers of the last shipper loaded; closed when none came back.
class TProducerList : public TCodeCache<TProducerRow> {
public:
    bool isOpen() const { return m_open; }
    void open(std::vector<TProducerRow> rows) { m_rows = std::move(rows); m_open = true; }
    void close() { m_rows.clear(); m_open = false; }
    // PROD_NM = name or PROD_NM LIKE name% (name trimmed), in list order.
    std::vector<const TProducerRow*> matchName(const QString& name) const;

private:
    bool m_open = false;
};

// ---------------------------------------------------------------------------
// The data module.

struct TGiveBack; // a reservation to give back (inner state)

// The box of a number repair step whose COMMIT answer was lost, and the
// database could not be asked in time whether it was stored.
QString FixOutcomeUnknownText(const QString& lost);

class TdmIpHa {
public:
    struct Options {
        QString iniPath;        // gp.ini; empty = beside the host program
        QString programDir;     // folder of the embedded database and the default log root;
                                // empty = the host program's folder
        QString connectionName; // QtSql connection name; empty = unique per instance
        int lockWaitMs = 5000;  // longest wait for another desk's lock (both backends)
        int idleInTransactionMs = 60000; // PostgreSQL: a session idle this long inside a
                                         // transaction is ended and its locks freed
        int commitCheckMs = 15000; // a COMMIT whose answer was lost: how long to keep
                                   // trying to reach the database to find out its outcome
        int answerWaitMs = 15000;  // PostgreSQL: longest wait for a COMMIT's answer (then
                                   // settled as a lost answer); the connection's bound too
    };

    TdmIpHa();                         // DataModuleCreate with the defaults
    explicit TdmIpHa(const Options& options);
    ~TdmIpHa();                        // DataModuleDestroy
    TdmIpHa(const TdmIpHa&) = delete;
    TdmIpHa& operator=(const TdmIpHa&) = delete;

    // ---- run-wide values
    QString ConnStr;            // connection string in use
    quint16 PlaceNo = 2;        // 1 fruit, 2 vegetables
    QString PlaceCode = "2";    // place digit "1" or "2"
    double DefaultBaseRate = 0; // BASE_RATE of the newest valid fee row
    int OrderSeqStep = 0;       // line-number step, 0 = not read yet
    QString WorkDate;           // "YYYYMMDD"
    int PendingInWareNo = 0;    // reserved, not yet settled arrival number, 0 = none
    QString PendingSheetNo;     // its sheet number
    QString PendingToken;       // its mark in the placeholder row (CAR_NO), unique per reservation
    QString LogRootDir, LogFilePath, LocalIP, LocalHostName, LocalIPOctet;

    // "0" + PlaceCode: the place code written to the tables.
    QString PlaceCd() const { return QStringLiteral("0") + PlaceCode; }
    // "02000001" for market 1, else "02000002".
    QString RegSabun() const;

    // ---- settings file and connection
    const QString& iniPath() const { return m_iniPath; }
    const QString& programDir() const { return m_programDir; }
    // The embedded default (no credentials): the SQLite file of the database layer's
    // default string, in the program's folder.
    static QString DefaultConnectionString();
    // CONNSTRING of gp.ini decoded, or the default. An undecodable value is shown in
    // the standard error box ("Base64: Incorrect string format") and returned as it
    // stands, so that the first connection then fails with its own message. A gp.ini
    // that exists but cannot be read gives an empty s (never the default) and
    // SettingsError() says why; ConnectDatabase then fails with that text.
    void GetConnectionString(QString& s) const;
    // Why gp.ini could not be read when the connection string was last read; empty
    // when it could.
    QString SettingsError() const;
    // Writes s Base64-encoded under DBCONNECTION/CONNSTRING; false and *error
    // ("Unable to write to <file>") when the file cannot be written. A string with a
    // password leaves gp.ini readable by its owner alone.
    bool SaveConnectionString(const QString& s, QString* error = nullptr) const;
    // Alt+F12: edit (the window's editor dialog) gets the string and returns true
    // when the clerk confirmed a changed one, which then replaces s at once, is
    // tested and, when the test connects, saved. Failure: the box "DATABASE 서버
    // 설정". The connection is left closed.
    using ConnectionEditor = std::function<bool(QString& s, QWidget* parent)>;
    void EditConnection(QString& s, const ConnectionEditor& edit, QWidget* parent = nullptr);
    // Connects with s unless already connected; true when connected. Failure: the box
    // "DB에 접속할 수 없습니다." + 50 '-' + the error (caption "입하등록"), followed,
    // when s is the string gp.ini holds, by the setting it came from
    // (ConnectionSettingText). Only the built-in database (the file of the default
    // string, IsBuiltInDatabase) may be created; a configured SQLite file that is
    // missing fails naming the file.
    bool ConnectDatabase(const QString& s);
    bool IsConnected() const;
    void Disconnect();
    // The program's connection: the form's statements and transactions run on it
    // (vln::db::Query / vln::db::Transaction on Db()).
    vln::db::Database& Db();
    // Rolls back the transaction still open on the connection (the window
    // closing while one runs); nothing happens without one.
    void RollbackOpenTransaction();


    // IPHAREGMODE/SINGLE: true exactly when the value is "1".
    bool ReadSingleMode() const;
    bool WriteSingleMode(bool single, QString* error = nullptr) const;

    // ---- base-code caches
    TItemCache RS_ITEM;
    TGradeCache RS_DUNK;
    TPlaceCache RS_JIUK;
    TPackageCache RS_POJA;
    TFeeCache RS_FEE;
    TSizeCache RS_SIZE;
    TUnitCache RS_DANWI;
    TAutoUnloadCache RS_AUTOHA;
    TProducerList RS_CHULHAJAID;

    // Database errors of the reads below are not caught here: they throw
    // vln::db::DbError, which the caller shows (the standard error box).
    //
    // Loads all caches in order; stops at the first that fails (an empty table:
    // its box "기초자료 : ..." shown; no connection: the connect box). Returns
    // whether all were loaded. A cache that failed keeps what it held.
    bool LoadBaseCodes();
    // Items of the date (an invalid date: the server's date); fee rates valid on
    // the date, DefaultBaseRate from the newest.
    bool LoadGoods(const QString& date);
    bool LoadFeeRate(const QString& date);
    // Today as "YYYYMMDD" from the PC, or from the server (the PC's date when the
    // server gives none). Throws vln::db::DbError when the server query fails.
    void GetWorkDate(bool fromPC, QString& date);
    // The item's own fee rate (GOOD_RATE > 0), else def.
    double GetGoodRate(const QString& goodS, double def);
    void LoadProducersOfShipper(const QString& shipCd);

    // ---- numbers
    // Reserves the next arrival number of the market and date and commits its
    // placeholder row (udmIpHa_arrivals.h). Code 1: the number and its sheet
    // number are returned, and PendingInWareNo/PendingSheetNo/PendingToken set.
    // Code 0: number too large. Code -1: failure (Message), nothing left behind;
    // nothing is returned unless Code is 1. Runs its own transaction: the caller
    // has none open on the connection. When the answer to its COMMIT is lost it
    // is settled by the transaction's identity (SettleCommit): committed, the
    // reservation stands; not committed, it failed; unknown, it failed and the
    // placeholder (if any) is given back once the database answers again.
    struct TReservation {
        int inWareNo = 0; // 0: nothing reserved
        QString sheetNo;
        QString lostCommit; // the identity of its COMMIT when the answer was lost
                            // (also when nothing was reserved)
        int lostTold = 0;   // that COMMIT taken for: 1 committed, 0 not, -1 not found out
    };
    TReservation ReserveInWareNo(const QString& date, TCMResult& r);
    // Gives the outstanding reservation back (deletes only its placeholder, found by
    // its mark). When the connection was lost it connects again and retries once;
    // a give-back that still fails is kept and done by GiveBackPending.
    void RollbackInWareNo();
    // Gives back the reservations whose give-back failed earlier (the server was
    // unreachable), now that the database answers; stops at the first that still
    // fails. Runs by itself whenever this module connects again, before every
    // reservation and at the start of every save. Never inside a transaction.
    void GiveBackPending();
    // Reservations waiting to be given back.
    int PendingGiveBacks() const;
    // What became of a transaction whose COMMIT's answer was lost, by its
    // identity (vln::db::CommitUnknown::mark): vln::db::settleCommit on this
    // module's connection, trying for at most the Options' commitCheckMs.
    // Writes "COMMIT_UNKNOWN: <what> <outcome>" to the arrival log.
    vln::db::CommitFate SettleCommit(const QString& mark, const QString& what);
    // Inside the save's transaction: the day counter exists afterwards and holds at
    // least the arrival number + 1; it never goes down.
    void UpdateWareCounter(const QString& date, const QString& sheetNo, const QString& inWareNo,
                           TCMResult& r);
    // Number repair; true only when every step succeeded (a failed step shows
    // "처리 중 장애가 발생하였습니다." and its error). A step whose COMMIT
    // answer was lost is settled by its transaction's identity (SettleCommit):
    // committed, it succeeded; not committed, it failed; not found out, it
    // failed and shows FixOutcomeUnknownText.
    bool FixInWareNumbers(const QString& placeCd, const QString& date);
    // Next line number of the sheet (saved lines only, including those written in
    // the caller's open transaction), 0 when the sheet is full ("원장을 추가하여
    // 입력 하십시오." when showMessage), no connection or a database error (shown).
    int NextOrderSeq(const QString& sheetNo, bool showMessage);
    int OrderSeqLimit() const;
    // The parts of NextOrderSeq, for a caller that numbers lines inside its own
    // transaction and shows no box there; each read throws vln::db::DbError.
    // The line-number step, read from the code table once per run (a step read
    // as 0 or less is read again next time), at most 50: OrderSeqStep.
    int ReadOrderSeqStep();
    // The sheet's largest stored line number (lines written in the caller's
    // open transaction included), 0 for a sheet without lines.
    int LargestOrderSeq(const QString& sheetNo);
    // The line number that follows `largest`: largest plus the step (a step not
    // read yet counts as 1), or 1 for a sheet without lines.
    int OrderSeqAfter(int largest) const;
    // Sheet number of arrival number n on date d for this market; empty when n is
    // out of range (below 1, or the digit would exceed 9).
    QString SheetNoFor(const QString& date, int n) const;

    // ---- business checks
    // Fills list (given DeniedListSize entries by the form) for a producer code of
    // 9 or a declaration number of 12 characters; any other code only empties it.
    // Throws vln::db::DbError.
    void LoadDeniedGoods(const QString& code, const QString& date, TDeniedInfos& list);
    // Asks the stand-in functions on a memo miss (throws vln::db::DbError when that
    // fails); answers from the memo otherwise.
    void CheckStdPackage(TPopResult& r, const QString& date, const QString& goodS,
                         const QString& specCd, const QString& pacgCd, double weight);
    // The memo alone, never the database: for painting cells. nullopt on a miss
    // (ask CheckStdPackage outside painting, then repaint).
    std::optional<TPopResult> StdPackageMemo(const QString& date, const QString& goodS,
                                             const QString& specCd, const QString& pacgCd,
                                             double weight) const;
    // Day closed for the market ("01"/"02"); some saved line of the sheet no longer
    // waiting for the auction. Without an answer (no connection, server gone,
    // database error) Code is -1 and Message says why: the caller refuses the
    // write and shows Message. A lost connection is closed, so that the next
    // ConnectDatabase connects again.
    TCheckResult IsDayClosed(const QString& date, const QString& placeCd);
    TCheckResult IsAuctionStarted(const QString& sheetNo);

    // ---- arrival log
    void WriteLog(const QString& text);
    void InitLogIdentity();
    static QString LastIpOctet(const QString& ip);
    // The log's root folder setting: gp.ini [AUCTLOG] ROOTDIR, default the program's
    // folder; a relative ROOTDIR is taken relative to the program's folder. The log
    // folder is <root>/AuctLog/.
    QString ConfiguredLogRoot() const;

private:
    static QString newReservationToken();
    // The reservation's COMMIT lost its answer (e): settled; unless it
    // committed, r tells the failure.
    vln::db::CommitFate foundAfterLostCommit(const TGiveBack& mine, const vln::db::CommitUnknown& e, TCMResult& r);
    struct Impl;
    std::unique_ptr<Impl> d;
    QString m_iniPath;
    QString m_programDir;
    QString m_connName;
};

// The program's instance (created first by the main block, destroyed last).
extern TdmIpHa* dmIpHa;
