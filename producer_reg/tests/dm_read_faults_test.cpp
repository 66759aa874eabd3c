// The producer library's reads after its connection was lost, on both
// backends: on PostgreSQL the desk's server session is ended from another
// connection (as an administrator, or the server's own limits, end it); on
// SQLite the desk's connection is closed under it. Every read of the window
// and its look-ups connects again, once, and answers as before; a database
// that stays out of reach gives the library's failure text, and the next read
// after it is back answers again.
#include "ProducerFixture.h"

#include "producer_reg/ProducerListModel.h"

#include "common/FailureText.h"
#include "db/ConnectionString.h"
#include "db/testing/Faults.h"

#include <QCoreApplication>
#include <QFile>
#include <QtCore/qtestsupport_core.h>

#include <set>

#include <gtest/gtest.h>

namespace {

QString codes(const std::vector<TProducer>& rows)
{
    QStringList out;
    for (const TProducer& p : rows)
        out << p[PC_PROD_CD];
    return out.join(QLatin1Char(' '));
}

// The reads of the window (its list, filter and checks) and of its look-ups,
// each giving its answer as a text.
const struct {
    const char* what;
    QString (*read)(TdmVLN008&);
} kReads[] = {
    {"list count", [](TdmVLN008& dm) { return QString::number(dm.CountProducers({})); }},
    {"list page", [](TdmVLN008& dm) { return codes(dm.LoadProducerPage({}, 2, 4)); }},
    {"list page from its end", [](TdmVLN008& dm) { return codes(dm.LoadProducerPage({}, 0, 3, true)); }},
    {"list rows beside a row",
     [](TdmVLN008& dm) {
         TProducer key;
         key[PC_PROD_CD] = QStringLiteral("200001001");
         return codes(dm.LoadProducersBeside({}, key, false, 3));
     }},
    {"list position", [](TdmVLN008& dm) { return QString::number(dm.ProducerPosition({}, QStringLiteral("300001002"))); }},
    {"filter",
     [](TdmVLN008& dm) {
         TProducerListModel list;
         list.setSource(&dm, QString());
         const bool found = list.applyFilter(PC_PROD_NM, QString::fromUtf8("한"));
         return QStringLiteral("%1 %2 %3").arg(found).arg(list.rowCount()).arg(list.producer(0)[PC_PROD_CD]);
     }},
    {"list of the fixed shipper",
     [](TdmVLN008& dm) {
         TProducerListModel list;
         list.setSource(&dm, QStringLiteral("200001"));
         list.reload();
         return QString::number(list.rowCount()) + QLatin1Char(' ') + list.producer(1)[PC_PROD_NM];
     }},
    {"producer lookup", [](TdmVLN008& dm) { return codes(dm.SearchProducers(QString::fromUtf8("김"))); }},
    {"shipper lookup",
     [](TdmVLN008& dm) {
         QStringList rows;
         for (const TShipperRow& r : dm.SearchShippers(QString::fromUtf8("상")))
             rows << r.ShipCd;
         return rows.join(QLatin1Char(' '));
     }},
    {"shipper search",
     [](TdmVLN008& dm) {
         QString code, name;
         dm.FindShipper(QString::fromUtf8("대성"), code, name);
         return code + QLatin1Char(' ') + name;
     }},
    {"zip lookup", [](TdmVLN008& dm) { return QString::number(dm.SearchZip(QString::fromUtf8("동")).size()); }},
    {"next producer code", [](TdmVLN008& dm) { return dm.NextProdCode(QStringLiteral("200001")); }},
    {"banks", [](TdmVLN008& dm) { return dm.BankItems().join(QLatin1Char(' ')); }},
    {"declaration number", [](TdmVLN008& dm) { return dm.GetProdDeclNo(QStringLiteral("100001001")); }},
    {"producer name", [](TdmVLN008& dm) { return dm.GetProdName({}, QStringLiteral("300001002")); }},
    {"same person, other name",
     [](TdmVLN008& dm) { return dm.ListSameIdOtherName(QString::fromUtf8("다른이름"), QStringLiteral("700101"), QStringLiteral("1000001")); }},
};

} // namespace

class ProducerReadFaultTest : public ProducerDbTest {
protected:
    // The desk's connection is lost: its server session ended, or (SQLite)
    // the connection closed.
    void loseConnection(TdmVLN008& desk)
    {
        if (backend() == vln::db::Backend::PostgreSQL)
            endServerSession(desk.Db().sql());
        else
            desk.Db().close();
    }

    // A desk of its own whose database can be put out of reach: on
    // PostgreSQL behind a proxy that can play a server that is down, on
    // SQLite by its database file.
    void connectDesk()
    {
        desk = std::make_unique<TdmVLN008>();
        if (backend() == vln::db::Backend::PostgreSQL) {
            proxy = std::make_unique<vln::dbtest::PgFaultProxy>(connectionString());
            ASSERT_TRUE(desk->ConnectDatabase(proxy->connectionString(connectionString())));
        } else {
            ASSERT_TRUE(desk->ConnectDatabase(connectionString()));
            file = vln::db::ConnectionString::parse(connectionString()).sqliteFile(QString());
        }
    }
    // Out of reach: the server down (connections closed, new ones refused),
    // or the database file moved away.
    void takeAway()
    {
        if (proxy) {
            proxy->setDown(true);
        } else {
            desk->Db().close();
            ASSERT_TRUE(QFile::rename(file, file + QStringLiteral(".away")));
        }
    }
    void bringBack()
    {
        if (proxy)
            proxy->setDown(false);
        else
            ASSERT_TRUE(QFile::rename(file + QStringLiteral(".away"), file));
    }

    // 600 producers 김400 to 김999, their names in the reverse order of their
    // codes; with 김영수, 601 rows pass the filter 김 (three pages).
    void addSixHundredKims()
    {
        exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 699) "
                            "INSERT INTO SAASHITT (PROD_CD, PROD_NM, SHIP_CD, SHIP_NM, CHULHAJA_ID) "
                            "SELECT '100001' || CAST(i AS VARCHAR(3)), '김' || CAST(1099 - i AS VARCHAR(4)), '100001', 'SHIP', '0' "
                            "FROM n"));
    }

    std::unique_ptr<vln::dbtest::PgFaultProxy> proxy;
    std::unique_ptr<TdmVLN008> desk;
    QString file;
};

namespace {

// The desk's reads, counted, and refused while `busy` as the database layer
// refuses a statement started (from a paint, a timer) while the connection
// waits for a COMMIT's answer: nothing reaches the connection.
class CountingSource : public TProducerSource {
public:
    explicit CountingSource(TProducerSource& desk) : m_desk(desk) {}
    bool busy = false;
    int reads = 0;

    int CountProducers(const TProducerView& view) override
    {
        read();
        return m_desk.CountProducers(view);
    }
    std::vector<TProducer> LoadProducerPage(const TProducerView& view, int offset, int limit, bool fromEnd,
                                            int* total) override
    {
        read();
        return m_desk.LoadProducerPage(view, offset, limit, fromEnd, total);
    }
    std::vector<TProducer> LoadProducersBeside(const TProducerView& view, const TProducer& key, bool before,
                                               int limit) override
    {
        read();
        return m_desk.LoadProducersBeside(view, key, before, limit);
    }
    void ReadProducers(const TProducerView& view, const std::function<void(TProducer&)>& row) override
    {
        read();
        m_desk.ReadProducers(view, row);
    }
    int ProducerPosition(const TProducerView& view, const QString& code) override
    {
        read();
        return m_desk.ProducerPosition(view, code);
    }

private:
    void read()
    {
        ++reads;
        if (busy)
            throw vln::db::DbError(QStringLiteral("the connection waits for an answer"),
                                   QLatin1String(vln::db::DbError::kBusyCode));
    }
    TProducerSource& m_desk;
};

} // namespace

// The failure text of a read while the database is out of reach, to the database's own text.
QString outOfReachHead()
{
    return QString::fromUtf8("DB에 접속할 수 없습니다.") + vln::kCrLf + QString(30, QLatin1Char('-')) + vln::kCrLf;
}

TEST_P(ProducerReadFaultTest, EveryReadAfterALostConnectionConnectsAgainAndAnswers)
{
    for (const auto& r : kReads) {
        SCOPED_TRACE(r.what);
        const QString before = r.read(*dm);
        ASSERT_FALSE(before.isEmpty());
        loseConnection(*dm);
        QString after;
        try {
            after = r.read(*dm);
        } catch (const std::exception& e) {
            ADD_FAILURE() << vln::db::errorText(e).toStdString();
        }
        EXPECT_EQ(after, before);
        EXPECT_TRUE(dm->IsConnected());
    }
}

// A database out of reach: the read says so as the library's failure texts
// do (headline, 30 dashes, the database's text); a list keeps what it showed;
// once the database is back, the next read answers. A statement that fails
// on a good connection says that the read failed.
TEST_P(ProducerReadFaultTest, ADatabaseOutOfReachIsToldAndTheNextReadAnswers)
{
    ASSERT_NO_FATAL_FAILURE(connectDesk());
    TProducerListModel list;
    list.setSource(desk.get(), QString());
    ASSERT_TRUE(list.applyFilter(PC_PROD_NM, QString::fromUtf8("김")));
    ASSERT_EQ(list.rowCount(), 1);

    ASSERT_NO_FATAL_FAILURE(takeAway());
    try {
        list.filterOff();
        ADD_FAILURE() << "a read without a database answered";
    } catch (const std::exception& e) {
        const QString text = ReadFailureText(*desk, e);
        EXPECT_TRUE(text.startsWith(outOfReachHead())) << text.toStdString();
        EXPECT_GT(text.size(), outOfReachHead().size()) << "the database's own text follows";
    }
    EXPECT_EQ(list.rowCount(), 1) << "the list keeps what it showed";
    EXPECT_EQ(list.producer(0)[PC_PROD_NM], QString::fromUtf8("김영수"));

    ASSERT_NO_FATAL_FAILURE(bringBack());
    ASSERT_NO_THROW(list.filterOff());
    EXPECT_EQ(list.rowCount(), 9);

    // A statement that fails with the connection good.
    exec(QStringLiteral("DROP TABLE SAAPLACT_VELAN"));
    try {
        desk->SearchZip(QString::fromUtf8("동"));
        ADD_FAILURE() << "a read of a missing table answered";
    } catch (const std::exception& e) {
        const QString text = ReadFailureText(*desk, e);
        EXPECT_TRUE(text.startsWith(QString::fromUtf8("조회 중 장애가 발생하였습니다.") + vln::kCrLf + QString(30, QLatin1Char('-'))
                                    + vln::kCrLf))
            << text.toStdString();
    }
    EXPECT_TRUE(desk->IsConnected());
}

// The rows of a list sorted or scrolled while the database is out of reach:
// each is shown empty, the failure goes to the window once (not for every
// row, nor again while the database stays away), no empty page is kept, and
// the next time the rows are shown after the event loop has turned they are
// read again: once the database is back they show. A failure after a read
// answered is told anew.
TEST_P(ProducerReadFaultTest, RowsThatCannotBeReadAreToldOnceAndReadAgainWhenShown)
{
    addSixHundredKims();
    ASSERT_NO_FATAL_FAILURE(connectDesk());
    TProducerListModel list;
    list.setSource(desk.get(), QString());
    QStringList told;
    list.setReadFailedHandler([&](const std::exception& e) { told << ReadFailureText(*desk, e); });
    ASSERT_TRUE(list.applyFilter(PC_PROD_NM, QString::fromUtf8("김")));
    ASSERT_EQ(list.rowCount(), 601);
    ASSERT_EQ(list.producer(0)[PC_PROD_NM], QString::fromUtf8("김영수")) << "code order";
    auto name = [&](int row) { return list.producer(row)[PC_PROD_NM]; };
    auto nextTurn = [] { QCoreApplication::processEvents(); };

    ASSERT_NO_FATAL_FAILURE(takeAway());
    // A click on the name title, then a paint of the first rows and one of the last.
    ASSERT_TRUE(list.titleClicked(PC_PROD_NM));
    for (int row : {0, 1, 2, 600, 599})
        EXPECT_EQ(name(row), QString()) << row;
    ASSERT_EQ(told.size(), 1) << "one notice for the rows of one paint";
    EXPECT_TRUE(told[0].startsWith(outOfReachHead())) << told[0].toStdString();
    EXPECT_GT(told[0].size(), outOfReachHead().size()) << "the database's own text follows";
    EXPECT_EQ(list.rowsRead(), 0);
    EXPECT_EQ(list.rowCount(), 601);

    // Further paints while it stays away: read again, not told again.
    nextTurn();
    EXPECT_EQ(name(0), QString());
    nextTurn();
    EXPECT_EQ(name(600), QString());
    EXPECT_EQ(told.size(), 1);

    // Back: the next paint shows the rows, in name order.
    ASSERT_NO_FATAL_FAILURE(bringBack());
    nextTurn();
    EXPECT_EQ(name(0), QString::fromUtf8("김400"));
    EXPECT_EQ(name(1), QString::fromUtf8("김401"));
    EXPECT_EQ(name(599), QString::fromUtf8("김999"));
    EXPECT_EQ(name(600), QString::fromUtf8("김영수"));
    EXPECT_EQ(list.producer(0)[PC_PROD_CD], QStringLiteral("100001699"));
    EXPECT_EQ(told.size(), 1);

    // Away again: a scroll to a page not read yet is told anew, and read
    // once the database is back.
    ASSERT_NO_FATAL_FAILURE(takeAway());
    EXPECT_EQ(name(300), QString());
    EXPECT_EQ(told.size(), 2);
    EXPECT_EQ(name(0), QString::fromUtf8("김400")) << "the pages read stay";
    ASSERT_NO_FATAL_FAILURE(bringBack());
    nextTurn();
    EXPECT_EQ(name(300), QString::fromUtf8("김700"));
    EXPECT_EQ(list.rowsRead(), 601);
    EXPECT_EQ(told.size(), 2);
}

// Rows painted empty because their read was refused - the database out of
// reach, or the connection busy waiting for a COMMIT's answer (a save's, on
// the same connection) - are read again by the list itself, without a paint,
// a scroll or a click, until they are read; then the view is told that they
// changed, so that the grid paints them. An outage is told once, however
// often the list tries meanwhile; a busy connection is not told at all.
TEST_P(ProducerReadFaultTest, RowsNotReadAreReadAgainByTheListAndShown)
{
    addSixHundredKims();
    ASSERT_NO_FATAL_FAILURE(connectDesk());
    CountingSource source(*desk);
    const struct {
        const char* what;
        bool busy;
        int told;
    } cases[] = {
        {"the database out of reach", false, 1},
        {"the connection waiting for a COMMIT's answer", true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TProducerListModel list;
        list.setSource(&source, QString());
        int told = 0;
        list.setReadFailedHandler([&](const std::exception&) { ++told; });
        ASSERT_TRUE(list.applyFilter(PC_PROD_NM, QString::fromUtf8("김")));
        ASSERT_EQ(list.rowCount(), 601);
        std::set<int> changed;
        QObject::connect(&list, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
            for (int r = from.row(); r <= to.row(); ++r)
                changed.insert(r);
        });

        if (c.busy)
            source.busy = true;
        else
            ASSERT_NO_FATAL_FAILURE(takeAway());
        // A click on the name title, then a paint of the first rows and of the last.
        ASSERT_TRUE(list.titleClicked(PC_PROD_NM));
        for (int row : {0, 1, 600})
            EXPECT_EQ(list.producer(row)[PC_PROD_NM], QString()) << row;
        EXPECT_EQ(told, c.told);
        // Meanwhile the list tries again by itself, and says nothing more.
        const int reads = source.reads;
        EXPECT_TRUE(QTest::qWaitFor([&] { return source.reads >= reads + 2; }, 20000)) << "no read again";
        EXPECT_EQ(told, c.told);
        EXPECT_EQ(list.rowsRead(), 0);
        EXPECT_TRUE(changed.empty());

        if (c.busy)
            source.busy = false;
        else
            ASSERT_NO_FATAL_FAILURE(bringBack());
        // Nothing asks for the rows: the list reads them and tells the view.
        EXPECT_TRUE(QTest::qWaitFor([&] { return changed.count(0) && changed.count(1) && changed.count(600); }, 20000))
            << "the rows painted empty were not painted again";
        EXPECT_EQ(list.rowsRead(), 256 + 89) << "the two pages shown";
        const int readsShown = source.reads;
        EXPECT_EQ(list.producer(0)[PC_PROD_NM], QString::fromUtf8("김400"));
        EXPECT_EQ(list.producer(1)[PC_PROD_NM], QString::fromUtf8("김401"));
        EXPECT_EQ(list.producer(600)[PC_PROD_NM], QString::fromUtf8("김영수"));
        EXPECT_EQ(source.reads, readsShown) << "the rows were read before the paint";
        EXPECT_EQ(told, c.told);
    }
}

VLN_DB_TEST_SUITE(ProducerReadFaultTest);
