// Desks in separate processes numbering the same market at once, both
// backends: every line numbered exactly once, the market's numbers contiguous,
// no number shared by two assignments.
#include "voucher_print/testing/LedgerSeed.h"

#include "db/Query.h"
#include "db/testing/DbTest.h"

#include <QDateTime>
#include <QProcess>

#include <memory>
#include <set>

namespace {

class LedgerConcurrency : public vln::dbtest::DbTest {
protected:
    // Every number of the market holds lines of one date and one shipper, at
    // most 15.
    void expectNumbersKeepTheirLimits()
    {
        EXPECT_EQ(scalar("SELECT COUNT(*) FROM (SELECT NEWSHEET_NO FROM SBJANGNM GROUP BY NEWSHEET_NO "
                         "HAVING COUNT(DISTINCT NDATE) > 1 OR COUNT(DISTINCT PROD_PLACE) > 1 OR COUNT(*) > 15) X").toInt(),
                  0);
    }
};

struct Desk {
    QString date, placeCode;
    QString typedStart; // empty: the automatic start
};

// Starts the desks at one moment and waits for them; the outcome of each as
// "rows numbers first last".
std::vector<QList<QByteArray>> runDesks(const QString& conn, const std::vector<Desk>& desks)
{
    const qint64 startAt = QDateTime::currentMSecsSinceEpoch() + 700;
    std::vector<std::unique_ptr<QProcess>> procs;
    for (const Desk& desk : desks) {
        auto p = std::make_unique<QProcess>();
        QStringList args = {conn, desk.date, desk.placeCode, QString::number(startAt)};
        if (!desk.typedStart.isEmpty())
            args << desk.typedStart;
        p->start(QStringLiteral(VLN501_WORKER), args);
        EXPECT_TRUE(p->waitForStarted());
        procs.push_back(std::move(p));
    }
    std::vector<QList<QByteArray>> out;
    for (auto& p : procs) {
        EXPECT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        out.push_back(p->readAllStandardOutput().trimmed().split(' '));
    }
    return out;
}

TEST_P(LedgerConcurrency, DesksInSeparateProcessesNumberEveryLineOnce)
{
    const QString d1 = QStringLiteral("20261210"), d2 = QStringLiteral("20261211");
    int lines = 0;
    {
        ledgerseed::Seeder seeder(db());
        const auto day = ledgerseed::benchmarkDay(400, 40, 7);
        for (const QString& date : {d1, d2}) {
            for (size_t i = 0; i < day.size(); ++i) {
                seeder.add(date, "1", int(i) + 1, day[i]);
                lines += int(day[i].lines.size());
            }
        }
        for (size_t i = 0; i < 10; ++i)
            seeder.add(d1, "2", int(i) + 1, day[i]);
    }
    // Three desks on the first date, two on the second, one of the other market.
    const std::vector<Desk> desks = {{d1, "1", {}}, {d1, "1", {}}, {d2, "1", {}}, {d1, "1", {}}, {d2, "1", {}}, {d1, "2", {}}};
    const auto outcomes = runDesks(connectionString(), desks);
    int numbered = 0;
    std::vector<std::pair<qint64, qint64>> ranges;
    for (size_t i = 0; i < outcomes.size(); ++i) {
        const QList<QByteArray>& f = outcomes[i];
        ASSERT_EQ(f.size(), 4);
        if (desks[i].placeCode == "1" && f[0].toInt() > 0) {
            numbered += f[0].toInt();
            ranges.emplace_back(f[2].toLongLong(), f[3].toLongLong());
        }
    }
    EXPECT_EQ(numbered, lines);

    // Every current line of the market's two days has exactly one row.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SBJANGNM WHERE NEWSHEET_NO LIKE '1%'").toInt(), lines);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM (SELECT NDATE, SHEET_NO, SEQ, ORDER_SEQ FROM SBJANGNM "
                     "GROUP BY NDATE, SHEET_NO, SEQ, ORDER_SEQ HAVING COUNT(*) > 1) X").toInt(), 0);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM SBBSHETT B WHERE NOT EXISTS (SELECT 1 FROM SBJANGNM J "
                     "WHERE J.SHEET_NO = B.SHEET_NO AND J.SEQ = B.SEQ AND J.ORDER_SEQ = B.ORDER_SEQ "
                     "AND J.NDATE = SUBSTR(B.SHEET_NO, 1, 8))").toInt(), 0);
    // The market's numbers run from its base + 1 without a gap; each belongs to
    // one date and one shipper and holds at most 15 lines.
    EXPECT_EQ(scalar("SELECT MIN(NEWSHEET_NO) FROM SBJANGNM WHERE NEWSHEET_NO LIKE '1%'").toString(), "100000000001");
    const qint64 top = scalar("SELECT MAX(NEWSHEET_NO) FROM SBJANGNM WHERE NEWSHEET_NO LIKE '1%'").toString().toLongLong();
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT NEWSHEET_NO) FROM SBJANGNM WHERE NEWSHEET_NO LIKE '1%'").toLongLong(),
              top - 100000000000LL);
    expectNumbersKeepTheirLimits();
    // The desks' ranges do not overlap.
    std::sort(ranges.begin(), ranges.end());
    for (size_t i = 1; i < ranges.size(); ++i)
        EXPECT_GT(ranges[i].first, ranges[i - 1].second);
    // The other market numbered its own lines from its own base.
    EXPECT_EQ(scalar("SELECT MIN(NEWSHEET_NO) FROM SBJANGNM WHERE NEWSHEET_NO LIKE '2%'").toString(), "200000000001");
}

TEST_P(LedgerConcurrency, DesksTypingAnEarlierStartTakeNoNumberOfAnother)
{
    // A first run numbers part of the day; then late sheets arrive and four
    // desks click again at once with the first run's start in their edit.
    const QString d = QStringLiteral("20261210");
    ledgerseed::Seeder seeder(db());
    const auto day = ledgerseed::benchmarkDay(300, 30, 6);
    for (size_t i = 0; i < 10; ++i)
        seeder.add(d, "1", int(i) + 1, day[i]);
    const auto first = runDesks(connectionString(), {{d, "1", {}}});
    ASSERT_EQ(first.at(0).size(), 4);
    const QString typed = QString::fromLatin1(first[0][2]).mid(1);
    for (size_t i = 10; i < day.size(); ++i)
        seeder.add(d, "1", int(i) + 1, day[i]);
    const auto late = runDesks(connectionString(), {{d, "1", typed}, {d, "1", typed}, {d, "1", typed}, {d, "1", typed}});
    int numbered = first[0][0].toInt();
    for (const auto& f : late)
        numbered += f.value(0).toInt();
    EXPECT_EQ(numbered, scalar("SELECT COUNT(*) FROM SBBSHETT").toInt());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM (SELECT SHEET_NO, SEQ, ORDER_SEQ FROM SBJANGNM "
                     "GROUP BY SHEET_NO, SEQ, ORDER_SEQ HAVING COUNT(*) > 1) X").toInt(), 0);
    expectNumbersKeepTheirLimits();
}

} // namespace

VLN_DB_TEST_SUITE(LedgerConcurrency);
