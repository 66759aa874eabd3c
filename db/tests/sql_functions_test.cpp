// The Oracle-style helpers answer alike on SQLite (registered functions) and
// PostgreSQL (native or created with the schema).
#include "db/DbError.h"
#include "db/Query.h"
#include "db/SqlValues.h"
#include "db/testing/DbTest.h"

#include <QDate>

using namespace vln::db;

namespace {

// A parameterized fixture whose tests run once per backend that VLN_DB_TEST_SUITE instantiates.
// text() evaluates one SQL expression as a single-row SELECT.
class SqlFunctionsTest : public vln::dbtest::DbTest {
protected:
    // Starts without demo rows, so the SBBSHEET insert below leaves exactly one row for scalar()
    // to read.
    bool withDemoData() const override { return false; }
    QString text(const QString& expression)
    {
        Query q(db(), QStringLiteral("SELECT %1 FROM DUAL").arg(expression));
        const QVariant v = q.scalar();
        // SQL NULL becomes the marker "<null>", so it stays apart from the empty string that
        // CONCAT(NULL, NULL) must give.
        return v.isNull() ? QStringLiteral("<null>") : valueText(v);
    }
};

TEST_P(SqlFunctionsTest, SameAnswersOnBothBackends)
{
    // TO_DATE keeps only the date, so formatting it back gives 000000 as the time, while
    // TO_TIMESTAMP keeps the time. HH is the 12-hour clock, so hour 14 prints as 02.
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"NVL(NULL, 'x')", "x"},
        {"NVL('a', 'x')", "a"},
        {"NVL(MAX(DUMMY), '1')", "X"},
        {"TO_CHAR(TO_DATE('20240315', 'YYYYMMDD'), 'YYYYMMDD')", "20240315"},
        {"TO_CHAR(TO_DATE('20240229', 'YYYYMMDD'), 'YYYY-MM-DD')", "2024-02-29"},
        {"TO_CHAR(TO_TIMESTAMP('20240315140509', 'YYYYMMDDHH24MISS'), 'YYYYMMDDHH24MISS')", "20240315140509"},
        {"TO_CHAR(TO_TIMESTAMP('20240315140509', 'YYYYMMDDHH24MISS'), 'YYMMDD HH:MI:SS')", "240315 02:05:09"},
        {"TO_CHAR(TO_DATE('20240315140509', 'YYYYMMDDHH24MISS'), 'YYYYMMDDHH24MISS')", "20240315000000"},
        {"TO_DATE(NULL, 'YYYYMMDD')", "<null>"},
        {"CASE WHEN TO_DATE('20240315', 'YYYYMMDD') < TO_DATE('20240401', 'YYYYMMDD') THEN 1 ELSE 0 END", "1"},
        {"CONCAT('a', NULL, 'b')", "ab"},
        {"CONCAT(NULL, NULL)", ""},
        {"LENGTH(TO_CHAR(SYSDATE(), 'YYYYMMDDHH24MISS'))", "14"},
        {"SUBSTR('202403151001', 9, 4)", "1001"},
    };
    for (const auto& c : cases) {
        // Tags any failure with the expression that produced it.
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(text(QString::fromUtf8(c.expression)), QString::fromUtf8(c.expected));
    }
    // SYSDATE changes from day to day, so it is compared with the server's date and not with a
    // fixed text.
    EXPECT_EQ(text(QStringLiteral("TO_CHAR(SYSDATE(), 'YYYYMMDD')")), db().serverDate());
}

TEST_P(SqlFunctionsTest, InvalidDatesAreErrors)
{
    // An impossible month, a February 29 outside a leap year, and letters must all raise DbError
    // on both backends, neither rolling over nor yielding NULL.
    for (const char* bad : {"TO_DATE('20241301', 'YYYYMMDD')", "TO_DATE('20230229', 'YYYYMMDD')",
                            "TO_DATE('2024AB01', 'YYYYMMDD')"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(text(QString::fromUtf8(bad)), DbError);
    }
}

TEST_P(SqlFunctionsTest, SysdateIsStoredAsDateAndTime)
{
    // DT_REG must keep the time of SYSDATE(): 14 digits, whose first 8 are the server's date.
    exec(QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO, DT_REG) VALUES ('202403151001', SYSDATE())"));
    Query q(db(), QStringLiteral("SELECT DT_REG FROM SBBSHEET"));
    const QString stamp = dateTimeText(q.scalar());
    ASSERT_EQ(stamp.size(), 14);
    EXPECT_EQ(stamp.left(8), db().serverDate());
}

VLN_DB_TEST_SUITE(SqlFunctionsTest);

} // namespace
