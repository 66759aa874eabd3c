#include "platform/KeyPreview.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>
#include <memory>

namespace {

// Writes a name into the log when the watched widget gets a key.
class Recorder : public QObject {
public:
    Recorder(QString name, QStringList& log, QObject* parent) : QObject(parent), m_name(std::move(name)), m_log(log) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress)
            m_log << m_name;
        return false;
    }

private:
    QString m_name;
    QStringList& m_log;
};

// An edit that logs the keys it handles itself.
class Edit : public QLineEdit {
public:
    Edit(QString name, QStringList& log, QWidget* parent) : QLineEdit(parent), m_name(std::move(name)), m_log(log) {}

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        m_log << m_name + QStringLiteral(":") + QKeySequence(e->key()).toString();
        QLineEdit::keyPressEvent(e);
    }

private:
    QString m_name;
    QStringList& m_log;
};

struct Window {
    QStringList log;
    std::unique_ptr<QWidget> window{new QWidget};
    QWidget* inner = new QWidget(window.get());
    Edit* first = new Edit(QStringLiteral("first"), log, window.get());
    Edit* nested = new Edit(QStringLiteral("nested"), log, inner);
    vln::KeyPreview* preview = nullptr;
    bool swallowF5 = true;

    Window()
    {
        auto* lay = new QVBoxLayout(window.get());
        lay->addWidget(first);
        lay->addWidget(inner);
        new QVBoxLayout(inner);
        inner->layout()->addWidget(nested);
        first->installEventFilter(new Recorder(QStringLiteral("first's own filter"), log, window.get()));
        preview = new vln::KeyPreview(window.get(), [this](QWidget* w, QKeyEvent* k) {
            log << QStringLiteral("preview ") + w->objectName() + QStringLiteral(":") + QKeySequence(k->key()).toString();
            return swallowF5 && k->key() == Qt::Key_F5;
        });
        first->setObjectName(QStringLiteral("first"));
        nested->setObjectName(QStringLiteral("nested"));
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
};

} // namespace

TEST(KeyPreview, SeesEachKeyOnceBeforeTheFocusedControl)
{
    Window w;
    w.first->setFocus();
    QTest::keyClick(w.first, Qt::Key_A);
    w.nested->setFocus();
    QTest::keyClick(w.nested, Qt::Key_B);
    EXPECT_EQ(w.log, (QStringList{"preview first:A", "first's own filter", "first:A", "preview nested:B", "nested:B"}));
    EXPECT_EQ(w.first->text(), QStringLiteral("a"));
}

TEST(KeyPreview, ASwallowedKeyReachesTheControlOnlyWhenDelivered)
{
    Window w;
    w.first->setFocus();
    QTest::keyClick(w.first, Qt::Key_F5);
    EXPECT_EQ(w.log, (QStringList{"preview first:F5"}));
    w.log.clear();
    w.preview->deliver(w.first, QKeyEvent(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier));
    EXPECT_EQ(w.log, (QStringList{"first's own filter", "first:F5"})) << "delivered past the preview";
}

TEST(KeyPreview, WatchesWidgetsAddedLaterAheadOfTheirOwnFilters)
{
    Window w;
    // A control made while the window is open (as a grid makes its cell
    // editor), inside a container made later too, whose own filter is
    // installed after it was added.
    auto* box = new QWidget(w.window.get());
    auto* editor = new Edit(QStringLiteral("editor"), w.log, box);
    editor->setObjectName(QStringLiteral("editor"));
    editor->installEventFilter(new Recorder(QStringLiteral("editor's own filter"), w.log, editor));
    box->show();
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_C);
    EXPECT_EQ(w.log, (QStringList{"preview editor:C", "editor's own filter", "editor:C"}));
}

TEST(KeyPreview, NoEventOfAnotherWindow)
{
    Window w;
    int others = 0;
    auto* counting = new vln::KeyPreview(
        w.window.get(), [](QWidget*, QKeyEvent*) { return false; },
        [&](QWidget* r, QEvent*) {
            if (r->window() != w.window.get())
                ++others;
            return false;
        });
    // A dialog that belongs to the window, and a window of its own.
    QDialog dialog(w.window.get());
    auto* inDialog = new Edit(QStringLiteral("dialog"), w.log, &dialog);
    QWidget other;
    auto* inOther = new Edit(QStringLiteral("other"), w.log, &other);
    for (QWidget* top : {static_cast<QWidget*>(&dialog), &other}) {
        top->show();
        top->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(top));
        Edit* e = top == &dialog ? inDialog : inOther;
        e->setFocus();
        QTest::keyClick(e, Qt::Key_F5);
    }
    EXPECT_EQ(w.log, (QStringList{"dialog:F5", "other:F5"}));
    EXPECT_EQ(others, 0);
    delete counting;
}

TEST(KeyPreview, OtherEventsGoToTheEventHandler)
{
    Window w;
    QStringList focus;
    auto* p = new vln::KeyPreview(
        w.window.get(), [](QWidget*, QKeyEvent*) { return false; },
        [&](QWidget* r, QEvent* e) {
            if (e->type() == QEvent::FocusIn)
                focus << r->objectName();
            return false;
        });
    w.nested->setFocus();
    w.first->setFocus();
    EXPECT_EQ(focus, (QStringList{"nested", "first"}));
    delete p;
}

TEST(KeyPreview, EnterOnAControlRunsItsActionInsteadOfTheControl)
{
    QStringList log;
    QWidget window;
    auto* e = new Edit(QStringLiteral("edit"), log, &window);
    int picks = 0;
    vln::onEnterKey(e, [&] { ++picks; });
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_A)})
        QTest::keyClick(e, Qt::Key(key));
    EXPECT_EQ(picks, 2);
    EXPECT_EQ(log, QStringList{"edit:A"});
}
