/*
 * Keeps the left and right sheet lists and moves sheets between and within them, keeping each
 * right row's Order equal to its 1-based position. Every transfer first passes its index list
 * through validRows(). It then copies the rows, erases them from the bottom up, and renumbers the
 * right list. up() and down() swap neighbours and fix only the two orders they touch.
 */
#include "auction_order/OrderLists.h"

#include <algorithm>

void TOrderLists::clear()
{
    m_left.clear();
    m_right.clear();
}

void TOrderLists::load(TOrderRows sheets)
{
    m_left = std::move(sheets);
    m_right.clear();
}

std::vector<int> TOrderLists::validRows(std::vector<int> rows, int size)
{
    // An empty request means every row: size 3 gives {0, 1, 2}.
    if (rows.empty()) {
        rows.resize(size_t(size));
        for (int i = 0; i < size; ++i)
            rows[size_t(i)] = i;
        return rows;
    }
    // The indices are sorted, deduplicated and cut to the list: {5, 2, 2, -1} with size 4 gives
    // {2}. The sorted result lets the callers erase in reverse.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::erase_if(rows, [size](int r) { return r < 0 || r >= size; });
    return rows;
}

void TOrderLists::renumberRight()
{
    for (size_t r = 0; r < m_right.size(); ++r)
        m_right[r].Order = int(r) + 1;
}

int TOrderLists::moveRight(std::vector<int> rows, int currentRight)
{
    rows = validRows(std::move(rows), int(m_left.size()));
    if (rows.empty())
        return 0;
    const int size = int(m_right.size());
    // The insert point is clamped: with 3 right rows, currentRight 1 gives 2, -1 gives 0 (the top)
    // and 7 gives 3 (the end).
    const int at = m_right.empty() ? 0 : std::clamp(currentRight + 1, 0, size);
    TOrderRows moved;
    moved.reserve(rows.size());
    for (int r : rows) {
        const TOrderRow& from = m_left[size_t(r)];
        // Order 0 is only temporary, because renumberRight() sets the position. The left order
        // travels as PrevOrder.
        moved.push_back(TOrderRow{from.SheetNo, from.ShipNm, 0, from.Order});
    }
    // Delete from the bottom up so that the indices stay valid.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        m_left.erase(m_left.begin() + *it);
    m_right.insert(m_right.begin() + at, moved.begin(), moved.end());
    renumberRight();
    return int(moved.size());
}

int TOrderLists::moveLeft(std::vector<int> rows)
{
    rows = validRows(std::move(rows), int(m_right.size()));
    if (rows.empty())
        return 0;
    for (int r : rows) {
        const TOrderRow& from = m_right[size_t(r)];
        // The previous order becomes the left order again, so the sort below puts the sheet back
        // among the others.
        m_left.push_back(TOrderRow{from.SheetNo, from.ShipNm, from.PrevOrder, 0});
    }
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        m_right.erase(m_right.begin() + *it);
    renumberRight();
    // Equal orders by sheet number, as the sheet list comes: a sheet moved right
    // and back returns to its former place.
    std::stable_sort(m_left.begin(), m_left.end(), [](const TOrderRow& a, const TOrderRow& b) {
        return a.Order != b.Order ? a.Order < b.Order : a.SheetNo < b.SheetNo;
    });
    return int(rows.size());
}

int TOrderLists::up(int c)
{
    if (c <= 0 || c >= int(m_right.size()))
        return c;
    std::swap(m_right[size_t(c)], m_right[size_t(c - 1)]);
    // With c = 2, the rows at indices 1 and 2 swap and get orders 2 and 3. The other rows already
    // hold the right numbers.
    m_right[size_t(c - 1)].Order = c;
    m_right[size_t(c)].Order = c + 1;
    return c - 1;
}

int TOrderLists::down(int c)
{
    if (c < 0 || c + 1 >= int(m_right.size()))
        return c;
    std::swap(m_right[size_t(c)], m_right[size_t(c + 1)]);
    m_right[size_t(c)].Order = c + 1;
    m_right[size_t(c + 1)].Order = c + 2;
    return c + 1;
}

void TOrderLists::takeOrdersAsPrevious()
{
    for (TOrderRow& r : m_right)
        r.PrevOrder = r.Order;
}
