// Saving and loading sheets on both backends: the rows written, re-saves,
// failures at every statement, two desks, texts stored verbatim.
#include "SheetFixture.h"

#include <QThread>

#include <atomic>

using namespace sheettest;

namespace {

// The message tail a save ends with when the sheet no longer exists; the deleted-sheet test
// compares it with endsWith.
const QString kNotFound = u("찾는 입하번호가 없습니다.");

// Sheet bundles everything saveAll takes: header values from the fixture's header(), grid rows,
// the master part and the snapshots. mst and snaps start empty, and a successful save fills them
// for the next call.
struct Sheet {
    THeaderValues h = header();
    TSheetRows rows;
    TMstPart mst;
    std::vector<TRecBuff> snaps;
};

// Builds one line with unloading 3000 and freight 2000. It then adds a second row set up by
// InitGridLine with defaults, where only the quantity (7) is typed. The header totals are set to
// the first line's fees, so the deduction row stores 3000 and 2000.
Sheet twoLines()
{
    Sheet s;
    Line first;
    first.unload = QStringLiteral("3000");
    first.freight = QStringLiteral("2000");
    addLine(s.rows, first);
    const int r = s.rows.append();
    InitGridLine(s.rows, r, TLineDefaults{});
    s.rows.setText(r, colQty, QStringLiteral("7"));
    s.h.totalUnloading = 3000;
    s.h.totalFreight = 2000;
    return s;
}

} // namespace

// Each TEST_P runs once per parameter registered by VLN_DB_TEST_SUITE; all tests share the
// fixture's dm connection and helpers.
class SheetSaveTest : public SheetTest {
protected:
    // Every table the save writes, counted.
    std::vector<qint64> tableCounts()
    {
        // Counting all seven tables before and after a save shows whether a failed save changed
        // any of them.
        std::vector<qint64> v;
        for (const char* t : {"SBBSHEET", "SBBSHETT", "SBBSALEFLAG", "SBBINWAT", "SBBINWTT", "SHEET_GONGJE", "SAAWARET"})
            v.push_back(count(QString::fromLatin1(t)));
        return v;
    }
};

TEST_P(SheetSaveTest, NewSheetWritesEveryTableAndTheSecondSaveFindsNothingChanged)
{
    Sheet s = twoLines();
    const TSaveOutcome o = saveAll(*dm, s.h, s.rows, s.mst, s.snaps);
    ASSERT_EQ(o.result.Code, CM_OK) << o.result.Message.toStdString();
    // The sheet number is kDate followed by a serial, starting at "1001", and the warehouse-in
    // number starts at "001". lineNumbers pairs each grid row with its given number, so rows 0 and
    // 1 get 1 and 2.
    EXPECT_EQ(o.sheetNo, kDate + QStringLiteral("1001"));
    EXPECT_EQ(o.inWareNo, QStringLiteral("001"));
    EXPECT_EQ(o.lineNumbers, (std::vector<std::pair<int, int>>{{0, 1}, {1, 2}}));
    // TOT_IN_QTY 12 is the first line's quantity plus the second line's 7. Raising the 7 to 9 in
    // the re-save test gives 14.
    EXPECT_EQ(count("SBBSHEET", "SHEET_NO = :P1 AND UPT_CNT = 0 AND TOT_IN_QTY = 12 AND CAR_NO = :P2", {o.sheetNo, s.h.carNo}), 1);
    EXPECT_EQ(count("SBBSHETT", "SHEET_NO = :P1 AND SEQ = 0", {o.sheetNo}), 2);
    EXPECT_EQ(count("SBBSALEFLAG", "SHEET_NO = :P1 AND NOTS = '0' AND SECT = '01'", {o.sheetNo}), 2);
    EXPECT_EQ(count("SBBINWTT", "IN_WARE_NO = 1"), 2);
    EXPECT_EQ(count("SBBINWAT", "IN_WARE_NO = 1 AND SHIP_CD = '100001'"), 1);
    EXPECT_EQ(count("SAAWARET", "SEQ = 2"), 1);
    EXPECT_EQ(count("SHEET_GONGJE", "UNL_VAL = 3000 AND FRE_VAL = 2000 AND ETC_VAL = -1"), 1);
    // The second line took the codes of the first; fee rate of the shipper.
    EXPECT_EQ(count("SBBSHETT", "ORDER_SEQ = 2 AND GOOD_S = '110101' AND CART = 7 AND WEIGHT = 10 AND TR_RATE = 5 "
                                "AND CHULHAJA_ID = '110510000001' AND DS_SEND = '5' AND KYU_CHECK = '1'"), 1);
    // No reserved warehouse-in number is left pending once the save has finished.
    EXPECT_EQ(dm->PendingInWareNo, 0);

    // The snapshots and master part filled by the first save match the unchanged rows, so this
    // save reports CM_UNCHANGED with its message.
    const TSaveOutcome again = saveAll(*dm, s.h, s.rows, s.mst, s.snaps);
    EXPECT_EQ(again.result.Code, CM_UNCHANGED);
    EXPECT_EQ(again.result.Message, u("변경된 내역이 없습니다."));
}

TEST_P(SheetSaveTest, ResaveWritesOnlyTheChangedLineAndReloadsAsSaved)
{
    Sheet s = twoLines();
    ASSERT_EQ(saveAll(*dm, s.h, s.rows, s.mst, s.snaps).result.Code, CM_OK);
    // The header shows the four-digit form of the warehouse-in number. The re-save returns that
    // form as given rather than its own "001".
    s.h.inWareNo = QStringLiteral("0001"); // as a loaded sheet shows it
    s.rows.setText(1, colQty, QStringLiteral("9"));
    // Only row 1 is marked edited, so only row 1 is written, and the re-save needs one commit.
    s.rows.setEdited(1, true);
    TSheetSave saver(*dm);
    const TSaveOutcome o = saveAll(*dm, s.h, s.rows, s.mst, s.snaps, &saver);
    ASSERT_EQ(o.result.Code, CM_OK) << o.result.Message.toStdString();
    EXPECT_EQ(o.inWareNo, QStringLiteral("0001")); // the re-save leaves the shown number alone
    EXPECT_EQ(o.writtenRows, std::vector<int>{1});
    EXPECT_EQ(saver.stats.commits, 1);
    EXPECT_EQ(count("SBBSHETT", "ORDER_SEQ = 2 AND CART = 9"), 1);
    EXPECT_EQ(count("SBBINWTT", "SEQ = 2 AND CART = 9"), 1);
    EXPECT_EQ(count("SBBSHEET", "TOT_IN_QTY = 14"), 1);

    auto head = LoadSheetHeader(*dm, s.h.sheetNo);
    ASSERT_TRUE(head);
    EXPECT_EQ(head->inWareNo, QStringLiteral("0001"));
    EXPECT_FALSE(head->locked());
    TSheetRows loaded;
    // The grid starts with one empty row and holds exactly two rows after loading. LoadSheetLines
    // therefore replaces the empty row rather than appending after it.
    loaded.append();
    auto lines = LoadSheetLines(*dm, s.h.sheetNo, loaded);
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->producerName, u("김영수"));
    EXPECT_EQ(lines->paySend, QStringLiteral("5"));
    ASSERT_EQ(loaded.count(), 2);
    // Loaded lines read "1" in colSaved; every other listed column matches the text the grid held
    // when it was saved.
    for (int c : {colOrderSeq, colGoodS, colGoodName, colWeight, colUnit, colUnitCd, colPackage, colQty, colSaved})
        EXPECT_EQ(loaded.trimmed(1, c), c == colSaved ? QStringLiteral("1") : s.rows.trimmed(1, c)) << c;
    // A line added to the saved sheet gets the next number; the others stay.
    Line third;
    third.qty = QStringLiteral("2");
    addLine(s.rows, third);
    // The new row 2 gets line number 3 and is the only row written; the sheet then has three sale
    // flags.
    const TSaveOutcome added = saveAll(*dm, s.h, s.rows, s.mst, s.snaps);
    ASSERT_EQ(added.result.Code, CM_OK) << added.result.Message.toStdString();
    EXPECT_EQ(added.lineNumbers, (std::vector<std::pair<int, int>>{{2, 3}}));
    EXPECT_EQ(added.writtenRows, std::vector<int>{2});
    EXPECT_EQ(count("SBBSALEFLAG", "SHEET_NO = :P1", {s.h.sheetNo}), 3);
    EXPECT_EQ(count("SBBINWTT", "SEQ = 3 AND CART = 2"), 1);
}

TEST_P(SheetSaveTest, HeaderOnlyChangesAndTheDeductionRow)
{
    Sheet s = twoLines();
    ASSERT_EQ(saveAll(*dm, s.h, s.rows, s.mst, s.snaps).result.Code, CM_OK);
    // Totals to 0: the deduction row goes; no line is written.
    s.h.totalUnloading = 0;
    s.h.totalFreight = 0;
    // The grid's fee cells are zeroed together with the header totals, and with both at 0 the
    // SHEET_GONGJE row is removed.
    s.rows.setText(0, colUnload, QStringLiteral("0"));
    s.rows.setText(0, colFreight, QStringLiteral("0"));
    s.h.otherDeduction = 500;
    const TSaveOutcome o = saveAll(*dm, s.h, s.rows, s.mst, s.snaps);
    ASSERT_EQ(o.result.Code, CM_OK) << o.result.Message.toStdString();
    EXPECT_EQ(count("SHEET_GONGJE"), 0);
    EXPECT_EQ(count("SBBSHEET", "ETC_DED = 500 AND TOT_UNLOAD_AMT = 0"), 1);
    // The vehicle number alone is a change.
    s.h.carNo = QStringLiteral("99너9999");
    ASSERT_EQ(saveAll(*dm, s.h, s.rows, s.mst, s.snaps).result.Code, CM_OK);
    EXPECT_EQ(count("SBBINWAT", "CAR_NO = :P1", {s.h.carNo}), 1);
}

TEST_P(SheetSaveTest, WeightIsStoredAsTheGridShowsIt)
{
    Sheet s;
    Line l;
    // "1.005" is rounded on its decimal text to 1.01, and both line tables store 1.01, not the
    // 1.00 that binary rounding would give.
    l.weight = QStringLiteral("1.005");
    addLine(s.rows, l);
    ASSERT_EQ(saveAll(*dm, s.h, s.rows, s.mst, s.snaps).result.Code, CM_OK);
    EXPECT_EQ(value("SELECT WEIGHT FROM SBBSHETT").toDouble(), 1.01);
    EXPECT_EQ(value("SELECT WEIGHT FROM SBBINWTT").toDouble(), 1.01);
}

TEST_P(SheetSaveTest, AFullSheetTakesNoFurtherLine)
{
    Sheet s;
    // Fourteen lines fill a sheet and the fourteenth gets number 14. A fifteenth line makes the
    // next save fail: sheetFull is set, no box is shown and the line table still holds 14 rows.
    for (int i = 0; i < 14; ++i)
        addLine(s.rows, Line{});
    ASSERT_EQ(saveAll(*dm, s.h, s.rows, s.mst, s.snaps).result.Code, CM_OK);
    EXPECT_EQ(s.rows.text(13, colOrderSeq), QStringLiteral("14"));
    addLine(s.rows, Line{});
    // boxes collects the message boxes the fixture records; it is cleared so only this save's
    // boxes are checked.
    boxes.clear();
    const TSaveOutcome o = saveAll(*dm, s.h, s.rows, s.mst, s.snaps);
    EXPECT_EQ(o.result.Code, CM_ERROR);
    EXPECT_EQ(o.result.Message, u("순번부여시 장애가 발생하였습니다."));
    // "원장을 추가하여 입력 하십시오." is the form's to show: the save tells, and shows no box.
    EXPECT_TRUE(o.sheetFull);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(o.numbersGivenBack);
    EXPECT_EQ(count("SBBSHETT"), 14);
}

// The save's figures are what the connection sent, the reservation's and the
// reading of the line-number step included: every statement, BEGIN and COMMIT.
TEST_P(SheetSaveTest, TheSaveTellsWhatItSentToTheDatabase)
{
    int statements = 0, begins = 0, commits = 0;
    // The observer sees every SQL text the connection sends. It counts texts starting with BEGIN,
    // exact COMMITs and everything else as statements, for comparison with the saver's own stats.
    dm->Db().setStatementObserver([&](const QString& sql, const vln::db::Database::BoundValues&) {
        if (sql.startsWith(QLatin1String("BEGIN")))
            ++begins;
        else if (sql == QLatin1String("COMMIT"))
            ++commits;
        else
            ++statements;
    });
    Sheet s = twoLines();
    for (const bool resave : {false, true}) {
        SCOPED_TRACE(resave ? "re-save" : "new sheet");
        statements = begins = commits = 0;
        // The second pass changes the sector, so the re-save differs from the snapshots and really
        // writes.
        if (resave)
            s.h.sector = QStringLiteral("02");
        TSheetSave saver(*dm);
        ASSERT_EQ(saveAll(*dm, s.h, s.rows, s.mst, s.snaps, &saver).result.Code, CM_OK);
        EXPECT_EQ(saver.stats.statements, statements);
        EXPECT_EQ(saver.stats.commits, commits);
        // Per these expectations, a new sheet takes two commits and a re-save one. roundTrips must
        // equal statements plus BEGINs plus COMMITs.
        EXPECT_EQ(commits, resave ? 1 : 2);
        EXPECT_EQ(saver.stats.roundTrips, statements + begins + commits);
    }
    // The observer captures local counters by reference; clearing it keeps it from touching them
    // after the test returns.
    dm->Db().setStatementObserver({});
}

// The line-number step cannot be read: the save fails before it reserves or
// writes anything, instead of numbering the lines with a step it guessed.
TEST_P(SheetSaveTest, ALineNumberStepThatCannotBeReadFailsTheSaveAndWritesNothing)
{
    // With SAAEXCDT renamed, the line-number step cannot be read. The save fails with the master
    // headline and a message naming the table, gives its numbers back and leaves every counted
    // table as it was. Renaming the table back lets the same sheet save.
    exec(QStringLiteral("ALTER TABLE SAAEXCDT RENAME TO SAAEXCDT_GONE"));
    Sheet s = twoLines();
    const auto before = tableCounts();
    const TSaveOutcome o = saveAll(*dm, s.h, s.rows, s.mst, s.snaps);
    EXPECT_EQ(o.result.Code, CM_ERROR);
    EXPECT_TRUE(o.result.Message.startsWith(SaveHeadlineMaster + QStringLiteral("\r\n"))) << o.result.Message.toStdString();
    EXPECT_TRUE(o.result.Message.contains(QStringLiteral("Table: SAAEXCDT"))) << o.result.Message.toStdString();
    EXPECT_TRUE(o.numbersGivenBack);
    EXPECT_EQ(tableCounts(), before);
    exec(QStringLiteral("ALTER TABLE SAAEXCDT_GONE RENAME TO SAAEXCDT"));
    EXPECT_EQ(saveAll(*dm, s.h, s.rows, s.mst, s.snaps).result.Code, CM_OK);
}

// A failure at any statement leaves nothing behind, gives the number back,
// tells the exact headline and lets the next save succeed.
TEST_P(SheetSaveTest, FaultAtEveryStatementOfANewSheetAndOfAResave)
{
    for (const bool resave : {false, true}) {
        Sheet base = twoLines();
        if (resave) {
            ASSERT_EQ(saveAll(*dm, base.h, base.rows, base.mst, base.snaps).result.Code, CM_OK);
        }
        // How many statements does the save run? A save that succeeds tells (the
        // second one: the first also reads the line-number step).
        int total = 0;
        // total keeps the highest statement index passed to beforeStatement. Only the second
        // probe's count is kept, because the first save also reads the line-number step. The
        // probes are copies, so base itself stays unsaved for a new sheet.
        for (int probeRun = 0; probeRun < 2; ++probeRun) {
            total = 0;
            Sheet probe = base;
            if (resave)
                probe.h.sector = QStringLiteral("02"); // every line written again
            TSheetSave counter(*dm);
            counter.beforeStatement = [&](int i, const QString&) { total = std::max(total, i); };
            ASSERT_EQ(saveAll(*dm, probe.h, probe.rows, probe.mst, probe.snaps, &counter).result.Code, CM_OK);
        }
        // Guards against the loop below testing too few statements to mean anything.
        ASSERT_GT(total, 5);
        for (int k = 1; k <= total; ++k) {
            Sheet s = base;
            if (resave)
                s.h.sector = QStringLiteral("0") + QString::number(2 + k % 5); // differs from the snapshot's 01
            const auto before = tableCounts();
            // The number of SBBINWAT rows with SHIP_CD '000000' must be the same after a failed
            // save as before it.
            const int pendingBefore = int(count("SBBINWAT", "SHIP_CD = '000000'"));
            QString table;
            TSheetSave saver(*dm);
            // Throws DbError just before statement k and records the table name the saver passed,
            // which picks the expected headline below.
            saver.beforeStatement = [&](int i, const QString& t) {
                if (i == k) {
                    table = t;
                    throw vln::db::DbError(QStringLiteral("injected fault"));
                }
            };
            const TSheetRows rowsBefore = s.rows;
            const TSaveOutcome o = saveAll(*dm, s.h, s.rows, s.mst, s.snaps, &saver);
            SCOPED_TRACE(QStringLiteral("resave %1 statement %2 %3").arg(resave).arg(k).arg(table).toStdString());
            ASSERT_NE(o.result.Code, CM_OK);
            EXPECT_TRUE(o.lineNumbers.empty());
            EXPECT_TRUE(o.writtenRows.empty());
            // For a new sheet the tables must be untouched and the numbers given back; a re-save
            // is checked through its result fields and the pending counts.
            if (!resave) {
                EXPECT_EQ(tableCounts(), before);
                EXPECT_TRUE(o.numbersGivenBack);
            }
            EXPECT_EQ(count("SBBINWAT", "SHIP_CD = '000000'"), pendingBefore);
            EXPECT_EQ(dm->PendingInWareNo, 0);
            // Failures on SBBSHETT, SBBSALEFLAG, SBBINWTT or the COMMIT expect the detail
            // headline. Any other table, and statement 1 of a new sheet, expect the master
            // headline. Both are followed by the same two fixed lines.
            const bool header = table != QLatin1String("SBBSHETT") && table != QLatin1String("SBBSALEFLAG") &&
                                table != QLatin1String("SBBINWTT") && table != QLatin1String("COMMIT");
            const QString headline = (header || (!resave && k == 1)) ? SaveHeadlineMaster : SaveHeadlineDetail;
            EXPECT_TRUE(o.result.Message.startsWith(headline + QStringLiteral("\r\n") + u("저장이 취소 되었습니다.\r\n") +
                                                    u("다시 저장 버튼(F1 또는 F5)을 클릭해 주십시오.\r\n")))
                << o.result.Message.toStdString();
            // The next save succeeds.
            const TSaveOutcome retry = saveAll(*dm, s.h, s.rows, s.mst, s.snaps);
            ASSERT_EQ(retry.result.Code, CM_OK) << retry.result.Message.toStdString();
            if (!resave) {
                EXPECT_EQ(count("SBBSHETT", "SHEET_NO = :P1", {retry.sheetNo}), 2);
            }
        }
    }
}

TEST_P(SheetSaveTest, AuctionStartedOrSheetDeletedOnAnotherDeskRefusesTheSave)
{
    Sheet s = twoLines();
    ASSERT_EQ(saveAll(*dm, s.h, s.rows, s.mst, s.snaps).result.Code, CM_OK);
    // A second data module with its own connection stands for the other desk.
    auto other = makeDm();
    ASSERT_TRUE(other->ConnectDatabase(other->ConnStr));
    // Another desk (the auction) marks a line; only the header changed here.
    {
        vln::db::Query q(other->Db(), QStringLiteral("UPDATE SBBSALEFLAG SET NOTS = '1' WHERE SHEET_NO = :S AND ORDER_SEQ = 2"));
        q.bindText(QStringLiteral(":S"), s.h.sheetNo);
        q.exec();
    }
    s.h.otherDeduction = 1;
    const TSaveOutcome o = saveAll(*dm, s.h, s.rows, s.mst, s.snaps);
    EXPECT_EQ(o.result.Code, CM_AUCTION_STARTED);
    // Fifty dashes separate the headline block from the reason line in the expected message.
    const QString dashes(50, QLatin1Char('-'));
    EXPECT_EQ(o.result.Message, SaveHeadlineDetail + u("\r\n저장이 취소 되었습니다.\r\n\r\n") + dashes +
                                    u("\r\n☞\r경매가 진행된 원장번호 입니다.\r\n"));
    EXPECT_EQ(count("SBBSHEET", "ETC_DED = 1"), 0);

    // Deleted on the other desk.
    {
        vln::db::Query q(other->Db(), QStringLiteral("DELETE FROM SBBSHEET WHERE SHEET_NO = :S"));
        q.bindText(QStringLiteral(":S"), s.h.sheetNo);
        q.exec();
    }
    // Once the sheet row is deleted, the save returns CM_SHEET_GONE, no SBBSHEET row comes back
    // and the shipper's SBBINWAT row is left as it was.
    const TSaveOutcome gone = saveAll(*dm, s.h, s.rows, s.mst, s.snaps);
    EXPECT_EQ(gone.result.Code, CM_SHEET_GONE);
    EXPECT_TRUE(gone.result.Message.endsWith(kNotFound + QStringLiteral("\r\n")));
    EXPECT_EQ(count("SBBSHEET"), 0);
    EXPECT_EQ(count("SBBINWAT", "SHIP_CD = '100001'"), 1); // untouched
}

TEST_P(SheetSaveTest, TwoDesksSavingNewSheetsAtOnceGetDistinctNumbers)
{
    // Two threads, each with its own module and connection, save four sheets apiece. The eight
    // numbers must all differ, the sixteen lines must be written and no '000000' row may remain.
    constexpr int kSheets = 4;
    std::atomic<int> failures{0};
    QStringList numbers[2];
    auto desk = [&](int which) {
        auto d = makeDm();
        if (!d->ConnectDatabase(d->ConnStr)) {
            ++failures;
            return;
        }
        for (int i = 0; i < kSheets; ++i) {
            Sheet s = twoLines();
            s.h.shipCode = which ? QStringLiteral("200001") : QStringLiteral("100001");
            // Each desk runs VerifySheet, LinesOf and CountChanges itself and calls saver.run
            // directly instead of going through saveAll.
            TVerifyContext ctx{defaults(), nullptr};
            VerifySheet(s.rows, ctx);
            TSheetSave saver(*d);
            const std::vector<TRecBuff> lines = LinesOf(s.rows);
            // failures is atomic because both threads add to it; each thread appends only to its
            // own numbers list.
            const TSaveOutcome o = saver.run(s.h, lines, CountChanges(s.h, s.mst, lines, s.snaps, true));
            if (o.result.Code != CM_OK)
                ++failures;
            else
                numbers[which] << o.sheetNo;
        }
    };
    std::unique_ptr<QThread> a(QThread::create(desk, 0)), b(QThread::create(desk, 1));
    a->start();
    b->start();
    a->wait();
    b->wait();
    EXPECT_EQ(failures.load(), 0);
    QStringList all = numbers[0] + numbers[1];
    all.removeDuplicates();
    EXPECT_EQ(all.size(), 2 * kSheets);
    EXPECT_EQ(count("SBBSHEET"), 2 * kSheets);
    EXPECT_EQ(count("SBBSHETT"), 4 * kSheets);
    EXPECT_EQ(count("SBBINWTT"), 4 * kSheets);
    EXPECT_EQ(count("SBBINWAT", "SHIP_CD = '000000'"), 0);
}

TEST_P(SheetSaveTest, TextsAreStoredAndReadBackVerbatim)
{
    // The texts hold quotes, percent signs, underscores, colon-prefixed names, semicolons and
    // comment dashes, all of which must pass through as plain data.
    const QStringList texts = {QStringLiteral("O'Re%_"), QStringLiteral(":NAME"), QStringLiteral("');--"),
                               QStringLiteral("a\"b;c"), QStringLiteral("%_:X'")};
    for (const QString& t : texts) {
        Sheet s;
        addLine(s.rows, Line{});
        s.h.carNo = t + QStringLiteral(" DROP TABLE x");
        s.h.producerName = t;
        s.rows.setText(0, colProdPlace, t.left(6));
        const TSaveOutcome o = saveAll(*dm, s.h, s.rows, s.mst, s.snaps);
        ASSERT_EQ(o.result.Code, CM_OK) << o.result.Message.toStdString();
        EXPECT_EQ(value("SELECT CAR_NO FROM SBBSHEET WHERE SHEET_NO = :P1", {o.sheetNo}).toString(), s.h.carNo);
        // PROD_NM reads back as the first five characters of producerName, and PROD_PLACE as the
        // six typed into the grid.
        EXPECT_EQ(value("SELECT PROD_NM FROM SBBSHETT WHERE SHEET_NO = :P1", {o.sheetNo}).toString(), t.left(5));
        EXPECT_EQ(value("SELECT PROD_PLACE FROM SBBINWTT WHERE IN_WARE_NO = :P1", {o.inWareNo}).toString(), t.left(6));
        const auto head = LoadSheetHeader(*dm, o.sheetNo);
        ASSERT_TRUE(head);
        EXPECT_EQ(head->carNo, s.h.carNo);
    }
    // Looked up as typed, such texts find nothing and break nothing.
    for (const QString& t : texts) {
        // Looking up these texts as shipper or sheet numbers finds nothing and throws nothing.
        EXPECT_FALSE(LoadShipperRow(*dm, t, kDate));
        EXPECT_FALSE(LoadSheetHeader(*dm, t));
        TSheetRows rows;
        EXPECT_FALSE(LoadSheetLines(*dm, t, rows));
    }
}

TEST_P(SheetSaveTest, LinesLoadInOrderFromTheCurrentRevisionAlsoWithoutTheirItem)
{
    Sheet s = twoLines();
    Line third;
    third.item = QStringLiteral("110201");
    third.itemName = u("배(신고)");
    addLine(s.rows, third);
    ASSERT_EQ(saveAll(*dm, s.h, s.rows, s.mst, s.snaps).result.Code, CM_OK);
    const QString sheet = s.h.sheetNo;
    // Item of line 2 removed from the item table; a revision 1 row that is not current.
    run("DELETE FROM SAAGOOST WHERE GOOD_S = '110201'");
    run("INSERT INTO SBBSHETT (SHEET_NO, SEQ, ORDER_SEQ, GOOD_S) VALUES (:P1, 1, 1, '120101')", {sheet});
    TSheetRows rows;
    rows.append();
    ASSERT_TRUE(LoadSheetLines(*dm, sheet, rows));
    // Only revision-0 lines load, ordered by line number, and the third keeps its item code though
    // the item row is gone.
    ASSERT_EQ(rows.count(), 3);
    EXPECT_EQ(rows.text(0, colOrderSeq), QStringLiteral("1"));
    EXPECT_EQ(rows.text(2, colOrderSeq), QStringLiteral("3"));
    EXPECT_EQ(rows.text(0, colGoodS), QStringLiteral("110101"));
    EXPECT_EQ(rows.text(2, colGoodS), QStringLiteral("110201"));
    // Revision 1 becomes current: only its line shows, and the sheet is locked.
    run("UPDATE SBBSHEET SET UPT_CNT = 1 WHERE SHEET_NO = :P1", {sheet});
    TSheetRows rev;
    rev.append();
    ASSERT_TRUE(LoadSheetLines(*dm, sheet, rev));
    ASSERT_EQ(rev.count(), 1);
    EXPECT_EQ(rev.text(0, colGoodS), QStringLiteral("120101"));
    EXPECT_TRUE(LoadSheetHeader(*dm, sheet)->locked());
}

VLN_DB_TEST_SUITE(SheetSaveTest);

// The widths and keys of the sheet tables that numbering and saving rely on
// (the columns themselves: the schema's own test).
TEST_P(SheetSaveTest, SheetTablesKeepTheirWidthsAndKeys)
{
    // A 12-character sheet number, a 6-character shipper and item code, a
    // 12-character declaration number fit; one more character does not.
    run("INSERT INTO SBBSHEET (SHEET_NO, SHIP_NO, UPT_CNT) VALUES ('202401051001', '100001', 0)");
    // A 13-character sheet number is rejected, as the 7-character item code is below.
    EXPECT_THROW(run("INSERT INTO SBBSHEET (SHEET_NO, UPT_CNT) VALUES ('2024010510012', 0)"), vln::db::DbError);
    run("INSERT INTO SBBSHETT (SHEET_NO, SEQ, ORDER_SEQ, GOOD_S, CHULHAJA_ID) VALUES ('202401051001', 0, 1, '110101', '110510000001')");
    EXPECT_THROW(run("INSERT INTO SBBSHETT (SHEET_NO, SEQ, ORDER_SEQ, GOOD_S) VALUES ('202401051001', 0, 2, '1101011')"),
                 vln::db::DbError);
    // Keys: one line per sheet, revision and number; one flag per line.
    EXPECT_THROW(run("INSERT INTO SBBSHETT (SHEET_NO, SEQ, ORDER_SEQ) VALUES ('202401051001', 0, 1)"), vln::db::DbError);
    // The same line number under another revision is accepted, while a repeat under the same
    // revision and a second flag for one line are rejected.
    run("INSERT INTO SBBSHETT (SHEET_NO, SEQ, ORDER_SEQ) VALUES ('202401051001', 1, 1)");
    run("INSERT INTO SBBSALEFLAG (SHEET_NO, ORDER_SEQ, NOTS) VALUES ('202401051001', 1, '0')");
    EXPECT_THROW(run("INSERT INTO SBBSALEFLAG (SHEET_NO, ORDER_SEQ, NOTS) VALUES ('202401051001', 1, '1')"), vln::db::DbError);
}
