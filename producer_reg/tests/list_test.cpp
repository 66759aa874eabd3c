// The producer list read page by page: every view (order, filter, shipper)
// holds the rows, in the order, that sorting and filtering all live producers
// in memory gives; the list reads only the pages it shows.
#include "ProducerFixture.h"

#include "producer_reg/ProducerListModel.h"
#include "producer_reg/XlsxExport.h"
#include "producer_reg/XlsxReader.h"

#include "db/Transaction.h"
#include "platform/Utf8.h"

#include <QTemporaryDir>

#include <algorithm>

namespace {

using vln::u;

// SQL's LIKE: '%' any run of characters, '_' any one character.
bool like(QStringView text, QStringView pattern)
{
    if (pattern.isEmpty())
        return text.isEmpty();
    if (pattern.front() == u'%')
        for (qsizetype i = 0; i <= text.size(); ++i)
            if (like(text.mid(i), pattern.mid(1)))
                return true;
    if (pattern.front() == u'%')
        return false;
    return !text.isEmpty() && (pattern.front() == u'_' || pattern.front() == text.front())
        && like(text.mid(1), pattern.mid(1));
}

class ProducerListTest : public ProducerDbTest {
protected:
    void SetUp() override
    {
        ProducerDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("DELETE FROM SAASHITT"));
        // Three pages of producers of two shippers: names repeat, one has none,
        // some are deleted; names with the filter's wildcard characters.
        const char* names[] = {"김영수", "이순희", "김철수", "박영희", "김영수", "최민수", "김_수", "한%지", ""};
        vln::db::Transaction tx(db());
        for (int i = 0; i < 3 * TProducerListModel::kPageSize; ++i) {
            const QString ship = i % 3 ? QStringLiteral("100001") : QStringLiteral("200002");
            const QString name = u(names[(i * 7) % 9]) + (i % 5 == 0 ? QString::number(i % 4) : QString());
            addProducer(ship + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), name, {}, QStringLiteral("0"),
                        i % 11 == 0 ? QStringLiteral("20240101") : QString(),
                        i % 2 ? QStringLiteral("010-1234-%1").arg(i) : QString());
        }
        tx.commit();
    }

    // The reference list: every live producer in code order, sorted stably by
    // name (no name first), narrowed by "(f = v) or (f LIKE '%v%')".
    std::vector<TProducer> expected(const TProducerView& v)
    {
        std::vector<TProducer> rows;
        for (const TProducer& p : dm->LoadProducers(v.shipCd)) {
            if (v.filterColumn >= 0) {
                const QString& cell = p[v.filterColumn];
                if (cell.isEmpty() || (cell != v.filterValue && !like(cell, u'%' + v.filterValue + u'%')))
                    continue;
            }
            rows.push_back(p);
        }
        if (v.order != TProducerView::Order::ByCode)
            std::stable_sort(rows.begin(), rows.end(), [&](const TProducer& a, const TProducer& b) {
                return v.order == TProducerView::Order::ByNameDesc ? b[PC_PROD_NM] < a[PC_PROD_NM]
                                                                   : a[PC_PROD_NM] < b[PC_PROD_NM];
            });
        return rows;
    }

    // Title clicks and the orders they give, one after the other from code order.
    static constexpr std::pair<int, TProducerView::Order> kTitleClicks[] = {
        {PC_PROD_CD, TProducerView::Order::ByCode},
        {PC_PROD_NM, TProducerView::Order::ByNameAsc},
        {PC_PROD_NM, TProducerView::Order::ByNameDesc}};

    static QStringList codes(const std::vector<TProducer>& rows)
    {
        QStringList l;
        for (const TProducer& p : rows)
            l << p[PC_PROD_CD];
        return l;
    }
};

TEST_P(ProducerListTest, EveryViewHoldsTheRowsOfTheListInMemory)
{
    using Order = TProducerView::Order;
    struct Case {
        QString ship;
        int column;
        QString value;
    };
    const Case cases[] = {{{}, -1, {}},
                          {QStringLiteral("100001"), -1, {}},
                          {{}, PC_PROD_NM, u("김영수")},
                          {{}, PC_PROD_NM, u("김_수")},      // '_' stands for any character
                          {{}, PC_PROD_NM, u("%지")},        // '%' for any run
                          {{}, PC_TEL2, QStringLiteral("34-1")},
                          {QStringLiteral("200002"), PC_PROD_NM, u("수")},
                          {{}, PC_PROD_NM, u("없는이름")}};
    for (const Case& c : cases) {
        for (const Order order : {Order::ByCode, Order::ByNameAsc, Order::ByNameDesc}) {
            TProducerView v;
            v.shipCd = c.ship;
            v.order = order;
            v.filterColumn = c.column;
            v.filterValue = c.value;
            SCOPED_TRACE(QStringLiteral("%1 %2 %3 %4").arg(c.ship).arg(c.column).arg(c.value).arg(int(order)).toStdString());
            const std::vector<TProducer> want = expected(v);
            EXPECT_EQ(dm->CountProducers(v), int(want.size()));
            std::vector<TProducer> got;
            for (int offset = 0;; offset += 100) {
                const auto page = dm->LoadProducerPage(v, offset, 100);
                got.insert(got.end(), page.begin(), page.end());
                if (page.size() < 100)
                    break;
            }
            ASSERT_EQ(codes(got), codes(want));
            for (size_t i = 0; i < want.size(); i += 37) {
                EXPECT_EQ(dm->ProducerPosition(v, want[i][PC_PROD_CD]), int(i));
                EXPECT_EQ(dm->ProducerPosition(v, want[i][PC_PROD_CD].toLower()), int(i));
            }
        }
    }
    TProducerView v;
    EXPECT_EQ(dm->ProducerPosition(v, QStringLiteral("100001011")), -1) << "deleted";
    EXPECT_EQ(dm->ProducerPosition(v, QStringLiteral("999999999")), -1);
    v.shipCd = QStringLiteral("200002");
    EXPECT_EQ(dm->ProducerPosition(v, QStringLiteral("100001001")), -1) << "another shipper";
}

// The list holds the count and reads a page only when a row of it is shown.
TEST_P(ProducerListTest, TheListReadsOnlyThePagesItShows)
{
    TProducerListModel list;
    list.setSource(dm.get(), QString());
    list.reload();
    const int total = list.rowCount();
    EXPECT_EQ(total, int(expected(TProducerView{}).size()));
    EXPECT_GT(total, 2 * TProducerListModel::kPageSize);
    EXPECT_EQ(list.rowsRead(), 0);
    EXPECT_EQ(list.data(list.index(0, PC_PROD_CD), Qt::DisplayRole).toString(), codes(expected(TProducerView{})).first());
    EXPECT_EQ(list.rowsRead(), TProducerListModel::kPageSize);
    EXPECT_EQ(list.producer(total - 1)[PC_PROD_CD], codes(expected(TProducerView{})).last());
    EXPECT_EQ(list.rowsRead(), TProducerListModel::kPageSize + total % TProducerListModel::kPageSize);
    // A new order reads again from the start; the filter counts in the database.
    ASSERT_TRUE(list.titleClicked(PC_PROD_NM));
    EXPECT_EQ(list.rowsRead(), 0);
    ASSERT_TRUE(list.applyFilter(PC_PROD_NM, u("김")));
    TProducerView v;
    v.order = TProducerView::Order::ByNameAsc;
    v.filterColumn = PC_PROD_NM;
    v.filterValue = u("김");
    EXPECT_EQ(list.rowCount(), int(expected(v).size()));
    EXPECT_EQ(list.findCode(codes(expected(v)).last()), list.rowCount() - 1);
    EXPECT_FALSE(list.applyFilter(PC_PROD_NM, u("없는이름")));
    EXPECT_FALSE(list.filtered());
    EXPECT_EQ(list.rowCount(), total);
    list.readAll();
    EXPECT_EQ(list.rowsRead(), total);
    // Row by row, the pages of the second half read from the end: the order of
    // the list in memory, in every order.
    for (const auto& [column, order] : kTitleClicks) {
        ASSERT_TRUE(list.titleClicked(column));
        ASSERT_EQ(list.order(), order);
        TProducerView w;
        w.order = order;
        QStringList shown;
        for (int r = 0; r < list.rowCount(); ++r)
            shown << list.producer(r)[PC_PROD_CD];
        EXPECT_EQ(shown, codes(expected(w)));
    }
}

// Scrolled up from the end, each page is read by the key of the page below
// it: the same rows in the same order as read down from the start, with and
// without a filter, in every order.
TEST_P(ProducerListTest, ScrollingUpFromTheEndShowsTheSameRows)
{
    TProducerListModel list;
    list.setSource(dm.get(), QString());
    list.reload();
    for (const QString& filter : {QString(), u("수")}) {
        if (!filter.isEmpty()) {
            ASSERT_TRUE(list.applyFilter(PC_PROD_NM, filter));
        }
        for (const auto& [column, order] : kTitleClicks) {
            ASSERT_TRUE(list.titleClicked(column));
            ASSERT_EQ(list.order(), order);
            TProducerView v;
            v.order = order;
            v.filterColumn = filter.isEmpty() ? -1 : int(PC_PROD_NM);
            v.filterValue = filter;
            QStringList shown;
            for (int r = list.rowCount() - 1; r >= 0; --r)
                shown.prepend(list.producer(r)[PC_PROD_CD]);
            EXPECT_EQ(shown, codes(expected(v))) << filter.toStdString() << int(order);
        }
    }
}

// The data module with another desk (its own connection) at work while the
// list is read: `desk` runs once the 256th and once the 512th row has been
// read, whichever way the list reads them.
class ChangedWhileRead : public TProducerSource {
public:
    ChangedWhileRead(TProducerSource& dm, std::function<void(int)> desk) : m_dm(dm), m_desk(std::move(desk)) {}
    int CountProducers(const TProducerView& v) override { return m_dm.CountProducers(v); }
    std::vector<TProducer> LoadProducerPage(const TProducerView& v, int offset, int limit, bool fromEnd, int* total) override
    {
        return read(m_dm.LoadProducerPage(v, offset, limit, fromEnd, total));
    }
    std::vector<TProducer> LoadProducersBeside(const TProducerView& v, const TProducer& key, bool before, int limit) override
    {
        return read(m_dm.LoadProducersBeside(v, key, before, limit));
    }
    void ReadProducers(const TProducerView& v, const std::function<void(TProducer&)>& row) override
    {
        m_dm.ReadProducers(v, [&](TProducer& p) {
            row(p);
            read({p});
        });
    }
    int ProducerPosition(const TProducerView& v, const QString& code) override { return m_dm.ProducerPosition(v, code); }

private:
    std::vector<TProducer> read(std::vector<TProducer> rows)
    {
        const int before = m_read;
        m_read += int(rows.size());
        for (const int mark : {256, 512})
            if (before < mark && m_read >= mark)
                m_desk(mark);
        return rows;
    }
    TProducerSource& m_dm;
    std::function<void(int)> m_desk;
    int m_read = 0;
};

// The export reads the list of one moment: another desk adding a producer
// ahead of what was read and deleting one already read, meanwhile, neither
// doubles one nor drops one.
TEST_P(ProducerListTest, TheExportIsTheListOfOneMomentWhileAnotherDeskWrites)
{
    using Order = TProducerView::Order;
    for (const auto& [column, order] : {std::pair{int(PC_PROD_CD), Order::ByCode}, std::pair{int(PC_PROD_NM), Order::ByNameAsc}}) {
        SCOPED_TRACE(int(order));
        TProducerView v;
        v.order = order;
        const QStringList before = codes(expected(v));
        ASSERT_GT(before.size(), 512);
        ChangedWhileRead source(*dm, [&](int mark) {
            if (mark == 256)
                addProducer(QStringLiteral("000001000"), QString(), {}, QStringLiteral("0")); // first in both orders
            else
                exec(QStringLiteral("UPDATE SAASHITT SET DT_DEL = '20250101' WHERE PROD_CD = '%1'").arg(before.first()));
        });
        TProducerListModel list;
        list.setSource(&source, QString());
        list.reload();
        if (order != Order::ByCode) {
            ASSERT_TRUE(list.titleClicked(column));
        }
        int progressed = 0;
        QStringList exported;
        const TTextTable rows = list.exportRows([&](int n) { progressed = n; });
        for (size_t r = 0; r < rows.rows(); ++r)
            exported << rows.cell(r, PC_PROD_CD).toString();
        EXPECT_EQ(exported, before);
        EXPECT_EQ(progressed, exported.size());
        exec(QStringLiteral("DELETE FROM SAASHITT WHERE PROD_CD = '000001000'"));
        exec(QStringLiteral("UPDATE SAASHITT SET DT_DEL = NULL WHERE PROD_CD = '%1'").arg(before.first()));
    }
}

// Names and remarks shaped like the spreadsheet format's escapes "_xHHHH_",
// with control characters and plain underscores, exported from the list and
// read back with our reader (as the bulk import reads a workbook): every cell
// equals the list's; the text "_x0041_" is written with its underscore
// escaped, so that a spreadsheet program does not read it as "A".
TEST_P(ProducerListTest, TheExportReadBackEqualsTheListWithTextsShapedLikeEscapes)
{
    const char* texts[][2] = {
        {"_x0041_ literal", "_x0041_ literal"},
        {"김_x005F_수", "비고\x01" "끝_x0042_x0043_"},
        {"밑줄_있는_이름", "줄\r\n바꿈 _x1234\x02"},
    };
    QStringList codes;
    for (size_t i = 0; i < std::size(texts); ++i) {
        codes << QStringLiteral("100001%1").arg(3 * i + 1, 3, 10, QLatin1Char('0'));
        vln::db::Query q(db(), QStringLiteral("UPDATE SAASHITT SET PROD_NM = :N, BIGO = :B WHERE PROD_CD = :C"));
        q.bindText(QStringLiteral(":N"), u(texts[i][0])).bindText(QStringLiteral(":B"), u(texts[i][1]));
        q.bindText(QStringLiteral(":C"), codes.last());
        q.exec();
    }
    TProducerListModel list;
    list.setSource(dm.get(), QString());
    list.reload();
    const TTextTable rows = list.exportRows();
    for (size_t i = 0; i < std::size(texts); ++i) {
        const int r = list.findCode(codes[int(i)]);
        ASSERT_GE(r, 0);
        ASSERT_EQ(rows.cell(size_t(r), PC_BIGO).toString(), u(texts[i][1])) << "the table holds the stored text";
    }
    QStringList titles;
    for (int c = 0; c < kGridColumnCount; ++c)
        titles << ProdColumnCaption(c);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.xlsx"));
    QString error;
    ASSERT_TRUE(WriteXlsxTable(path, titles, rows, &error)) << error.toStdString();

    TXlsxReader x;
    ASSERT_TRUE(x.open(path)) << x.error().toStdString();
    std::vector<QStringList> read;
    ASSERT_TRUE(x.readSheet(QStringLiteral("Sheet1"), read)) << x.error().toStdString();
    ASSERT_EQ(read.size(), rows.rows() + 1);
    EXPECT_EQ(read[0], titles);
    for (size_t r = 0; r < rows.rows(); ++r)
        for (int c = 0; c < kGridColumnCount; ++c)
            ASSERT_EQ(read[r + 1].value(c), rows.cell(r, c).toString()) << "row " << r + 2 << ", column " << c;
    const QByteArray sheet = x.part(QStringLiteral("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains(">_x005F_x0041_ literal</t>"));
    EXPECT_TRUE(sheet.contains("끝_x005F_x0042_x005F_x0043_"));
    EXPECT_TRUE(sheet.contains("비고_x0001_"));
}

VLN_DB_TEST_SUITE(ProducerListTest);

} // namespace
