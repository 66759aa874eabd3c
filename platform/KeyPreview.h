// The key preview of a window, as a desktop form with key preview on has it:
// the window sees each key before the control that has the focus (its
// function keys, Enter moving on like Tab, ...). Scoped to its window: it
// watches the window and every widget inside it, those added later too (a
// grid's cell editor), and nothing else of the application; windows of their
// own inside it (a dialog, a control's pop-up) are not its window.
#pragma once
#include <QObject>
#include <functional>

class QEvent;
class QKeyEvent;
class QWidget;

namespace vln {

class KeyPreview : public QObject {
public:
    // A key pressed in the window, once, before the control that has the focus
    // (the window itself when none of its controls has it). True swallows it.
    // May be empty: a preview of the other events only.
    using KeyHandler = std::function<bool(QWidget* control, QKeyEvent* key)>;
    // Any other event of the window or of a widget inside it, before that
    // widget sees it (focus, wheel, ...). True swallows it.
    using EventHandler = std::function<bool(QWidget* receiver, QEvent* event)>;

    // Starts watching at once; the preview is a child of the window. The owner
    // deletes it before its own members go when its handlers use them.
    KeyPreview(QWidget* window, KeyHandler keys, EventHandler events = {});

    // The control's own handling of a key the preview has taken: a copy of it
    // goes to the control (and on to its parents), unseen by the preview.
    void deliver(QWidget* control, const QKeyEvent& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* w);

    QWidget* m_window;
    KeyHandler m_keys;
    EventHandler m_events;
    bool m_delivering = false;
};

// Return or the keypad's Enter.
bool isEnterKey(const QKeyEvent* key);

// Enter pressed on the control runs the action in place of the control's own
// handling (a pick list's choice). The filter is a child of the control.
void onEnterKey(QWidget* control, std::function<void()> action);

} // namespace vln
