/*
 * Sorts collected buttons by their 16-bit left position and moves them, from rightmost to
 * leftmost, so that they abut each other and the panel's right edge minus one pixel.
 */
#include "common/uStatusMessage.h"

#include <QToolButton>
#include <QWidget>
#include <utility>

void SortCommandButtons(QList<TCommandButtons>& list, int first, int last)
{
    // Hoare-style partition around the middle element's Left; quint16 makes every comparison
    // unsigned.
    const quint16 pivot = list[(first + last) / 2].Left;
    int i = first, j = last;
    do {
        // The scans stop on elements equal to the pivot, so equal Lefts are swapped and both
        // halves shrink.
        while (list[i].Left < pivot)
            ++i;
        while (pivot < list[j].Left)
            --j;
        if (i <= j) {
            std::swap(list[i], list[j]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (first < j)
        SortCommandButtons(list, first, j);
    if (i < last)
        SortCommandButtons(list, i, last);
}

void ArrangePanelButtons(QWidget* form, QWidget* panel)
{
    if (!form || !panel)
        return;
    QList<TCommandButtons> entries;
    const auto buttons = form->findChildren<QToolButton*>();
    // Each button's own visible flag: the panel may be hidden while it runs.
    for (QToolButton* b : buttons)
        if (b->parentWidget() == panel && !b->isHidden())
            entries.append({static_cast<quint16>(b->x() & 0xFFFF), b->objectName()});
    if (entries.isEmpty())
        return;
    SortCommandButtons(entries, 0, int(entries.size()) - 1);

    int nextRight = -1;
    bool first = true;
    for (int k = int(entries.size()) - 1; k >= 0; --k) {
        auto* b = form->findChild<QToolButton*>(entries[k].Name);
        // A button whose name matches no child, or an empty name, is skipped and leaves nextRight
        // unchanged.
        if (!b || entries[k].Name.isEmpty())
            continue;
        // The first placed button ends one pixel inside the panel's width; each later one ends
        // where the previous began, e.g. 339 then 339 - 75 = 264.
        const int left = first ? panel->width() - b->width() - 1 : nextRight - b->width();
        first = false;
        b->move(left, b->y());
        nextRight = left;
    }
}
