// The moves of the auction-order window on the plain lists, as a table of
// (lists before, operations, lists after).
//
// Lists are written as text: the left list "A:3 B:5" (sheet A with order 3, ...),
// the right list "A/3 B/5" (sheet A at position 1 with previous order 3, sheet B
// at position 2 with previous order 5). Every right row's order must be its
// position; the shipper name travels with the sheet.
#include "auction_order/OrderLists.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Each row's shipper name is "ship-" plus its sheet number, so leftText and rightText can check
// that the name stayed with its sheet after every move.
TOrderRow sheet(const QString& name, int order, int prev)
{
    return TOrderRow{name, QStringLiteral("ship-") + name, order, prev};
}

// Right items are numbered by their position and their text number becomes the previous order;
// left items take their text number as the order and previous order 0. For example, "X/7 Y/8"
// gives X with order 1 and previous order 7, and Y with order 2 and previous order 8.
TOrderRows parse(const QString& text, bool right)
{
    TOrderRows rows;
    for (const QString& item : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList p = item.split(QLatin1Char(right ? '/' : ':'));
        // An item with no separator, such as "A", gets 0, because value(1) returns an empty
        // string.
        const int n = p.value(1).toInt();
        rows.push_back(right ? sheet(p[0], int(rows.size()) + 1, n) : sheet(p[0], n, 0));
    }
    return rows;
}

QString leftText(const TOrderRows& rows)
{
    QStringList l;
    for (const TOrderRow& r : rows) {
        EXPECT_EQ(r.ShipNm, "ship-" + r.SheetNo);
        l << QStringLiteral("%1:%2").arg(r.SheetNo).arg(r.Order);
    }
    return l.join(QLatin1Char(' '));
}

// Fails the test for any right row whose order is not its 1-based position, then writes each row
// as sheet/previous order.
QString rightText(const TOrderRows& rows)
{
    QStringList l;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TOrderRow& r = rows[i];
        EXPECT_EQ(r.ShipNm, "ship-" + r.SheetNo);
        EXPECT_EQ(r.Order, int(i) + 1) << "right row " << i << " not numbered by its position";
        l << QStringLiteral("%1/%2").arg(r.SheetNo).arg(r.PrevOrder);
    }
    return l.join(QLatin1Char(' '));
}

// Brings the lists into a given state: the left rows loaded, then the right rows
// placed as they would stand after earlier moves.
TOrderLists listsOf(const QString& left, const QString& right)
{
    // The right rows are put first in the combined list, so the indices 0 to onRight-1 name
    // exactly them when they are moved right below.
    TOrderRows all = parse(right, true);
    for (TOrderRow& r : all)
        r.Order = r.PrevOrder; // as they came from the search
    const size_t onRight = all.size();
    for (const TOrderRow& r : parse(left, false))
        all.push_back(r);
    TOrderLists lists;
    lists.load(all);
    std::vector<int> first;
    for (size_t i = 0; i < onRight; ++i)
        first.push_back(int(i));
    // An empty index list means all rows to moveRight, so without this check a right list given as
    // "" would pull every left row across.
    if (!first.empty())
        lists.moveRight(first, 0);
    return lists;
}

enum class Kind { Right, Left, Up, Down };
struct Op {
    Kind kind;
    // For Right the new rows go after the current right row, and are appended when the right list
    // is empty or the current row is past its end. In the case with "X/7 Y/8 Z/9" and current 1,
    // A, C and D land after Y as rows 3 to 5.
    std::vector<int> rows; // Right/Left: the rows (empty = all)
    int current = 0;       // Right: current right row; Up/Down: c
    // Right and Left return the count actually moved, so repeats and unknown indices are not
    // counted. Up and Down return the row that is current afterwards, which stays the same at the
    // top or bottom edge.
    int result = 0;        // rows moved, or the new current row
};

struct Case {
    const char* name;
    const char* leftBefore;
    const char* rightBefore;
    std::vector<Op> ops;
    const char* leftAfter;
    const char* rightAfter;
};

const Case kCases[] = {
    {"all to an empty right list", "A:1 B:2 C:3", "", {{Kind::Right, {}, 0, 3}}, "", "A/1 B/2 C/3"},
    {"selected rows to an empty right list keep their left order", "A:1 B:2 C:3 D:4", "",
     {{Kind::Right, {3, 1}, 0, 2}}, "A:1 C:3", "B/2 D/4"},
    {"three rows after the second right row become rows 3 to 5", "A:1 B:2 C:3 D:4", "X/7 Y/8 Z/9",
     {{Kind::Right, {0, 2, 3}, 1, 3}}, "B:2", "X/7 Y/8 A/1 C/3 D/4 Z/9"},
    {"after the first right row", "A:1", "X/7 Y/8", {{Kind::Right, {0}, 0, 1}}, "", "X/7 A/1 Y/8"},
    {"after the last right row: appended", "A:1 B:2", "X/7", {{Kind::Right, {}, 0, 2}}, "", "X/7 A/1 B/2"},
    {"a current row past the end appends", "A:1", "X/7 Y/8", {{Kind::Right, {0}, 9, 1}}, "", "X/7 Y/8 A/1"},
    {"repeated and unknown indices are ignored", "A:1 B:2", "", {{Kind::Right, {1, 1, 5, -1}, 0, 1}}, "A:1", "B/2"},
    {"nothing moves from an empty left list", "", "X/7", {{Kind::Right, {}, 0, 0}}, "", "X/7"},
    {"the order before adjustment travels as previous order", "A:12 B:3", "",
     {{Kind::Right, {1}, 0, 1}, {Kind::Right, {0}, 0, 1}}, "", "B/3 A/12"},

    {"back to the left sorted by the order before adjustment", "B:2", "X/7 A/1 C/3",
     {{Kind::Left, {1, 2}, 0, 2}}, "A:1 B:2 C:3", "X/7"},
    {"a sheet moved right and back returns to its place", "A:1 B:2 C:3 D:4", "",
     {{Kind::Right, {2}, 0, 1}, {Kind::Left, {0}, 0, 1}}, "A:1 B:2 C:3 D:4", ""},
    {"all back to the left", "", "C/3 A/1 B/2", {{Kind::Left, {}, 0, 3}}, "A:1 B:2 C:3", ""},
    {"the remaining right rows are renumbered", "", "A/1 B/2 C/3 D/4",
     {{Kind::Left, {0, 2}, 0, 2}}, "A:1 C:3", "B/2 D/4"},
    {"equal orders by sheet number", "B:5", "C/5 A/5 D/1", {{Kind::Left, {}, 0, 3}}, "D:1 A:5 B:5 C:5", ""},
    {"nothing moves from an empty right list", "A:1", "", {{Kind::Left, {}, 0, 0}}, "A:1", ""},

    {"up exchanges with the row above", "", "A/5 B/6 C/7", {{Kind::Up, {}, 2, 1}}, "", "A/5 C/7 B/6"},
    {"up on the top row changes nothing", "", "A/5 B/6", {{Kind::Up, {}, 0, 0}}, "", "A/5 B/6"},
    {"down exchanges with the row below", "", "A/5 B/6 C/7", {{Kind::Down, {}, 0, 1}}, "", "B/6 A/5 C/7"},
    {"down on the bottom row changes nothing", "", "A/5 B/6", {{Kind::Down, {}, 1, 1}}, "", "A/5 B/6"},
    {"up and down on an empty right list", "A:1", "", {{Kind::Up, {}, 0, 0}, {Kind::Down, {}, 0, 0}}, "A:1", ""},
    {"down then up restores", "", "A/5 B/6 C/7", {{Kind::Down, {}, 1, 2}, {Kind::Up, {}, 2, 1}}, "", "A/5 B/6 C/7"},
};

class OrderListsTable : public ::testing::TestWithParam<Case> {};

TEST_P(OrderListsTable, Moves)
{
    const Case& c = GetParam();
    TOrderLists lists = listsOf(QString::fromLatin1(c.leftBefore), QString::fromLatin1(c.rightBefore));
    for (const Op& op : c.ops) {
        int result = 0;
        switch (op.kind) {
        case Kind::Right: result = lists.moveRight(op.rows, op.current); break;
        case Kind::Left: result = lists.moveLeft(op.rows); break;
        case Kind::Up: result = lists.up(op.current); break;
        case Kind::Down: result = lists.down(op.current); break;
        }
        // The result is checked after every operation, so a wrong count in the middle of a chain
        // is reported even when the final lists match.
        EXPECT_EQ(result, op.result);
    }
    EXPECT_EQ(leftText(lists.left()).toStdString(), c.leftAfter);
    EXPECT_EQ(rightText(lists.right()).toStdString(), c.rightAfter);
}

// gtest accepts only letters, digits and underscores in test names, so every other character
// becomes '_'; for example, "down then up restores" becomes "down_then_up_restores". The cast to
// unsigned char keeps isalnum defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(Cases, OrderListsTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string n;
                             for (const char* p = info.param.name; *p; ++p)
                                 n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return n;
                         });

TEST(OrderLists, AppliedPositionsBecomeThePreviousOrders)
{
    TOrderLists lists = listsOf(QString(), QStringLiteral("A/4 B/1 C/2"));
    // Positions 1 to 3 replace the previous orders 4, 1 and 2 in list order.
    lists.takeOrdersAsPrevious();
    EXPECT_EQ(rightText(lists.right()).toStdString(), "A/1 B/2 C/3");
    // After load the right list is empty again, so load replaces the state of both lists and not
    // only the left one.
    lists.load({sheet(QStringLiteral("Z"), 9, 0)});
    EXPECT_TRUE(lists.leftHasRows());
    EXPECT_FALSE(lists.rightHasRows());
    lists.clear();
    EXPECT_FALSE(lists.leftHasRows());
}

} // namespace
