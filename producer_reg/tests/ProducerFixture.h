// A producer data module on the test's database (SQLite and PostgreSQL),
// with small helpers to put producers, sheets and denied goods in place.
#pragma once
#include "producer_reg/udmVLN008.h"

#include "db/Query.h"
#include "db/testing/DbTest.h"

#include <memory>
#include <ostream>

// Failures show texts as texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

class ProducerDbTest : public vln::dbtest::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        dm = std::make_unique<TdmVLN008>();
        ASSERT_TRUE(dm->ConnectDatabase(connectionString()));
    }
    void TearDown() override
    {
        dm.reset();
        DbTest::TearDown();
    }

    void addProducer(const QString& code, const QString& name, const QString& idNo, const QString& declNo,
                     const QString& dtDel = {}, const QString& tel2 = {})
    {
        vln::db::Query q(db(), QStringLiteral("INSERT INTO SAASHITT (PROD_CD, PROD_NM, SHIP_CD, SHIP_NM, ID_NO, CHULHAJA_ID, DT_DEL, TEL2) "
                                              "VALUES (:C, :N, :S, :SN, :I, :D, :X, :T)"));
        q.bindText(QStringLiteral(":C"), code).bindText(QStringLiteral(":N"), name);
        q.bindText(QStringLiteral(":S"), code.left(6)).bindText(QStringLiteral(":SN"), QStringLiteral("SHIP") + code.left(6));
        q.bindText(QStringLiteral(":I"), idNo).bindText(QStringLiteral(":D"), declNo);
        q.bindText(QStringLiteral(":X"), dtDel).bindText(QStringLiteral(":T"), tel2);
        q.exec();
    }
    // A sheet of the shipper with one line (sale date "YYYYMMDD").
    void addSheetLine(const QString& sheetNo, const QString& shipCd, const QString& prodNm, const QString& declNo,
                      const QString& saleDate)
    {
        vln::db::Query m(db(), QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO, SHIP_NO, UPT_CNT) VALUES (:S, :C, 0)"));
        m.bindText(QStringLiteral(":S"), sheetNo).bindText(QStringLiteral(":C"), shipCd);
        m.exec();
        vln::db::Query d(db(), QStringLiteral("INSERT INTO SBBSHETT (SHEET_NO, SEQ, ORDER_SEQ, PROD_NM, CHULHAJA_ID, DT_SALE) "
                                              "VALUES (:S, 1, 1, :N, :D, :T)"));
        d.bindText(QStringLiteral(":S"), sheetNo).bindText(QStringLiteral(":N"), prodNm);
        d.bindText(QStringLiteral(":D"), declNo).bindDate(QStringLiteral(":T"), saleDate);
        d.exec();
    }
    void addDenied(const QString& prodCd, const QString& good, const QString& declNo, const QString& dtEnd,
                   const QString& dtDel = {}, int tag1 = 0)
    {
        vln::db::Query q(db(), QStringLiteral("INSERT INTO SAADENYGOODS (PROD_CD, GOOD_S, TAG1, DT_BEGIN, DT_END, CHULHAJA_ID, DT_DEL, REMK1) "
                                              "VALUES (:P, :G, :T, '20200101', :E, :D, :X, :R)"));
        q.bindText(QStringLiteral(":P"), prodCd).bindText(QStringLiteral(":G"), good).bindInt(QStringLiteral(":T"), tag1);
        q.bindText(QStringLiteral(":E"), dtEnd).bindText(QStringLiteral(":D"), declNo).bindText(QStringLiteral(":X"), dtDel);
        q.bindText(QStringLiteral(":R"), QStringLiteral("remark of ") + prodCd);
        q.exec();
    }
    QString text(const QString& sql) { return scalar(sql).toString(); }

    std::unique_ptr<TdmVLN008> dm;
};
