/*
 * Drives VLN008.so from the tests. Each call loads the library afresh by path and calls an entry,
 * while ModalScript plays scripted steps from timers inside the entry's modal loops. Afterwards it
 * expects metaTypesKeptFrom to report nothing for the entry's address. Steps are closures that
 * return true when done; waitFor, answerBox, expectBox, typeInto, key and act build them, and
 * chooseWorkbook chains them to pick a file. ProducerLibTest writes gp.ini, pointing at the
 * fixture's database, before each test and removes it after.
 */
#include "LibDriver.h"

#include "common/Base64.h"
#include "platform/Cp949.h"
#include "platform/DynLib.h"
#include "platform/HostPaths.h"
#include "platform/IniFile.h"
#include "platform/testing/LibraryMetaTypes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

OpenedUrls::OpenedUrls()
{
    // Every openUrl on a file URL comes to this object's open slot for as long as it lives.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open");
}

OpenedUrls::~OpenedUrls()
{
    // Unregistered here so the handler never points at a destroyed object.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

QString focusName()
{
    // The window's focus child: offscreen, a window is not always made active
    // again when a box over it closes.
    QWidget* m = QApplication::activeModalWidget();
    QWidget* f = m ? m->focusWidget() : QApplication::focusWidget();
    return f ? f->objectName() : QStringLiteral("<no focus>");
}

QWidget* activeModal()
{
    return QApplication::activeModalWidget();
}

void ModalScript::run(const std::function<void()>& call)
{
    // Each step runs from a zero-time timer of its own, so a step that opens a
    // modal window (a key that shows a box) blocks only itself: the next tick
    // finds it still inside and goes on with the following step, which answers
    // that window.
    constexpr int kMaxTurns = 20000; // a stuck script, not a time limit
    enum State { Pending, Running, Done };
    struct Shared {
        std::vector<State> state;
        bool alive = true;
        bool stuck = false;
    };
    // Shared through a pointer because queued single-shot steps can fire after run() has returned.
    // alive tells them to return without touching m_steps or this.
    auto sh = std::make_shared<Shared>();
    sh->state.assign(m_steps.size(), Pending);
    int turns = 0;
    QTimer timer;
    timer.setInterval(1);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // After 20000 ticks the script is declared stuck. Up to 20 modal windows are closed so
        // that blocked steps and the entry can return.
        if (++turns > kMaxTurns) {
            timer.stop();
            sh->stuck = true;
            ADD_FAILURE() << "script stuck at step " << m_next;
            for (int i = 0; i < 20 && activeModal(); ++i)
                activeModal()->close();
            return;
        }
        // Skips steps still Running, that is blocked in a modal window they opened. For example,
        // step 0 clicks a button that shows a box, and the next tick moves to step 1, which
        // answers the box.
        while (m_next < m_steps.size() && sh->state[m_next] == Running)
            ++m_next; // blocked in the window it opened
        if (m_next >= m_steps.size() || sh->state[m_next] != Pending)
            return;
        const size_t i = m_next;
        sh->state[i] = Running;
        // Each step runs from its own zero-time timer, so a step can block in a modal loop while
        // this timer keeps ticking.
        QTimer::singleShot(0, [this, sh, i] {
            if (!sh->alive)
                return;
            // Once the script is stuck, steps are no longer called and count as done.
            const bool done = !sh->stuck && m_steps[i]();
            if (!sh->alive)
                return;
            sh->state[i] = done || sh->stuck ? Done : Pending;
            // Advances only if no later tick has already moved past this step while it was
            // blocked.
            if (done && m_next == i)
                ++m_next;
        });
    });
    timer.start();
    // The entry blocks in its modal window; the timer drives the steps from inside that loop.
    call();
    timer.stop();
    // Any step still queued after this returns at once.
    sh->alive = false;
    EXPECT_TRUE(finished()) << "the entry returned at step " << m_next;
}

Step waitFor(const char* windowName)
{
    // Returns false until the named modal window is visible and has also become the active window.
    // Offscreen activation is asked for again on each turn.
    return [name = QString::fromLatin1(windowName)] {
        QWidget* m = activeModal();
        if (!m || m->objectName() != name || !m->isVisible())
            return false;
        if (QApplication::activeWindow() != m) {
            m->activateWindow();
            QApplication::setActiveWindow(m);
        }
        return QApplication::activeWindow() == m;
    };
}

Step answerBox(QString* caption, QString* text, QMessageBox::StandardButton button)
{
    return [=] {
        // Returns false while the active modal is not yet a visible message box, so the step is
        // retried on the next turn.
        auto* box = qobject_cast<QMessageBox*>(activeModal());
        if (!box || !box->isVisible())
            return false;
        if (caption)
            *caption = box->windowTitle();
        if (text)
            *text = box->text();
        QAbstractButton* b = box->button(button);
        // A box without that button records a failure and is closed. The step still counts as
        // done, so the script goes on.
        if (!b) {
            ADD_FAILURE() << "box without the button: " << box->text().toStdString();
            box->close();
            return true;
        }
        b->click();
        return true;
    };
}

Step expectBox(const QString& expected, QMessageBox::StandardButton button)
{
    return [=] {
        auto* box = qobject_cast<QMessageBox*>(activeModal());
        if (!box || !box->isVisible())
            return false;
        // The box is answered even when the text differs, so a mismatch does not leave the script
        // stuck.
        EXPECT_EQ(box->text(), expected);
        if (QAbstractButton* b = box->button(button))
            b->click();
        else {
            ADD_FAILURE() << "box without the button: " << box->text().toStdString();
            box->close();
        }
        return true;
    };
}

// Activates the control's window and focuses the control. It gives null, making the step wait,
// while the control is missing or hidden.
static QWidget* focusOn(const char* name)
{
    QWidget* w = child(name);
    if (!w || !w->isVisible())
        return nullptr;
    QWidget* win = w->window();
    win->activateWindow();
    QApplication::setActiveWindow(win);
    w->setFocus(Qt::OtherFocusReason);
    return w;
}

Step typeInto(const char* name, const QString& text)
{
    return [=] {
        QWidget* w = focusOn(name);
        if (!w)
            return false;
        // A line edit is cleared first, so the typed text replaces what it held.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
        typeText(w, text);
        return true;
    };
}

Step key(const char* name, Qt::Key k)
{
    return [=] {
        // Without a name, the key goes to whatever control has the focus.
        QWidget* w = name ? focusOn(name) : QApplication::focusWidget();
        if (!w)
            return false;
        QTest::keyClick(w, k);
        return true;
    };
}

Step act(std::function<void()> f)
{
    return [f] {
        f();
        return true;
    };
}

QString ProducerLibTest::libraryPath()
{
    return qEnvironmentVariable("VLN_BIN_DIR") + QStringLiteral("/VLN008.so");
}

void ProducerLibTest::SetUp()
{
    ProducerDbTest::SetUp();
    // Nothing is written when the database fixture skipped or failed fatally.
    if (IsSkipped() || HasFatalFailure())
        return;
    writeIni(connectionString());
}

void ProducerLibTest::TearDown()
{
    QFile::remove(vln::gpIniPath());
    ProducerDbTest::TearDown();
}

void ProducerLibTest::writeIni(const QString& cs)
{
    // The old file is removed first, so no keys from an earlier write remain.
    QFile::remove(vln::gpIniPath());
    vln::IniFile ini(vln::gpIniPath());
    // The connection string is stored as Base64 of its CP949 bytes.
    ASSERT_TRUE(ini.writeString(QStringLiteral("DBCONNECTION"), QStringLiteral("CONNSTRING"),
                                QString::fromLatin1(EncodeBase64(vln::toCp949String(cs)))));
    ASSERT_TRUE(ini.writeString(QString::fromUtf8("기본정보"), QStringLiteral("user_id"), QStringLiteral("T0001")));
}

QByteArray ProducerLibTest::callVbVLN008(const char* shipCd, const char* shipNm, std::vector<Step> steps)
{
    QByteArray answer;
    vln::DynLib lib(libraryPath());
    EXPECT_TRUE(lib.loaded()) << lib.error().toStdString();
    using Entry = const char* (*)(const char*, const char*);
    auto entry = lib.entry<Entry>("vbVLN008");
    EXPECT_NE(entry, nullptr);
    if (!entry)
        return answer;
    ModalScript(std::move(steps)).run([&] {
        // The returned text is copied while the library is still loaded, before lib goes out of
        // scope.
        if (const char* r = entry(shipCd, shipNm))
            answer = QByteArray(r);
    });
    EXPECT_EQ(vln::testing::metaTypesKeptFrom(reinterpret_cast<const void*>(entry)), "");
    return answer;
}

void ProducerLibTest::callShowModal(std::vector<Step> steps)
{
    vln::DynLib lib(libraryPath());
    EXPECT_TRUE(lib.loaded()) << lib.error().toStdString();
    auto entry = lib.entry<void (*)()>("show_modal");
    EXPECT_NE(entry, nullptr);
    if (!entry)
        return;
    ModalScript(std::move(steps)).run(entry);
    EXPECT_EQ(vln::testing::metaTypesKeptFrom(reinterpret_cast<const void*>(entry)), "");
}

std::vector<Step> chooseWorkbook(const QString& path)
{
    // Clicks btnBulk and waits for dlgBulkFile. It then fills the dialog's fileNameEdit when one
    // exists, selects the path and accepts the dialog.
    return {act([] { child<QPushButton>("btnBulk")->click(); }), waitFor("dlgBulkFile"), act([path] {
                auto* dlg = qobject_cast<QFileDialog*>(activeModal());
                if (auto* name = dlg->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(path);
                dlg->selectFile(path);
                QMetaObject::invokeMethod(dlg, "accept");
            })};
}
