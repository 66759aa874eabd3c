#include "platform/BusyWindow.h"

#include <QCoreApplication>
#include <QEvent>

namespace vln {

BusyWindow::BusyWindow(QWidget* window)
    : m_window(window ? window->window() : nullptr)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

BusyWindow::~BusyWindow()
{
    // Input that arrived while the command ran is still waiting: drop it now
    // (what is due on timers waits for the event loop).
    QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

void BusyWindow::processEvents()
{
    QCoreApplication::processEvents();
}

bool BusyWindow::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
        break;
    default:
        return false;
    }
    const auto* w = qobject_cast<QWidget*>(watched);
    return w && m_window && w->window() == m_window;
}

} // namespace vln
