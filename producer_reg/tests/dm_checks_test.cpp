// The identity checks: declaration-number conflicts, the declaration and
// resident number rule, name and number history.
#include "ProducerFixture.h"

#include "producer_reg/ProducerRules.h"

#include "db/testing/StatementPlans.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {
const QString kConflictHead = QString::fromUtf8(
    "동일한 실명번호에\r\n출하자신고번호가 다른 생산자가 존재하거나,\r\n\r\n이미 해당 출하처에 등록된 생산자이거나,\r\n\r\n"
    "또는 다른 실명번호에 동일한 출하자신고번호로\r\n등록된 자료가 존재합니다.\r\n\r\n관련자 내역\r\n")
    + QString(50, QLatin1Char('-')) + QStringLiteral("\r\n");
} // namespace

class ProducerCheckTest : public ProducerDbTest {};

// Each case calls ListDeclConflicts with the old and new declaration numbers, the two halves of
// the resident number and the old resident number. The person 700101-1000001 holds 110510000001 as
// producer 100001001. So 800101-1111111 taking that number lists 100001001, and the person taking
// a third number lists it too. An edit whose old resident number matches the person's own may
// change the number freely. A deleted registration still blocks its number.
TEST_P(ProducerCheckTest, DeclarationConflicts)
{
    // A deleted registration of a third person still holds its number.
    addProducer(QStringLiteral("100002009"), QString::fromUtf8("한지민"), QStringLiteral("750505-2000005"),
                QStringLiteral("130310000005"), QStringLiteral("20230101"));
    // The expected rows are compared verbatim with the message, so the bracket, colon and space
    // padding around code and name must match exactly.
    const struct {
        const char* what;
        const char* oldDecl;
        const char* newDecl;
        const char* front;
        const char* back;
        const char* oldId;
        // An empty expected string means the whole result must be an empty QString, not the head
        // with no rows.
        const char* expected; // listed rows, "" for none
    } cases[] = {
        {"new registration taking another person's number", "", "110510000001", "800101", "1111111", "", "[ 100001001:        김영수]"},
        {"new registration of the person with the person's number", "", "110510000001", "700101", "1000001", "", ""},
        {"new registration of the person under a third number", "", "110510000009", "700101", "1000001", "", "[ 100001001:        김영수]"},
        {"edit of the person changing the number", "110510000001", "110510000009", "700101", "1000001", "700101-1000001", ""},
        {"number of a deleted registration", "", "130310000005", "800101", "1111111", "", "[ 100002009:        한지민]"},
    };
    for (const auto& c : cases) {
        // The last two arguments are passed empty in every case.
        const QString m = dm->ListDeclConflicts(QString::fromUtf8(c.oldDecl), QString::fromUtf8(c.newDecl),
                                                QString::fromUtf8(c.front), QString::fromUtf8(c.back),
                                                QString::fromUtf8(c.oldId), {}, {});
        const QString expected = QString::fromUtf8(c.expected);
        // A list with rows is always the fixed conflict head followed directly by the rows.
        EXPECT_EQ(m, expected.isEmpty() ? QString() : kConflictHead + expected) << c.what;
    }
}

// Code 1 passes. Code 0 refuses the declaration number, or reports a conflict. Code 9 refuses the
// resident number. An empty or "0" declaration number passes even with no resident number. Several
// 12-digit shapes are refused and others pass, and the dashed form 1105-1000-0099 passes like
// 110510000099, so dashes are ignored. A five-character front half gives code 9.
TEST_P(ProducerCheckTest, DeclarationAndResidentNumberRule)
{
    const struct {
        const char* decl;
        const char* front;
        const char* back;
        int code;
        const char* message;
    } cases[] = {
        {"", "", "", 1, ""},
        {"0", "", "", 1, ""},
        {"11051000009", "800101", "1111111", 0, "출하자신고번호를 확인하시오."},
        {"610510000099", "800101", "1111111", 0, "출하자신고번호를 확인하시오."},
        {"110551000099", "800101", "1111111", 0, "출하자신고번호를 확인하시오."},
        {"190510000099", "800101", "1111111", 0, "출하자신고번호를 확인하시오."},
        {"110010000099", "800101", "1111111", 0, "출하자신고번호를 확인하시오."},
        {"110500000099", "800101", "1111111", 0, "출하자신고번호를 확인하시오."},
        {"110510000099", "800101", "1111111", 1, ""},
        {"1105-1000-0099", "800101", "1111111", 1, ""},
        {"580950000099", "800101", "1111111", 1, ""},
        {"110510000099", "80010", "1111111", 9, "실명번호를 확인하시오."},
        {"110510000001", "800101", "1111111", 0, nullptr}, // another person's number
    };
    for (const auto& c : cases) {
        const TRsltVal r = ValidateDeclAndId(*dm, {}, QString::fromUtf8(c.decl), QString::fromUtf8(c.front),
                                             QString::fromUtf8(c.back), {}, {}, {});
        EXPECT_EQ(r.Code, c.code) << c.decl;
        // A message is only compared when the check failed. A null message marks the case expected
        // to return the conflict list, whose rows are not checked here.
        if (c.message && r.Code != 1) {
            EXPECT_EQ(r.Message, QString::fromUtf8(c.message)) << c.decl;
        } else if (!c.message) {
            EXPECT_TRUE(r.Message.startsWith(kConflictHead)) << c.decl;
        }
    }
}

TEST_P(ProducerCheckTest, DeclarationNumberWithSalesHistoryIsKept)
{
    // The arguments are the sheet key, shipper code, producer name, declaration number and sheet
    // date.
    addSheetLine(QStringLiteral("202401011001"), QStringLiteral("100001"), QString::fromUtf8("김영수"),
                 QStringLiteral("110510000001"), QStringLiteral("20240101"));
    addSheetLine(QStringLiteral("200801011001"), QStringLiteral("300001"), QString::fromUtf8("정대호"),
                 QStringLiteral("110510000004"), QStringLiteral("20080101"));
    const QString refused = QString::fromUtf8("판매자료에 이력이 존재하는\r\n출하자(생산자)신고번호는 변경할 수 없습니다.");
    // The old number has a 2024 sheet line, so changing it is refused. Keeping the same number, or
    // an old number of "0", is not a change with history.
    EXPECT_EQ(dm->CheckDeclNoChange(QStringLiteral("110510000001"), QStringLiteral("110510000009")), refused);
    EXPECT_EQ(dm->CheckDeclNoChange(QStringLiteral("110510000001"), QStringLiteral("110510000001")), QString());
    EXPECT_EQ(dm->CheckDeclNoChange(QStringLiteral("0"), QStringLiteral("110510000009")), QString());
    // The 2008 line of 110510000004 falls before the cutoff, so its number may change.
    EXPECT_EQ(dm->CheckDeclNoChange(QStringLiteral("110510000004"), QStringLiteral("110510000009")), QString())
        << "only arrivals from 2009-06-01 on count";
}

TEST_P(ProducerCheckTest, SameResidentNumberUnderOtherNamesOrNumbers)
{
    // The resident number here is one character short, so the call returns empty without looking
    // anything up.
    EXPECT_EQ(dm->ListSameIdOtherName(QString::fromUtf8("다른이름"), QStringLiteral("700101"), QStringLiteral("100000")), QString())
        << "12 characters run no query";
    // The head ends in 50 dashes with no line break; each listed row begins with its own CRLF.
    const QString head = QString::fromUtf8("동일한 실명번호가 존재합니다.\r\n관련자 내역\r\n") + QString(50, QLatin1Char('-'));
    EXPECT_EQ(dm->ListSameIdOtherName(QString::fromUtf8("다른이름"), QStringLiteral("700101"), QStringLiteral("1000001")),
              head + QString::fromUtf8("\r\n[생산자:김영수(100001001), 출하처:김영수(100001)]"));
    EXPECT_EQ(dm->ListSameIdOtherName(QString::fromUtf8("김영수"), QStringLiteral("700101"), QStringLiteral("1000001")), QString());
    // A new registration of the person under a number other than the person's.
    EXPECT_EQ(dm->ListSameIdOtherDecl(QStringLiteral("200001"), {}, {}, QString::fromUtf8("김영수"), QStringLiteral("700101"),
                                      QStringLiteral("1000001"), {}, QStringLiteral("110510000009")),
              head + QString::fromUtf8("\r\n[생산자:김영수(100001001), 출하처:김영수(100001)]"));
    // Registering the person under the person's own number, 110510000001, finds no conflict.
    EXPECT_EQ(dm->ListSameIdOtherDecl(QStringLiteral("200001"), {}, {}, QString::fromUtf8("김영수"), QStringLiteral("700101"),
                                      QStringLiteral("1000001"), {}, QStringLiteral("110510000001")),
              QString());
}

// A sheet line stores only five characters of the name, so a change to a longer name is compared
// by its first five characters. Here the stored line matches the first five of the new
// seven-character name, and the change is refused. Shipper 100001 has no lines, so the change
// passes. Shipper 200002's only line is from 1999, so it also passes.
TEST_P(ProducerCheckTest, NameWithSalesHistoryComparesTheSheetsCut)
{
    // Sheet lines keep the first five characters of a longer name.
    addSheetLine(QStringLiteral("202401011001"), QStringLiteral("200001"), QString::fromUtf8("가나다라마"), QStringLiteral("0"),
                 QStringLiteral("20240101"));
    addSheetLine(QStringLiteral("199901011001"), QStringLiteral("200002"), QString::fromUtf8("박철민"), QStringLiteral("0"),
                 QStringLiteral("19990101"));
    const QString refused = QString::fromUtf8("판매자료에 이력이 존재하는\r\n생산자명는 변경할 수 없습니다.");
    EXPECT_EQ(dm->CheckProdNameChange(QStringLiteral("200001"), QString::fromUtf8("가나다라마바사")), refused);
    EXPECT_EQ(dm->CheckProdNameChange(QStringLiteral("100001"), QString::fromUtf8("가나다라마바사")), QString()) << "other shipper";
    EXPECT_EQ(dm->CheckProdNameChange(QStringLiteral("200002"), QString::fromUtf8("박철민")), QString()) << "sales before 2000";
    // When given the producer code and old name, ListSameIdOtherDecl also runs the name-history
    // check and returns the same refusal.
    EXPECT_EQ(dm->ListSameIdOtherDecl(QStringLiteral("200001"), QStringLiteral("200001003"), QString::fromUtf8("가나다라마바사"),
                                      QString::fromUtf8("새이름"), {}, {}, QStringLiteral("0"), QStringLiteral("0")),
              refused);
}

// A sheet line keeps the first five characters of the name, whatever they
// are: a Latin or mixed name with sales is refused too.
TEST_P(ProducerCheckTest, NameWithSalesHistoryComparesTheFiveCharactersALineKeeps)
{
    addSheetLine(QStringLiteral("202401011002"), QStringLiteral("200001"), QStringLiteral("Kim A"), QStringLiteral("0"),
                 QStringLiteral("20240101"));
    addSheetLine(QStringLiteral("202401011003"), QStringLiteral("200001"), QString::fromUtf8("ab가나다"), QStringLiteral("0"),
                 QStringLiteral("20240101"));
    const QString refused = QString::fromUtf8("판매자료에 이력이 존재하는\r\n생산자명는 변경할 수 없습니다.");
    // "Kim A" equals the first five characters of "Kim Apple", so that change is refused. "Kim B"
    // matches no stored line, so it passes.
    EXPECT_EQ(dm->CheckProdNameChange(QStringLiteral("200001"), QStringLiteral("Kim Apple")), refused);
    EXPECT_EQ(dm->CheckProdNameChange(QStringLiteral("200001"), QString::fromUtf8("ab가나다라")), refused);
    EXPECT_EQ(dm->CheckProdNameChange(QStringLiteral("200001"), QStringLiteral("Kim B")), QString());
}

// SQLite finds the sales history of a name through the name, not by reading
// every sheet line ever stored.
TEST_P(ProducerCheckTest, NameHistoryIsSearchedByTheName)
{
    // Only SQLite's plan is fixed enough to assert on.
    if (backend() != vln::db::Backend::SQLite)
        GTEST_SKIP() << "PostgreSQL plans by its statistics";
    std::vector<vln::plans::Statement> statements;
    {
        // The log is scoped to this block, so it records only the statements of the single
        // CheckProdNameChange call.
        vln::plans::StatementLog log(dm->Db());
        dm->CheckProdNameChange(QStringLiteral("200001"), QString::fromUtf8("가나다라마바사"));
        statements = log.statements();
    }
    // The name check must run as exactly one statement, or the plan below would not describe it.
    ASSERT_EQ(statements.size(), 1u);
    const QStringList plan = vln::plans::planOf(dm->Db(), statements.front());
    const QString text = plan.join(u'\n');
    // The lines are searched by the name (the materialized subquery's own scan
    // reads only what that search found).
    EXPECT_TRUE(plan.filter(QRegularExpression(QStringLiteral("^\\s*SEARCH T USING .*\\(PROD_NM=\\?"))).size() == 1)
        << text.toStdString();
    EXPECT_TRUE(plan.filter(QRegularExpression(QStringLiteral("^\\s*SCAN T USING"))).isEmpty()) << text.toStdString();
}

VLN_DB_TEST_SUITE(ProducerCheckTest);
