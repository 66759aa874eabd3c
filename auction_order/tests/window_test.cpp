// The auction-order window, linked in and shown offscreen on both backends,
// driven by keys: captions, the search, the moves, the keys and their enabling
// rules, apply and reset with their exact texts, and a failing save.
#include "OrderTestSupport.h"

#include "auction_order/OrderGridModel.h"
#include "auction_order/uVLN550.h"
#include "auction_order/udmVLN550.h"
#include "common/DbSettings.h"
#include "common/GpLib.h"
#include "db/DbError.h"
#include "db/testing/DbTest.h"
#include "platform/testing/QueuedInput.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace ordertest;

namespace {

// Fifty dashes, the rule that the failure box puts between its heading and the error text;
// FailedSaveIsShownAndLeavesNothingBehind expects the box text to start with the heading, "\r",
// this rule and another "\r".
const QString kDashes(50, QLatin1Char('-'));

// Sends a key the way the keyboard does: to the focused control.
void press(QWidget* window, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // When no control of this window has the focus, for example while another window is active,
    // the key goes to the window itself, so the window's key preview still sees it.
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target && target->window() == window ? target : window, Qt::Key(key), mods);
}

// Each test opens its own window over a data module made by makeDm, drives it with keys and
// clicks, and reads the recorded message boxes and the stored orders. The tests are parameterised,
// so each one runs once per database backend.
class OrderWindow : public OrderDbTest {
protected:
    void TearDown() override
    {
        // The window holds a reference to the data module, so the window is destroyed first, and
        // both go before the base fixture tears the database down.
        form.reset();
        dm.reset();
        OrderDbTest::TearDown();
    }
    void open(quint16 placeNo = 1, const QString& sector = QStringLiteral("07"), const QString& date = kDay)
    {
        // The old window refers to the old data module, which is destroyed when dm is reassigned,
        // so the window must be gone before makeDm replaces the module.
        form.reset();
        dm = makeDm(placeNo, sector, date);
        form = std::make_unique<TfrmOrder>(*dm);
        form->show();
        // key() sends to the focused control of this window, so the window must be active before
        // any key is pressed.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    // Exactly one box so far, of the window, with this text and icon.
    void expectOneBox(const QString& text, vln::MsgIcon icon)
    {
        // On a failure the message shows every recorded box text, joined with '|', so an
        // unexpected extra box can be seen.
        ASSERT_EQ(boxes.boxes.size(), 1u) << boxes.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(boxes.boxes[0].text, text);
        EXPECT_EQ(boxes.boxes[0].icon, icon);
        EXPECT_EQ(boxes.boxes[0].caption, u("경매순서조정"));
    }
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier) { press(form.get(), k, mods); }
    // The lists as "sheet:order" (left) and "sheet:order/previous" (right).
    QStringList left() const
    {
        QStringList l;
        for (const TOrderRow& r : form->lists().left())
            l << QStringLiteral("%1:%2").arg(r.SheetNo.right(4)).arg(r.Order);
        return l;
    }
    QStringList right() const
    {
        QStringList l;
        for (const TOrderRow& r : form->lists().right())
            l << QStringLiteral("%1:%2/%3").arg(r.SheetNo.right(4)).arg(r.Order).arg(r.PrevOrder);
        return l;
    }
    // Selects the rows of a grid, the first of them current.
    static void select(QTableView* grid, std::initializer_list<int> rows)
    {
        QItemSelectionModel* sm = grid->selectionModel();
        sm->clearSelection();
        bool first = true;
        for (int r : rows) {
            const QModelIndex i = grid->model()->index(r, 0);
            // The first listed row becomes current and the selection is cleared to it; later rows
            // are only added. With {2, 0, 1}, row 2 is current and rows 0 to 2 are selected.
            if (first)
                sm->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            else
                sm->select(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
            first = false;
        }
    }
    // A double-click on a row, as the mouse gives it (a click first).
    static void doubleClick(QTableView* grid, int row)
    {
        // The click lands on the centre of the row's first cell, which is a shown column in both
        // grids.
        const QPoint at = grid->visualRect(grid->model()->index(row, 0)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    }
    static void setCurrent(QTableView* grid, int row)
    {
        // On the right grid this fires currentRowChanged, which rewrites the status bar hint
        // through grdMlistOrderedRowEnter.
        grid->selectionModel()->setCurrentIndex(grid->model()->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    bool movesEnabled(bool toRight, bool toLeft) const
    {
        // True only when both right-move buttons match toRight and both left-move buttons match
        // toLeft, the pairs that EnableMoveRight and EnableMoveLeft set.
        return form->cmdToRightAll->isEnabled() == toRight && form->cmdToRightSlts->isEnabled() == toRight
            && form->cmdToLeftSlts->isEnabled() == toLeft && form->cmdToLeftAll->isEnabled() == toLeft;
    }
    void searchAll()
    {
        key(Qt::Key_F2);
        // With the default criteria (place 1, sector "07", kDay) the search finds six sheets. A
        // failed ASSERT here ends only this helper, not the calling test.
        ASSERT_EQ(form->lists().left().size(), 6u);
    }

    std::unique_ptr<TdmVLN550> dm;
    std::unique_ptr<TfrmOrder> form;
};

TEST_P(OrderWindow, CaptionsHintsTitlesAndPresetCriteria)
{
    // showEvent copies these into the criteria: place 2 selects item index 1, and the masked date
    // field shows "2024/01/05".
    open(2, QStringLiteral("11"), QStringLiteral("20240105"));
    EXPECT_EQ(form->windowTitle(), u("경매순서조정"));
    EXPECT_EQ(form->pnlT->text(), u("경매순서조정"));
    EXPECT_EQ(form->pnlT->height(), 60);
    EXPECT_EQ(form->Panel1->height(), 41);
    EXPECT_EQ(form->Panel2->width(), 45);
    EXPECT_EQ(form->cbxItem->count(), 2);
    EXPECT_EQ(form->cbxItem->itemText(0), u("과일"));
    EXPECT_EQ(form->cbxItem->itemText(1), u("채소"));
    QStringList labels;
    for (QLabel* l : form->Panel1->findChildren<QLabel*>())
        labels << l->text();
    EXPECT_EQ(labels, (QStringList{u("품목"), u("섹터"), u("경매일자")}));
    EXPECT_EQ(form->cmdSearch->text(), u("조회(F2)"));
    EXPECT_EQ(form->cmdSave->text(), u("적용(F3)"));
    EXPECT_EQ(form->cmdInit->text(), u("초기화"));
    EXPECT_EQ(form->cmdClose->text(), u("닫기(Esc)"));
    // Each caption and tooltip is joined with '|' so a single comparison checks both.
    const std::pair<QToolButton*, const char*> buttons[] = {
        {form->cmdToRightAll, "(F5)|오른쪽으로 전체 이동"},
        {form->cmdToRightSlts, "(F6)|선택된 자료 오른쪽으로 이동"},
        {form->cmdToLeftSlts, "(F7)|선택된 자료 왼쪽으로 이동"},
        {form->cmdToLeftAll, "(F8)|왼쪽으로 전체 이동"},
        {form->cmdUp, "Ctrl+↑|선택된 자료 위로 이동"},
        {form->cmdDown, "Ctrl+↓|선택된 자료 아래로 이동"},
    };
    for (const auto& [b, text] : buttons) {
        EXPECT_EQ(b->text() + QLatin1Char('|') + b->toolTip(), u(text));
        EXPECT_FALSE(b->isEnabled()) << text;
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
        // A picture for the direction, and the caption whole under it.
        EXPECT_FALSE(b->icon().isNull()) << text;
        // The buttons are fixed at 41 pixels, so the caption may be at most 37 pixels wide.
        EXPECT_LE(b->fontMetrics().horizontalAdvance(b->text()), b->width() - 4) << text;
    }
    auto titles = [](QTableView* g) {
        QStringList t;
        for (int c = 0; c < g->model()->columnCount(); ++c)
            t << g->model()->headerData(c, Qt::Horizontal).toString() + (g->isColumnHidden(c) ? "(hidden)" : "");
        return t;
    };
    EXPECT_EQ(titles(form->grdMlist), (QStringList{u("원장번호"), u("출하처"), u("조정 전 순서")}));
    EXPECT_EQ(titles(form->grdMlistOrdered),
              (QStringList{u("원장번호"), u("출하처"), u("조정 후 순서"), u("이전경매순서(hidden)")}));
    EXPECT_EQ(form->grdMlist->columnWidth(0), 115);
    EXPECT_EQ(form->grdMlist->columnWidth(1), 135);
    EXPECT_EQ(form->grdMlist->columnWidth(2), 90);
    EXPECT_EQ(form->grdMlist->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(form->grdMlist->selectionMode(), QAbstractItemView::ExtendedSelection);
    // Empty lists show their placeholder row.
    EXPECT_EQ(form->grdMlist->model()->rowCount(), 1);
    EXPECT_EQ(form->grdMlistOrdered->model()->rowCount(), 1);
    EXPECT_EQ(form->grdMlist->model()->index(0, 0).data().toString(), QString());
    // Status bar: "메시지", the message, the version of VLN550 beside the program
    // (none beside this test program).
    EXPECT_EQ(form->statusText(0), u("메시지"));
    EXPECT_EQ(form->statusText(1), QString());
    // Both sides read the same file beside the host folder, so they agree whether or not the file
    // is there.
    EXPECT_EQ(form->statusText(2), QStringLiteral("Ver ") + GetFileVersionText(HostFolder() + "VLN550.so"));
    // The call's criteria; the focus on the search button.
    EXPECT_EQ(form->cbxItem->currentIndex(), 1);
    EXPECT_EQ(form->edtSect->text(), QStringLiteral("11"));
    EXPECT_EQ(form->edtPmdate->text(), QStringLiteral("2024/01/05"));
    // showEvent sets the height to the screen height minus 50 and keeps the width.
    EXPECT_EQ(form->height(), form->screen()->geometry().height() - 50);
    EXPECT_EQ(QApplication::focusWidget(), form->cmdSearch);
    EXPECT_TRUE(boxes.boxes.empty()); // nothing is read before the search
}

TEST_P(OrderWindow, SearchListsTheSectorAndTypedSectorsGetTwoDigits)
{
    // A one-digit sector is left as typed until the search runs.
    open(1, QStringLiteral("7"));
    EXPECT_EQ(form->edtSect->text(), QStringLiteral("7"));
    key(Qt::Key_F2);
    EXPECT_EQ(form->edtSect->text(), QStringLiteral("07"));
    EXPECT_EQ(dm->SectorCode, QStringLiteral("07"));
    // The left list keeps the order from before adjustment. The two sheets with order 1 (1001 and
    // 1003) come before 1002 with order 2.
    EXPECT_EQ(left(), (QStringList{"1001:1", "1003:1", "1002:2", "1005:5", "1010:10", "3001:1001"}));
    EXPECT_EQ(form->grdMlist->model()->index(0, 1).data().toString(), u("김영수"));
    EXPECT_TRUE(right().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), form->grdMlist);
    EXPECT_EQ(form->grdMlist->currentIndex().row(), 0);
    EXPECT_TRUE(movesEnabled(true, false));
    EXPECT_TRUE(boxes.boxes.empty());

    // The market comes from the item list.
    form->cbxItem->setCurrentIndex(1);
    EXPECT_TRUE(left().isEmpty()); // any change of the criteria empties the lists
    EXPECT_TRUE(movesEnabled(false, false));
    key(Qt::Key_F2);
    EXPECT_EQ(left(), QStringList{"2001:1"});
    // Item index 1 gives place number 2.
    EXPECT_EQ(dm->PlaceNo, 2);
    EXPECT_EQ(dm->PlaceCode, QStringLiteral("2"));
}

TEST_P(OrderWindow, EmptySectorBecomes00AndFindsNothing)
{
    // An empty sector is padded to "00", and no sheet has that sector.
    open(1, QString());
    key(Qt::Key_F2);
    EXPECT_EQ(form->edtSect->text(), QStringLiteral("00"));
    expectOneBox(u("해당 자료가 없습니다."), vln::MsgIcon::Warning);
    EXPECT_TRUE(movesEnabled(false, false));
    EXPECT_EQ(form->grdMlist->model()->rowCount(), 1);
}

TEST_P(OrderWindow, DateThatIsNoDateIsRefusedWithoutQuery)
{
    // A day that does not exist, seven digits, an empty field, letters and month 13 are each
    // refused.
    for (const char* date : {"20240231", "2024010", "", "abcdefgh", "20241301"}) {
        open(1, QStringLiteral("07"), QString::fromLatin1(date));
        // Each iteration opens a new window, and the boxes are cleared so that expectOneBox sees
        // only this search's box.
        boxes.boxes.clear();
        key(Qt::Key_F2);
        expectOneBox(u("날짜를 확인하시오."), vln::MsgIcon::Error);
        EXPECT_EQ(QApplication::focusWidget(), form->edtPmdate);
        EXPECT_FALSE(dm->IsConnected()) << date; // no query was made
        EXPECT_TRUE(left().isEmpty());
    }
    // Typed over: the digits of the masked field.
    form->edtPmdate->selectAll();
    QTest::keyClicks(form->edtPmdate, QStringLiteral("20240105"));
    EXPECT_EQ(form->edtPmdate->text(), QStringLiteral("2024/01/05"));
    key(Qt::Key_F2);
    EXPECT_EQ(left().size(), 6);
}

TEST_P(OrderWindow, EnterWalksTheCriteriaAndArrowsSwitchLists)
{
    open();
    form->cbxItem->setFocus();
    key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form->edtSect);
    key(Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form->edtPmdate);
    key(Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), form->cmdSearch);
    // The key map passes Enter on the search button through, so the button handles the key itself
    // and runs the search.
    key(Qt::Key_Return); // the focused search button
    EXPECT_EQ(left().size(), 6);
    EXPECT_EQ(QApplication::focusWidget(), form->grdMlist);
    // F6 moves the current left row to the right, so the right list has a row and moving left
    // becomes possible.
    key(Qt::Key_F6);
    key(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), form->grdMlistOrdered);
    // On focus-in, grdMlistOrderedEnter gives Up and Down the enabled state of the move-left
    // button.
    EXPECT_TRUE(form->cmdUp->isEnabled()); // entering the right list: as moving left
    EXPECT_TRUE(form->cmdDown->isEnabled());
    key(Qt::Key_Left);
    EXPECT_EQ(QApplication::focusWidget(), form->grdMlist);
    EXPECT_FALSE(form->cmdUp->isEnabled());
    EXPECT_FALSE(form->cmdDown->isEnabled());
}

// Enter in a list moves to the next cell: along the row's shown columns, then
// to the next row (its row selected); the last cell stays.
TEST_P(OrderWindow, EnterInTheListsMovesToTheNextCell)
{
    open();
    searchAll();
    auto cell = [](QTableView* g) {
        const QModelIndex i = g->currentIndex();
        const QModelIndexList rows = g->selectionModel()->selectedRows();
        return QStringLiteral("%1,%2 sel %3").arg(i.row()).arg(i.column()).arg(rows.size() == 1 ? rows[0].row() : -1);
    };
    ASSERT_EQ(QApplication::focusWidget(), form->grdMlist);
    QStringList walk{cell(form->grdMlist)};
    for (int i = 0; i < 4; ++i) {
        // Return and the keypad Enter alternate, showing that both keys act the same.
        key(i % 2 ? Qt::Key_Enter : Qt::Key_Return);
        walk << cell(form->grdMlist);
    }
    // Trace: (0,0) to (0,1) to (0,2); the third column is the last, so the next step is (1,0),
    // which selects row 1.
    EXPECT_EQ(walk, (QStringList{"0,0 sel 0", "0,1 sel 0", "0,2 sel 0", "1,0 sel 1", "1,1 sel 1"}));
    EXPECT_EQ(QApplication::focusWidget(), form->grdMlist);

    key(Qt::Key_F5); // all to the right list, whose fourth column is hidden
    // In the right list, column 3 is hidden, so from column 2 the walk goes to the next row. Row 5
    // is the last row, so at (5,2) Enter leaves the current cell where it is.
    setCurrent(form->grdMlistOrdered, 4);
    form->grdMlistOrdered->setFocus();
    walk = QStringList{cell(form->grdMlistOrdered)};
    for (int i = 0; i < 6; ++i) {
        key(Qt::Key_Return);
        walk << cell(form->grdMlistOrdered);
    }
    EXPECT_EQ(walk, (QStringList{"4,0 sel 4", "4,1 sel 4", "4,2 sel 4", "5,0 sel 5", "5,1 sel 5", "5,2 sel 5", "5,2 sel 5"}));
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_P(OrderWindow, FunctionKeysActOnlyWhileTheirButtonsAreEnabled)
{
    open();
    // Before a search: F5 to F8 do nothing, F3 applies (the placeholder row).
    for (int k : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8})
        key(k);
    EXPECT_TRUE(left().isEmpty());
    EXPECT_TRUE(right().isEmpty());
    EXPECT_TRUE(boxes.boxes.empty());
    // Before a search the left list is empty, so the rule that the left list must be empty does
    // not refuse the save.
    key(Qt::Key_F3);
    EXPECT_EQ(boxes.texts(), QStringList{u("적용하였습니다.")});
    boxes.boxes.clear();

    searchAll();
    key(Qt::Key_F7); // nothing on the right yet
    key(Qt::Key_F8);
    EXPECT_EQ(left().size(), 6);
    // F3 with sheets left on the left: the refusal, nothing written.
    const auto before = storedOrders(db());
    key(Qt::Key_F3);
    expectOneBox(u("조정되지 않은 내역이 존재합니다.\r좌측 내역엔 자료가 없어야 합니다."), vln::MsgIcon::Warning);
    EXPECT_EQ(QApplication::focusWidget(), form->grdMlist);
    EXPECT_EQ(storedOrders(db()), before);

    key(Qt::Key_F5);
    EXPECT_TRUE(left().isEmpty());
    EXPECT_EQ(right().size(), 6);
    EXPECT_TRUE(movesEnabled(false, true));
    EXPECT_EQ(QApplication::focusWidget(), form->grdMlistOrdered);
    // The key map eats F5 to F8 even while their buttons are disabled, and they do nothing then.
    key(Qt::Key_F5); // disabled now
    key(Qt::Key_F6);
    EXPECT_EQ(right().size(), 6);
    key(Qt::Key_F8);
    EXPECT_EQ(left().size(), 6);
    EXPECT_TRUE(movesEnabled(true, false));
    EXPECT_EQ(QApplication::focusWidget(), form->grdMlist);
}

TEST_P(OrderWindow, SelectedRowsGoRightAfterTheCurrentRightRowAndComeBackSorted)
{
    open();
    searchAll(); // 1001 1003 1002 1005 1010 3001
    select(form->grdMlist, {0, 1});
    key(Qt::Key_F6);
    // Both rows go after the current right row, which is none yet, and are renumbered 1 and 2.
    // Each keeps the order it had before adjustment (1 and 1) as its previous order.
    EXPECT_EQ(right(), (QStringList{"1001:1/1", "1003:2/1"}));
    EXPECT_EQ(form->statusText(1), u("오른쪽 선택된 원장번호(") + sheetNo(1) + u(") 다음으로 추가 됩니다."));
    // Three selected left rows while the second right row is current: rows 3 to 5.
    setCurrent(form->grdMlistOrdered, 1);
    EXPECT_EQ(form->statusText(1), u("오른쪽 선택된 원장번호(") + sheetNo(3) + u(") 다음으로 추가 됩니다."));
    form->grdMlist->setFocus();
    // After the first move the left list holds 1002, 1005, 1010 and 3001, so rows 0 to 2 are
    // selected with row 2 current. They are inserted after right row 1 in their left order.
    select(form->grdMlist, {2, 0, 1}); // 1002 1005 1010, in their left order
    key(Qt::Key_F6);
    EXPECT_EQ(right(), (QStringList{"1001:1/1", "1003:2/1", "1002:3/2", "1005:4/5", "1010:5/10"}));
    EXPECT_EQ(left(), QStringList{"3001:1001"});
    EXPECT_TRUE(movesEnabled(true, true));

    // Double-click moves the current row as well.
    setCurrent(form->grdMlistOrdered, 0);
    // With right row 0 current, 3001 is inserted as the second row and every row after it is
    // renumbered.
    doubleClick(form->grdMlist, 0);
    EXPECT_EQ(right(), (QStringList{"1001:1/1", "3001:2/1001", "1003:3/1", "1002:4/2", "1005:5/5", "1010:6/10"}));
    EXPECT_TRUE(left().isEmpty());
    EXPECT_EQ(form->grdMlist->model()->rowCount(), 1); // the placeholder
    EXPECT_EQ(form->statusText(1), QString());         // no left rows: no hint
    EXPECT_TRUE(movesEnabled(false, true));

    // Back to the left: sorted by the order before adjustment.
    select(form->grdMlistOrdered, {1, 2});
    key(Qt::Key_F7);
    EXPECT_EQ(left(), (QStringList{"1003:1", "3001:1001"}));
    EXPECT_EQ(right(), (QStringList{"1001:1/1", "1002:2/2", "1005:3/5", "1010:4/10"}));
    // Right row 3 is now 1010; with previous order 10 it goes between 1003 and 3001.
    doubleClick(form->grdMlistOrdered, 3);
    EXPECT_EQ(left(), (QStringList{"1003:1", "1010:10", "3001:1001"}));
    key(Qt::Key_F8);
    EXPECT_EQ(left(), (QStringList{"1001:1", "1003:1", "1002:2", "1005:5", "1010:10", "3001:1001"}));
    EXPECT_TRUE(movesEnabled(true, false));
}

TEST_P(OrderWindow, CtrlUpAndDownMoveTheCurrentRightRow)
{
    open();
    searchAll();
    key(Qt::Key_F5);
    ASSERT_EQ(QApplication::focusWidget(), form->grdMlistOrdered);
    ASSERT_TRUE(form->cmdUp->isEnabled());
    setCurrent(form->grdMlistOrdered, 0);
    // Ctrl with Up reaches cmdUp through the key map only while the right grid has the focus and
    // the button is enabled.
    key(Qt::Key_Up, Qt::ControlModifier); // top row: nothing
    EXPECT_EQ(right().first(), "1001:1/1");
    key(Qt::Key_Down, Qt::ControlModifier);
    key(Qt::Key_Down, Qt::ControlModifier);
    // Trace: 1001 starts at row 0 and moves down twice to row 2. Orders are renumbered by
    // position, and each row keeps its previous order.
    EXPECT_EQ(right(), (QStringList{"1003:1/1", "1002:2/2", "1001:3/1", "1005:4/5", "1010:5/10", "3001:6/1001"}));
    EXPECT_EQ(form->grdMlistOrdered->currentIndex().row(), 2);
    key(Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(right()[1], "1001:2/1");
    setCurrent(form->grdMlistOrdered, 5);
    key(Qt::Key_Down, Qt::ControlModifier); // bottom row: nothing
    EXPECT_EQ(right().last(), "3001:6/1001");
    EXPECT_EQ(form->grdMlistOrdered->currentIndex().row(), 5);
    // The buttons do the same.
    form->cmdUp->click();
    // From row 5, cmdUp moves 3001 to row 4, so its order becomes 5.
    EXPECT_EQ(right()[4], "3001:5/1001");
}

TEST_P(OrderWindow, ApplyWritesChangedPositionsAndAfterAnotherDeskTheWholeList)
{
    open();
    searchAll();
    key(Qt::Key_F5);
    setCurrent(form->grdMlistOrdered, 1);
    // Row 1 (1003) goes down one place, so 1001 and 1002 stay at positions 1 and 2, equal to their
    // previous orders.
    key(Qt::Key_Down, Qt::ControlModifier); // 1001 1002 1003 ...
    const auto before = storedOrders(db());
    key(Qt::Key_F3);
    expectOneBox(u("적용하였습니다."), vln::MsgIcon::Information);
    auto expected = before;
    expected[sheetNo(3)] = 3;    // was 1
    expected[sheetNo(5)] = 4;    // was 5
    expected[sheetNo(10)] = 5;   // was 10
    expected[sheetNo(1, '3')] = 6;
    // Only rows whose position differs from their previous order are written: 1003, 1005, 1010 and
    // the sheet given by sheetNo(1, '3').
    EXPECT_EQ(storedOrders(db()), expected); // 1001 and 1002 kept their arrival positions
    EXPECT_EQ(form->initTag(), 0);
    // The positions are the previous orders now.
    EXPECT_EQ(right(), (QStringList{"1001:1/1", "1002:2/2", "1003:3/3", "1005:4/4", "1010:5/5", "3001:6/6"}));
    // Another desk stores an order meanwhile: the next apply stores this list whole.
    vln::db::Database other;
    openSecond(other);
    // The second connection overwrites every stored order with 77.
    other.exec(QStringLiteral("UPDATE SBBSHEET SET ACTN_ODR = 77"));
    setCurrent(form->grdMlistOrdered, 5);
    // 3001 moves up to 5 and 1010 down to 6. After the apply, 1001 and 1003 hold 1 and 3 instead
    // of 77 even though their positions did not change, which shows the whole list was written.
    key(Qt::Key_Up, Qt::ControlModifier);
    key(Qt::Key_F3);
    const auto after = storedOrders(db());
    EXPECT_EQ(after[sheetNo(1)], QVariant(1));
    EXPECT_EQ(after[sheetNo(3)], QVariant(3));
    EXPECT_EQ(after[sheetNo(1, '3')], QVariant(5));
    EXPECT_EQ(after[sheetNo(10)], QVariant(6));
    EXPECT_EQ(after[sheetNo(4)], QVariant(77)); // not in the list
    other.close();
}

TEST_P(OrderWindow, ResetAsksThenWritesNullForAllAndReloads)
{
    open();
    searchAll();
    key(Qt::Key_F5);
    key(Qt::Key_Down, Qt::ControlModifier);
    key(Qt::Key_F3);
    ASSERT_EQ(boxes.texts(), QStringList{u("적용하였습니다.")});
    boxes.boxes.clear();

    const QString question = u("순서가 조정된 내역을 입하순번으로 초기화 하시겠습니까?\r\n\r\n"
                               "아직 적용되기 전 상태라면 `아니오` 또는 `NO`를 클릭하시고,\r\n\r\n"
                               "다시 조회 하십시오.");
    // The first answer is No: the question is shown and nothing is written.
    boxes.answers = {vln::MsgNo};
    const auto applied = storedOrders(db());
    form->cmdInit->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, question);
    EXPECT_EQ(boxes.boxes[0].icon, vln::MsgIcon::Question);
    EXPECT_EQ(boxes.boxes[0].buttons, vln::MsgYes | vln::MsgNo);
    EXPECT_EQ(boxes.boxes[0].defaultButton, int(vln::MsgNo));
    EXPECT_EQ(boxes.boxes[0].caption, u("경매순서조정"));
    EXPECT_EQ(storedOrders(db()), applied);

    boxes.boxes.clear();
    boxes.answers = {vln::MsgYes};
    form->cmdInit->click();
    EXPECT_EQ(boxes.texts(), (QStringList{question, u("적용하였습니다.")}));
    EXPECT_EQ(form->initTag(), 1);
    // After Yes, each of the six sheets has a null stored order.
    for (const QString& s : {sheetNo(1), sheetNo(2), sheetNo(3), sheetNo(5), sheetNo(10), sheetNo(1, '3')})
        EXPECT_TRUE(storedOrders(db())[s].isNull()) << s.toStdString();
    // Reloaded in arrival order.
    EXPECT_EQ(left(), (QStringList{"1001:1", "1002:2", "1003:3", "1005:5", "1010:10", "3001:1001"}));
    EXPECT_TRUE(right().isEmpty());
}

TEST_P(OrderWindow, ResetWithSheetsOnTheLeftIsRefused)
{
    open();
    searchAll();
    const auto before = storedOrders(db());
    boxes.answers = {vln::MsgYes};
    form->cmdInit->click();
    // The first box is the question, answered Yes; the second is the refusal, because the left
    // list still holds the search result.
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text, u("조정되지 않은 내역이 존재합니다.\r좌측 내역엔 자료가 없어야 합니다."));
    EXPECT_EQ(storedOrders(db()), before);
    EXPECT_EQ(form->initTag(), -1);
    EXPECT_EQ(left().size(), 6);
}

TEST_P(OrderWindow, ResetOfEmptyListsSucceedsAndSearches)
{
    open(1, QStringLiteral("15"));
    const auto before = storedOrders(db());
    boxes.answers = {vln::MsgYes};
    form->cmdInit->click();
    // mid(1) skips the question. The reset succeeds on the empty lists without writing anything,
    // then searches the empty sector and finds nothing.
    EXPECT_EQ(boxes.texts().mid(1), (QStringList{u("적용하였습니다."), u("해당 자료가 없습니다.")}));
    EXPECT_EQ(storedOrders(db()), before);
}

// The clerk presses F3 (or clicks 적용, or presses F2) twice: the second one
// comes in while the first command runs and starts nothing, neither during it
// nor after it.
TEST_P(OrderWindow, KeysAndClicksWhileACommandRunsStartNothing)
{
    open();
    searchAll();
    key(Qt::Key_F5);
    int saves = 0;
    // The hook counts the saves that actually begin.
    dm->setSaveStepHook([&](TSaveStep s, int) { saves += s == TSaveStep::Begin; });
    // A second F3 is queued to arrive while the first save runs; the queued click below does the
    // same for the mouse click.
    vln::testing::queueKey(QApplication::focusWidget(), Qt::Key_F3);
    key(Qt::Key_F3);
    vln::testing::queueClick(form->cmdSave);
    QTest::mouseClick(form->cmdSave, Qt::LeftButton);
    QCoreApplication::processEvents();
    // Two saves: one for the pressed key and one for the mouse click. The queued key and the
    // queued click start nothing.
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(boxes.texts(), (QStringList{u("적용하였습니다."), u("적용하였습니다.")}));

    boxes.boxes.clear();
    form->edtSect->setText(QStringLiteral("19")); // a sector without sheets
    form->cmdSearch->setFocus();
    vln::testing::queueKey(form->cmdSearch, Qt::Key_F2);
    key(Qt::Key_F2);
    QCoreApplication::processEvents();
    // Only one no-data box: the queued F2 neither ran during the search nor after it.
    EXPECT_EQ(boxes.texts(), QStringList{u("해당 자료가 없습니다.")});
}

// Each statement of the save failing in turn: the window shows the failure,
// nothing of the save stays, the lists and previous orders stay as they were,
// and the apply after the failure goes through.
TEST_P(OrderWindow, FailedSaveIsShownAndLeavesNothingBehind)
{
    open();
    searchAll();
    key(Qt::Key_F5);
    setCurrent(form->grdMlistOrdered, 0);
    // Row 0 (1003) moves down one place, so 1003 keeps order 1 and the other five rows change
    // position.
    key(Qt::Key_Down, Qt::ControlModifier);
    const auto before = storedOrders(db());
    const QStringList arranged = right();

    vln::db::Database other;
    openSecond(other);
    installFailingTrigger(other);
    std::vector<std::function<void()>> faults;
    for (const TOrderRow& r : form->lists().right()) {
        // Rows whose position equals their previous order are not written by the save, so they
        // cannot fail.
        if (r.Order == r.PrevOrder)
            continue; // not written at all
        const QString sheet = r.SheetNo;
        // Each of these setups makes the update of one written sheet fail through the trigger on
        // the second connection; the sheet number is copied into the lambda.
        faults.push_back([&, sheet] { clearFailures(other); failUpdatesOf(other, sheet); });
    }
    ASSERT_EQ(faults.size(), 5u);
    // These three setups throw kInjected from the save-step hook at the step whose number matches;
    // they clear the trigger failures first so only the hook fails.
    for (int step : {0, 1, 2}) // the hook: begin, the first update, commit
        faults.push_back([&, step] {
            clearFailures(other);
            dm->setSaveStepHook([step](TSaveStep s, int) {
                if (int(s) == step)
                    throw vln::db::DbError(kInjected);
            });
        });
    for (auto& fault : faults) {
        fault();
        boxes.boxes.clear();
        key(Qt::Key_F3);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].icon, vln::MsgIcon::Error);
        EXPECT_EQ(boxes.boxes[0].caption, u("경매순서조정"));
        EXPECT_TRUE(boxes.boxes[0].text.startsWith(u("처리중 장애가발생하였습니다.\r") + kDashes + QStringLiteral("\r")))
            << boxes.boxes[0].text.toStdString();
        EXPECT_TRUE(boxes.boxes[0].text.contains(kInjected));
        EXPECT_EQ(storedOrders(db()), before);
        EXPECT_EQ(right(), arranged); // previous orders not taken over
        // The hook is removed after each round, so only the next setup decides what fails.
        dm->setSaveStepHook({});
    }
    clearFailures(other);
    other.close();
    boxes.boxes.clear();
    key(Qt::Key_F3);
    EXPECT_EQ(boxes.texts(), QStringList{u("적용하였습니다.")});
    // With every failure gone, the same arrangement is stored; 1001 now sits at position 2.
    EXPECT_EQ(storedOrders(db())[sheetNo(1)], QVariant(2));
}

TEST_P(OrderWindow, NoConnectionShowsTheConnectionBoxThenNoData)
{
    // The connection string names a file in a folder that does not exist, so connecting fails.
    ASSERT_TRUE(WriteConnectionString(iniPath(),
                                      QStringLiteral("Provider=SQLite;Data Source=/nonexistent-folder/x.db")));
    open();
    key(Qt::Key_F2);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    // The connection box has its own caption, not the window's.
    EXPECT_EQ(boxes.boxes[0].caption, u("FAX전송"));
    EXPECT_TRUE(boxes.boxes[0].text.startsWith(u("DB에 접속할 수 없습니다.\r\n")));
    EXPECT_EQ(boxes.boxes[1].text, u("해당 자료가 없습니다."));
    boxes.boxes.clear();
    // The left list is empty here, so the refusal box cannot appear; only the connection box does.
    key(Qt::Key_F3); // the save without connection: only the connection box
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, u("FAX전송"));
}

TEST_P(OrderWindow, DatabaseErrorWhileSearchingIsShownAndNothingCanBeMoved)
{
    open();
    searchAll();
    vln::db::Database other;
    openSecond(other);
    // Renaming the table through the second connection makes the search query fail on the next F2.
    other.exec(QStringLiteral("ALTER TABLE SBBSALEFLAG RENAME TO SBBSALEFLAG_AWAY"));
    key(Qt::Key_F2);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].icon, vln::MsgIcon::Error);
    EXPECT_EQ(boxes.boxes[0].caption, u("경매순서조정"));
    // The error text must name the missing table; the comparison ignores case.
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("sbbsaleflag"), Qt::CaseInsensitive))
        << boxes.boxes[0].text.toStdString();
    EXPECT_TRUE(left().isEmpty());
    EXPECT_TRUE(movesEnabled(false, false));
    // The table gets its old name back, and the next search works again with no box.
    other.exec(QStringLiteral("ALTER TABLE SBBSALEFLAG_AWAY RENAME TO SBBSALEFLAG"));
    other.close();
    boxes.boxes.clear();
    key(Qt::Key_F2);
    EXPECT_EQ(left().size(), 6);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_P(OrderWindow, EscAndTheCloseButtonClose)
{
    open();
    // Esc reaches FormKeyDown, which closes the window; close hides the dialog, so it can be shown
    // again.
    key(Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->cmdClose->click();
    EXPECT_FALSE(form->isVisible());
}

VLN_DB_TEST_SUITE(OrderWindow);

} // namespace
