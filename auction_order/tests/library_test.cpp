// VLN550.so through a real dlopen, placed beside this test program as beside
// velanIPHA, with gp.ini there naming the test database (SQLite and
// PostgreSQL): the program's binding opens it twice in a row, the window is
// driven by keys and its real message boxes are read and answered; calls with
// odd arguments and a failing save end in the window's messages, never in a
// crash; nothing of the library stays loaded after a call.
#include "OrderTestSupport.h"

#include "common/DbSettings.h"
#include "common/GpLib.h"
#include "platform/DynLib.h"
#include "platform/testing/LibraryMetaTypes.h"
#include "receiving/forms/calldll.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <dlfcn.h>
#include <functional>

using namespace ordertest;

namespace {

const QString kLibrary = HostFolder() + QLatin1String(VLN550_FILE);

bool libraryLoaded()
{
    void* h = dlopen(QFile::encodeName(kLibrary).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (h)
        dlclose(h);
    return h != nullptr;
}

// A message box of the library as the clerk sees it.
struct SeenBox {
    QString title;
    QString text; // as shown: line breaks as LF
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Drives the modal windows of a library call, one step after the other: a step
// waits for the auction-order window (or a message box) to be in front, then
// acts on it. Actions run from the event loop, so that a box they open runs its
// own modal loop while the driver goes on.
class ModalDriver {
public:
    using WindowAction = std::function<void(QWidget* window)>;
    using WindowState = std::function<bool(QWidget* window)>;

    // Acts on the auction-order window when it is in front (and in the state
    // given).
    void window(WindowAction act, WindowState ready = {})
    {
        m_steps.push_back({false, std::move(act), {}, std::move(ready)});
    }
    // Keys to the window's focused control.
    void keys(std::vector<std::pair<int, Qt::KeyboardModifiers>> keys)
    {
        window([keys](QWidget* w) {
            for (const auto& [k, m] : keys) {
                QWidget* target = QApplication::focusWidget();
                QTest::keyClick(target && target->window() == w ? target : w, Qt::Key(k), m);
            }
        });
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { keys({{k, m}}); }
    // Reads the message box in front and presses one of its buttons.
    void box(QMessageBox::StandardButton press = QMessageBox::Ok) { m_steps.push_back({true, {}, press, {}}); }

    // Runs the call; false when the steps did not all run or the windows did not
    // close (everything modal is closed then, so that the test never hangs).
    bool run(const std::function<void()>& call)
    {
        QElapsedTimer clock;
        clock.start();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] { tick(clock); });
        poll.start(15);
        call();
        poll.stop();
        return m_failed.isEmpty() && m_next == m_steps.size();
    }

    std::vector<SeenBox> boxes;
    QString failure() const { return m_failed; }

private:
    struct Step {
        bool isBox;
        WindowAction act;
        QMessageBox::StandardButton press;
        WindowState ready;
    };

    void tick(const QElapsedTimer& clock)
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (clock.elapsed() > 30000) {
            if (m_failed.isEmpty())
                m_failed = QStringLiteral("timed out at step %1").arg(m_next);
            if (modal)
                modal->close();
            return;
        }
        if (m_busy || !modal || !modal->isVisible())
            return;
        if (m_next == m_steps.size()) {
            if (modal->objectName() == QLatin1String("frmOrder") || qobject_cast<QMessageBox*>(modal)) {
                m_failed = QStringLiteral("a window is still open after the last step");
                modal->close();
            }
            return;
        }
        const Step& step = m_steps[m_next];
        auto* mb = qobject_cast<QMessageBox*>(modal);
        if (step.isBox != (mb != nullptr))
            return;
        if (!step.isBox && (modal->objectName() != QLatin1String("frmOrder") || (step.ready && !step.ready(modal))))
            return;
        ++m_next;
        m_busy = true;
        if (mb) {
            boxes.push_back(SeenBox{mb->windowTitle(), mb->text(), mb->icon(), mb->standardButtons(),
                                    mb->defaultButton() ? mb->standardButton(mb->defaultButton()) : QMessageBox::NoButton});
            QPointer<QMessageBox> target(mb);
            const QMessageBox::StandardButton press = step.press;
            QTimer::singleShot(0, [this, target, press] {
                m_busy = false;
                if (target && target->button(press))
                    target->button(press)->click();
                else if (target)
                    target->close();
            });
        } else {
            QPointer<QWidget> target(modal);
            WindowAction act = step.act;
            QTimer::singleShot(0, [this, target, act] {
                m_busy = false;
                if (!target)
                    return;
                // In front again after a box: the keys go to its focused control.
                QApplication::setActiveWindow(target);
                act(target);
            });
        }
    }

    std::vector<Step> m_steps;
    size_t m_next = 0;
    bool m_busy = false;
    QString m_failed;
};

QTableView* grid(QWidget* w, const char* name) { return w->findChild<QTableView*>(QLatin1String(name)); }

QStringList sheetsOf(QTableView* g)
{
    QStringList l;
    for (int r = 0; r < g->model()->rowCount(); ++r)
        l << g->model()->index(r, 0).data().toString();
    return l;
}

class OrderLibrary : public OrderDbTest {
protected:
    void SetUp() override
    {
        OrderDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QFile::remove(kLibrary);
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("VLN_BIN_DIR") + QStringLiteral("/VLN550.so"), kLibrary));
        writeHostIni(connectionString());
    }
    void TearDown() override
    {
        EXPECT_EQ(vln::testing::metaTypesOfUnloadedCode(), "");  // also of the program's binding
        QFile::remove(kLibrary);
        QFile::remove(HostFolder() + QStringLiteral("gp.ini"));
        OrderDbTest::TearDown();
    }
    static void writeHostIni(const QString& connection)
    {
        QFile::remove(HostFolder() + QStringLiteral("gp.ini"));
        ASSERT_TRUE(WriteConnectionString(HostFolder() + QStringLiteral("gp.ini"), connection));
    }
    // The entry called directly, with any arguments (null pointers too).
    static void callEntry(std::uint16_t placeNo, const char* place, const char* sector, const char* date)
    {
        vln::DynLib lib(kLibrary);
        ASSERT_TRUE(lib.loaded()) << lib.error().toStdString();
        auto entry = lib.entry<TChangeOrderEntry>("CHANGE_ORDER");
        ASSERT_NE(entry, nullptr);
        entry(placeNo, place, sector, date);
        EXPECT_EQ(vln::testing::metaTypesKeptFrom(reinterpret_cast<const void*>(entry)), "");
    }
    static QString shown(const char* text) { return vln::displayText(u(text)); }
};

TEST_P(OrderLibrary, ProgramBindingOpensTheWindowTwiceAndTheOrderIsStored)
{
    ASSERT_FALSE(libraryLoaded());
    ModalDriver first;
    QString version, sector, date;
    QStringList listed;
    first.window([&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), u("경매순서조정"));
        sector = w->findChild<QLineEdit*>(QStringLiteral("edtSect"))->text();
        date = w->findChild<QLineEdit*>(QStringLiteral("edtPmdate"))->text();
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->text().startsWith(QStringLiteral("Ver ")))
                version = l->text();
    });
    first.key(Qt::Key_F2);
    first.window([&](QWidget* w) { listed = sheetsOf(grid(w, "grdMlist")); });
    first.keys({{Qt::Key_F5, Qt::NoModifier}, {Qt::Key_Down, Qt::ControlModifier}, {Qt::Key_F3, Qt::NoModifier}});
    first.box();
    first.key(Qt::Key_Escape);
    ASSERT_TRUE(first.run([] { CallChangeOrder(1, QStringLiteral("1"), QStringLiteral("07"), kDay); }))
        << first.failure().toStdString();
    EXPECT_EQ(sector, QStringLiteral("07"));
    EXPECT_EQ(date, QStringLiteral("2024/01/05"));
    EXPECT_EQ(version, QStringLiteral("Ver ") + GetFileVersionText(kLibrary));
    EXPECT_TRUE(version.size() > 4);
    EXPECT_EQ(listed, (QStringList{sheetNo(1), sheetNo(3), sheetNo(2), sheetNo(5), sheetNo(10), sheetNo(1, '3')}));
    ASSERT_EQ(first.boxes.size(), 1u);
    EXPECT_EQ(first.boxes[0].title, u("경매순서조정"));
    EXPECT_EQ(first.boxes[0].text, u("적용하였습니다."));
    EXPECT_EQ(first.boxes[0].icon, QMessageBox::Information);
    const auto stored = storedOrders(db());
    EXPECT_EQ(stored[sheetNo(1)], QVariant(2));
    EXPECT_EQ(stored[sheetNo(3)], QVariant(1)); // already first: not written
    EXPECT_EQ(stored[sheetNo(1, '3')], QVariant(6));
    EXPECT_FALSE(libraryLoaded());

    // Second call: a fresh window, the stored order, then the reset.
    ModalDriver second;
    second.key(Qt::Key_F2);
    second.window([&](QWidget* w) { listed = sheetsOf(grid(w, "grdMlist")); });
    second.key(Qt::Key_F5);
    second.window([](QWidget* w) { w->findChild<QPushButton*>(QStringLiteral("cmdInit"))->click(); });
    second.box(QMessageBox::Yes);
    second.box();
    second.window([&](QWidget* w) { listed += sheetsOf(grid(w, "grdMlist")); },
                  [](QWidget* w) { return !sheetsOf(grid(w, "grdMlist")).first().isEmpty(); }); // reloaded
    second.key(Qt::Key_Escape);
    ASSERT_TRUE(second.run([] { CallChangeOrder(1, QStringLiteral("1"), QStringLiteral("07"), kDay); }))
        << second.failure().toStdString();
    EXPECT_EQ(listed, (QStringList{sheetNo(3), sheetNo(1), sheetNo(2), sheetNo(5), sheetNo(10), sheetNo(1, '3'),
                                   // after the reset: arrival order
                                   sheetNo(1), sheetNo(2), sheetNo(3), sheetNo(5), sheetNo(10), sheetNo(1, '3')}));
    ASSERT_EQ(second.boxes.size(), 2u);
    EXPECT_EQ(second.boxes[0].text, shown("순서가 조정된 내역을 입하순번으로 초기화 하시겠습니까?\r\n\r\n"
                                          "아직 적용되기 전 상태라면 `아니오` 또는 `NO`를 클릭하시고,\r\n\r\n"
                                          "다시 조회 하십시오."));
    EXPECT_EQ(second.boxes[0].icon, QMessageBox::Question);
    EXPECT_EQ(second.boxes[0].buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(second.boxes[0].defaultButton, QMessageBox::No);
    EXPECT_EQ(second.boxes[1].text, u("적용하였습니다."));
    for (const QVariant& v : storedOrders(db()))
        EXPECT_TRUE(v.isNull());
    EXPECT_FALSE(libraryLoaded());
}

TEST_P(OrderLibrary, OddArgumentsEndInTheWindowsMessages)
{
    struct Call {
        const char* name;
        std::uint16_t placeNo;
        const char* place;
        const char* sector;
        const char* date;
        const char* message;
    };
    const Call calls[] = {
        {"null pointers", 1, nullptr, nullptr, nullptr, "날짜를 확인하시오."},
        {"a date that is no date", 1, "1", "07", "2024-13-45", "날짜를 확인하시오."},
        {"an unknown sector", 1, "1", "99", "20240105", "해당 자료가 없습니다."},
        {"an empty sector", 2, "2", "", "20240105", "해당 자료가 없습니다."},
        {"an unknown market", 7, "7", "07", "20240105", "해당 자료가 없습니다."},
        {"a sector that is no code page 949 text", 1, "1", "\xff\xfe", "20240105", "해당 자료가 없습니다."},
    };
    for (const Call& c : calls) {
        ModalDriver d;
        d.key(Qt::Key_F2);
        d.box();
        d.key(Qt::Key_Escape);
        EXPECT_TRUE(d.run([&] { callEntry(c.placeNo, c.place, c.sector, c.date); })) << c.name << ": "
                                                                                     << d.failure().toStdString();
        ASSERT_EQ(d.boxes.size(), 1u) << c.name;
        EXPECT_EQ(d.boxes[0].text, u(c.message)) << c.name;
        EXPECT_EQ(d.boxes[0].title, u("경매순서조정")) << c.name;
        EXPECT_FALSE(libraryLoaded()) << c.name;
    }
}

TEST_P(OrderLibrary, ConnectionThatFailsIsReportedAndNothingBreaks)
{
    const QString unreachable = backend() == vln::db::Backend::SQLite
        ? QStringLiteral("Provider=SQLite;Data Source=/nonexistent-folder/x.db")
        : QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1:1/none;User ID=nobody");
    for (const QString& conn : {unreachable, QStringLiteral("Provider=MSDAORA.1;Data Source=tulipmax1")}) {
        writeHostIni(conn);
        ModalDriver d;
        d.key(Qt::Key_F2);
        d.box();
        d.box();
        d.keys({{Qt::Key_F3, Qt::NoModifier}}); // the save without connection: its box only
        d.box();
        d.key(Qt::Key_Escape);
        EXPECT_TRUE(d.run([] { CallChangeOrder(1, QStringLiteral("1"), QStringLiteral("07"), kDay); }))
            << d.failure().toStdString();
        ASSERT_EQ(d.boxes.size(), 3u);
        EXPECT_EQ(d.boxes[0].title, u("FAX전송"));
        EXPECT_EQ(d.boxes[0].icon, QMessageBox::Information);
        EXPECT_TRUE(d.boxes[0].text.startsWith(shown("DB에 접속할 수 없습니다.\r\n") + QString(50, QLatin1Char('-'))));
        EXPECT_FALSE(d.boxes[0].text.contains(QStringLiteral("Password"), Qt::CaseInsensitive));
        EXPECT_EQ(d.boxes[1].text, u("해당 자료가 없습니다."));
        EXPECT_EQ(d.boxes[2].title, u("FAX전송"));
    }
    // A setting that is no Base64 at all: its box first, then the failed connection.
    QFile ini(HostFolder() + QStringLiteral("gp.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ini.write("[DBCONNECTION]\r\nCONNSTRING=abc\r\n");
    ini.close();
    ModalDriver d;
    d.box();
    d.key(Qt::Key_F2);
    d.box();
    d.box();
    d.key(Qt::Key_Escape);
    EXPECT_TRUE(d.run([] { CallChangeOrder(1, QStringLiteral("1"), QStringLiteral("07"), kDay); }))
        << d.failure().toStdString();
    ASSERT_EQ(d.boxes.size(), 3u);
    EXPECT_EQ(d.boxes[0].text, QStringLiteral("Base64: Incorrect string format"));
    EXPECT_EQ(d.boxes[1].title, u("FAX전송"));
    EXPECT_FALSE(libraryLoaded());
}

// Updates refused by the database, one sheet after the other: the window shows
// the failure each time and nothing of that save stays; then the save goes through.
TEST_P(OrderLibrary, FailedSaveIsShownAndRolledBack)
{
    vln::db::Database other;
    openSecond(other);
    installFailingTrigger(other);
    const auto before = storedOrders(db());
    const QStringList failing{sheetNo(1), sheetNo(2), sheetNo(1, '3')};
    ModalDriver d;
    d.keys({{Qt::Key_F2, Qt::NoModifier}, {Qt::Key_F5, Qt::NoModifier}, {Qt::Key_Down, Qt::ControlModifier}});
    std::vector<QMap<QString, QVariant>> after;
    for (const QString& sheet : failing) {
        d.window([&, sheet](QWidget* w) {
            clearFailures(other);
            failUpdatesOf(other, sheet);
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_F3);
        });
        d.box();
        d.window([&](QWidget*) { after.push_back(storedOrders(db())); });
    }
    d.window([&](QWidget* w) {
        clearFailures(other);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, Qt::Key_F3);
    });
    d.box();
    d.key(Qt::Key_Escape);
    ASSERT_TRUE(d.run([] { CallChangeOrder(1, QStringLiteral("1"), QStringLiteral("07"), kDay); }))
        << d.failure().toStdString();
    ASSERT_EQ(d.boxes.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d.boxes[size_t(i)].icon, QMessageBox::Critical);
        EXPECT_TRUE(d.boxes[size_t(i)].text.startsWith(shown("처리중 장애가발생하였습니다.\r") + QString(50, QLatin1Char('-'))
                                                       + QLatin1Char('\n')))
            << d.boxes[size_t(i)].text.toStdString();
        EXPECT_TRUE(d.boxes[size_t(i)].text.contains(kInjected));
        EXPECT_EQ(after[size_t(i)], before) << failing[i].toStdString();
    }
    EXPECT_EQ(d.boxes[3].text, u("적용하였습니다."));
    EXPECT_EQ(storedOrders(db())[sheetNo(1)], QVariant(2));
    other.close();
}

VLN_DB_TEST_SUITE(OrderLibrary);

} // namespace
