// The registration form's sheet: header entry, loading a sheet, starting a new
// one and the save button. The work itself is done by the plain modules
// (SheetLoad, SheetVerify, SheetSave); this file moves values between them and
// the controls and shows the messages.
#include "receiving/forms/uIpHa001.h"

#include "db/Database.h"
#include "db/DbError.h"
#include "common/ProducerName.h"
#include "platform/Dialogs.h"
#include "platform/KeyPreview.h"
#include "receiving/forms/CEdit.h"
#include "receiving/forms/EntryGrid.h"
#include "receiving/sheet/SheetLoad.h"
#include "receiving/sheet/SheetSave.h"
#include "receiving/sheet/SheetStamp.h"
#include "receiving/sheet/SheetVerify.h"
#include "receiving/forms/uIpHa001_p.h"
#include "platform/Utf8.h"

#include <QComboBox>
#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

using vln::u;
using vln::isEnterKey;

} // namespace

// ---------------------------------------------------------------------------
// Values of the header

double TfrmIpHa::amountOf(const QLineEdit* e)
{
    // A number control (TCustomCEdit) gives its own value; any other line edit has its text parsed
    // by NumberOfText. This way callers get a double from either kind of field.
    if (const auto* c = qobject_cast<const TCustomCEdit*>(e))
        return c->Value();
    return NumberOfText(e->text());
}

// The decimals and thousands arguments only matter for a plain line edit; a number control ignores
// them.
void TfrmIpHa::setAmount(QLineEdit* e, double v, int decimals, bool thousands)
{
    if (auto* c = qobject_cast<TCustomCEdit*>(e))
        c->setValue(v); // the control formats by its own decimals and separators
    else
        e->setText(FormatNumber(AmountKind(decimals, thousands, 64), DecimalTextOf(v)));
}

// Collects the header as the save and the change count read it. Money and quantity fields go
// through amountOf, so a number control and a plain edit give the same kind of value.
THeaderValues TfrmIpHa::headerValues() const
{
    THeaderValues h;
    h.date = arrivalDate();
    h.sheetNo = txtWon_No->text();
    h.inWareNo = txtIpNo->text();
    h.shipCode = txtChul->text();
    h.producerName = txtCHCD->text();
    h.declNo = txtChulaja_ID->text();
    h.totalUnloading = amountOf(mskTotHaca);
    h.totalFreight = amountOf(mskTotUnim);
    h.otherDeduction = amountOf(mskEtc);
    h.totalQuantity = amountOf(mskTotQnty);
    h.carNo = txtCarNo->text();
    h.payIndex = cmbJIBU->currentIndex();
    // The pay method is taken both as the combo's index and as its item data; FMstPart compares by
    // index.
    h.payCode = cmbJIBU->currentData().toString();
    h.sector = cmbSect->currentText();
    h.feeRate = amountOf(mskSuyl);
    return h;
}

TLineDefaults TfrmIpHa::lineDefaults() const
{
    // The defaults a new or verified line takes: production place, fee rate as text, producer
    // name, declaration number and sector, in the order of TLineDefaults.
    return TLineDefaults{FProdPlace, QString::number(amountOf(mskSuyl)), txtCHCD->text(), txtChulaja_ID->text(), cmbSect->currentText()};
}

void TfrmIpHa::setTextQuietly(QLineEdit* e, const QString& text)
{
    // Any field other than txtChul raises m_quietCHCD. Each flag stays raised only for the length
    // of setText, so txtChulChange or txtCHCDChange returns at once instead of clearing the fields
    // that depend on it.
    const bool chul = e == txtChul;
    (chul ? m_quietChul : m_quietCHCD) = true;
    e->setText(text);
    (chul ? m_quietChul : m_quietCHCD) = false;
}

// ---------------------------------------------------------------------------
// Header entry

void TfrmIpHa::LoadShipper()
{
    const QString code = txtChul->text().trimmed();
    // An empty code loads nothing and leaves the other shipper fields as they are.
    if (code.isEmpty())
        return;
    std::optional<TShipperRow> row;
    // A database error is shown by guarded, and the load stops with the fields untouched.
    if (!guarded([&] { row = LoadShipperRow(m_dm, code, arrivalDate()); }))
        return;
    // No shipper has this code for the arrival date.
    if (!row) {
        txtChul->clear(); // the change handler empties the rest while the field has the focus
        return;
    }
    // Written quietly, so that putting back the stored code does not make txtChulChange clear the
    // fields filled below.
    setTextQuietly(txtChul, row->shipCd);
    txtChul_V->setText(row->shipNm);
    txtChGb->setText(row->dsShip);
    // A shipper base rate of zero falls back to the platform default. For example, baseRate 0 with
    // DefaultBaseRate 5 puts 5 in mskSuyl, formatted with two decimals.
    FFeeRate = row->baseRate != 0 ? row->baseRate : m_dm.DefaultBaseRate;
    setAmount(mskSuyl, FFeeRate, 2, false);
    setAmount(mskJayl, row->rbRate, 2, false);
    txtTeln->setText(row->tel);
    // m_noCHCDExit is raised only for this focus move to txtTeln and lowered right after it.
    m_noCHCDExit = true;
    txtTeln->setFocus();
    m_noCHCDExit = false;
    // An empty production place takes the fixed code written here.
    FProdPlace = row->prodPlace.isEmpty() ? QStringLiteral("407330") : row->prodPlace;
}

void TfrmIpHa::shipperChosen(const TPopResult& r, bool moveOn)
{
    // A lookup closed without a choice puts the cursor back in the shipper field. It also clears
    // m_enterAsTab, so the Enter does not move the cursor on.
    if (r.Code.trimmed().isEmpty()) {
        m_enterAsTab = false;
        txtChul->setFocus();
        return;
    }
    // FLastShipCd keeps the chosen code; a typed "+" uses it when there is no previous shipper.
    FLastShipCd = r.Code.trimmed();
    setTextQuietly(txtChul, FLastShipCd);
    LoadShipper();
    // LoadShipper clears txtChul when the code is unknown, so producers are only loaded for a
    // shipper that was found.
    if (!isBlank(txtChul))
        guarded([&] { m_dm.LoadProducersOfShipper(txtChul->text().trimmed()); });
    // The form is not the active window again yet (the lookup has only just
    // closed): its focus field tells where the cursor stands.
    if (moveOn && focusWidget() == txtTeln)
        mskTotHaca->setFocus();
}

bool TfrmIpHa::txtChulKeyDown(QKeyEvent* k)
{
    // Keypad plus recalls FPrevShipCd, which is set when a sheet is searched or a save finds
    // changes. A key handled here returns true.
    if (k->key() == Qt::Key_Plus && (k->modifiers() & Qt::KeypadModifier)) {
        if (FPrevShipCd.isEmpty()) {
            box(vln::MsgIcon::Warning, u("전 출하처 정보가 없습니다."));
            txtChul->clear();
            txtChul->setFocus();
            return true;
        }
        setTextQuietly(txtChul, FPrevShipCd);
        txtChul->end(false);
        return true;
    }
    // F9, or Enter in an empty field, opens the shipper lookup. The return is true only for the
    // Enter; for F9 it is false.
    if (k->key() == Qt::Key_F9 || (isEnterKey(k) && isBlank(txtChul))) {
        shipperChosen(ShowShipperLookup(), true);
        return isEnterKey(k);
    }
    if (!isEnterKey(k))
        return false;
    // A typed "+" stands for the previous shipper or, when there is none, the last chosen one.
    if (txtChul->text() == QLatin1String("+"))
        setTextQuietly(txtChul, FPrevShipCd.isEmpty() ? FLastShipCd : FPrevShipCd);
    LoadShipper();
    if (!isBlank(txtChul)) {
        FLastShipCd = txtChul->text();
        guarded([&] { m_dm.LoadProducersOfShipper(FLastShipCd.trimmed()); });
    } else {
        m_enterAsTab = false; // the focus stays in the shipper field
        txtChul->setFocus();
    }
    // The Enter is not consumed, so it goes on to the form's own Enter handling; m_enterAsTab has
    // been cleared when the field stayed empty.
    return false;
}

bool TfrmIpHa::txtChul_VKeyDown(QKeyEvent* k)
{
    // Only F9 is handled in the name field, and the chosen shipper does not move the cursor on
    // (moveOn is false).
    if (k->key() != Qt::Key_F9)
        return false;
    shipperChosen(ShowShipperLookup(), false);
    return true;
}

void TfrmIpHa::txtChulChange()
{
    // Only the user's own typing clears: a quiet write, or a change while the field lacks the
    // focus, leaves the dependent fields and the producer name as they are.
    if (m_quietChul || !txtChul->hasFocus())
        return;
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{txtChul_V, txtChGb, mskSuyl, mskJayl, txtTeln, txtCHCD})
        e->clear();
}

void TfrmIpHa::resolveProducer()
{
    const QString date = arrivalDate();
    const TProducerList& list = m_dm.RS_CHULHAJAID;
    const QString typed = txtCHCD->text().trimmed();
    // Sets the producer code, name and declaration number together and reloads the producer's
    // denied goods for the arrival date. A blank declaration number becomes "0".
    auto take = [&](const QString& code, const QString& name, const QString& decl) {
        FProdCode = code;
        setTextQuietly(txtCHCD, name);
        // FProdName is read back from the field, so it holds the text as the control stored it.
        FProdName = txtCHCD->text();
        FDeclNo = decl.trimmed().isEmpty() ? QStringLiteral("0") : decl.trimmed();
        guarded([&] { m_dm.LoadDeniedGoods(FProdCode, date, FDeniedList); });
    };
    // The typed name is matched against the shipper's loaded producers. One match is taken, none
    // keeps the typed name with declaration number "0", and several open the lookup filtered by
    // the typed text.
    if (list.isOpen() && list.count() > 0) {
        const auto matches = list.matchName(typed);
        if (matches.size() == 1) {
            take(matches.front()->ProdCd, matches.front()->ProdNm, matches.front()->ChulhajaId);
        } else if (matches.empty()) {
            FProdName = txtCHCD->text();
            FDeclNo = QStringLiteral("0");
        } else {
            m_noCHCDExit = true;
            const TPopResult r = ShowProducerLookup(typed);
            m_noCHCDExit = false;
            // A lookup closed without a choice leaves FProdName and FDeclNo as they were.
            if (!r.Code.isEmpty())
                take(r.Code, r.Name, r.Extra);
        }
        // Each branch ends the same way: the declaration number is shown and copied to every
        // non-empty line, and the cursor goes to the item code of the current row, or row 0 when
        // there is none.
        txtChulaja_ID->setText(FDeclNo);
        ApplyDeclNoToLines(FDeclNo);
        SS->setCurrentCell(std::max(SS->currentRow(), 0), colGoodS);
        return;
    }
    // With no producer list loaded (closed or empty), the typed name is kept with declaration
    // number "0" and no producer code, and the denied list is loaded with an empty producer and
    // date.
    FProdName = txtCHCD->text();
    FDeclNo = QStringLiteral("0");
    txtChulaja_ID->setText(FDeclNo);
    FProdCode.clear();
    guarded([&] { m_dm.LoadDeniedGoods(QString(), QString(), FDeniedList); });
    // The line entry goes on at the item code.
    SS->setCurrentCell(std::max(SS->currentRow(), 0), colGoodS);
}

bool TfrmIpHa::txtCHCDKeyDown(QKeyEvent* k)
{
    auto refresh = [this] {
        txtChulaja_ID->setText(FDeclNo);
        ApplyDeclNoToLines(FDeclNo);
    };
    if (isEnterKey(k)) {
        // Enter resolves the producer only when a shipper is there and no declaration number is
        // shown yet; otherwise the key passes on untouched.
        if (isBlank(txtChul) || !isBlank(txtChulaja_ID))
            return false;
        // An empty name is filled by txtCHCDExit from the remembered name or the shipper name,
        // which also resolves the producer while no declaration number is shown.
        if (isBlank(txtCHCD)) {
            txtCHCDExit();
            refresh();
            return false;
        }
        resolveProducer();
        return false;
    }
    // F9 opens the producer lookup unfiltered. A pick sets code, name, declaration number ("0"
    // when the lookup gives none) and denied goods, then moves to the item code.
    if (k->key() == Qt::Key_F9) {
        m_noCHCDExit = true;
        const TPopResult r = ShowProducerLookup(QString());
        m_noCHCDExit = false;
        if (!r.Code.isEmpty()) {
            FProdCode = r.Code;
            setTextQuietly(txtCHCD, r.Name);
            FProdName = r.Name;
            FDeclNo = r.Extra.isEmpty() ? QStringLiteral("0") : r.Extra;
            txtChulaja_ID->setText(FDeclNo);
            guarded([&] { m_dm.LoadDeniedGoods(FProdCode, arrivalDate(), FDeniedList); });
            SS->goTo(std::max(SS->currentRow(), 0), colGoodS);
        }
        // refresh runs for every key that reaches it, so the declaration field and the lines
        // follow FDeclNo even when nothing was picked.
        refresh();
        return true;
    }
    refresh();
    return false;
}

void TfrmIpHa::txtCHCDEnter()
{
    // An empty name gets the remembered producer name, or else the shipper name. It is written
    // quietly, so FProdName and the declaration number are not cleared.
    if (txtCHCD->text().isEmpty())
        setTextQuietly(txtCHCD, !FProdName.trimmed().isEmpty() ? FProdName.trimmed() : txtChul_V->text().trimmed());
    txtCHCD->selectAll();
    txtCHCD->setToolTip(txtCHCD->text());
}

void TfrmIpHa::txtCHCDExit()
{
    // Without a shipper nothing is filled or resolved.
    if (isBlank(txtChul))
        return;
    if (isBlank(txtCHCD)) {
        if (!FProdName.trimmed().isEmpty()) {
            setTextQuietly(txtCHCD, FProdName.trimmed());
        } else {
            setTextQuietly(txtCHCD, txtChul_V->text().trimmed());
            FProdName = txtCHCD->text();
        }
    }
    // A missing declaration number means the name has not been resolved since it last changed,
    // since txtCHCDChange clears it.
    if (isBlank(txtChulaja_ID))
        resolveProducer();
    // When the name was cut, cutProducerName has already stored it in FProdName.
    if (!cutProducerName() && !isBlank(txtCHCD))
        FProdName = txtCHCD->text();
}

// A name longer than the producer field is cut (CutProducerName); true when it was.
bool TfrmIpHa::cutProducerName()
{
    const QString t = txtCHCD->text().trimmed();
    const QString cut = CutProducerName(t);
    // The comparison is with the trimmed text, so surrounding blanks alone do not count as a cut.
    if (cut == t)
        return false;
    setTextQuietly(txtCHCD, cut);
    FProdName = txtCHCD->text();
    return true;
}

void TfrmIpHa::txtCHCDChange()
{
    // A user edit of the name drops what was resolved for the producer: the tooltip, name,
    // declaration number and denied list are reset, the list to DeniedListSize empty entries.
    if (m_quietCHCD)
        return;
    txtCHCD->setToolTip(QString());
    FProdName.clear();
    txtChulaja_ID->clear();
    FDeclNo.clear();
    FDeniedList.assign(DeniedListSize, TDeniedInfo{});
}

void TfrmIpHa::ApplyDeclNoToLines(const QString& D)
{
    // An empty number is written as "0", as resolveProducer does.
    const QString d = D.isEmpty() ? QStringLiteral("0") : D;
    const TSheetRows& rows = SS->rows();
    // Empty rows are skipped, and a cell is only written when it differs. A row that was empty at
    // a producer change therefore keeps its old number until verifyStage applies it again.
    for (int r = 0; r < rows.count(); ++r)
        if (!IsRowEmpty(rows, r) && rows.text(r, colDeclNo) != d)
            SS->setCellText(r, colDeclNo, d);
}

void TfrmIpHa::cmbSectValueChange()
{
    const QString sect = cmbSect->currentText();
    // The sector goes into the lines only when it differs from the stored header's and the first
    // line has an item. The button then returns to its first stage, so the next F5 verifies again.
    if (sect == FMstPart.Sector || SS->cellText(0, colGoodS).trimmed().isEmpty())
        return;
    // Every row takes the new sector, empty ones included.
    for (int r = 0; r < SS->rowCount(); ++r)
        if (SS->cellText(r, colSect) != sect)
            SS->setCellText(r, colSect, sect);
    setSaveStage(0);
}

void TfrmIpHa::mskDateExit()
{
    const QString d = arrivalDate();
    // Goods and fee rate are reloaded only for a valid date that differs from the last one loaded
    // (FWorkDate). An invalid date keeps the old lists.
    if (!IsValidYYYYMMDD(d) || d == FWorkDate)
        return;
    FWorkDate = d;
    guarded([&] {
        m_dm.LoadGoods(d);
        m_dm.LoadFeeRate(d);
    });
}

bool TfrmIpHa::CheckDayClosed()
{
    const TCheckResult c = m_dm.IsDayClosed(arrivalDate(), m_dm.PlaceCd());
    // A failed query is treated as a closed day: its message is shown and true stops the caller.
    if (c.failed()) {
        box(vln::MsgIcon::Error, c.Message);
        return true;
    }
    if (!c.yes())
        return false;
    box(vln::MsgIcon::Error, u("마감된 일자입니다."));
    // The cursor goes to the declaration number field after the closed-day message.
    txtChulaja_ID->setFocus();
    return true;
}

void TfrmIpHa::ClearHeader()
{
    setTextQuietly(txtChul, QString());
    FMstPart.ShipCode.clear();
    // With an empty stamp and no unsettled commit, the next save treats the sheet as new and has
    // no earlier commit to settle.
    FSheetStamp = TSheetStamp{};
    FUnsettled = TUnsettledSave{};
    FLocked = false;
    // The grid edits in batch only in grid mode, when the single-line box is unchecked. LoadSheet
    // turns it off again for a locked sheet.
    SS->setBatchEditing(!cbxSingle->isChecked());
    FPendingSheetNo.clear();
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{txtWon_No, txtIpNo, txtChul_V, txtChGb, mskSuyl, mskJayl, txtTeln, mskTotHaca, mskTotUnim,
                         mskEtc, txtCarNo, mskTotQnty})
        e->clear();
    FFeeRate = 0;
    cmbJIBU->setCurrentIndex(4);
    FMstPart.ProducerName.clear();
    FMstPart.DeclarationNo.clear();
    FMstPart.TotalUnloading = FMstPart.TotalFreight = FMstPart.OtherDeduction = 0;
    FMstPart.TotalQuantity = 0;
    FMstPart.CarNo.clear();
    // Read after the combo is set to index 4, so FMstPart and the combo agree.
    FMstPart.PayMethodIndex = cmbJIBU->currentIndex();
    FMstPart.Sector = cmbSect->currentText();
    setTextQuietly(txtCHCD, QString());
    FDeniedList.assign(DeniedListSize, TDeniedInfo{});
    txtChulaja_ID->clear();
    FProdPlace.clear();
    btnFixNo->hide();
}

// ---------------------------------------------------------------------------
// Loading a sheet and starting a new one

void TfrmIpHa::LoadSheet(const QString& SheetNo)
{
    // Both areas are cleared first, so an empty number or a failed load leaves a blank form.
    ClearHeader();
    ClearItemArea();
    if (SheetNo.isEmpty())
        return;
    std::optional<TSheetHeaderRow> h;
    // The stamp first: should another desk save in between, this desk's view
    // is newer than its stamp, and its save asks for a reload (never the reverse).
    if (!guarded([&] {
            FSheetStamp = ReadSheetStamp(m_dm.Db(), SheetNo).stamp;
            h = LoadSheetHeader(m_dm, SheetNo);
        }))
        return;
    if (!h) {
        box(vln::MsgIcon::Warning, u("찾는 입하번호가 없습니다."));
        ClearItemArea();
        ClearHeader();
        return;
    }
    // Written quietly, so txtChulChange keeps the fields that LoadShipper fills next.
    setTextQuietly(txtChul, h->shipNo);
    txtWon_No->setText(h->sheetNo);
    txtIpNo->setText(h->inWareNo);
    setAmount(mskTotHaca, h->totalUnloading);
    setAmount(mskTotUnim, h->totalFreight);
    setAmount(mskEtc, h->otherDeduction);
    txtCarNo->setText(h->carNo);
    setAmount(mskTotQnty, h->totalQuantity);
    FMstPart.ShipCode = txtChul->text();
    // FMstPart keeps the header as stored, in the units the change count compares: money in
    // CurrencyUnits and the quantity rounded to a whole number. For example, 12.6 becomes 13.
    FMstPart.TotalUnloading = CurrencyUnits(amountOf(mskTotHaca));
    FMstPart.TotalFreight = CurrencyUnits(amountOf(mskTotUnim));
    FMstPart.OtherDeduction = CurrencyUnits(amountOf(mskEtc));
    FMstPart.TotalQuantity = int(std::llround(amountOf(mskTotQnty)));
    FMstPart.CarNo = txtCarNo->text();
    // Fills the shipper's name, rates, phone and production place from the loaded code, and moves
    // the focus to txtTeln.
    LoadShipper();
    FLocked = h->locked();
    if (FLocked)
        SS->setBatchEditing(false);
}

void TfrmIpHa::LoadSheetLines()
{
    const QString sheet = txtWon_No->text().trimmed();
    if (sheet.isEmpty())
        return;
    std::optional<TSheetLinesHead> head;
    // An open cell edit is committed before the rows are replaced.
    SS->postEdit();
    SS->gridModel()->change([&](TSheetRows& rows) {
        // The lines are loaded into a copy, and the grid takes it only when the load succeeds and
        // returns a head. A failure or a missing sheet leaves the grid as it was.
        TSheetRows loaded = rows;
        if (guarded([&] { head = ::LoadSheetLines(m_dm, sheet, loaded); }) && head)
            rows = loaded;
    });
    if (!head)
        return;
    {
        // The blocker keeps cmbSectValueChange from rewriting every line's sector while the stored
        // sector is set.
        const QSignalBlocker block(cmbSect);
        cmbSect->setCurrentText(head->sector);
    }
    // The pay combo is chosen by its item data; a code not in the combo gives index -1, which
    // leaves no item chosen.
    cmbJIBU->setCurrentIndex(cmbJIBU->findData(head->paySend));
    FMstPart.ProducerName = head->producerName;
    FMstPart.DeclarationNo = head->declNo;
    FMstPart.Sector = cmbSect->currentText();
    FMstPart.PayMethodIndex = cmbJIBU->currentIndex();
    setTextQuietly(txtCHCD, head->producerName);
    txtChulaja_ID->setText(head->declNo);
    FProdName = head->producerName;
    FDeclNo = head->declNo;
    SS->updateFooter();
    const TSheetRows& rows = SS->rows();
    const QString date = arrivalDate();
    guarded([&] {
        // The last row's declaration number decides whether denied goods are loaded, and the first
        // row's number is the one loaded. Any other length loads the list with an empty producer
        // and date.
        if (rows.trimmed(rows.count() - 1, colDeclNo).size() == 12)
            m_dm.LoadDeniedGoods(rows.trimmed(0, colDeclNo), date, FDeniedList);
        else
            m_dm.LoadDeniedGoods(QString(), QString(), FDeniedList);
    });
    // Taken after the load; CountChanges compares the grid against this snapshot.
    TakeRowSnapshot();
    RecordItemHistory(0);
}

void TfrmIpHa::TakeRowSnapshot()
{
    FRowSnapshot = ::TakeRowSnapshot(SS->rows());
}

void TfrmIpHa::searchAndLoad(const QString& sheetNo, bool trimPrev)
{
    LoadSheet(sheetNo);
    LoadSheetLines();
    if (!isBlank(txtChul))
        guarded([&] { m_dm.LoadProducersOfShipper(txtChul->text().trimmed()); });
    // cmdSearchClick passes false, so the shipper code is kept as the field holds it.
    FPrevShipCd = trimPrev ? txtChul->text().trimmed() : txtChul->text();
    if (!cbxSingle->isChecked()) {
        txtCHCD->setFocus();
    } else {
        const int rows = SS->rowCount();
        // In one-line mode the cursor starts in the item field when there is no line or the last
        // line's sequence is above 13; otherwise it starts in the line number field.
        if (rows == 0 || SS->cellText(rows - 1, colOrderSeq).trimmed().toInt() > 13)
            ItemInputPanel->txtITEM->setFocus();
        else
            ItemInputPanel->txtSerl->setFocus();
    }
}

void TfrmIpHa::reloadSheet(const QString& sheetNo)
{
    // With FPendingSheetNo set, cmdSearchClick loads this sheet without opening the lookup.
    FPendingSheetNo = sheetNo;
    cmdSearchClick();
}

void TfrmIpHa::cmdSearchClick()
{
    // Copied first, because LoadSheet's ClearHeader empties FPendingSheetNo during the load.
    QString number = FPendingSheetNo;
    if (number.isEmpty()) {
        number = ShowSheetLookup().Code.trimmed();
        if (number.isEmpty())
            return;
        FPendingSheetNo = number;
    }
    searchAndLoad(number, false);
}

void TfrmIpHa::cmdAddNewClick()
{
    addNew(false);
}

void TfrmIpHa::addNewFromDate()
{
    addNew(true);
}

void TfrmIpHa::addNew(bool fromDate)
{
    // The date length is read before anything is cleared; the shipper field only gets the focus
    // when the date has all 10 characters.
    const int dateLength = int(mskDate->text().trimmed().size());
    m_addNewTag = 1;
    // One-line mode saves each line at its commit; only a line whose commit
    // had an unknown outcome is left to save, as the grid mode saves what is typed.
    const bool toSave = !ItemInputPanel->isVisible() || hasKeptLines();
    // The typed sheet is saved first only when it is not locked, has a shipper and has an item in
    // its first line, and not when started from the date. The form is cleared only when that save
    // leaves FSaveOutcome at 1.
    if (!fromDate && !isBlank(txtChul) && toSave && !FLocked && SS->rowCount() > 0 &&
        !SS->cellText(0, colGoodS).trimmed().isEmpty()) {
        // NewSheetTag makes readyToSave and showSaveOutcome treat the save as leaving the sheet.
        // For example, an unchanged sheet gives outcome 1 instead of a message.
        m_addNewTag = NewSheetTag;
        FSaveOutcome = 0;
        cmdSaveClick();
        if (FSaveOutcome != 1) {
            m_addNewTag = 1;
            return;
        }
    }
    m_addNewTag = 1;
    ClearHeader();
    ClearItemArea();
    if (dateLength == 10)
        txtChul->setFocus();
}

// ---------------------------------------------------------------------------
// The save button: verify, then save.

void TfrmIpHa::cmdSaveClick()
{
    if (m_saving)
        return; // a second press while a save runs
    m_saving = true;
    saveStage();
    // The flag is lowered whichever way saveStage returns.
    m_saving = false;
}

void TfrmIpHa::saveStage()
{
    if (!readyToSave())
        return;
    // While the caption shows the first stage, the verify stage runs, and when all lines pass the
    // save follows in the same press.
    if (cmdSave->caption() == SaveCaptions[0] && !verifyStage())
        return;
    if (CheckDayClosed()) {
        // A closed day sends the button back to the verify stage.
        setSaveStage(0);
        return;
    }
    FSaveOutcome = 0;
    const THeaderValues h = headerValues();
    // The grid's rows as records, converted once for the change count and the save.
    const std::vector<TRecBuff> lines = SS->gridModel()->lines();
    // CountChanges compares the header with FMstPart and the lines with FRowSnapshot; the last
    // argument is true only in grid mode.
    const TResultVal changes = CountChanges(h, FMstPart, lines, FRowSnapshot, !ItemInputPanel->isVisible());
    // FPrevShipCd is updated only when the count finds header or line changes.
    if (changes.Code > 0 || changes.Detail > 0)
        FPrevShipCd = txtChul->text().trimmed();
    // The panel is disabled while the save runs, so no key reaches it.
    ItemInputPanel->setEnabled(false);
    TSheetSave saver(m_dm);
    saver.loadedStamp = FSheetStamp;
    saver.unsettled = FUnsettled;
    const TSaveOutcome o = saver.run(h, lines, changes);
    // The state of a commit whose outcome is unknown is carried to the next save.
    FUnsettled = o.unsettled;
    takeStoredSave(o, true);
    ItemInputPanel->setEnabled(true);
    // FSaveOutcome takes the result code; showSaveOutcome may set it to 1 afterwards.
    FSaveOutcome = o.result.Code;
    setSaveStage(0);
    showSaveOutcome(o);
}

// What F5 checks before either stage: the sheet is open, shipper and producer
// are there, the producer's denied goods are loaded, the name fits; in
// one-line mode the panel's own Enter saves. False stops the command.
bool TfrmIpHa::readyToSave()
{
    if (FLocked) {
        box(vln::MsgIcon::Warning, u("경매 진행된 원장번호 입니다."));
        return false;
    }
    if (isBlank(txtChul) || isBlank(txtChul_V)) {
        box(vln::MsgIcon::Error, u("출하처를 확인하시오."));
        txtChul->setFocus();
        return false;
    }
    if (isBlank(txtCHCD)) {
        // On F1 without a producer, No sets outcome 1 so addNew clears the form. Yes returns to
        // the name field, and addNew stops.
        if (m_addNewTag == NewSheetTag) {
            const QString q = u("생산자명이 입력되지 않았습니다.") + QStringLiteral("\r\r") + u("생산자명을 입력하시겠습니까?") +
                              QStringLiteral("\r\r") + u("화면 클리어를 원하시면 `아니오`를 클릭하십시오.");
            const int a = vln::messageBox(
                vln::MsgRequest{windowTitle(), vln::MsgIcon::Warning, vln::MsgYes | vln::MsgNo, vln::MsgYes, q}, this);
            if (a == vln::MsgNo)
                FSaveOutcome = 1;
            else
                txtCHCD->setFocus();
        } else {
            txtCHCD->setFocus();
        }
        return false;
    }
    // An empty or blank denied list is loaded again from a 12-character declaration number.
    // Otherwise the field is cleared and the producer is resolved anew.
    if (FDeniedList.empty() || FDeniedList.front().GoodS.isEmpty()) {
        if (txtChulaja_ID->text().trimmed().size() == 12) {
            guarded([&] { m_dm.LoadDeniedGoods(txtChulaja_ID->text().trimmed(), arrivalDate(), FDeniedList); });
        } else {
            txtChulaja_ID->clear();
            resolveProducer();
        }
    }
    cutProducerName();
    if (ItemInputPanel->isVisible()) {
        // One-line mode: the panel's line is committed and saved by its own
        // Enter; the lines of a commit of unknown outcome are saved here.
        if (hasKeptLines())
            saveKeptLines();
        else
            FSaveOutcome = isBlank(ItemInputPanel->txtITEM) ? 1 : 0;
        return false;
    }
    return true;
}

// The verify stage: every line is checked; when all pass, the save stage
// follows at once.
bool TfrmIpHa::verifyStage()
{
    SS->postEdit();
    // Every line shows the producer's declaration number that the save stores
    // (a row that was empty when the producer changed kept the old one).
    if (!isBlank(txtChulaja_ID))
        ApplyDeclNoToLines(txtChulaja_ID->text().trimmed());
    // VerifySheet may change the rows, so the totals are recomputed. Code -1 means every line
    // passed; otherwise Code and Detail name the failing row and column, and a negative one sends
    // the cursor to the producer field.
    TResultVal v;
    const TVerifyContext ctx{lineDefaults(), &FDeniedList};
    SS->gridModel()->change([&](TSheetRows& rows) { v = VerifySheet(rows, ctx); });
    UpdateTotals();
    if (v.Code != -1) {
        FSaveOutcome = 0;
        box(vln::MsgIcon::Error, v.Message);
        if (v.Code < 0 || v.Detail < 0)
            txtCHCD->setFocus();
        else
            SS->goTo(v.Code, v.Detail);
        return false;
    }
    setSaveStage(1);
    RecordItemHistory(0);
    return true;
}

void TfrmIpHa::takeStoredSave(const TSaveOutcome& o, bool gridMode)
{
    // Only when the save found an earlier commit stored: the screen takes its numbers, stamp,
    // saved flags and header. The row snapshot is replaced in grid mode only.
    if (!o.settled)
        return;
    const TStoredSave& s = *o.settled;
    txtWon_No->setText(s.sheetNo);
    txtIpNo->setText(s.inWareNo);
    FSheetStamp = s.stamp;
    SS->gridModel()->change([&](TSheetRows& rows) { ApplyStoredSave(rows, s); });
    // The header was stored with it, in one-line mode too.
    FMstPart = s.mst;
    if (gridMode)
        FRowSnapshot = s.snaps;
}

// The save's outcome on the screen.
void TfrmIpHa::showSaveOutcome(const TSaveOutcome& o)
{
    switch (o.result.Code) {
    case CM_UNCHANGED:
        // An unchanged sheet on F1, or in one-line mode, counts as done; in grid mode F5 shows the
        // message.
        if (m_addNewTag == NewSheetTag || cbxSingle->isChecked())
            FSaveOutcome = 1;
        else
            box(vln::MsgIcon::Error, o.result.Message);
        break;
    case CM_AUCTION_STARTED:
        box(vln::MsgIcon::Error, o.result.Message);
        // Reloaded, so that the screen shows the sheet as stored and locked.
        reloadSheet(txtWon_No->text().trimmed());
        break;
    case CM_OK:
        btnFixNo->hide();
        if (o.merged && m_addNewTag != NewSheetTag) {
            // Another desk's changes were kept: the screen shows the sheet as stored.
            reloadSheet(o.sheetNo);
            // The panel is emptied after the reload, as after a plain save.
            LoadLineIntoInput(-1);
            box(vln::MsgIcon::Information, u("저장하였습니다.") + QStringLiteral("\r") +
                                               u("다른 자리에서 바꾼 내용은 그대로 두었습니다."));
            break;
        }
        // Committed: now the screen takes the numbers and the saved flags.
        txtWon_No->setText(o.sheetNo);
        txtIpNo->setText(o.inWareNo);
        FSheetStamp = o.stamp;
        SS->gridModel()->change([&](TSheetRows& rows) { ApplySaveOutcome(rows, o); });
        FMstPart = MstPartOf(headerValues());
        // On F1, addNew clears the form next, so there is no message, panel reset or new snapshot.
        if (m_addNewTag != NewSheetTag) {
            LoadLineIntoInput(-1);
            box(vln::MsgIcon::Information, u("저장하였습니다."));
            TakeRowSnapshot();
        }
        break;
    case CM_SHEET_CHANGED:
        // Nothing written. F1 leaves the sheet, telling so; F5 stays until the
        // clerk loads the sheet again (F2).
        if (m_addNewTag == NewSheetTag) {
            box(vln::MsgIcon::Warning, u("다른 자리에서 이 원장을 먼저 저장하였습니다.") + QStringLiteral("\r") +
                                           u("입력한 내역은 저장되지 않았습니다."));
            FSaveOutcome = 1;
            break;
        }
        box(vln::MsgIcon::Warning, o.result.Message);
        break;
    case CM_OUTCOME_UNKNOWN:
        // The sheet may be stored under these numbers: they stay, so that F5
        // cannot store it a second time under a new number.
        txtWon_No->setText(o.sheetNo);
        txtIpNo->setText(o.inWareNo);
        box(vln::MsgIcon::Error, o.result.Message);
        break;
    case CM_SHEET_GONE:
        if (m_addNewTag == NewSheetTag) {
            // F1 leaves a sheet that no longer exists: nothing on the screen was saved.
            box(vln::MsgIcon::Warning, u("찾는 입하번호가 없습니다.") + QStringLiteral("\r") +
                                           u("입력한 내역은 저장되지 않았습니다."));
            FSaveOutcome = 1;
            break;
        }
        box(vln::MsgIcon::Error, o.result.Message);
        break;
    // Any other failure shows the save's message and btnFixNo.
    default:
        // A given-back number must not stay on the screen: the next save would
        // take the sheet for an existing one.
        if (o.numbersGivenBack) {
            txtWon_No->clear();
            txtIpNo->clear();
        }
        if (o.sheetFull)
            box(vln::MsgIcon::Error, u("원장을 추가하여 입력 하십시오."));
        box(vln::MsgIcon::Error, o.result.Message);
        btnFixNo->show();
        break;
    }
}
