// A window busy with a command (a search, a save, an import): while it runs,
// the clerk's clicks and keys on that window are dropped, not queued, so that
// nothing typed or clicked meanwhile starts a second command, during this one
// (when it lets the event loop paint its progress) or right after it. Other
// windows, the command's own message boxes among them, are not affected.
#pragma once
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace vln {

class BusyWindow : public QObject {
public:
    explicit BusyWindow(QWidget* window);
    // Drops what came in for the window meanwhile, then lets input through.
    ~BusyWindow() override;
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;

    // Lets the event loop run (painting, progress); input for the window is dropped.
    void processEvents();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
};

} // namespace vln
