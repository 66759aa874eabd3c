#include "platform/KeyPreview.h"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QWidget>

namespace vln {

KeyPreview::KeyPreview(QWidget* window, KeyHandler keys, EventHandler events)
    : QObject(window), m_window(window), m_keys(std::move(keys)), m_events(std::move(events))
{
    watch(window);
}

void KeyPreview::watch(QWidget* w)
{
    if (w != m_window && w->isWindow())
        return;
    w->installEventFilter(this);
    for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        watch(child);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = static_cast<QWidget*>(watched); // only widgets are watched
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child->isWidgetType())
            watch(static_cast<QWidget*>(child));
        break;
    case QEvent::FocusIn:
    case QEvent::ShortcutOverride:
        // Filters run last installed first: the control's own (a cell editor's
        // delegate, installed after the editor was added) must not see a key
        // before the window does. Installing again puts the preview in front.
        w->installEventFilter(this);
        break;
    default:
        break;
    }
    if (w->window() != m_window)
        return false;
    if (event->type() != QEvent::KeyPress)
        return m_events ? m_events(w, event) : false;
    if (m_delivering)
        return false;
    // A key goes to the focused control first and then to its parents:
    // previewed once, at the first of them.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != m_window)
        focus = m_window;
    if (w != focus)
        return false;
    return m_keys && m_keys(w, static_cast<QKeyEvent*>(event));
}

void KeyPreview::deliver(QWidget* control, const QKeyEvent& key)
{
    const bool was = m_delivering;
    m_delivering = true;
    QKeyEvent copy(key.type(), key.key(), key.modifiers(), key.text(), key.isAutoRepeat(), ushort(key.count()));
    QApplication::sendEvent(control, &copy);
    m_delivering = was;
}

bool isEnterKey(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

namespace {

class EnterAction : public QObject {
public:
    EnterAction(QWidget* control, std::function<void()> action) : QObject(control), m_action(std::move(action))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || !isEnterKey(static_cast<QKeyEvent*>(event)))
            return false;
        m_action();
        return true;
    }

private:
    std::function<void()> m_action;
};

} // namespace

void onEnterKey(QWidget* control, std::function<void()> action)
{
    new EnterAction(control, std::move(action));
}

} // namespace vln
