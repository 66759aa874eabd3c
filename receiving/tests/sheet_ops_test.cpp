// Navigation over the day's sheets and the deletes of lines and sheets, on a
// seeded database (SQLite and PostgreSQL).
#include "SheetFixture.h"

#include "receiving/SheetDelete.h"
#include "receiving/SheetNavigation.h"

using namespace sheettest;

namespace {

class SheetOps : public SheetTest {
protected:
    void addHeader(const QString& sheetNo) { run(QStringLiteral("INSERT INTO SBBSHEET (SHEET_NO) VALUES (:P1)"), {sheetNo}); }

    // A saved sheet of the given quantities (unloading fee 300 on the first line).
    QString saveSheet(const std::vector<QString>& quantities, THeaderValues* out = nullptr)
    {
        THeaderValues h = header();
        TSheetRows rows;
        for (const QString& q : quantities) {
            Line l;
            l.qty = q;
            l.unload = rows.count() == 0 ? QStringLiteral("300") : QStringLiteral("0");
            addLine(rows, l);
        }
        h.totalUnloading = 300;
        TMstPart mst;
        std::vector<TRecBuff> snaps;
        const TSaveOutcome o = saveAll(*dm, h, rows, mst, snaps);
        EXPECT_EQ(o.result.Code, CM_OK) << o.result.Message.toStdString();
        if (out)
            *out = h;
        return h.sheetNo;
    }

    // Rows of every table a delete touches, for the sheet.
    std::vector<qint64> state(const QString& s)
    {
        return {count(QStringLiteral("SBBSHEET"), QStringLiteral("SHEET_NO = :P1"), {s}),
                count(QStringLiteral("SBBSHETT"), QStringLiteral("SHEET_NO = :P1"), {s}),
                count(QStringLiteral("SBBSALEFLAG"), QStringLiteral("SHEET_NO = :P1"), {s}),
                count(QStringLiteral("SHEET_GONGJE"), QStringLiteral("SHEET_NO = :P1"), {s}),
                count(QStringLiteral("SBBINWTT")),
                count(QStringLiteral("SBBINWAT")),
                value(QStringLiteral("SELECT TOT_IN_QTY FROM SBBSHEET WHERE SHEET_NO = :P1"), {s}).toLongLong()};
    }
};

TEST_P(SheetOps, StepsReachEverySheetOfTheDayInBothDirections)
{
    // Fruit: place digit 1 for 1..999, then 3 (1000..1999) and 5 (2000..2999).
    for (const char* n : {"1001", "1005", "3002", "5001"})
        addHeader(kDate + QLatin1String(n));
    addHeader(kDate + QStringLiteral("2001"));      // the vegetable desk's
    addHeader(QStringLiteral("202401061001"));       // another day
    struct Case {
        TNavStep step;
        const char* from;
        const char* want;
    };
    const Case cases[] = {
        {TNavStep::First, "", "1001"},       {TNavStep::Last, "", "5001"},
        {TNavStep::Next, "1001", "1005"},    {TNavStep::Next, "1005", "3002"},
        {TNavStep::Next, "3002", "5001"},    {TNavStep::Next, "5001", ""},
        {TNavStep::Previous, "5001", "3002"}, {TNavStep::Previous, "3002", "1005"},
        {TNavStep::Previous, "1001", ""},
        // A new sheet (no number) has neither a previous nor a next one.
        {TNavStep::Previous, "-", ""},       {TNavStep::Next, "-", ""},
    };
    for (const Case& c : cases) {
        const QString from = QLatin1String(c.from) == QLatin1String("-") ? QString()
                             : *c.from ? kDate + QLatin1String(c.from) : QString();
        const QString want = *c.want ? kDate + QLatin1String(c.want) : QString();
        EXPECT_EQ(FindSheetNo(*dm, kDate, from, c.step), want) << int(c.step) << " from " << c.from;
    }
    // The vegetable desk sees its own sheet only.
    auto veg = makeDm(2);
    ASSERT_TRUE(veg->ConnectDatabase(veg->ConnStr));
    EXPECT_EQ(FindSheetNo(*veg, kDate, QString(), TNavStep::First), kDate + QStringLiteral("2001"));
    EXPECT_EQ(FindSheetNo(*veg, kDate, kDate + QStringLiteral("2001"), TNavStep::Next), QString());
    // A day without sheets.
    EXPECT_EQ(FindSheetNo(*dm, QStringLiteral("20240107"), QString(), TNavStep::First), QString());
    EXPECT_EQ(FindSheetNo(*dm, QStringLiteral("20240107"), QString(), TNavStep::Last), QString());
}

TEST_P(SheetOps, LineDeleteTakesItsFlagAndArrivalLineAndRewritesTheTotals)
{
    const QString s = saveSheet({QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("9")});
    ASSERT_EQ(state(s), (std::vector<qint64>{1, 3, 3, 1, 3, 1, 21}));
    TSheetDelete del(*dm);
    EXPECT_TRUE(del.LineIsSaved(s, 2));
    EXPECT_FALSE(del.LineIsSaved(s, 4));
    const TDeleteOutcome o = del.DeleteLine(kDate, s, 2);
    ASSERT_EQ(o.result.Code, CM_OK) << o.result.Message.toStdString();
    EXPECT_FALSE(o.sheetDeleted);
    EXPECT_EQ(state(s), (std::vector<qint64>{1, 2, 2, 1, 2, 1, 14}));
    EXPECT_EQ(count(QStringLiteral("SBBSALEFLAG"), QStringLiteral("SHEET_NO = :P1 AND ORDER_SEQ = 2"), {s}), 0);
    EXPECT_EQ(count(QStringLiteral("SBBINWTT"), QStringLiteral("SEQ = 2")), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT TOT_UNLOAD_AMT FROM SBBSHEET WHERE SHEET_NO = :P1"), {s}).toInt(), 300);
    EXPECT_EQ(value(QStringLiteral("SELECT UNL_VAL FROM SHEET_GONGJE WHERE SHEET_NO = :P1"), {s}).toInt(), 300);
    EXPECT_EQ(value(QStringLiteral("SELECT TOT_IN_QTY FROM SBBINWAT")).toInt(), 14);

    // A line no longer there: nothing to delete.
    EXPECT_EQ(del.DeleteLine(kDate, s, 2).result.Code, CM_NONE);
    // The line with the fee: no fee left, no deduction row.
    EXPECT_EQ(del.DeleteLine(kDate, s, 1).result.Code, CM_OK);
    EXPECT_EQ(state(s), (std::vector<qint64>{1, 1, 1, 0, 1, 1, 9}));
    EXPECT_EQ(value(QStringLiteral("SELECT TOT_UNLOAD_AMT FROM SBBSHEET WHERE SHEET_NO = :P1"), {s}).toInt(), 0);
    // The last line takes the sheet along.
    const TDeleteOutcome last = del.DeleteLine(kDate, s, 3);
    ASSERT_EQ(last.result.Code, CM_OK);
    EXPECT_TRUE(last.sheetDeleted);
    EXPECT_EQ(state(s), (std::vector<qint64>{0, 0, 0, 0, 0, 1, 0}));
}

TEST_P(SheetOps, SheetDeleteTakesEverythingButTheArrivalRow)
{
    const QString s = saveSheet({QStringLiteral("5"), QStringLiteral("7")});
    const QString other = saveSheet({QStringLiteral("3")});
    TSheetDelete del(*dm);
    EXPECT_TRUE(del.SheetIsSaved(s));
    const TDeleteOutcome o = del.DeleteSheet(kDate, s);
    ASSERT_EQ(o.result.Code, CM_OK) << o.result.Message.toStdString();
    EXPECT_TRUE(o.sheetDeleted);
    EXPECT_EQ(state(s), (std::vector<qint64>{0, 0, 0, 0, 1, 2, 0}));
    EXPECT_EQ(state(other), (std::vector<qint64>{1, 1, 1, 1, 1, 2, 3}));
    EXPECT_FALSE(del.SheetIsSaved(s));
    EXPECT_EQ(del.DeleteSheet(kDate, s).result.Code, CM_NONE);
    // The next sheet does not take the deleted sheet's number.
    EXPECT_NE(saveSheet({QStringLiteral("1")}), s);
}

TEST_P(SheetOps, AuctionAndClosedDayAreCheckedInsideTheTransaction)
{
    const QString s = saveSheet({QStringLiteral("5"), QStringLiteral("7")});
    const auto before = state(s);
    TSheetDelete del(*dm);
    // Another desk's auction marks a line after the sheet was loaded.
    run(QStringLiteral("UPDATE SBBSALEFLAG SET NOTS = '1' WHERE SHEET_NO = :P1 AND ORDER_SEQ = 2"), {s});
    for (int seq : {1, 0}) {
        const TDeleteOutcome o = seq ? del.DeleteLine(kDate, s, seq) : del.DeleteSheet(kDate, s);
        EXPECT_EQ(o.result.Code, CM_AUCTION_STARTED);
        EXPECT_EQ(o.result.Message, u("경매가 진행된 원장번호 입니다."));
    }
    EXPECT_EQ(state(s), before);
    // A revised sheet counts as auctioned too.
    run(QStringLiteral("UPDATE SBBSALEFLAG SET NOTS = '0' WHERE SHEET_NO = :P1"), {s});
    run(QStringLiteral("UPDATE SBBSHEET SET UPT_CNT = 1 WHERE SHEET_NO = :P1"), {s});
    EXPECT_EQ(del.DeleteSheet(kDate, s).result.Code, CM_AUCTION_STARTED);
    run(QStringLiteral("UPDATE SBBSHEET SET UPT_CNT = 0 WHERE SHEET_NO = :P1"), {s});
    // The day is closed meanwhile.
    {
        vln::db::Query q(db(), QStringLiteral("INSERT INTO SAACLOST (DT_WORK, PLACE_CD, DS_PLACE_C) VALUES (:D, '01', 'Y')"));
        q.bindDate(QStringLiteral(":D"), kDate);
        q.exec();
    }
    const TDeleteOutcome c = del.DeleteLine(kDate, s, 1);
    EXPECT_EQ(c.result.Code, CM_DAY_CLOSED);
    EXPECT_EQ(c.result.Message, u("마감된 일자입니다."));
    EXPECT_EQ(state(s), before);
}

TEST_P(SheetOps, AFailureAtAnyStatementLeavesNothingPartial)
{
    const QString s = saveSheet({QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("9")});
    const auto before = state(s);
    for (int kind = 0; kind < 3; ++kind) { // a line of several, the sheet, the only line
        const QString sheet = kind < 2 ? s : saveSheet({QStringLiteral("4")});
        const auto start = state(sheet);
        int statements = 0;
        for (int failAt = 1;; ++failAt) {
            TSheetDelete del(*dm);
            bool thrown = false;
            del.beforeStatement = [&](int i, const QString& table) {
                if (i == failAt) {
                    thrown = true;
                    throw vln::db::DbError(QStringLiteral("injected at ") + table);
                }
            };
            const TDeleteOutcome o = kind == 1 ? del.DeleteSheet(kDate, sheet) : del.DeleteLine(kDate, sheet, kind ? 1 : 2);
            if (!thrown) {
                EXPECT_EQ(o.result.Code, CM_OK);
                statements = failAt - 1;
                break;
            }
            EXPECT_EQ(o.result.Code, CM_ERROR) << failAt;
            EXPECT_TRUE(o.result.Message.contains(QStringLiteral("injected"))) << o.result.Message.toStdString();
            ASSERT_EQ(state(sheet), start) << "kind " << kind << " failing at " << failAt;
        }
        EXPECT_GE(statements, 7) << kind;
        if (kind == 0) { // the sheet lost line 2 in the end: put it back for the next kind
            EXPECT_EQ(state(s)[1], before[1] - 1);
        }
    }
}

} // namespace

VLN_DB_TEST_SUITE(SheetOps);
