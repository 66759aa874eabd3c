// The commands of the auction-order window: the search, the moves between and
// within the lists, apply and reset.
#include "auction_order/uVLN550.h"

#include "auction_order/OrderGridModel.h"
#include "auction_order/udmVLN550.h"
#include "common/GpLib.h"
#include "db/DbError.h"
#include "platform/BusyWindow.h"
#include "platform/Utf8.h"
#include "common/FailureText.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <set>

namespace {

using vln::u;


} // namespace

// ---------------------------------------------------------------------------
// Search

void TfrmOrder::cmdSearchClick()
{
    // The lists are emptied before the criteria are checked, so a rejected date or a failed query
    // never leaves an earlier search's sheets in place to be applied.
    m_lists.clear();
    refreshLists(0, 0);
    grdMlistOrderedRowEnter();

    // currentIndex is -1 when nothing is chosen, which qMax turns into PlaceNo 0; otherwise the
    // first entry gives 1 and the second gives 2.
    m_dm.PlaceNo = quint16(qMax(0, cbxItem->currentIndex() + 1));
    m_dm.PlaceCode = QString::number(m_dm.PlaceNo);
    // The sector is left-padded to two digits by keeping the last two characters: "3" gives "03",
    // "123" gives "23" and an empty edit gives "00".
    m_dm.SectorCode = (QStringLiteral("00") + edtSect->text().trimmed()).right(2);
    // The flag is true only while the padded code is written back into the edit, marking that text
    // change as made by the search.
    m_criteriaDetached = true;
    edtSect->setText(m_dm.SectorCode);
    m_criteriaDetached = false;

    // On an invalid date the search stops with focus on the date edit, and both lists stay empty.
    m_dm.WorkDate = DigitsOnly(edtPmdate->text());
    if (!IsValidYYYYMMDD(m_dm.WorkDate)) {
        box(vln::MsgIcon::Error, u("날짜를 확인하시오."));
        edtPmdate->setFocus(Qt::OtherFocusReason);
        return;
    }

    bool found = false;
    QString error;
    {
        // The busy window lives only around the query, so it is gone before any message box
        // appears; a database error is kept as text and shown afterwards.
        vln::BusyWindow busy(this);
        try {
            found = m_dm.OpenSheetList();
        } catch (const vln::db::DbError& e) {
            error = e.message();
        }
    }
    if (!error.isEmpty()) {
        // RS_TEMP is emptied because the query may have filled part of it before throwing.
        m_dm.RS_TEMP.clear();
        EnableMoveRight(false);
        EnableMoveLeft(false);
        box(vln::MsgIcon::Error, error);
        return;
    }
    if (found) {
        // The right list starts empty, so only the right-move buttons are enabled.
        FillSheetList();
        grdMlist->setFocus(Qt::OtherFocusReason);
        EnableMoveRight(true);
        EnableMoveLeft(false);
    } else {
        m_lists.clear();
        refreshLists(0, 0);
        EnableMoveRight(false);
        EnableMoveLeft(false);
        box(vln::MsgIcon::Warning, u("해당 자료가 없습니다."));
    }
}

void TfrmOrder::FillSheetList()
{
    // Each sheet keeps its loaded effective order in the third field, with 0 in the fourth.
    // RS_TEMP is then cleared, so the data module keeps no copy.
    TOrderRows rows;
    rows.reserve(m_dm.RS_TEMP.size());
    for (const TSheetListRow& s : m_dm.RS_TEMP)
        rows.push_back(TOrderRow{s.SheetNo, s.ShipNm, s.ActnOdr, 0});
    m_dm.RS_TEMP.clear();
    m_lists.load(std::move(rows));
    refreshLists(0, 0);
}

// ---------------------------------------------------------------------------
// Moves

std::vector<int> TfrmOrder::rowsToMove(QTableView* grid) const
{
    // The selection has one index per cell, so the set collapses them into sorted row numbers:
    // rows 3 and 1 over two columns give four indexes, which become {1, 3}. With no selection, the
    // current row is used, or 0 if there is none.
    std::set<int> rows;
    for (const QModelIndex& i : grid->selectionModel()->selectedIndexes())
        rows.insert(i.row());
    if (rows.empty())
        rows.insert(currentRow(grid));
    return {rows.begin(), rows.end()};
}

int TfrmOrder::currentRow(const QTableView* grid)
{
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? i.row() : 0;
}

void TfrmOrder::moveRight(bool all)
{
    if (!m_lists.leftHasRows())
        return;
    // The all-buttons pass an empty row set to TOrderLists.
    const std::vector<int> rows = all ? std::vector<int>{} : rowsToMove(grdMlist);
    const int leftCurrent = currentRow(grdMlist);
    // With an empty right list the position is 0; otherwise the right grid's current row is passed
    // to moveRight and restored afterwards.
    const int rightCurrent = m_lists.rightHasRows() ? currentRow(grdMlistOrdered) : 0;
    m_lists.moveRight(rows, rightCurrent);
    refreshLists(leftCurrent, rightCurrent);
    afterMove(true);
}

void TfrmOrder::moveLeft(bool all)
{
    if (!m_lists.rightHasRows())
        return;
    const std::vector<int> rows = all ? std::vector<int>{} : rowsToMove(grdMlistOrdered);
    const int leftCurrent = currentRow(grdMlist);
    const int rightCurrent = currentRow(grdMlistOrdered);
    m_lists.moveLeft(rows);
    refreshLists(leftCurrent, rightCurrent);
    afterMove(false);
}

void TfrmOrder::afterMove(bool towardsRight)
{
    // Moving back is possible now; moving on stays possible while the list the
    // rows came from has rows, otherwise the focus follows the rows.
    const bool more = towardsRight ? m_lists.leftHasRows() : m_lists.rightHasRows();
    // For example, when the last left rows move right, more is false: move-left is enabled,
    // move-right is disabled, and focus goes to the right grid.
    EnableMoveLeft(towardsRight || more);
    EnableMoveRight(!towardsRight || more);
    if (!more)
        (towardsRight ? grdMlistOrdered : grdMlist)->setFocus(Qt::OtherFocusReason);
    grdMlistOrderedRowEnter();
}

void TfrmOrder::cmdToRightAllClick() { moveRight(true); }
void TfrmOrder::cmdToRightSltsClick() { moveRight(false); }
void TfrmOrder::cmdToLeftSltsClick() { moveLeft(false); }
void TfrmOrder::cmdToLeftAllClick() { moveLeft(true); }

void TfrmOrder::cmdUpClick() { moveWithinRight(&TOrderLists::up); }
void TfrmOrder::cmdDownClick() { moveWithinRight(&TOrderLists::down); }

void TfrmOrder::moveWithinRight(int (TOrderLists::*move)(int))
{
    if (!m_lists.rightHasRows())
        return;
    // The member pointer picks up or down, and the row it returns becomes the right grid's current
    // row.
    const int c = (m_lists.*move)(currentRow(grdMlistOrdered));
    refreshLists(currentRow(grdMlist), c);
}

// ---------------------------------------------------------------------------
// Apply and reset

void TfrmOrder::cmdSaveClick()
{
    Apply(false);
}

void TfrmOrder::Apply(bool reset)
{
    // Both save and reset refuse while any sheet is still in the left list.
    if (m_lists.leftHasRows()) {
        box(vln::MsgIcon::Warning, u("조정되지 않은 내역이 존재합니다.\r좌측 내역엔 자료가 없어야 합니다."));
        grdMlist->setFocus(Qt::OtherFocusReason);
        return;
    }
    TMyResult result;
    {
        vln::BusyWindow busy(this);
        busy.processEvents();
        // An empty list hands over its placeholder row.
        std::vector<TSaveOrderRow> rows;
        for (const TOrderRow& r : m_lists.right())
            rows.push_back(TSaveOrderRow{r.SheetNo, r.Order});
        // When not resetting, SaveAuctionOrder skips a row with a blank sheet number.
        if (rows.empty())
            rows.push_back(TSaveOrderRow{});
        m_dm.SaveAuctionOrder(rows, reset, result);
    }
    // A save makes the applied orders the previous orders and sets the tag to 0. A reset sets 1,
    // which cmdInitClick reads to search again.
    if (result.Success) {
        box(vln::MsgIcon::Information, u("적용하였습니다."));
        if (reset) {
            m_initTag = 1;
        } else {
            m_initTag = 0;
            m_lists.takeOrdersAsPrevious();
            refreshLists(currentRow(grdMlist), currentRow(grdMlistOrdered));
        }
    } else if (result.Unknown) {
        box(vln::MsgIcon::Error, result.Message);
    } else if (!result.Message.isEmpty()) {
        // An empty message means the connection failed, and ConnectDatabase has already shown its
        // own box, so nothing more is shown.
        box(vln::MsgIcon::Error, vln::failureText(u("처리중 장애가발생하였습니다."), result.Message, vln::kCr));
    }
}

void TfrmOrder::cmdInitClick()
{
    const QString question = u("순서가 조정된 내역을 입하순번으로 초기화 하시겠습니까?\r\n"
                               "\r\n"
                               "아직 적용되기 전 상태라면 `아니오` 또는 `NO`를 클릭하시고,\r\n"
                               "\r\n"
                               "다시 조회 하십시오.");
    if (box(vln::MsgIcon::Question, question, vln::MsgYes | vln::MsgNo, vln::MsgNo) != vln::MsgYes)
        return;
    // The tag stays -1 if Apply refuses or fails. Only a successful reset sets it to 1, and the
    // new search then shows arrival order.
    m_initTag = -1;
    Apply(true);
    if (m_initTag == 1)
        cmdSearch->click();
}

void TfrmOrder::cmdCloseClick()
{
    close();
}

// ---------------------------------------------------------------------------
// Helpers

void TfrmOrder::setMessage(const QString& text)
{
    setStatusText(1, text);
}

void TfrmOrder::setStatusText(int panel, const QString& text)
{
    // The text is kept beside the label so statusText reads it back exactly as it was set.
    m_statusTexts[size_t(panel)] = text;
    m_statusPanels[size_t(panel)]->setText(text);
}

void TfrmOrder::refreshLists(int leftCurrent, int rightCurrent)
{
    const auto restore = [](QTableView* grid, TOrderGridModel* model, int row) {
        model->refresh();
        // A remembered row past the end of a list that has shrunk lands on its last row: row 7 in
        // a list of 5 rows becomes 4.
        row = std::clamp(row, 0, model->rowCount() - 1);
        grid->selectionModel()->setCurrentIndex(model->index(row, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    };
    restore(grdMlist, m_leftModel, leftCurrent);
    restore(grdMlistOrdered, m_rightModel, rightCurrent);
}

int TfrmOrder::box(vln::MsgIcon icon, const QString& text, int buttons, int defaultButton)
{
    // The window title serves as the caption; the pressed button is returned.
    return vln::messageBox(vln::MsgRequest{windowTitle(), icon, buttons, defaultButton, text}, this);
}
