// The registration form's side of the item-input panel (one-line mode): a
// line of the grid taken into the panel, and the commit of the panel's line
// (Enter in its standard field): the checks (LinePanelCheck), the line into the
// grid, and its save at once with the header (SingleLineSave); the item
// history (F6) for the panel and the grid.
#include "receiving/forms/uIpHa001.h"

#include "common/GpLib.h"
#include "platform/Dialogs.h"
#include "receiving/forms/EntryGrid.h"
#include "receiving/forms/ItemInputPanel.h"
#include "receiving/sheet/LinePanelCheck.h"
#include "receiving/sheet/SheetVerify.h"
#include "receiving/sheet/SingleLineSave.h"
#include "receiving/forms/uIpHa008.h"
#include "platform/Utf8.h"

#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

namespace {

using vln::u;

} // namespace

void TfrmIpHa::LoadLineIntoInput(int row)
{
    // The header's declaration number (FDeclNo) belongs to the sheet's producer
    // and stays; the panel keeps the one of the line it holds.
    if (row < 0) {
        ItemInputPanel->ClearItemInput();
        ItemInputPanel->mskWeit->setText(QStringLiteral("0"));
        return;
    }
    const TRecBuff l = LineOf(SS->rows(), row);
    ItemInputPanel->LoadLine(l);
    FProdPlace = l.ProdPlaceCode;
}

// A grid line clicked in one-line mode: a saved line of an open sheet comes
// into the panel to be changed; any other line empties the panel.
void TfrmIpHa::gridLineClicked(int row)
{
    if (SS->cellText(row, colOrderSeq).trimmed().isEmpty()) {
        ItemInputPanel->ClearItemInput();
        return;
    }
    FLineLocked = FLocked;
    if (FLocked || SS->cellText(row, colSaved).trimmed().toInt() == 0) {
        ItemInputPanel->ClearItemInput();
        return;
    }
    LoadLineIntoInput(row);
    setSaveStage(0);
}

// ---------------------------------------------------------------------------
// Committing a line

void TfrmIpHa::CommitPanelLine()
{
    TPanelLine l = ItemInputPanel->CheckedLine();
    if (!panelLineChecked(l) || !readyToCommit())
        return;
    // The stored line the panel took is updated; anything else is a new line,
    // which the save numbers inside its locked transaction (the number shown
    // in txtSerl is only proposed).
    const int stored = ItemInputPanel->storedLine();
    int row = -1;
    for (int r = 0; stored > 0 && r < SS->rowCount() && row < 0; ++r)
        if (SS->rows().trimmed(r, colOrderSeq).toInt() == stored && SS->rows().trimmed(r, colSaved) != QLatin1String("0"))
            row = r;
    const bool added = row < 0;
    const TRecBuff line = panelRecord(l, row);
    TGridRow before; // the row as it was, to undo a failed save
    if (added) {
        if (m_dm.NextOrderSeq(txtWon_No->text(), true) <= 0)
            return;
        FLineLocked = false;
        SS->gridModel()->change([&](TSheetRows& rows) {
            row = (rows.count() == 1 && rows.blank(0, colOrderSeq)) ? 0 : rows.append();
            rows.row(row) = TGridRow{};
            PutLine(rows, row, line);
        });
        RecordItemHistory(row);
    } else {
        before = SS->rows().row(row);
        SS->gridModel()->change([&](TSheetRows& rows) { PutLine(rows, row, line); });
    }
    UpdateTotals();
    SaveSingleRow(row);
    if (m_saveTag < 0 && m_saveTag != CM_OUTCOME_UNKNOWN) {
        SS->gridModel()->change([&](TSheetRows& rows) {
            if (added)
                rows.remove(row);
            else
                rows.row(row) = before;
            if (added)
                FUnsettled.rowRemoved(row);
            if (rows.count() == 0)
                rows.append();
        });
        UpdateTotals();
        if (m_saveTag == CM_AUCTION_STARTED && !txtWon_No->text().trimmed().isEmpty()) {
            FPendingSheetNo = txtWon_No->text().trimmed();
            cmdSearchClick();
        }
        return;
    }
    ItemInputPanel->ClearLineAmounts();
    FLineLocked = false;
    if (m_saveTag == CM_OUTCOME_UNKNOWN) {
        // The line may be stored: it stays on the grid as typed (and leaves
        // the panel, so that it is not committed twice), and the next commit
        // settles it first, saving it again when it was not stored.
        ItemInputPanel->ClearItemInput();
        ItemInputPanel->txtITEM->setFocus();
        return;
    }
    btnFixNo->hide();
    FSaveOutcome = 1;
    ItemInputPanel->txtSerl->setFocus(); // next line number, then the item field
}

// The panel's line with the header and the grid's first line, checked; a
// failed check is shown ("입력오류") in the field it names.
bool TfrmIpHa::panelLineChecked(TPanelLine& l)
{
    l.mjKb = cmbMjKb->text();
    l.shipCd = txtChul->text();
    l.shipNm = txtChul_V->text();
    if (SS->rowCount() > 0) {
        const TRecBuff first = LineOf(SS->rows(), 0);
        l.firstLineNo = first.LineNo;
        l.firstUnload = first.UnloadingFee;
        l.firstFreight = first.Freight;
    }
    const TPanelCheck c = CheckPanelLine(l, FDeniedList);
    if (c.ok())
        return true;
    vln::showMessage(u("입력오류"), vln::MsgIcon::Error, c.message, this);
    QWidget* f = c.field == TPanelField::MjKb     ? cmbMjKb
                 : c.field == TPanelField::Chul   ? txtChul
                 : c.field == TPanelField::Chul_V ? txtChul_V
                                                  : ItemInputPanel->fieldOf(c.field);
    if (f)
        f->setFocus();
    return false;
}

// The line number proposed when the panel has none; a line of a sheet under
// auction and a closed day refuse the commit (the outcome -1).
bool TfrmIpHa::readyToCommit()
{
    TCEdit* serl = ItemInputPanel->txtSerl;
    m_serlTag = 0;
    if (serl->Value() <= 0) {
        m_serlTag = -1;
        serl->setValue(m_dm.NextOrderSeq(txtWon_No->text(), true));
    }
    m_saveTag = 0;
    if (FLineLocked) {
        box(vln::MsgIcon::Error, u("경매 진행된 자료는 수정할 수 없습니다."));
        m_saveTag = -1;
        ItemInputPanel->txtNorm->setFocus();
        return false;
    }
    if (CheckDayClosed()) {
        m_saveTag = -1;
        return false;
    }
    return true;
}

// The panel's line as the grid's record: a new line (row -1), or the stored
// one with what the panel changed (its sale flag, saved flag and sector stay).
TRecBuff TfrmIpHa::panelRecord(const TPanelLine& l, int row)
{
    const bool added = row < 0;
    TRecBuff line = added ? TRecBuff{} : LineOf(SS->rows(), row);
    line.LineNo = added ? 0 : ItemInputPanel->storedLine();
    line.ProducerName = txtCHCD->text().trimmed();
    ItemInputPanel->WriteRecord(line, l);
    line.ProdPlaceCode = FProdPlace;
    line.FeeRate = QString::number(amountOf(mskSuyl));
    // A stored line keeps the declaration number its grid row holds (the
    // producer field writes a new one into every row); a new line takes the header's.
    if (added || line.DeclarationNo.isEmpty())
        line.DeclarationNo = FDeclNo.isEmpty() ? txtChulaja_ID->text() : FDeclNo;
    if (added) {
        line.SaleFlag = QStringLiteral("0");
        line.SavedFlag = 0;
    }
    return line;
}

void TfrmIpHa::SaveSingleRow(int row)
{
    m_saveTag = 0;
    if (FLineLocked) {
        vln::showMessage(u("저장오류"), vln::MsgIcon::Error, u("경매 진행된 자료는 수정할 수 없습니다."), this);
        m_saveTag = -1;
        ItemInputPanel->txtNorm->setFocus();
        return;
    }
    const bool reserving = txtWon_No->text().trimmed().size() != 12;
    TSheetSave saver(m_dm);
    saver.loadedStamp = FSheetStamp;
    saver.unsettled = FUnsettled;
    const TSaveOutcome o = SaveSingleLine(saver, headerValues(), FMstPart, SS->gridModel()->lines(), row);
    // An earlier commit of unknown outcome that turned out not stored, whose
    // lines this save could not store either: they stay on the grid as typed
    // and the next save tries them again (settling that commit once more
    // finds it not stored). A refusal that saving again cannot mend lets them go.
    const bool keepEarlier = !FUnsettled.isEmpty() && !o.settled && o.unsettled.isEmpty() &&
                             o.result.Code != CM_OK && o.result.Code != CM_SHEET_CHANGED &&
                             o.result.Code != CM_SHEET_GONE && o.result.Code != CM_AUCTION_STARTED;
    if (!keepEarlier)
        FUnsettled = o.unsettled;
    takeStoredSave(o, false);
    if (o.result.Code == CM_OK) {
        txtWon_No->setText(o.sheetNo);
        txtIpNo->setText(o.inWareNo);
        FSheetStamp = o.stamp;
        SS->gridModel()->change([&](TSheetRows& rows) { ApplySaveOutcome(rows, o); });
        // The header was written with the line: a header value every line
        // carries is compared with it from now on.
        FMstPart = MstPartOf(headerValues());
        m_serlTag = 0;
        return;
    }
    m_saveTag = o.result.Code == CM_AUCTION_STARTED ? CM_AUCTION_STARTED : std::min(o.result.Code, -1);
    // A number given in this commit goes with it; an existing sheet keeps its numbers.
    if (m_serlTag < 0)
        ItemInputPanel->txtSerl->setValue(0);
    if ((m_serlTag < 0 && reserving) || o.numbersGivenBack) {
        txtWon_No->clear();
        txtIpNo->clear();
    }
    if (o.result.Code == CM_OUTCOME_UNKNOWN) {
        // The sheet may be stored under these numbers: they stay.
        txtWon_No->setText(o.sheetNo);
        txtIpNo->setText(o.inWareNo);
    }
    // Shown as the grid mode shows it, the failed reservation included.
    if (o.sheetFull)
        box(vln::MsgIcon::Error, u("원장을 추가하여 입력 하십시오."));
    if (!o.result.Message.isEmpty())
        box(o.result.Code == CM_SHEET_CHANGED ? vln::MsgIcon::Warning : vln::MsgIcon::Error, o.result.Message);
    if (o.result.Code != CM_SHEET_CHANGED && o.result.Code != CM_OUTCOME_UNKNOWN)
        btnFixNo->show();
    ItemInputPanel->txtNorm->setFocus();
}

bool TfrmIpHa::hasKeptLines() const
{
    return !FUnsettled.isEmpty() && !FUnsettled.saved.writtenRows.empty();
}

// F1 or F5 in one-line mode with lines of a commit whose outcome stayed
// unknown: that commit is settled and the lines are saved (stored: the grid
// takes them over), as the grid mode's F1 and F5 save what is typed. F1 goes
// on (FSaveOutcome 1) only once they are stored; otherwise the clerk has been
// told why and the lines stay.
void TfrmIpHa::saveKeptLines()
{
    FSaveOutcome = 0;
    if (CheckDayClosed())
        return;
    m_serlTag = 0; // the lines keep the numbers they have
    SaveSingleRow(FUnsettled.saved.writtenRows.front());
    if (m_saveTag != 0) {
        if (m_saveTag == CM_AUCTION_STARTED && !txtWon_No->text().trimmed().isEmpty())
            reloadSheet(txtWon_No->text().trimmed());
        return;
    }
    btnFixNo->hide();
    FSaveOutcome = 1;
    if (m_addNewTag != NewSheetTag)
        box(vln::MsgIcon::Information, u("저장하였습니다."));
}

// ---------------------------------------------------------------------------
// Item history (F6)

TfrmItemHistory* TfrmIpHa::itemHistory() const
{
    return findChild<TfrmItemHistory*>(QString(), Qt::FindDirectChildrenOnly);
}

void TfrmIpHa::RecordItemHistory(int first)
{
    const TSheetRows& rows = SS->rows();
    std::vector<QStringList> grid;
    for (int r = std::max(first, 0); r < rows.count(); ++r) {
        QStringList cells;
        for (int c = 0; c < GridColumnCount; ++c)
            cells << rows.text(r, c);
        grid.push_back(cells);
    }
    itemHistory()->RecordRows(grid, txtCHCD->text());
}

void TfrmIpHa::ItemHistoryKey()
{
    TfrmItemHistory* h = itemHistory();
    const bool panel = ItemInputPanel->isVisible() && ItemInputPanel->isAncestorOf(QApplication::focusWidget());
    const int row = SS->currentRow();
    const bool grid = !panel && !FLocked && (SS->hasFocus() || SS->isAncestorOf(QApplication::focusWidget())) &&
                      row >= 0 && IsRowEmpty(SS->rows(), row);
    if (!panel && !grid)
        return;
    if (panel && !h->HasEntries())
        return;
    h->RememberedCol = m_dm.PlaceNo == 1 ? 5 : 1;
    h->exec();
    const QStringList e = h->PickedEntry();
    if (e.isEmpty())
        return;
    if (grid) {
        const TLineDefaults d = lineDefaults();
        SS->gridModel()->change([&](TSheetRows& rows) {
            CopyHistoryToGridRow(e, [&](int c, const QString& v) { rows.setText(row, c, v); });
            InitGridLine(rows, row, d);
        });
        UpdateTotals();
        SS->goTo(row, m_dm.PlaceNo == 1 ? colPackage : colWeight);
        return;
    }
    const THistoryPanelValues v = HistoryPanelValues(e);
    FProdPlace = v.ProdPlace;
    ItemInputPanel->TakeHistory(v, WeightOf(e.value(hcWeight)).value_or(TWeight{}));
    (m_dm.PlaceNo == 1 ? ItemInputPanel->txtPoJa : ItemInputPanel->mskWeit)->setFocus();
}
