/*
 * Tests ArrangePanelButtons and SortCommandButtons. Each test builds small widget trees and checks
 * the resulting x positions, with the arithmetic spelled out below.
 */
#include "common/uStatusMessage.h"

#include <QPushButton>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
QToolButton* button(QWidget* panel, const char* name, int left, int width)
{
    auto* b = new QToolButton(panel);
    b->setObjectName(name);
    b->setGeometry(left, 5, width, 30);
    return b;
}
} // namespace

TEST(ArrangePanelButtons, PacksVisibleButtonsAgainstTheRightEdge)
{
    QWidget form;
    auto* panel = new QWidget(&form);
    panel->setGeometry(0, 0, 400, 40);
    auto* a = button(panel, "a", 10, 75);
    auto* b = button(panel, "b", 100, 75);
    auto* hidden = button(panel, "h", 200, 50);
    hidden->setVisible(false);
    auto* c = button(panel, "c", 300, 60);
    auto* other = new QPushButton(panel); // not a command button
    other->setGeometry(5, 5, 20, 20);
    auto* elsewhere = button(&form, "x", 50, 30); // other parent

    ArrangePanelButtons(&form, panel);
    // c is rightmost: 400 - 60 - 1 = 339; then b: 339 - 75 = 264; a: 264 - 75 = 189.
    EXPECT_EQ(c->x(), 339);
    EXPECT_EQ(b->x(), 264);
    EXPECT_EQ(a->x(), 189);
    // Hidden buttons, push buttons and tool buttons parented elsewhere keep their geometry.
    EXPECT_EQ(hidden->x(), 200);
    EXPECT_EQ(other->x(), 5);
    EXPECT_EQ(elsewhere->x(), 50);
    EXPECT_EQ(a->y(), 5);
}

TEST(ArrangePanelButtons, TakesEachButtonsOwnFlagWhileThePanelIsHidden)
{
    // A hidden panel, on a shown form and on one never shown: the buttons' own
    // flags decide.
    for (bool showForm : {true, false}) {
        QWidget form;
        auto* panel = new QWidget(&form);
        panel->setGeometry(0, 0, 400, 40);
        auto* a = button(panel, "a", 10, 75);
        auto* hidden = button(panel, "h", 200, 50);
        hidden->hide();
        auto* c = button(panel, "c", 300, 60);
        panel->hide();
        if (showForm)
            form.show();
        ArrangePanelButtons(&form, panel);
        EXPECT_EQ(c->x(), 339) << showForm;
        // The hidden h is skipped, so a packs directly against c: 339 - 75 = 264.
        EXPECT_EQ(a->x(), 264) << showForm;
        EXPECT_EQ(hidden->x(), 200) << showForm;
    }
}

TEST(ArrangePanelButtons, NegativeLeftCountsAsLargeAndEmptyPanelIsUntouched)
{
    QWidget form;
    auto* panel = new QWidget(&form);
    panel->setGeometry(0, 0, 300, 40);
    auto* neg = button(panel, "neg", -5, 50);
    auto* pos = button(panel, "pos", 100, 40);
    ArrangePanelButtons(&form, panel);
    // Left -5 is kept as 65531 in 16 bits and sorts after 100, so neg goes rightmost: 300 - 50 - 1
    // = 249, then pos: 249 - 40 = 209.
    EXPECT_EQ(neg->x(), 249);
    EXPECT_EQ(pos->x(), 209);

    QWidget form2;
    auto* empty = new QWidget(&form2);
    ArrangePanelButtons(&form2, empty); // nothing to do, nothing breaks
}

TEST(SortCommandButtons, SortsUnsigned)
{
    QList<TCommandButtons> l{{300, "c"}, {10, "a"}, {65531, "n"}, {100, "b"}, {10, "a2"}};
    SortCommandButtons(l, 0, int(l.size()) - 1);
    for (int i = 1; i < l.size(); ++i)
        EXPECT_LE(l[i - 1].Left, l[i].Left);
    // 65531 compares as unsigned, so it ends up last rather than first.
    EXPECT_EQ(l.last().Name, "n");
}
