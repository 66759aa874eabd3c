// Test support: a window's controls by object name, and typing into them.
#pragma once
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <gtest/gtest.h>

namespace vln::testing {

// The control of that name inside w (null without w or without the control).
template <class W = QWidget>
W* findNamed(QWidget* w, const char* name)
{
    return w ? w->findChild<W*>(QString::fromLatin1(name)) : nullptr;
}

// The same, for a control that the test needs: its absence fails the test.
template <class W = QWidget>
W* child(QWidget* w, const char* name)
{
    W* c = findNamed<W>(w, name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

template <class W = QWidget>
W* child(QWidget& w, const char* name)
{
    return child<W>(&w, name);
}

// Types text into a widget key by key, any script (QTest's typing knows ASCII
// only): key events that carry the text, through the application, so that the
// window's key handling sees them.
inline void typeText(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

} // namespace vln::testing
