// Denied goods, standard package, day closed, auction started; and what the
// checks and the reservation do when the connection is lost.
#include "DmFixture.h"

namespace {

using vln::db::Backend;

const QString kProd = QStringLiteral("100001001");
const QString kDecl = QStringLiteral("110510000001");

QString goods(const TDeniedInfos& list)
{
    QStringList out;
    for (const TDeniedInfo& e : list) {
        if (e.GoodS.isEmpty())
            break;
        out << e.GoodS + QLatin1Char('/') + QString::number(e.Tag1);
    }
    return out.join(QLatin1Char(' '));
}

} // namespace

class ChecksTest : public DmTest {
protected:
    void deny(const QString& prodCd, const QString& decl, const QString& goodS, const QString& tag, const QString& begin,
              const QString& end, const QString& del = {})
    {
        run(QStringLiteral("INSERT INTO SAADENYGOODS (PROD_CD, CHULHAJA_ID, GOOD_S, TAG1, DT_BEGIN, DT_END, DT_DEL) "
                           "VALUES (:P1, :P2, :P3, :P4, :P5, :P6, :P7)"),
            {prodCd, decl, goodS, tag, begin, end, del});
    }
    // Ends this desk's server session from another connection.
    void killDeskSession()
    {
        vln::db::Query pid(dm->Db(), QStringLiteral("SELECT pg_backend_pid()"));
        const QString p = pid.scalar().toString();
        pid.finish();
        run(QStringLiteral("SELECT pg_terminate_backend(CAST(:P1 AS INTEGER))"), {p});
    }
};

TEST_P(ChecksTest, DeniedGoodsOfAProducerOrADeclarationNumber)
{
    deny(kProd, kDecl, "110101", "0", "20240101", "20241231");
    deny(kProd, kDecl, "  ", "0", "20240101", "20241231");      // blank item: skipped
    deny(kProd, kDecl, "110201", "1", "20240101", "20241231");
    deny(kProd, kDecl, "110301", "0", "20240101", "20240314");  // expired
    deny(kProd, kDecl, "110401", "0", "20240101", "20241231", "20240201"); // deleted
    deny(kProd, kDecl, "110501", "0", "20240101", "20241231", "0");        // "0": live
    deny(kProd, kDecl, "110601", "2", "20240101", "20241231");  // TAG1 outside 0 and 1

    TDeniedInfos list(DeniedListSize);
    list[3].GoodS = "stale";
    dm->LoadDeniedGoods(kProd, "20240315", list);
    EXPECT_EQ(list.size(), size_t(DeniedListSize));
    QStringList got = goods(list).split(' ');
    got.sort();
    EXPECT_EQ(got, (QStringList{"110101/0", "110201/1", "110501/0"}));
    EXPECT_TRUE(list[3].GoodS.isEmpty());

    dm->LoadDeniedGoods(kDecl, "20240315", list);
    EXPECT_EQ(goods(list).split(' ').size(), 3);

    dm->LoadDeniedGoods("200001001", "20240315", list); // nothing denied
    EXPECT_EQ(list[0].GoodS, ".");
    EXPECT_TRUE(list[1].GoodS.isEmpty());

    for (const QString& code : {QStringLiteral("1000010011"), QString()}) { // 10 characters; empty
        dm->LoadDeniedGoods(code, "20240315", list);
        EXPECT_TRUE(std::all_of(list.begin(), list.end(), [](const TDeniedInfo& e) { return e.GoodS.isEmpty(); }));
    }
}

TEST_P(ChecksTest, DeniedGoodsListHolds255Entries)
{
    vln::db::Transaction tx(db());
    for (int i = 0; i < 300; ++i)
        deny(kProd, kDecl, QStringLiteral("%1").arg(200000 + i), "0", "20240101", "20241231");
    tx.commit();
    TDeniedInfos list(DeniedListSize);
    dm->LoadDeniedGoods(kProd, "20240315", list);
    EXPECT_EQ(list.size(), size_t(DeniedListSize));
    EXPECT_TRUE(std::none_of(list.begin(), list.end(), [](const TDeniedInfo& e) { return e.GoodS.isEmpty(); }));
}

TEST_P(ChecksTest, StandardPackageIsAskedOnceAndNeverWhilePainting)
{
    TPopResult r;
    r.Found = 9;
    r.Code = "x";
    dm->CheckStdPackage(r, "20240315", "110101", "2", "", 10); // no package: not asked
    EXPECT_EQ(r.Found, 0);
    EXPECT_TRUE(r.Code.isEmpty());
    dm->CheckStdPackage(r, "20240315", "110101", "2", "02", 0); // no weight
    EXPECT_EQ(r.Found, 0);

    EXPECT_FALSE(dm->StdPackageMemo("20240315", "110101", "2", "02", 10).has_value());
    dm->CheckStdPackage(r, "20240315", "110101", "2", "02", 10); // "02" maps to the standard "01"
    EXPECT_EQ(r.Found, 1);
    EXPECT_EQ(r.Code, "01");
    dm->CheckStdPackage(r, "20240315", "110101", "2", "02", 7);
    EXPECT_EQ(r.Found, 0);
    EXPECT_EQ(r.Code, "01");

    // From now on the memo answers, even without a connection and in another case.
    dm->Disconnect();
    const auto painted = dm->StdPackageMemo("20240315", "110101", "2", "02", 10);
    ASSERT_TRUE(painted.has_value());
    EXPECT_EQ(painted->Found, 1);
    TPopResult again;
    dm->CheckStdPackage(again, "20240315", "110101", "2", "02", 10);
    EXPECT_EQ(again.Found, 1);
    EXPECT_EQ(again.Code, "01");
    EXPECT_TRUE(dm->StdPackageMemo("20240315", "110101", "2", "02", 7).has_value());
    EXPECT_THROW(dm->CheckStdPackage(again, "20240315", "110102", "2", "02", 10), vln::db::DbError);
}

TEST_P(ChecksTest, DayClosed)
{
    struct Case { const char* flag; int code; };
    const Case cases[] = {{"Y", 1}, {"y", 1}, {"N", 0}, {"", 0}};
    for (const Case& c : cases) {
        run(QStringLiteral("DELETE FROM SAACLOST"));
        run(QStringLiteral("INSERT INTO SAACLOST (DT_WORK, PLACE_CD, DS_PLACE_C) VALUES (:P1, :P2, :P3)"),
            {"2024-03-15", "01", c.flag});
        const TCheckResult r = dm->IsDayClosed("20240315", "01");
        EXPECT_EQ(r.Code, c.code) << c.flag;
        EXPECT_EQ(dm->IsDayClosed("20240315", "02").Code, 0) << "the other market";
    }
    run(QStringLiteral("DELETE FROM SAACLOST"));
    EXPECT_EQ(dm->IsDayClosed("20240315", "01").Code, 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_P(ChecksTest, AuctionStarted)
{
    const QString sheet = QStringLiteral("202403151001");
    auto line = [&](const QString& seq, const QString& nots, bool withLine) {
        run(QStringLiteral("INSERT INTO SBBSALEFLAG (SHEET_NO, ORDER_SEQ, NOTS) VALUES (:P1, :P2, :P3)"), {sheet, seq, nots});
        if (withLine)
            run(QStringLiteral("INSERT INTO SBBSHETT (SHEET_NO, SEQ, ORDER_SEQ) VALUES (:P1, :P2, :P3)"), {sheet, "0", seq});
    };
    line("1", "0", true);
    line("2", "", true);   // NULL flag
    line("3", "1", false); // its line was deleted
    EXPECT_EQ(dm->IsAuctionStarted(sheet).Code, 0);
    line("4", "1", true);
    EXPECT_EQ(dm->IsAuctionStarted(sheet).Code, 1);
    EXPECT_EQ(dm->IsAuctionStarted("202403151002").Code, 0);
}

// Without a connection the checks refuse instead of answering "open" or "not started".
TEST_P(ChecksTest, NoConnectionRefusesTheWrite)
{
    dm->Disconnect();
    dm->ConnStr = QStringLiteral("Provider=SQLite;Data Source=%1/no/folder/x.db").arg(tmp.path());
    const TCheckResult closed = dm->IsDayClosed("20240315", "01");
    EXPECT_EQ(closed.Code, -1);
    EXPECT_TRUE(closed.blocks());
    EXPECT_TRUE(closed.Message.startsWith(QString::fromUtf8("마감 여부를 확인할 수 없어 처리할 수 없습니다.\r\n")));
    const TCheckResult started = dm->IsAuctionStarted("202403151001");
    EXPECT_EQ(started.Code, -1);
    EXPECT_TRUE(started.Message.startsWith(QString::fromUtf8("경매 진행 여부를 확인할 수 없어 처리할 수 없습니다.")));
    ASSERT_EQ(boxes.size(), 2u); // the connect box of each attempt
    EXPECT_TRUE(boxes[0].text.startsWith(QString::fromUtf8("DB에 접속할 수 없습니다.")));

    TCMResult r;
    dm->ReserveInWareNo("20240315", r);
    EXPECT_EQ(r.Code, -1);
    EXPECT_EQ(dm->NextOrderSeq("202403151001", true), 0);
    EXPECT_FALSE(dm->FixInWareNumbers("01", "20240315"));
}

// The server ends the desk's session: the checks refuse once, then reconnect.
TEST_P(ChecksTest, ServerGoingAwayIsRefusedThenReconnected)
{
    if (backend() != Backend::PostgreSQL)
        GTEST_SKIP() << "a server session exists only on PostgreSQL";
    killDeskSession();
    const TCheckResult r = dm->IsDayClosed("20240315", "01");
    EXPECT_EQ(r.Code, -1);
    EXPECT_FALSE(r.Message.isEmpty());
    EXPECT_EQ(dm->IsDayClosed("20240315", "01").Code, 0) << "connected again";

    killDeskSession();
    EXPECT_EQ(dm->IsAuctionStarted("202403151001").Code, -1);
    EXPECT_EQ(dm->IsAuctionStarted("202403151001").Code, 0);

    killDeskSession();
    TCMResult res;
    dm->ReserveInWareNo("20240315", res);
    EXPECT_EQ(res.Code, -1);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM SBBINWAT")).toInt(), 0);
    ASSERT_TRUE(dm->ConnectDatabase(dm->ConnStr));
    dm->ReserveInWareNo("20240315", res);
    EXPECT_EQ(res.Code, 1) << res.Message.toStdString();
}

VLN_DB_TEST_SUITE(ChecksTest);
