// One QApplication for the whole test program; widgets run offscreen; the
// toolkit's settings go to a configuration home of the program's own
// (ConfigHome.h).
//
// A modal dialog that no test answers would block its test program until the
// test runner's time limit: a watchdog cancels a dialog that stays modal for
// longer than a few seconds (as a clerk's Esc would) and fails the running
// test, so the rest of the program still runs.
#include "platform/testing/ConfigHome.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

constexpr int kModalLimitMs = 5000;

void watchModalDialogs(QApplication& app)
{
    auto* timer = new QTimer(&app);
    auto* since = new QElapsedTimer;
    auto* seen = new QPointer<QWidget>;
    QObject::connect(timer, &QTimer::timeout, [since, seen] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal != seen->data()) {
            *seen = modal;
            since->start();
            return;
        }
        if (since->elapsed() < kModalLimitMs)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            ADD_FAILURE() << "A modal dialog (" << dialog->metaObject()->className() << " \""
                          << dialog->windowTitle().toStdString() << "\") stayed unanswered; cancelled.";
            dialog->reject();
        }
        since->start();
    });
    timer->start(200);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto configHome = vln::testing::useOwnConfigHome();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    watchModalDialogs(app);
    return RUN_ALL_TESTS();
}
