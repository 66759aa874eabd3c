// The producer save under real faults, on both backends: a connection the
// server dropped before the save (PostgreSQL: a proxy closing every
// connection, as a server restart does; SQLite: the connection closed), a
// COMMIT whose answer is lost (PostgreSQL: the proxy cutting the connection
// around the COMMIT; SQLite: its commit hooks), and the database out of reach
// after it (PostgreSQL: the proxy playing a server that is down; SQLite: the
// file's share gone).
#include "ProducerFixture.h"
#include "SqliteAway.h"

#include "producer_reg/ProducerRules.h"

#include "db/testing/Faults.h"

#include <gtest/gtest.h>

namespace vt = vln::dbtest;

namespace {

TProducerEntry newEntry(const char* name)
{
    TProducerEntry e;
    e.shipCd = QStringLiteral("200001");
    e.shipNm = QString::fromUtf8("대성상회");
    e.prodNm = QString::fromUtf8(name);
    e.tel2Prefix = kNoneItem;
    for (auto& b : e.bank)
        b = kNoneItem;
    return e;
}

} // namespace

class ProducerSaveFaultTest : public ProducerDbTest {
protected:
    void SetUp() override
    {
        ProducerDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (backend() == vln::db::Backend::PostgreSQL) {
            // The proxy's first port to try: VLN_TEST_PROXY_PORT, else this test's own.
            proxy = std::make_unique<vt::PgFaultProxy>(connectionString(), 55541);
        } else {
            share = std::make_unique<SqliteAway>();
        }
        TdmVLN008::Options o;
        // How long an outcome is tried before it is told unknown (the whole
        // time while the database is out of reach); an SQLite file needs no
        // connection made again.
        o.commitCheckMs = proxy ? 5000 : 1000;
        desk = std::make_unique<TdmVLN008>(o);
        ASSERT_TRUE(desk->ConnectDatabase(proxy ? proxy->connectionString(connectionString()) : connectionString()));
    }
    void TearDown() override
    {
        desk.reset();
        proxy.reset();
        share.reset();
        ProducerDbTest::TearDown();
    }
    TSaveOutcome save(TProducerEntry& e, const TLoadedState& st)
    {
        return SaveProducerEntry(*desk, e, st, QStringLiteral("S001"), [] { return true; });
    }
    qint64 named(const TProducerEntry& e)
    {
        vln::db::Query q(db(), QStringLiteral("SELECT COUNT(*) FROM SAASHITT WHERE PROD_NM = :N"));
        q.bindText(QStringLiteral(":N"), e.prodNm);
        return q.scalar().toLongLong();
    }
    qint64 ofShipper(const QString& shipCd)
    {
        vln::db::Query q(db(), QStringLiteral("SELECT COUNT(*) FROM SAASHITT WHERE SHIP_CD = :S"));
        q.bindText(QStringLiteral(":S"), shipCd);
        return q.scalar().toLongLong();
    }
    // What the window does after a save: a saved producer is shown again, in
    // edit mode.
    void showSaved(TProducerEntry& e, TLoadedState& st, const TSaveOutcome& r)
    {
        e.prodCd = r.prodCd;
        st.editMode = true;
        st.oldProdNm = e.prodNm;
        st.oldDeclNo = r.resultDeclNo;
    }

    // The desk's next COMMIT meets the fault (AnswerLost or CommitLost).
    // outOfReach: the database is out of reach from then on, until
    // backInReach(), so that the outcome cannot be found out (SQLite: after
    // an answer lost only).
    void faultNextCommit(vt::CommitFault fault, bool outOfReach = false)
    {
        if (proxy) {
            proxy->cutNextCommit(fault, 0, outOfReach);
        } else if (!outOfReach) {
            vt::failNextCommit(desk->Db(), fault);
        } else {
            ASSERT_EQ(fault, vt::CommitFault::AnswerLost) << "SQLite: a COMMIT lost is settled at once";
            vt::failNextCommit(desk->Db(), fault, 0, [this] { share->setAway(true); });
        }
    }
    void backInReach()
    {
        if (proxy)
            proxy->setDown(false);
        else
            share->setAway(false);
    }

    std::unique_ptr<vt::PgFaultProxy> proxy;
    std::unique_ptr<SqliteAway> share; // SQLite: the desk's database file on a share
    std::unique_ptr<TdmVLN008> desk;
};

// The server dropped the connection while the window stood open (restarted,
// say): F5 connects again and saves, the first time.
TEST_P(ProducerSaveFaultTest, TheFirstSaveAfterALostConnectionConnectsAgainAndSaves)
{
    TProducerEntry e = newEntry("재접속");
    TLoadedState st;
    ASSERT_TRUE(save(e, st).saved);
    if (proxy)
        proxy->dropAll();
    else
        desk->Db().close();
    TProducerEntry other = newEntry("재접속둘");
    const TSaveOutcome r = save(other, st);
    EXPECT_TRUE(r.saved) << r.error.toStdString();
    EXPECT_EQ(named(other), 1);
}

// The answer to the save's COMMIT is lost, the COMMIT having gone through or
// not, for a new producer and for an edit: the save reports what really
// happened, and the clerk's next F5 never registers the person twice.
TEST_P(ProducerSaveFaultTest, ALostCommitAnswerIsFoundOutAndTheTrueOutcomeReported)
{
    const struct {
        const char* name;
        bool edit;
        vt::CommitFault fault;
    } cases[] = {
        {"새생산자저장", false, vt::CommitFault::AnswerLost},
        {"새생산자유실", false, vt::CommitFault::CommitLost},
        {"수정저장", true, vt::CommitFault::AnswerLost},
        {"수정유실", true, vt::CommitFault::CommitLost},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TProducerEntry e = newEntry(c.name);
        TLoadedState st;
        if (c.edit) {
            const TSaveOutcome first = save(e, st);
            ASSERT_TRUE(first.saved) << first.error.toStdString();
            showSaved(e, st, first);
        }
        e.tel1 = QStringLiteral("02-123-4567");
        if (proxy)
            proxy->cutNextCommit(c.fault);
        else
            vln::dbtest::failNextCommit(desk->Db(), c.fault);
        TSaveOutcome r = save(e, st);
        const bool stored = c.fault == vt::CommitFault::AnswerLost;
        EXPECT_EQ(r.saved, stored) << r.error.toStdString();
        EXPECT_EQ(r.error.isEmpty(), stored) << r.error.toStdString();
        // F5 again until saved, then once more after it was saved.
        if (r.saved)
            showSaved(e, st, r);
        r = save(e, st);
        ASSERT_TRUE(r.saved) << r.error.toStdString();
        showSaved(e, st, r);
        EXPECT_TRUE(save(e, st).saved);
        EXPECT_EQ(named(e), 1);
        vln::db::Query q(db(), QStringLiteral("SELECT TEL1 FROM SAASHITT WHERE PROD_CD = :C"));
        q.bindText(QStringLiteral(":C"), r.prodCd);
        EXPECT_EQ(q.scalar().toString(), e.tel1);
    }
}

// The database stays out of reach after the answer was lost: the clerk is
// told that the outcome is not known, with the producer code to look for;
// once the database answers, the next F5 finds the producer stored and shows
// it, registering nobody a second time.
TEST_P(ProducerSaveFaultTest, AnOutcomeThatCannotBeFoundOutIsSettledByTheNextSave)
{
    TProducerEntry e = newEntry("확인불가");
    TLoadedState st;
    faultNextCommit(vt::CommitFault::AnswerLost, true);
    const TSaveOutcome r = save(e, st);
    backInReach();
    EXPECT_FALSE(r.saved);
    EXPECT_TRUE(r.error.startsWith(QString::fromUtf8("생산자 저장 결과를 확인하지 못했습니다.\r\n저장하는 중에 서버와의 연결이 끊어져 생산자코드 200001")))
        << r.error.toStdString();
    const TSaveOutcome again = save(e, st);
    EXPECT_TRUE(again.saved) << again.error.toStdString();
    EXPECT_TRUE(again.prodCd.startsWith(QStringLiteral("200001")));
    EXPECT_EQ(again.resultProdNm, e.prodNm);
    EXPECT_EQ(named(e), 1);
}

// What the clerk typed after such an outcome stays on the screen: the next
// F5 finds the first save stored and saves the change over it, under the
// code that save gave; when the first save is not stored, the entry is
// registered once, as typed.
TEST_P(ProducerSaveFaultTest, WhatIsTypedAfterAnUnknownOutcomeIsSavedByTheNextSave)
{
    for (const auto fault : {vt::CommitFault::AnswerLost, vt::CommitFault::CommitLost}) {
        const bool stored = fault == vt::CommitFault::AnswerLost;
        if (!proxy && !stored)
            continue; // SQLite tells a COMMIT that did not take at once
        SCOPED_TRACE(stored ? "stored" : "not stored");
        TProducerEntry e = newEntry(stored ? "나중입력저장" : "나중입력유실");
        TLoadedState st;
        faultNextCommit(fault, true);
        const TSaveOutcome r = save(e, st);
        backInReach();
        ASSERT_FALSE(r.saved);
        e.tel1 = QStringLiteral("031-987-6543");
        e.bigo = QString::fromUtf8("나중에 고침");
        const TSaveOutcome again = save(e, st);
        ASSERT_TRUE(again.saved) << again.error.toStdString();
        EXPECT_EQ(named(e), 1);
        vln::db::Query q(db(), QStringLiteral("SELECT TEL1, BIGO FROM SAASHITT WHERE PROD_CD = :C"));
        q.bindText(QStringLiteral(":C"), again.prodCd);
        q.exec();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.text(0), e.tel1);
        EXPECT_EQ(q.text(1), e.bigo);
    }
}

// The clerk corrects the name after the first F5 of a new producer lost its
// answer (PostgreSQL: the server then out of reach, so that the outcome is not
// known; SQLite: settled at once, the window showing what it was told), and
// presses F5 again: one producer, under the code of the first save when that
// was stored, with the corrected name.
TEST_P(ProducerSaveFaultTest, ACorrectedNameAfterALostAnswerIsSavedOntoTheFirstSave)
{
    for (const auto fault : {vt::CommitFault::AnswerLost, vt::CommitFault::CommitLost}) {
        const bool stored = fault == vt::CommitFault::AnswerLost;
        SCOPED_TRACE(stored ? "stored" : "not stored");
        TProducerEntry e = newEntry(stored ? "오타저장" : "오타유실");
        TLoadedState st;
        const QString firstCode = desk->NextProdCode(e.shipCd);
        const qint64 before = ofShipper(e.shipCd);
        if (proxy)
            proxy->cutNextCommit(fault, 0, true);
        else
            vt::failNextCommit(desk->Db(), fault);
        const TSaveOutcome r = save(e, st);
        if (proxy) {
            proxy->setDown(false);
            EXPECT_FALSE(r.saved);
            EXPECT_TRUE(r.error.startsWith(QString::fromUtf8("생산자 저장 결과를 확인하지 못했습니다."))) << r.error.toStdString();
        }
        if (r.saved)
            showSaved(e, st, r);
        e.prodNm = QString::fromUtf8(stored ? "오타고침저장" : "오타고침유실");
        const TSaveOutcome again = save(e, st);
        ASSERT_TRUE(again.saved) << again.error.toStdString();
        EXPECT_EQ(ofShipper(e.shipCd), before + 1);
        EXPECT_EQ(named(e), 1);
        if (stored) {
            EXPECT_EQ(again.prodCd, firstCode);
        }
        vln::db::Query q(db(), QStringLiteral("SELECT PROD_NM FROM SAASHITT WHERE PROD_CD = :C"));
        q.bindText(QStringLiteral(":C"), again.prodCd);
        EXPECT_EQ(q.scalar().toString(), e.prodNm);
        EXPECT_EQ(again.resultProdNm, e.prodNm);
    }
}

// The clerk leaves the entry after such an outcome (F1, another producer
// loaded: the window forgets the save), at once or after an F5 that found the
// first save stored and was refused, and registers another person: the first
// save, stored, keeps its person, and the next person is registered apart.
TEST_P(ProducerSaveFaultTest, ANewScreenAfterAnUnknownOutcomeRegistersTheNextPersonApart)
{
    for (const bool afterRefusal : {false, true}) {
        SCOPED_TRACE(afterRefusal ? "after a refused F5" : "at once");
        TProducerEntry e = newEntry(afterRefusal ? "거절뒤첫사람" : "첫사람");
        TLoadedState st;
        const qint64 before = ofShipper(e.shipCd);
        faultNextCommit(vt::CommitFault::AnswerLost, true);
        ASSERT_FALSE(save(e, st).saved);
        backInReach();
        if (afterRefusal) {
            TProducerEntry retyped = e;
            retyped.shipCd.clear(); // the shipper's name typed again
            ASSERT_EQ(save(retyped, st).error, QString::fromUtf8("출하처코드를 확인하십시오."));
        }
        desk->ForgetUnknownSave(); // what the window's new screen and loading a producer do
        TProducerEntry other = newEntry(afterRefusal ? "거절뒤둘째" : "둘째사람");
        const TSaveOutcome r = save(other, st);
        ASSERT_TRUE(r.saved) << r.error.toStdString();
        EXPECT_EQ(ofShipper(e.shipCd), before + 2);
        EXPECT_EQ(named(e), 1);
        EXPECT_EQ(named(other), 1);
    }
}

// The first F5 of a new producer is stored, but its answer is lost and the
// database is then out of reach: the outcome is not known. The clerk corrects
// the name and presses F5 again once the database is back; that F5 finds the
// first save stored but is refused (the shipper's name retyped, which empties
// its code; a resident number that another registration holds under another
// declaration number), or its own COMMIT is lost and it turns out not stored.
// The first save stays the producer on the screen: the third F5 saves the
// correction onto it, and the person is registered once.
TEST_P(ProducerSaveFaultTest, AStoredFirstSaveStaysTheProducerUntilASaveOntoItSucceeds)
{
    enum class Second { ShipperRetyped, IdOfAnotherDecl, CommitLost };
    const struct {
        const char* name;
        Second second;
    } cases[] = {
        {"출하처다시", Second::ShipperRetyped},
        {"실명번호틀림", Second::IdOfAnotherDecl},
        {"고침유실", Second::CommitLost},
    };
    addProducer(QStringLiteral("100001901"), QString::fromUtf8("남의사람"), QStringLiteral("700101-1234567"),
                QStringLiteral("110510000001"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TProducerEntry e = newEntry(c.name);
        TLoadedState st;
        const QString firstCode = desk->NextProdCode(e.shipCd);
        const qint64 before = ofShipper(e.shipCd);
        faultNextCommit(vt::CommitFault::AnswerLost, true);
        const TSaveOutcome first = save(e, st);
        backInReach();
        ASSERT_FALSE(first.saved);
        ASSERT_TRUE(first.error.startsWith(QString::fromUtf8("생산자 저장 결과를 확인하지 못했습니다."))) << first.error.toStdString();

        e.prodNm += QString::fromUtf8("고침");
        TProducerEntry second = e;
        switch (c.second) {
        case Second::ShipperRetyped:
            second.shipCd.clear();
            break;
        case Second::IdOfAnotherDecl:
            // The person's declaration number and resident number added, the
            // latter mistyped as that of another person with another number.
            e.declNo = QStringLiteral("110510000002");
            e.idNo1 = QStringLiteral("700101");
            e.idNo2 = QStringLiteral("1234568");
            second = e;
            second.idNo2 = QStringLiteral("1234567");
            break;
        case Second::CommitLost:
            faultNextCommit(vt::CommitFault::CommitLost);
            break;
        }
        const TSaveOutcome refused = save(second, st);
        ASSERT_FALSE(refused.saved);
        switch (c.second) {
        case Second::ShipperRetyped:
            EXPECT_EQ(refused.error, QString::fromUtf8("출하처코드를 확인하십시오."));
            break;
        case Second::IdOfAnotherDecl:
            EXPECT_TRUE(refused.error.startsWith(QString::fromUtf8("동일한 실명번호가 존재합니다."))) << refused.error.toStdString();
            break;
        case Second::CommitLost:
            EXPECT_FALSE(refused.error.isEmpty());
            break;
        }

        const TSaveOutcome third = save(e, st);
        ASSERT_TRUE(third.saved) << third.error.toStdString();
        EXPECT_EQ(third.prodCd, firstCode);
        EXPECT_EQ(ofShipper(e.shipCd), before + 1);
        EXPECT_EQ(named(e), 1);
        vln::db::Query q(db(), QStringLiteral("SELECT PROD_NM FROM SAASHITT WHERE PROD_CD = :C"));
        q.bindText(QStringLiteral(":C"), firstCode);
        EXPECT_EQ(q.scalar().toString(), e.prodNm);
    }
}

// The delete's COMMIT loses its answer: the clerk is told deleted exactly
// when it is stored; a database out of reach afterwards is told as not
// known, with the producer code.
TEST_P(ProducerSaveFaultTest, ALostDeleteAnswerIsToldAsWhatIsStored)
{
    struct Case {
        const char* name;
        vt::CommitFault fault;
        bool down; // the database out of reach after the lost answer
    };
    const Case cases[] = {{"삭제저장", vt::CommitFault::AnswerLost, false},
                          {"삭제유실", vt::CommitFault::CommitLost, false},
                          {"삭제불명", vt::CommitFault::AnswerLost, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TProducerEntry e = newEntry(c.name);
        TLoadedState st;
        const TSaveOutcome saved = save(e, st);
        ASSERT_TRUE(saved.saved) << saved.error.toStdString();
        faultNextCommit(c.fault, c.down);
        const bool stored = c.fault == vt::CommitFault::AnswerLost;
        QString told;
        try {
            desk->DeleteProducer(saved.prodCd);
        } catch (const std::exception& ex) {
            told = vln::db::errorText(ex);
        }
        backInReach();
        if (c.down) {
            EXPECT_TRUE(told.startsWith(QString::fromUtf8("생산자 삭제 결과를 확인하지 못했습니다.\r\n삭제하는 중에 "
                                                          "서버와의 연결이 끊어져 생산자코드 ")
                                        + saved.prodCd))
                << told.toStdString();
        } else {
            EXPECT_EQ(told.isEmpty(), stored) << told.toStdString();
        }
        vln::db::Query q(db(), QStringLiteral("SELECT COUNT(*) FROM SAASHITT WHERE PROD_CD = :C AND DT_DEL IS NOT NULL"));
        q.bindText(QStringLiteral(":C"), saved.prodCd);
        EXPECT_EQ(q.scalar().toLongLong(), stored ? 1 : 0);
    }
}

VLN_DB_TEST_SUITE(ProducerSaveFaultTest);
