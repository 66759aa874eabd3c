// Lines up the visible command buttons (tool buttons) of a panel against the
// panel's right edge, keeping their left-to-right order and closing gaps.
#pragma once
#include <QList>
#include <QString>

class QWidget;

struct TCommandButtons {
    quint16 Left; // lower 16 bits of the left position when collected
    QString Name; // object name, to find the button again
};

void ArrangePanelButtons(QWidget* form, QWidget* panel);
// Quick sort of list[first..last] by Left, compared unsigned.
void SortCommandButtons(QList<TCommandButtons>& list, int first, int last);
