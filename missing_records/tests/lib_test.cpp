// KW70RT.so through a real dlopen (every test loads it anew; several load it
// twice in a row): the block read back through the window, the window's texts
// and pictures, search, the neighbour choice, bids newest first, the recorder
// insert, the entries called with null pointers, empty texts, unknown markets
// and connections that fail, the window for an outside MDI host, and that
// nothing of the library outlives dlclose.
#include "common/GpLib.h"
#include "common/uDLLib.h"
#include "common/uTypes.h"
#include "db/testing/DbTest.h"
#include "missing_records/QELIMGS.h"
#include "missing_records/tests/KW70RTSeed.h"
#include "platform/Cp949.h"
#include "platform/Dialogs.h"
#include "platform/DynLib.h"
#include "platform/testing/LibraryBoxes.h"
#include "platform/testing/LibraryMetaTypes.h"
#include "platform/testing/QueuedInput.h"
#include "platform/testing/RecordedBoxes.h"
#include "platform/testing/Widgets.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstring>
#include <QToolButton>
#include <functional>

namespace {

using vln::u;
// Folder of the built libraries, taken from VLN_BIN_DIR; each library path below is built from it.
const QString kBin = qEnvironmentVariable("VLN_BIN_DIR");

// Loads KW70RT.so through DynLib and looks up its two entries. MODAL_KW70RT takes a connection
// string and the call block by value. SHOW_KW70RT also takes two opaque pointers, which the host
// tests fill with the application and the host's main window. Failures are expectations, not
// assertions, so a test goes on and checks the entries itself.
struct Library {
    using Modal = void (*)(const char*, TCallParams);
    using Show = void (*)(void*, void*, const char*, TCallParams);
    vln::DynLib lib;
    Modal modal = nullptr;
    Show show = nullptr;
    // By default the copy in the build folder; tests that need the library beside the host program
    // pass that path instead.
    explicit Library(const QString& path = kBin + QStringLiteral("/KW70RT.so")) : lib(path)
    {
        EXPECT_TRUE(lib.loaded()) << lib.error().toStdString();
        modal = lib.entry<Modal>("MODAL_KW70RT");
        show = lib.entry<Show>("SHOW_KW70RT");
        EXPECT_NE(modal, nullptr);
        EXPECT_NE(show, nullptr);
    }
    // Before the library is closed: nothing of it stays registered.
    ~Library()
    {
        // The destructor body runs before lib is destroyed, so the library is still loaded here.
        // The modal entry's address names the library, whose registered meta types must all be
        // gone, answered as an empty string.
        if (modal) {
            EXPECT_EQ(vln::testing::metaTypesKeptFrom(reinterpret_cast<const void*>(modal)), "");
        }
    }
};

// Copies the built libraries beside the test program (the host program's
// folder) for the life of the object.
struct BesideHost {
    // Copies placed beside the host program, removed again by the destructor.
    QStringList files;
    explicit BesideHost(const QStringList& names)
    {
        for (const QString& n : names) {
            const QString target = HostFolder() + n;
            // Any earlier copy is removed first, because QFile::copy does not overwrite an
            // existing file.
            QFile::remove(target);
            EXPECT_TRUE(QFile::copy(kBin + u'/' + n, target)) << n.toStdString();
            files << target;
        }
    }
    // Declared before a Library in a test, this object outlives it, so the copies are removed only
    // after the library is unloaded.
    ~BesideHost()
    {
        for (const QString& f : files)
            QFile::remove(f);
    }
};

// Lines of the process's memory map that belong to the library or its image library.
QStringList mappedLibraries()
{
    // Reads this process's memory map. An empty answer after a library is closed shows that
    // neither KW70RT.so nor QELIMGS.so stays mapped.
    QFile maps(QStringLiteral("/proc/self/maps"));
    maps.open(QIODevice::ReadOnly);
    QStringList found;
    for (const QByteArray& line : maps.readAll().split('\n'))
        if (line.contains("KW70RT.so") || line.contains("QELIMGS.so"))
            found << QString::fromUtf8(line);
    return found;
}

// Open database connections whose names start with "dmKW70RT", the data module's prefix. The tests
// expect none once every window is closed.
QStringList libraryConnections()
{
    QStringList names;
    for (const QString& n : QSqlDatabase::connectionNames())
        if (n.startsWith(QStringLiteral("dmKW70RT")))
            names << n;
    return names;
}

using vln::testing::LibraryBoxes;

// Finds the library's window by its object name among visible top-level widgets. A hidden or
// closed window counts as absent, so nullptr means the window is gone.
QWidget* libraryWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmKW70RT01") && w->isVisible())
            return w;
    return nullptr;
}

// Calls MODAL_KW70RT; steps drive the window from inside its modal loop, then
// it is closed with its close button.
void runModal(Library& lib, const char* conn, const TCallParams& block, const std::function<void(QWidget&)>& steps)
{
    ASSERT_NE(lib.modal, nullptr);
    bool ran = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ran = true;
        QWidget* w = libraryWindow();
        EXPECT_NE(w, nullptr);
        if (!w)
            return;
        steps(*w);
        if (auto* close = w->findChild<QToolButton*>(QStringLiteral("btnClose")))
            close->click();
        if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible())
            d->reject();
    });
    // Started before the call because the call blocks; the timeout is handled by the library's
    // loop.
    timer.start(0);
    lib.modal(conn, block);
    // ran proves the steps happened. Afterwards no window and no data-module connection may
    // remain, so closing the window also closes its connection.
    EXPECT_TRUE(ran);
    EXPECT_EQ(libraryWindow(), nullptr);
    EXPECT_TRUE(libraryConnections().isEmpty());  // the data module went with the window
}

using vln::testing::child;

// Each row's cell texts are joined with '|', and cells without an item are skipped. ListView3's
// heading row, which holds only the sheet number, therefore reads as just "202403151500".
QStringList rows(QTableWidget* v)
{
    QStringList out;
    for (int r = 0; r < v->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < v->columnCount(); ++c)
            if (v->item(r, c))
                cells << v->item(r, c)->text();
        out << cells.join(u'|');
    }
    return out;
}

// Column captions of a table, left to right.
QStringList headers(QTableWidget* v)
{
    QStringList out;
    for (int c = 0; c < v->columnCount(); ++c)
        out << v->horizontalHeaderItem(c)->text();
    return out;
}

// Index of the first row whose first cell has the given text, or -1.
int rowOf(QTableWidget* v, const QString& caption)
{
    for (int r = 0; r < v->rowCount(); ++r)
        if (v->item(r, 0) && v->item(r, 0)->text() == caption)
            return r;
    return -1;
}

// Selects the row and emits doubleClicked for its first cell directly, without synthesizing mouse
// events. When the row is missing, the ASSERT returns only from this helper, and the test goes on.
void doubleClick(QTableWidget* v, const QString& caption)
{
    const int r = rowOf(v, caption);
    ASSERT_GE(r, 0) << caption.toStdString();
    v->selectRow(r);
    emit v->doubleClicked(v->model()->index(r, 0));
}

// Index of the checked market button, rgMaejang_0 to rgMaejang_2, or -1 when none is checked.
int checkedMarket(QWidget& w)
{
    for (int i = 0; i < 3; ++i)
        if (w.findChild<QRadioButton*>(QStringLiteral("rgMaejang_%1").arg(i))->isChecked())
            return i;
    return -1;
}

// Builds a call block with market code, market name, caller and work date; every other field keeps
// TCallParams' defaults.
TCallParams block(const char* caller, const char* place, const char* date)
{
    TCallParams p;
    p.set(TCallParams::PlaceCd, place);
    // The market name is stored as CP949 bytes; '01' gets the fruit name, any other code the
    // vegetables name.
    p.set(TCallParams::PlaceName, vln::toCp949(u(QByteArray(place) == "01" ? "과일" : "야채")));
    p.set(TCallParams::CallerId, caller);
    p.set(TCallParams::WorkDate, date);
    return p;
}

// A host program's main window: an MDI frame.
struct MdiHost {
    // The host's main window, with the MDI area as its central widget, so the library's
    // sub-windows open inside it.
    QMainWindow window;
    QMdiArea* area = new QMdiArea(&window);
    MdiHost()
    {
        window.setCentralWidget(area);
        window.resize(1000, 700);
        window.show();
    }
    // Closes a window with its own close button.
    void closeWith(QWidget& w)
    {
        // Clicks the window's own close button, then delivers pending deferred deletions. QPointer
        // and subWindowList checks then see the sub-window gone at once.
        child<QToolButton>(w, "btnClose")->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// Same heading as the data-module tests expect: title, CR LF, 60 dashes, CR LF.
const QString kConnFailHead = u("DB접속 오류!") + QStringLiteral("\r\n") + QString(60, u'-') + QStringLiteral("\r\n");

void search(QWidget& w) { child<QToolButton>(w, "btnSearch")->click(); }

// Searches, opens the sheet and answers its neighbours' rows, sorted.
QStringList searchAndOpen(QWidget& w, const QString& sheetNo)
{
    search(w);
    doubleClick(child<QTableWidget>(w, "ListView1"), sheetNo);
    QStringList around = rows(child<QTableWidget>(w, "ListView2"));
    // Sorted because the order of rows in ListView2 is not fixed.
    around.sort();
    return around;
}

} // namespace

TEST(KW70RTLibrary, DoesNotLoadWithoutItsImageLibraryBesideIt)
{
    // Nothing of either library may be mapped before this test, or the final check would prove
    // nothing.
    ASSERT_TRUE(mappedLibraries().isEmpty()) << mappedLibraries().join(u'\n').toStdString();
    QTemporaryDir alone, both;
    ASSERT_TRUE(QFile::copy(kBin + QStringLiteral("/KW70RT.so"), alone.filePath(QStringLiteral("KW70RT.so"))));
    {
        // Copied alone into a folder, KW70RT.so fails to load, with an error naming the missing
        // QELIMGS.so.
        vln::DynLib lib(alone.filePath(QStringLiteral("KW70RT.so")));
        EXPECT_EQ(lib.status(), vln::DynLib::Status::LoadFailed);
        EXPECT_TRUE(lib.error().contains(QStringLiteral("QELIMGS.so"))) << lib.error().toStdString();
    }
    for (const char* f : {"/KW70RT.so", "/QELIMGS.so"})
        ASSERT_TRUE(QFile::copy(kBin + QLatin1String(f), both.path() + QLatin1String(f)));
    // Copied together, it loads twice in a row, and after both unloads nothing of either stays
    // mapped.
    for (int i = 0; i < 2; ++i) {
        vln::DynLib lib(both.filePath(QStringLiteral("KW70RT.so")));
        EXPECT_TRUE(lib.loaded()) << lib.error().toStdString();
        EXPECT_NE(lib.symbol("MODAL_KW70RT"), nullptr);
    }
    EXPECT_TRUE(mappedLibraries().isEmpty());
}

// The image library answers 24x24 BMP streams for 1202, 1203 and 1209, and null for every other
// number tried here, a negative one included. It is loaded twice, so the streams must still be
// there after an unload and reload.
TEST(KW70RTLibrary, ImageStandInAnswersItsThreePicturesOnly)
{
    for (int load = 0; load < 2; ++load) {
        vln::DynLib lib(kBin + QStringLiteral("/QELIMGS.so"));
        ASSERT_TRUE(lib.loaded());
        auto get = lib.entry<const QELIMGS_Stream* (*)(int32_t)>("GET_ASTREAM");
        ASSERT_NE(get, nullptr);
        for (int n : {1202, 1203, 1209}) {
            const QELIMGS_Stream* s = get(n);
            ASSERT_NE(s, nullptr) << n;
            // The stream's bytes are wrapped as they are; they must start with the BMP signature
            // "BM" and decode as a BMP.
            const QByteArray bytes(reinterpret_cast<const char*>(s->data), qsizetype(s->size));
            EXPECT_TRUE(bytes.startsWith("BM")) << n;
            QImage img;
            ASSERT_TRUE(img.loadFromData(bytes, "BMP")) << n;
            EXPECT_EQ(img.size(), QSize(24, 24));
        }
        for (int n : {0, 1, 1201, 1204, -1202})
            EXPECT_EQ(get(n), nullptr) << n;
    }
    EXPECT_TRUE(mappedLibraries().isEmpty());
}

// The year-month box shows the preset with a dash after the year: "202403" reads "2024-03", "2024"
// reads "2024-" and an empty month reads "-". Only caller EIPHA fixes the market, and the market
// group stays enabled only when none is fixed.
TEST(KW70RTWindow, TextsPicturesAndThePresetReadFromTheBlock)
{
    struct Case { const char* caller; const char* place; const char* date; const char* ym; int market; };
    const Case cases[] = {
        {"EIPHA", "01", "20240315", "2024-03", 1},
        {"eiPHa", "02", "20240315", "2024-03", 2},
        {"EIPHA", "03", "20240315", "2024-03", 0},   // unknown market
        {"EIPHA", "", "2024", "2024-", 0},
        {"EIPHA", "x1", "", "-", 0},
        {"VLN501", "01", "20240315", "2024-03", 0},  // another caller does not fix the market
        {"", "", "", "-", 0},                        // an all-zero block
    };
    // Both loads run every case, so state kept in the library from the first load must not change
    // what the second shows.
    for (int load = 0; load < 2; ++load) {
        Library lib;
        for (const Case& c : cases) {
            runModal(lib, "Provider=SQLite;Data Source=unused.db", block(c.caller, c.place, c.date), [&](QWidget& w) {
                EXPECT_EQ(w.windowTitle(), u("경매사기록사누락분정리"));
                EXPECT_EQ(w.size(), QSize(784, 409));
                EXPECT_EQ(child<QLineEdit>(w, "edtYM")->text(), QLatin1String(c.ym)) << c.caller << c.place;
                EXPECT_EQ(checkedMarket(w), c.market) << c.caller << c.place;
                EXPECT_EQ(child<QGroupBox>(w, "rgMaejang")->isEnabled(), c.market == 0);
            });
        }
        // A null connection and an all-default block. Only the window's fixed texts, headers,
        // pictures and initial states are checked here.
        runModal(lib, nullptr, TCallParams(), [&](QWidget& w) {
            EXPECT_EQ(child<QLabel>(w, "lblTitle")->text(), u("경매사/기록사 누락분 정리"));
            QStringList labels;
            for (QLabel* l : w.findChildren<QLabel*>())
                labels << l->text();
            for (const char* t : {"대상년월", "구분", "누락된\n원표번호", "복사할\n원표번호", "경매사", "기록사", "일자", "메시지"})
                EXPECT_TRUE(labels.contains(u(t))) << t;
            EXPECT_EQ(child<QLabel>(w, "StaticText1")->text(), u("조회 중..."));
            EXPECT_TRUE(child<QLabel>(w, "StaticText1")->isHidden());
            // StatusPanel2 shows "Ver " with nothing after it when the library is not loaded from
            // the host program's folder; the version test below covers that case.
            EXPECT_EQ(child<QLabel>(w, "StatusPanel2")->text(), QStringLiteral("Ver "));  // not beside the host
            const char* radios[] = {"전체", "과일", "야채"};
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(w.findChild<QRadioButton*>(QStringLiteral("rgMaejang_%1").arg(i))->text(), u(radios[i]));
            EXPECT_EQ(headers(child<QTableWidget>(w, "ListView1")), (QStringList{u("원표번호"), u("건수")}));
            EXPECT_EQ(headers(child<QTableWidget>(w, "ListView2")),
                      (QStringList{u("원표번호"), u("경매사"), u("기록사"), u("일자")}));
            EXPECT_EQ(headers(child<QTableWidget>(w, "ListView3")),
                      (QStringList{u("원표번호/시간"), u("순번"), u("경매사"), u("낙찰자"), u("낙찰가")}));
            EXPECT_TRUE(child<QLineEdit>(w, "edtEvent")->isHidden());
            // Apply stays disabled until a neighbour is picked. edtEvent is hidden, yet it holds
            // the event time, which the flow tests read.
            EXPECT_FALSE(child<QToolButton>(w, "btnSave")->isEnabled());
            // Pictures from the image library: 1202, 1203, 1209 (the cross is red).
            struct Button { const char* name; const char* text; };
            for (const Button& b : {Button{"btnSearch", "조회"}, Button{"btnSave", "적용"}, Button{"btnClose", "종료"}}) {
                auto* button = child<QToolButton>(w, b.name);
                EXPECT_EQ(button->text(), u(b.text));
                EXPECT_FALSE(button->icon().isNull()) << b.name;
            }
            // The close picture's centre pixel must be the red of the cross.
            const QImage cross = child<QToolButton>(w, "btnClose")->icon().pixmap(QSize(24, 24)).toImage();
            EXPECT_EQ(cross.pixelColor(12, 12), QColor(0xC0, 0x10, 0x10));
            // Under the pointer the white caption of the title's buttons stays readable:
            // the caption's row holds white text on a clearly darker ground.
            for (const char* name : {"btnSearch", "btnClose"}) {
                auto* button = child<QToolButton>(w, name);
                // Set so the button paints in its hover state without the real pointer moving; it
                // is cleared again right after the grab.
                button->setAttribute(Qt::WA_UnderMouse, true);
                // As seen on the title: the button over its panel.
                const QImage img = button->parentWidget()->grab(button->geometry()).toImage();
                button->setAttribute(Qt::WA_UnderMouse, false);
                const int y0 = img.height() - button->fontMetrics().height() - 4;
                int lightest = 0, darkest = 255;
                for (int y = std::max(0, y0); y < img.height() - 3; ++y)
                    for (int x = 4; x < img.width() - 4; ++x) {
                        const int l = img.pixelColor(x, y).lightness();
                        lightest = std::max(lightest, l);
                        darkest = std::min(darkest, l);
                    }
                EXPECT_GE(lightest - darkest, 100) << name;
            }
        });
    }
    EXPECT_TRUE(mappedLibraries().isEmpty());
}

TEST(KW70RTWindow, VersionPanelNamesTheLibraryBesideTheHostProgram)
{
    // With both libraries copied beside the host program, StatusPanel2 must show "Ver " followed
    // by the version text read from that copy's file.
    BesideHost placed({QStringLiteral("KW70RT.so"), QStringLiteral("QELIMGS.so")});
    const QString version = GetFileVersionText(HostFolder() + QStringLiteral("KW70RT.so"));
    ASSERT_FALSE(version.isEmpty());
    Library lib(HostFolder() + QStringLiteral("KW70RT.so"));
    runModal(lib, "", TCallParams(), [&](QWidget& w) {
        EXPECT_EQ(child<QLabel>(w, "StatusPanel2")->text(), QStringLiteral("Ver ") + version);
    });
}

TEST(KW70RTWindow, ConnectionsThatFailShowTheBoxAndNothingElse)
{
    QTemporaryDir dir;
    const QByteArray missing = QFile::encodeName(dir.filePath(QStringLiteral("none.db")));
    // Connections that cannot open, including a null pointer, an empty string and bytes that are
    // not valid UTF-8. A search leaves the list empty, the input panel enabled and the searching
    // notice hidden. The whole life of the window shows exactly one error box, with the heading
    // and without the password.
    const QByteArray conns[] = {
        QByteArray(),  // a null pointer
        QByteArray(""),
        QByteArray("Provider=MSDAORA.1;Data Source=ORCL"),
        QByteArray("Provider=PostgreSQL;Data Source=127.0.0.1:1/none;User ID=nobody;Password=secret99"),
        QByteArray("Provider=SQLite;Data Source=") + missing,
        QByteArray("\xB0\xA1=;;;"),
    };
    Library lib;
    for (const QByteArray& conn : conns) {
        LibraryBoxes boxes;
        runModal(lib, conn.isNull() ? nullptr : conn.constData(), block("EIPHA", "01", "20240315"), [&](QWidget& w) {
            search(w);
            EXPECT_EQ(child<QTableWidget>(w, "ListView1")->rowCount(), 0);
            EXPECT_TRUE(child<QWidget>(w, "Panel3")->isEnabled());
            EXPECT_TRUE(child<QLabel>(w, "StaticText1")->isHidden());
        });
        const auto shown = boxes.boxes();
        ASSERT_EQ(shown.size(), 1u) << conn.constData();
        EXPECT_TRUE(shown[0].text.startsWith(kConnFailHead)) << shown[0].text.toStdString();
        EXPECT_FALSE(shown[0].text.contains(QStringLiteral("secret99")));
        EXPECT_EQ(shown[0].icon, vln::MsgIcon::Error);
    }
    // Neither opening nor searching may create the missing SQLite file.
    EXPECT_FALSE(QFile::exists(QFile::decodeName(missing)));
}

TEST(KW70RTHost, WithoutAnMdiHostNothingOpens)
{
    QMainWindow plain;  // no MDI area
    plain.show();
    int dummy = 0;
    struct Case { void* app; void* screen; };
    // SHOW_KW70RT needs an application and a main window holding an MDI area. Each case lacking
    // them must show one box starting "KW70RT: " and open no window: null pointers, a plain main
    // window, or a pointer that is not an object.
    const Case cases[] = {
        {nullptr, nullptr},
        {QCoreApplication::instance(), nullptr},
        {QCoreApplication::instance(), &plain},
        {QCoreApplication::instance(), &dummy},  // not a window at all: never touched
        {&dummy, &plain},
    };
    Library lib;
    ASSERT_NE(lib.show, nullptr);
    for (const Case& c : cases) {
        LibraryBoxes boxes;
        lib.show(c.app, c.screen, "", TCallParams());
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("KW70RT: "))) << boxes.texts()[0].toStdString();
        EXPECT_EQ(libraryWindow(), nullptr);
    }
}

TEST(KW70RTHost, FieldsFillingTheirWidthAreReadToTheirWidthOnly)
{
    MdiHost host;
    QMdiArea* area = host.area;
    // A 33-byte title (16 Hangul syllables and one letter) and a 6-byte caller:
    // neither has a zero byte; the caller runs straight into the title, the
    // title into reserved bytes that hold no zero either.
    const QString title = u("가나다라마바사아자차카타파하가나A");
    TCallParams p;
    p.set(TCallParams::ScreenTitle, vln::toCp949(title));
    p.set(TCallParams::CallerId, "EIPHAX");
    // The 13 reserved bytes after the title get 'Z', so a reader running past the title's width
    // would pick them up.
    std::memset(p.Bytes + 115, 'Z', 13);
    ASSERT_EQ(p.get(TCallParams::ScreenTitle).size(), 33);
    for (int load = 0; load < 2; ++load) {
        Library lib;
        ASSERT_NE(lib.show, nullptr);
        // The window opens as one sub-window of the host's MDI area, and the call returns at once,
        // since the next line finds it.
        lib.show(nullptr, &host.window, "", p);
        ASSERT_EQ(area->subWindowList().size(), 1);
        QWidget& w = *area->subWindowList().front()->widget();
        EXPECT_EQ(child<QLabel>(w, "lblTitle")->text(), title);
        // The caption is the title plus the full 6-byte caller in brackets, with nothing of the
        // title or reserved bytes attached to it.
        EXPECT_EQ(w.windowTitle(), title + QStringLiteral("[EIPHAX]"));
        // The first load closes with the close button, the second with Esc; either way the
        // sub-window must leave the area.
        if (load == 0) {
            host.closeWith(w);
        } else {  // Esc closes the sub-window, not only the window inside it
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&w, &esc);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        EXPECT_TRUE(area->subWindowList().isEmpty());
    }
    // Each library was unloaded at the end of its loop pass, so nothing of it may stay mapped.
    EXPECT_TRUE(mappedLibraries().isEmpty());
}

// The seeded database, its connection string as CP949 bytes, the form the entries take it in, and
// a recorder of the boxes the library shows during the whole test.
class KW70RTFlow : public kw70rtseed::SeededTest {
protected:
    void SetUp() override
    {
        SeededTest::SetUp();
        conn = vln::toCp949(connectionString());
    }
    QByteArray conn;
    LibraryBoxes boxes;
};

// Caller EIPHA with '01' fixes fruit, giving four sheets; VLN501 leaves all markets, giving five.
// A change of market or year-month empties the list and the count, and Enter in the year-month box
// searches. February then gives one "no data" box, and each of the four bad months a "check the
// year-month" box.
TEST_P(KW70RTFlow, SearchPerMarketAndEveryChangeEmptiesTheLists)
{
    const QStringList fruit{QStringLiteral("202403151001|2"), QStringLiteral("202403151004|1"),
                            QStringLiteral("202403151500|1"), QStringLiteral("202403151999|1")};
    // Run on two loads, so the library must behave alike after an unload and reload.
    for (int load = 0; load < 2; ++load) {
        Library lib;
        boxes.clear();
        runModal(lib, conn.constData(), block("EIPHA", "01", "20240315"), [&](QWidget& w) {
            auto* list = child<QTableWidget>(w, "ListView1");
            search(w);
            EXPECT_EQ(rows(list), fruit);
            EXPECT_EQ(child<QLabel>(w, "StatusPanel1")->text(), u("원표건수: 4"));
        });
        runModal(lib, conn.constData(), block("VLN501", "01", "20240315"), [&](QWidget& w) {
            auto* list = child<QTableWidget>(w, "ListView1");
            auto* ym = child<QLineEdit>(w, "edtYM");
            search(w);
            EXPECT_EQ(list->rowCount(), 5);
            EXPECT_EQ(child<QLabel>(w, "StatusPanel1")->text(), u("원표건수: 5"));
            w.findChild<QRadioButton*>(QStringLiteral("rgMaejang_2"))->click();  // the market changes
            EXPECT_EQ(list->rowCount(), 0);
            EXPECT_TRUE(child<QLabel>(w, "StatusPanel1")->text().isEmpty());
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(ym, &enter);  // Enter searches
            EXPECT_EQ(rows(list), QStringList{QStringLiteral("202403152001|1")});
            ym->setText(QStringLiteral("202402"));  // the year-month changes
            EXPECT_EQ(list->rowCount(), 0);
            search(w);
            // Month 13, five digits, an empty box and year 0000 are each refused with a box, and
            // the list stays empty.
            for (const char* bad : {"202413", "20240", "", "000003"}) {
                ym->setText(QLatin1String(bad));
                search(w);
                EXPECT_EQ(list->rowCount(), 0);
            }
        });
        EXPECT_EQ(boxes.texts(), (QStringList{u("처리할 대상 자료가 없습니다."), u("대상년월을 확인하시오."),
                                              u("대상년월을 확인하시오."), u("대상년월을 확인하시오."),
                                              u("대상년월을 확인하시오.")}));
    }
}

TEST_P(KW70RTFlow, ASheetWithBidsTakesTheNewestBidAndTheNeighboursRecorder)
{
    Library lib;
    runModal(lib, conn.constData(), block("EIPHA", "01", "20240315"), [&](QWidget& w) {
        auto* l1 = child<QTableWidget>(w, "ListView1");
        auto* l2 = child<QTableWidget>(w, "ListView2");
        auto* l3 = child<QTableWidget>(w, "ListView3");
        auto* save = child<QToolButton>(w, "btnSave");
        // For 1500, ListView3 holds a heading row with the sheet number, then its bids newest
        // first. The newest bid fills auctioneer K91 and event time 20240315101500.
        EXPECT_EQ(searchAndOpen(w, QStringLiteral("202403151500")), (QStringList{QStringLiteral("202403151499|K49|R49|2024-03-15 14:05:09"),
                                       QStringLiteral("202403151501|K51|R51|2024-03-15 15:00:00")}));
        EXPECT_EQ(rows(l3), (QStringList{QStringLiteral("202403151500"), QStringLiteral("20240315101500|2|K91|J2|16000"),
                                         QStringLiteral("20240315093000|1|K90|J1|15000"),
                                         QStringLiteral("20240315081000|3|K92|J3|1234567")}));
        EXPECT_EQ(child<QLineEdit>(w, "edtSheet_no")->text(), QStringLiteral("202403151500"));
        EXPECT_EQ(child<QLineEdit>(w, "edtKmcd")->text(), QStringLiteral("K91"));
        EXPECT_EQ(child<QLineEdit>(w, "edtEvent")->text(), QStringLiteral("20240315101500"));
        EXPECT_FALSE(save->isEnabled());
        // Picking neighbour 1501 adds only its recorder, R51, keeping the bid's auctioneer and
        // time, and enables apply.
        doubleClick(l2, QStringLiteral("202403151501"));
        EXPECT_EQ(child<QLineEdit>(w, "edtSource_no")->text(), QStringLiteral("202403151501"));
        EXPECT_EQ(child<QLineEdit>(w, "edtRcdr")->text(), QStringLiteral("R51"));
        EXPECT_EQ(child<QLineEdit>(w, "edtKmcd")->text(), QStringLiteral("K91"));  // the bid's, not K51
        EXPECT_EQ(child<QLineEdit>(w, "edtEvent")->text(), QStringLiteral("20240315101500"));
        ASSERT_TRUE(save->isEnabled());
        // After a saved apply, the sheet leaves ListView1, and the other lists and the fields are
        // cleared. Apply is disabled again, and the status keeps the search's count of four.
        save->click();
        EXPECT_EQ(rowOf(l1, QStringLiteral("202403151500")), -1);
        EXPECT_EQ(l1->rowCount(), 3);
        EXPECT_EQ(l2->rowCount() + l3->rowCount(), 0);
        EXPECT_FALSE(save->isEnabled());
        EXPECT_TRUE(child<QLineEdit>(w, "edtSheet_no")->text().isEmpty());
        EXPECT_EQ(child<QLabel>(w, "StatusPanel1")->text(), u("원표건수: 4"));  // as the search left it
    });
    // The only box is the save's information box. The stored row combines the bid's auctioneer and
    // time with the neighbour's recorder.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, u("저장하였습니다."));
    EXPECT_EQ(boxes.boxes()[0].icon, vln::MsgIcon::Information);
    EXPECT_EQ(kw70rtseed::recorderRows(db(), QStringLiteral("202403151500")),
              QStringList{QStringLiteral("K91/R51/20240315101500")});
}

TEST_P(KW70RTFlow, FirstAndLastSheetWithoutBidsTakeBothFromThePickedNeighbour)
{
    Library lib;
    runModal(lib, conn.constData(), block("EIPHA", "01", "20240315"), [&](QWidget& w) {
        auto* l1 = child<QTableWidget>(w, "ListView1");
        auto* l2 = child<QTableWidget>(w, "ListView2");
        auto* save = child<QToolButton>(w, "btnSave");
        // Without bids, the picked neighbour supplies both auctioneer and event time. The time is
        // kept in the "YYYY-MM-DD HH:MM:SS" form shown in ListView2 and stored as 14 digits.
        EXPECT_EQ(searchAndOpen(w, QStringLiteral("202403151001")), (QStringList{QStringLiteral("202403151002|K02|R02|2024-03-15 09:00:00"),
                                       QStringLiteral("202403151003|K03|R03|2024-03-15 09:15:00")}));
        EXPECT_EQ(child<QTableWidget>(w, "ListView3")->rowCount(), 0);
        EXPECT_TRUE(child<QLineEdit>(w, "edtKmcd")->text().isEmpty());
        // Clicking apply before a pick shows no box; only the two saves show one each.
        save->click();  // nothing picked yet: nothing happens
        doubleClick(l2, QStringLiteral("202403151003"));
        EXPECT_EQ(child<QLineEdit>(w, "edtKmcd")->text(), QStringLiteral("K03"));
        EXPECT_EQ(child<QLineEdit>(w, "edtEvent")->text(), QStringLiteral("2024-03-15 09:15:00"));
        save->click();
        doubleClick(l1, QStringLiteral("202403151999"));
        EXPECT_EQ(rows(l2), QStringList{QStringLiteral("202403151998|K98|R98|2024-03-15 17:00:00")});
        doubleClick(l2, QStringLiteral("202403151998"));
        save->click();
        // 1001 and 1999 have left the list; 1004 and 1500 remain.
        EXPECT_EQ(rows(l1), (QStringList{QStringLiteral("202403151004|1"), QStringLiteral("202403151500|1")}));
    });
    EXPECT_EQ(boxes.texts(), (QStringList{u("저장하였습니다."), u("저장하였습니다.")}));
    EXPECT_EQ(kw70rtseed::recorderRows(db(), QStringLiteral("202403151001")),
              QStringList{QStringLiteral("K03/R03/20240315091500")});
    EXPECT_EQ(kw70rtseed::recorderRows(db(), QStringLiteral("202403151999")),
              QStringList{QStringLiteral("K98/R98/20240315170000")});
}

TEST_P(KW70RTFlow, NothingAroundAndAFailedInsertKeepTheSheet)
{
    Library lib;
    runModal(lib, conn.constData(), block("EIPHA", "02", "20240315"), [&](QWidget& w) {
        auto* l1 = child<QTableWidget>(w, "ListView1");
        search(w);
        // 2001 has nothing around it, so opening it gives a warning box and fills no field.
        doubleClick(l1, QStringLiteral("202403152001"));
        EXPECT_TRUE(child<QLineEdit>(w, "edtSheet_no")->text().isEmpty());
    });
    runModal(lib, conn.constData(), block("EIPHA", "01", "20240315"), [&](QWidget& w) {
        auto* l1 = child<QTableWidget>(w, "ListView1");
        search(w);
        doubleClick(l1, QStringLiteral("202403151500"));
        doubleClick(child<QTableWidget>(w, "ListView2"), QStringLiteral("202403151499"));
        // Another desk inserts the same row meanwhile.
        kw70rtseed::recorder(db(), QStringLiteral("202403151500"), QStringLiteral("K91"), QStringLiteral("R49"),
                             QStringLiteral("20240315101500"));
        child<QToolButton>(w, "btnSave")->click();
        EXPECT_GE(rowOf(l1, QStringLiteral("202403151500")), 0);
        EXPECT_EQ(child<QLineEdit>(w, "edtSheet_no")->text(), QStringLiteral("202403151500"));
        EXPECT_EQ(child<QLineEdit>(w, "edtRcdr")->text(), QStringLiteral("R49"));
        EXPECT_TRUE(child<QToolButton>(w, "btnSave")->isEnabled());
    });
    const auto shown = boxes.boxes();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, u("관련 자료가 없습니다."));
    EXPECT_EQ(shown[0].icon, vln::MsgIcon::Warning);
    // Heading of a processing-failure box: title, CR LF, 50 dashes, CR LF; a reason must follow
    // it.
    const QString head = u("처리 중 장애가 발생하였습니다.") + QStringLiteral("\r\n") + QString(50, u'-') + QStringLiteral("\r\n");
    EXPECT_TRUE(shown[1].text.startsWith(head)) << shown[1].text.toStdString();
    EXPECT_GT(shown[1].text.size(), head.size());
    EXPECT_EQ(shown[1].icon, vln::MsgIcon::Error);
}

// A second click on 조회 or 적용 that comes in while the first search or
// apply runs starts nothing, neither during it nor after it.
TEST_P(KW70RTFlow, ClicksWhileASearchOrApplyRunsStartNothing)
{
    Library lib;
    runModal(lib, conn.constData(), block("EIPHA", "01", "20230115"), [&](QWidget& w) {
        auto* search = child<QToolButton>(w, "btnSearch");
        // queueClick sets up the second click, which arrives while the search runs, and
        // processEvents delivers anything still pending. 20230115 gives month 202301, which has no
        // missing rows, so a single "no data" box shows that only one search ran.
        vln::testing::queueClick(search);
        search->click();  // a month without missing rows
        QCoreApplication::processEvents();
    });
    EXPECT_EQ(boxes.texts(), QStringList{u("처리할 대상 자료가 없습니다.")});
    boxes.clear();
    runModal(lib, conn.constData(), block("EIPHA", "01", "20240315"), [&](QWidget& w) {
        search(w);
        doubleClick(child<QTableWidget>(w, "ListView1"), QStringLiteral("202403151500"));
        doubleClick(child<QTableWidget>(w, "ListView2"), QStringLiteral("202403151499"));
        // Another desk inserts the row meanwhile: the apply fails and the
        // button stays enabled for another try, by the clerk, not by the queue.
        kw70rtseed::recorder(db(), QStringLiteral("202403151500"), QStringLiteral("K91"), QStringLiteral("R49"),
                             QStringLiteral("20240315101500"));
        auto* save = child<QToolButton>(w, "btnSave");
        // Same for apply: the row inserted behind the window makes it fail. Only one error box may
        // appear, and apply stays enabled.
        vln::testing::queueClick(save);
        save->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(save->isEnabled());
    });
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].icon, vln::MsgIcon::Error);
}

TEST_P(KW70RTFlow, HostWindowsAreMdiChildrenAndGoWithTheLibrary)
{
    // Two SHOW_KW70RT calls open two independent sub-windows. The show entry presets neither month
    // nor market, so the year-month stays "-" and all markets stay selectable, even for EIPHA with
    // '01'. Closing the first removes the only connection opened, and unloading the library closes
    // the second.
    MdiHost host;
    QMdiArea* area = host.area;
    TCallParams p;
    p.set(TCallParams::ScreenTitle, vln::toCp949(u(" 경매사 누락 정리 ")));
    p.set(TCallParams::CallerId, "EIPHA");
    p.set(TCallParams::PlaceCd, "01");
    p.set(TCallParams::WorkDate, "20240315");
    QPointer<QMdiSubWindow> first, second;
    {
        Library lib;
        ASSERT_NE(lib.show, nullptr);
        lib.show(QCoreApplication::instance(), &host.window, conn.constData(), p);
        lib.show(QCoreApplication::instance(), &host.window, conn.constData(), p);
        const auto subs = area->subWindowList();
        ASSERT_EQ(subs.size(), 2);
        first = subs[0];
        second = subs[1];
        for (QMdiSubWindow* s : subs) {
            QWidget& w = *s->widget();
            // The caption drops every space of the title and appends the caller; the label only
            // trims the title.
            EXPECT_EQ(w.windowTitle(), u("경매사누락정리[EIPHA]"));
            EXPECT_EQ(child<QLabel>(w, "lblTitle")->text(), u("경매사 누락 정리"));
            EXPECT_TRUE(child<QLineEdit>(w, "edtYM")->text() == QLatin1String("-"));  // stays empty
            EXPECT_EQ(checkedMarket(w), 0);
            EXPECT_TRUE(child<QGroupBox>(w, "rgMaejang")->isEnabled());
        }
        QWidget& w = *first->widget();
        child<QLineEdit>(w, "edtYM")->setText(QStringLiteral("202403"));
        search(w);
        EXPECT_EQ(child<QTableWidget>(w, "ListView1")->rowCount(), 5);
        EXPECT_EQ(libraryConnections().size(), 1);
        host.closeWith(w);
        EXPECT_TRUE(first.isNull());
        EXPECT_TRUE(libraryConnections().isEmpty());
        ASSERT_FALSE(second.isNull());
        // Unloading the library closes the window still open.
    }
    // Leaving the scope unloaded the library, which must have closed the remaining sub-window; no
    // box may have been shown at any point.
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(area->subWindowList().isEmpty());
    EXPECT_TRUE(mappedLibraries().isEmpty());
    EXPECT_TRUE(boxes.texts().isEmpty());
}

// The printing library's binding (common/uDLLib) with the real library beside
// the host program: the window opens on the caller's connection with the
// market and month of the block; without the image library the load fails.
TEST_P(KW70RTFlow, TheCommonBindingOpensTheRealLibraryBesideTheHost)
{
    // Records boxes shown by this program's copy of the binding, apart from the fixture's recorder
    // of boxes shown by the library.
    vln::testing::RecordedBoxes own;  // boxes of the binding itself (this program's copy)
    {
        // With only KW70RT.so beside the host, the library cannot load, and the binding shows its
        // own "load library error!" box.
        BesideHost placed({QStringLiteral("KW70RT.so")});
        CallKW70RTModal(conn.constData(), block("EIPHA", "02", "20240315"));
        ASSERT_EQ(own.boxes.size(), 1u);
        EXPECT_EQ(own.boxes[0].text, QStringLiteral("load library error!"));
    }
    {
        BesideHost placed({QStringLiteral("KW70RT.so"), QStringLiteral("QELIMGS.so")});
        // With both libraries beside the host, two calls in a row each open the window with
        // vegetables fixed by EIPHA and '02', search the fixture's database and close. Each call
        // needs its own timer because the binding blocks in the window's loop.
        for (int call = 0; call < 2; ++call) {
            bool ran = false;
            QTimer timer;
            timer.setSingleShot(true);
            QObject::connect(&timer, &QTimer::timeout, [&] {
                QWidget* w = libraryWindow();
                ASSERT_NE(w, nullptr);
                ran = true;
                EXPECT_EQ(checkedMarket(*w), 2);
                search(*w);
                EXPECT_EQ(rows(child<QTableWidget>(*w, "ListView1")), QStringList{QStringLiteral("202403152001|1")});
                child<QToolButton>(*w, "btnClose")->click();
            });
            timer.start(0);
            CallKW70RTModal(conn.constData(), block("EIPHA", "02", "20240315"));
            EXPECT_TRUE(ran);
        }
    }
    // No further binding box and no library box may appear. After both copies are removed, nothing
    // stays mapped and no meta type of unloaded code is left.
    EXPECT_EQ(own.boxes.size(), 1u);
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_TRUE(mappedLibraries().isEmpty());
    EXPECT_EQ(vln::testing::metaTypesOfUnloadedCode(), "");
}

VLN_DB_TEST_SUITE(KW70RTFlow);
