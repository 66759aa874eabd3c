// udmVLN008: the data module of the producer library. It owns the library's own
// database connection and the database routines of the producer rules: finding
// a shipper, issuing producer codes, the identity checks against other
// registrations and the sales history, the producer list, the look-ups, and the
// save and delete of a producer.
//
// Every statement binds its values. Failures of the database reach the caller
// as vln::db::DbError (TCodesExhausted among them); only ConnectDatabase shows
// a box itself. One thread per instance.
#pragma once
#include "producer_reg/ProducerRecord.h"

#include "db/Database.h"
#include "db/DbError.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QWidget;
namespace vln::db {
class Query;
}

// Next suffix of a producer code: "001".."999", "A00".."Z99", then "000".
QString NextProdSuffix(const QString& s);

// The shipper's codes are used up (its highest suffix is "Z99"); message()
// says so to the clerk.
class TCodesExhausted : public vln::db::DbError {
public:
    explicit TCodesExhausted(const QString& shipCd);
};

// The clerk's text of a save that lost its connection to the server before it
// was stored: "서버와의 연결이 끊어져 생산자를 저장하지 못했습니다.", a line of
// dashes, the server's text.
QString ProducerConnectionLostText(const QString& serverText);

// The clerk's text of a delete whose COMMIT answer was lost, and the
// database could not be asked in time whether it was stored.
QString ProducerDeleteUnknownText(const QString& prodCd, const QString& lost);

// A save whose COMMIT answer was lost, and the database could not be asked
// in time whether it was stored; message() tells the clerk.
class TSaveOutcomeUnknown : public vln::db::DbError {
public:
    TSaveOutcomeUnknown(const QString& prodCd, const QString& lost);
};

struct TShipperRow {
    QString ShipCd, ShipNm;
};
struct TZipRow {
    QString Zipcode, Sido, Dong;
};

// What a save writes (built by the registration rules, ProducerRules.h).
struct TSaveRequest {
    bool isNew = true;       // insert with a code issued inside the transaction
    TProducer row;           // every column of the main statement (PROD_CD for an update)
    bool pair = false;       // carry the declaration and resident number over
    QString oldIdNo;         // the pair's old values
    QString oldDeclNo;
    bool copyDenied = false; // copy one denied-goods row (12-digit declaration number)
    QString regSabun;
};

class TdmVLN008;

// The text of a failed read for the error boxes of the window and its
// look-ups, as the library's other failure texts: "DB에 접속할 수 없습니다."
// when the connection could not be made again, otherwise "조회 중 장애가
// 발생하였습니다."; a line of 30 dashes; the database's own text.
QString ReadFailureText(const TdmVLN008& dm, const std::exception& e);

class TdmVLN008 : public TProducerSource {
public:
    struct Options {
        QString iniPath;        // default: gp.ini beside the host program
        QString programDir;     // default: the host program's folder
        int commitCheckMs = 15000; // a save whose COMMIT answer was lost: how long to
                                   // keep trying to connect again and find out its outcome
    };
    TdmVLN008();
    explicit TdmVLN008(const Options& options);
    ~TdmVLN008();
    TdmVLN008(const TdmVLN008&) = delete;
    TdmVLN008& operator=(const TdmVLN008&) = delete;

    // gp.ini's connection string or the built-in default; a stored text that
    // is no Base64 shows the decoder's error and gives that text back. A
    // gp.ini that cannot be read gives an empty string, and connecting with it
    // fails with that error.
    QString GetConnectionString();
    // Connects unless connected, to the program's database as it is (never
    // creating one); a failure shows the box "DB에 접속할 수 없습니다."
    // (caption "FAX전송") and gives false.
    bool ConnectDatabase(const QString& s, QWidget* parent = nullptr);
    bool IsConnected() const { return m_db.isOpen(); }
    // Before a write: a connection the server has dropped meanwhile (a
    // restart, an ended session) is found out and made again, once. Throws
    // DbError when it cannot be made. The reads below find it out
    // themselves: outside a transaction, a read that finds the connection
    // dropped connects again and runs once more (vln::db::readReconnecting);
    // ReadProducers, which hands its rows on as it reads them, does not.
    void ReconnectIfLost();
    vln::db::Database& Db() { return m_db; }

    // Exactly one live shipper whose code or name contains the text: its code
    // and name; none: both empty; several: code "-1".
    void FindShipper(const QString& text, QString& code, QString& name);
    // The shipper code followed by the next suffix after the shipper's highest
    // code (deleted producers included). Throws TCodesExhausted after "Z99".
    QString NextProdCode(const QString& shipCd);

    QString ListDeclConflicts(const QString& oldDeclNo, const QString& newDeclNo, const QString& front,
                              const QString& back, const QString& oldIdNo, const QString& shipCd,
                              const QString& prodCd);
    QString CheckDeclNoChange(const QString& oldDeclNo, const QString& newDeclNo);
    QString GetProdDeclNo(const QString& prodCd);
    bool ShipperExists(const QString& shipCd, const QString& shipNm);
    QString ListSameIdOtherName(const QString& prodNm, const QString& front, const QString& back);
    QString ListSameIdOtherDecl(const QString& shipCd, const QString& prodCd, const QString& oldName,
                                const QString& newName, const QString& front, const QString& back,
                                const QString& oldDeclNo, const QString& newDeclNo);
    QString CheckProdNameChange(const QString& shipCd, const QString& prodNm);
    QString GetProdName(const QString& shipCd, const QString& prodCd);

    // Bank combo items "code:name" of SAAEXCDT '01' (without "없음").
    QStringList BankItems();
    // Live producers, all or of one shipper, by producer code.
    std::vector<TProducer> LoadProducers(const QString& shipCd);
    // The producer list of the window, read page by page (TProducerSource):
    // live producers, all or of the view's shipper, by code, or by name
    // (ascending or descending, equal names by code; no name before every
    // name), narrowed by the view's filter.
    int CountProducers(const TProducerView& view) override;
    std::vector<TProducer> LoadProducerPage(const TProducerView& view, int offset, int limit, bool fromEnd = false,
                                            int* total = nullptr) override;
    std::vector<TProducer> LoadProducersBeside(const TProducerView& view, const TProducer& key, bool before,
                                               int limit) override;
    void ReadProducers(const TProducerView& view, const std::function<void(TProducer&)>& row) override;
    int ProducerPosition(const TProducerView& view, const QString& code) override;
    // Look-ups: the typed text inside '%'..'%' (a typed '%' or '_' stays a wildcard).
    std::vector<TShipperRow> SearchShippers(const QString& text);
    std::vector<TProducer> SearchProducers(const QString& text);
    std::vector<TZipRow> SearchZip(const QString& text);

    // Main statement, pair update and denied-goods copy in one transaction;
    // gives the producer code written. The transaction first takes the locks
    // of the resident and declaration numbers (old and new) and of the
    // shipper's codes; checkUnderLock then runs the identity checks under
    // them and may settle the request (false: nothing is written and "" comes
    // back), so two desks registering one person or one number cannot both
    // pass. A new producer's code is issued inside the transaction, so two
    // desks never take the same one; *issuedCode gets it as soon as it is
    // issued, also when the write then fails.
    // When the COMMIT's answer is lost it is settled by the transaction's
    // identity (vln::db::settleCommit), whatever another desk wrote since:
    // committed, the save counts as done; not committed, DbError
    // (ProducerConnectionLostText with the lost answer's text); not found out
    // within commitCheckMs, TSaveOutcomeUnknown.
    QString SaveProducer(const TSaveRequest& request, const std::function<bool(TSaveRequest&)>& checkUnderLock = {},
                         QString* issuedCode = nullptr);
    // A save whose outcome could not be found out (TSaveOutcomeUnknown) is
    // settled before anything else is saved. The row it wrote, once it
    // turned out stored, stays the producer on the screen until a save onto
    // it succeeds or the clerk leaves the entry (ForgetUnknownSave): every
    // F5 until then gets it, also after one that was refused or whose own
    // COMMIT did not take. Nothing when there is none or it was not stored.
    // Throws TSaveOutcomeUnknown while the database still cannot tell.
    std::optional<TProducer> SettleUnknownSave();
    // The screen no longer shows the producer of such a save (a new screen,
    // another producer loaded, or a save onto it succeeded): the next save
    // does not take it for that producer. The clerk was told to look it up
    // in the list.
    void ForgetUnknownSave()
    {
        m_unsettled.reset();
        m_settledStored.reset();
    }
    // Marks the producer deleted with today's date. When the COMMIT's answer
    // is lost it is settled as a save's is: committed, the delete is done;
    // not committed, DbError with the lost answer's text; not found out
    // within commitCheckMs, DbError with ProducerDeleteUnknownText.
    void DeleteProducer(const QString& prodCd);

    // Called before every statement of SaveProducer and DeleteProducer with
    // the statement's name ("main", "pair", "copy", "delete"); tests throw
    // from it to interrupt a write.
    std::function<void(const char* statement)> beforeWrite;

private:
    // Runs one of the reads on the connection, once more on a new connection
    // when the server has dropped this one.
    template <typename F>
    auto reading(F&& read);
    static TProducer readProducer(vln::db::Query& q);
    bool committed(const TProducer& row, const QString& commit, const QString& lost);
    QString nextProdCode(const QString& shipCd);
    void step(const char* statement);

    QString m_iniPath;
    QString m_programDir;
    QString m_connName;
    int m_commitCheckMs;
    std::optional<TProducer> m_unsettled; // written by a save of unknown outcome
    QString m_unsettledCommit;            // its transaction's identity
    QString m_unsettledError;
    std::optional<TProducer> m_settledStored; // written by such a save, found stored
    QString m_settingsError;  // gp.ini could not be read
    vln::db::Database m_db;
};
