// The two lists of the auction-order window as plain data: the sheets still in
// their old order (left) and the sheets in their new order (right), with the
// moves the clerk makes between and within them. No widgets: the window shows
// these lists through TOrderGridModel and calls the operations below.
#pragma once
#include <QString>

#include <vector>

// One sheet of either list. Order: on the left the order before adjustment, on
// the right the position (1 for the top row). PrevOrder: the order before
// adjustment, which travels with the sheet while it is on the right.
struct TOrderRow {
    QString SheetNo;
    QString ShipNm;
    int Order = 0;
    int PrevOrder = 0;

    // A row without a sheet number (the placeholder of an empty list).
    bool isEmpty() const { return SheetNo.trimmed().isEmpty(); }
    bool operator==(const TOrderRow&) const = default;
};
using TOrderRows = std::vector<TOrderRow>;

class TOrderLists {
public:
    // Both lists hold only sheets; an empty list is shown with a placeholder row.
    const TOrderRows& left() const { return m_left; }
    const TOrderRows& right() const { return m_right; }
    bool leftHasRows() const { return !m_left.empty(); }
    bool rightHasRows() const { return !m_right.empty(); }

    // Both lists empty.
    void clear();
    // The sheet list of a search on the left (Order = the order before
    // adjustment), the right list empty.
    void load(TOrderRows sheets);

    // Moves the given left rows (indices in any order; empty = every row) to the
    // right, right after the right row currentRight (at the top when the right
    // list is empty; at the end when currentRight is its last row or beyond), in
    // their left order; they take their left order as previous order. The right
    // list is renumbered. Returns the number of rows moved (0 when the left list
    // is empty). Indices outside the left list are ignored.
    int moveRight(std::vector<int> rows, int currentRight);
    // Moves the given right rows (empty = every row) back to the left with their
    // previous order as order, renumbers the right list and sorts the left list
    // by order, then sheet number (the order of the sheet list).
    int moveLeft(std::vector<int> rows);
    // Exchanges right row c with the row above / below and renumbers both.
    // Returns the new current row (c when nothing moved).
    int up(int c);
    int down(int c);
    // After an apply: every right row's position becomes its previous order.
    void takeOrdersAsPrevious();

private:
    static std::vector<int> validRows(std::vector<int> rows, int size);
    void renumberRight();

    TOrderRows m_left;
    TOrderRows m_right;
};
