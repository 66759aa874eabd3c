// The day's sheet lists (F2, F3, F4) and the arrival-number repair read the
// same rows as plain reference statements (the day's sheet-number ranges
// OR'ed, a LIKE on the date), on sheet numbers placed at every edge of those
// ranges; and SQLite serves them from one key range of the sheet tables
// instead of reading every sheet ever registered.
#include "DmFixture.h"

#include "db/testing/StatementPlans.h"
#include "receiving/datamodule/udmIpHa_lookupsql.h"
#include "platform/Utf8.h"

#include <QRegularExpression>
#include <QSqlRecord>

#include <algorithm>
#include <functional>

namespace {

using vln::u;

const QString kDay = QStringLiteral("20240615");

class DayListsTest : public DmTest {
protected:
    void SetUp() override
    {
        DmTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Sheet numbers at the edges of the fruit market's ranges of the day
        // (digits 1, 3, 5, 7, 9), of the vegetable market's (2, 4, 6, 8), of
        // digit 0, of the days around it, and numbers that are no 12-digit
        // number at all.
        const struct {
            const char* sheet;
            const char* ship;
            const char* producer;
        } sheets[] = {
            {"202406141999", "100001", "김영수"}, {"202406150999", "100002", "이순희"},
            {"202406151000", "100001", "김영수"}, {"202406151001", "200001", "박철민"},
            {"202406151500", "100002", "김영희"}, {"202406151999", "300001", "김영수"},
            {"202406152001", "400001", "김철수"}, {"202406153000", "400002", "김영수"},
            {"202406153999", "100001", "정대호"}, {"202406154500", "100002", "김영수"},
            {"202406155123", "500001", "한지영"}, {"202406157777", "300001", "김민수"},
            {"202406159999", "200001", "김영수"}, {"20240615910A", "100001", "김영수"},
            {"202406159A00", "100002", "김영수"}, {"202406151", "100001", "김영수"},
            {"2024061510", "200001", "김영수"},   {"202406160001", "100001", "김영수"},
            {"202406161001", "100001", "김영수"},
        };
        int n = 0;
        for (const auto& s : sheets) {
            const QString sheet = QString::fromLatin1(s.sheet);
            run(QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO, PLACE_CD, DT_IN_WARE, IN_WARE_NO, SHIP_NO, UPT_CNT) "
                               "VALUES (:P1, :P2, :P3, :P4, :P5, 0)"),
                {sheet, sheet.size() > 8 && QStringLiteral("13579").contains(sheet.at(8)) ? "01" : "02",
                 QStringLiteral("2024-06-15"), QString::number(++n), QString::fromLatin1(s.ship)});
            // Two lines, the second of another producer on some sheets.
            for (int line = 1; line <= 2; ++line)
                run(QStringLiteral("INSERT INTO SBBSHETT (SHEET_NO, SEQ, ORDER_SEQ, PROD_NM) VALUES (:P1, 0, :P2, :P3)"),
                    {sheet, QString::number(line), line == 2 && n % 3 == 0 ? u("김영희") : u(s.producer)});
        }
    }

    // The rows of a statement as texts, in the order returned.
    std::vector<QStringList> rows(const QString& statement, const std::vector<std::pair<QString, QString>>& binds)
    {
        vln::db::Query q(db(), statement);
        for (const auto& [name, value] : binds)
            q.bindText(name, value);
        q.exec();
        std::vector<QStringList> out;
        while (q.next()) {
            QStringList row;
            for (int c = 0; c < q.sqlQuery().record().count(); ++c)
                row << q.text(c);
            out.push_back(row);
        }
        return out;
    }

    // The reference condition over the fruit market's ranges of kDay.
    static QString referenceRanges(const QString& column)
    {
        QStringList parts;
        for (int i = 0; i < 5; ++i)
            parts << QStringLiteral("(%1 BETWEEN :LO%2 AND :HI%2)").arg(column).arg(i);
        return QStringLiteral("(") + parts.join(QStringLiteral(" OR ")) + QStringLiteral(")");
    }
    static std::vector<std::pair<QString, QString>> referenceBinds()
    {
        std::vector<std::pair<QString, QString>> b;
        const char digits[] = {'1', '3', '5', '7', '9'};
        for (int i = 0; i < 5; ++i) {
            b.emplace_back(QStringLiteral(":LO%1").arg(i), kDay + QLatin1Char(digits[i]) + QStringLiteral("000"));
            b.emplace_back(QStringLiteral(":HI%1").arg(i), kDay + QLatin1Char(digits[i]) + QStringLiteral("999"));
        }
        return b;
    }

    static std::vector<QStringList> asRows(const TLookupRows& r)
    {
        return r.rows;
    }
    static std::vector<QStringList> sortedRows(std::vector<QStringList> r)
    {
        std::sort(r.begin(), r.end());
        return r;
    }

    // The plan lines of every statement that `call` runs on the data module's
    // connection (SQLite's EXPLAIN QUERY PLAN).
    QStringList plansOf(const std::function<void()>& call)
    {
        std::vector<vln::plans::Statement> statements;
        {
            vln::plans::StatementLog log(dm->Db());
            call();
            statements = log.statements();
        }
        QStringList lines;
        for (const auto& s : statements)
            if (vln::plans::explainable(s.text))
                lines << vln::plans::planOf(dm->Db(), s);
        return lines;
    }
};

TEST_P(DayListsTest, ListsHoldTheRowsOfTheReferenceStatements)
{
    // F2, the whole day: sheet-number order.
    const auto f2 = rows(QStringLiteral("SELECT t.SHEET_NO, t.IN_WARE_NO, p.SHIP_NM FROM SBBSHEET t, SAASHIPT p WHERE ")
                             + referenceRanges(QStringLiteral("t.SHEET_NO"))
                             + QStringLiteral(" AND t.SHIP_NO = p.SHIP_CD ORDER BY t.SHEET_NO, t.IN_WARE_NO"),
                         referenceBinds());
    EXPECT_EQ(f2.size(), 10u);
    EXPECT_EQ(asRows(LookupSheetsByNumber(*dm, kDay, {})), f2);

    // F3 by name: in no promised order (compared as sets); blank: by sheet.
    auto byName = referenceBinds();
    byName.emplace_back(QStringLiteral(":PROD_NM"), u("김영%"));
    const auto f3 = rows(QStringLiteral("SELECT DISTINCT t.SHEET_NO, MAX(t.PROD_NM) AS PROD_NM FROM SBBSHETT t WHERE ")
                             + referenceRanges(QStringLiteral("t.SHEET_NO"))
                             + QStringLiteral(" AND t.PROD_NM LIKE :PROD_NM GROUP BY t.SHEET_NO, t.ORDER_SEQ"),
                         byName);
    EXPECT_EQ(f3.size(), 10u);
    EXPECT_EQ(sortedRows(asRows(LookupSheetsByProducer(*dm, kDay, u("김영")))), sortedRows(f3));
    const auto f3all = rows(QStringLiteral("SELECT DISTINCT t.SHEET_NO, t.PROD_NM FROM SBBSHETT t WHERE ")
                                + referenceRanges(QStringLiteral("t.SHEET_NO")) + QStringLiteral(" ORDER BY t.SHEET_NO"),
                            referenceBinds());
    EXPECT_EQ(sortedRows(asRows(LookupSheetsByProducer(*dm, kDay, QString()))), sortedRows(f3all));
    // Within a sheet the order is left open; the sheets come in order.
    QStringList sheetsInOrder;
    for (const QStringList& r : LookupSheetsByProducer(*dm, kDay, QString()).rows)
        sheetsInOrder << r.first();
    EXPECT_TRUE(std::is_sorted(sheetsInOrder.begin(), sheetsInOrder.end()));

    // F4 in both orders.
    for (const bool codeOrder : {true, false}) {
        const auto f4 =
            rows(QStringLiteral("SELECT DISTINCT A.SHIP_NO, C.SHIP_NM, A.SHEET_NO FROM SBBSHEET A, SAASHIPT C WHERE ")
                     + referenceRanges(QStringLiteral("A.SHEET_NO")) + QStringLiteral(" AND A.SHIP_NO = C.SHIP_CD ORDER BY ")
                     + (codeOrder ? QStringLiteral("A.SHIP_NO") : QStringLiteral("C.SHIP_NM"))
                     + QStringLiteral(", A.SHEET_NO"),
                 referenceBinds());
        EXPECT_EQ(f4.size(), 10u);
        EXPECT_EQ(asRows(LookupSheetsByShipper(*dm, kDay, codeOrder)), f4);
    }
}

// SQLite searches one key range of the sheet tables for each list: no step of
// the plans reads a sheet table whole.
TEST_P(DayListsTest, ListsSearchOneKeyRange)
{
    if (backend() != vln::db::Backend::SQLite)
        GTEST_SKIP() << "PostgreSQL plans by its statistics";
    const QStringList plans = plansOf([&] {
        LookupSheetsByNumber(*dm, kDay, {});
        LookupSheetsByProducer(*dm, kDay, u("김영"));
        LookupSheetsByProducer(*dm, kDay, QString());
        LookupSheetsByShipper(*dm, kDay, true);
        LookupSheetsByShipper(*dm, kDay, false);
    });
    ASSERT_FALSE(plans.isEmpty());
    static const QRegularExpression wholeTable(QStringLiteral("^\\s*SCAN (t|A)\\b"));
    for (const QString& line : plans)
        EXPECT_FALSE(wholeTable.match(line).hasMatch()) << line.toStdString();
    EXPECT_GE(plans.filter(QStringLiteral("SHEET_NO>? AND SHEET_NO<?")).size(), 5) << plans.join(u'\n').toStdString();
}

// The repair raises the counter past the largest number of the day's sheets
// and copies their missing arrival rows: the sheets whose number begins with
// the date, also ones that are no 12-digit number, and no other day's.
TEST_P(DayListsTest, RepairTakesTheSheetsWhoseNumberBeginsWithTheDate)
{
    run(QStringLiteral("INSERT INTO SAAWARET (PLACE_CD, DT_WORK, SEQ) VALUES ('01', :P1, 1)"), {QStringLiteral("2024-06-15")});
    EXPECT_TRUE(dm->FixInWareNumbers(QStringLiteral("01"), kDay));
    EXPECT_TRUE(boxes.empty()) << lastBoxText().toStdString();
    // The fruit market's sheets of the day: arrival numbers 3 to 6, 8, 9 and 11
    // to 17 of the seed; not 1 and 19 (other days).
    EXPECT_EQ(value(QStringLiteral("SELECT SEQ FROM SAAWARET WHERE PLACE_CD = '01'")).toInt(), 18);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM SBBINWAT WHERE PLACE_CD = '01'")).toInt(), 13);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM SBBINWAT WHERE IN_WARE_NO IN (1, 19)")).toInt(), 0);
}

TEST_P(DayListsTest, RepairSearchesTheDaysSheetsOfTheMarket)
{
    if (backend() != vln::db::Backend::SQLite)
        GTEST_SKIP() << "PostgreSQL plans by its statistics";
    const QStringList plans = plansOf([&] { dm->FixInWareNumbers(QStringLiteral("01"), kDay); });
    const QStringList sheetSearches = plans.filter(QRegularExpression(QStringLiteral("(SEARCH|SCAN) (t|SBBSHEET)\\b")));
    ASSERT_EQ(sheetSearches.size(), 2) << plans.join(u'\n').toStdString();
    for (const QString& line : sheetSearches)
        EXPECT_TRUE(line.contains(QStringLiteral("PLACE_CD=? AND SHEET_NO>? AND SHEET_NO<?"))) << line.toStdString();
}

VLN_DB_TEST_SUITE(DayListsTest);

} // namespace
