// The registration form's item-input panel (one-line mode): each code field is
// resolved on Enter against the base-code caches, Esc steps back, and Enter in
// the standard field checks the line (LinePanelCheck), puts it into the grid
// and saves it at once with the header (SingleLineSave).
#include "receiving/forms/uIpHa001.h"

#include "common/GpLib.h"
#include "platform/Dialogs.h"
#include "receiving/forms/EntryGrid.h"
#include "receiving/sheet/LinePanelCheck.h"
#include "receiving/sheet/SheetVerify.h"
#include "receiving/sheet/SingleLineSave.h"
#include "receiving/forms/uIpHa008.h"
#include "receiving/forms/uIpHa009.h"
#include "platform/Utf8.h"

#include <QApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

namespace {

using vln::u;
bool isEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// Routes the key presses of the panel's fields (and of its pick list) to the
// form, and tells it when a field is entered or left.
class PanelKeys : public QObject {
public:
    using Handler = std::function<bool(QObject*, QKeyEvent*)>;
    using Focus = std::function<void(QObject*, bool in)>;
    PanelKeys(Handler h, Focus f, QObject* parent) : QObject(parent), m_handler(std::move(h)), m_focus(std::move(f)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            return m_handler(watched, static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            m_focus(watched, event->type() == QEvent::FocusIn);
        return false;
    }

private:
    Handler m_handler;
    Focus m_focus;
};

// A quantity or fee field as its grid column reads it: blank is 0.
std::optional<qint32> countField(const QLineEdit* e)
{
    return e->text().trimmed().isEmpty() ? std::optional<qint32>(0) : CountOf(e->text());
}

void setBackground(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

} // namespace

void TfrmIpHa::installLinePanel()
{
    auto* keys = new PanelKeys([this](QObject* w, QKeyEvent* k) { return panelKey(w, k); },
                               [this](QObject* w, bool in) { panelFocus(w, in); }, this);
    for (QLineEdit* e : {static_cast<QLineEdit*>(txtITEM), txtITEM_V, mskWeit, txtDanWi, txtPoJa, txtSize, txtDUNK, mskQnty,
                         mskHaCa, mskUnIm, txtNorm})
        e->installEventFilter(keys);
    SS_SEARCH->installEventFilter(keys);
    SS_SEARCH->setModel(new QStandardItemModel(0, 2, SS_SEARCH));
    SS_SEARCH->setSelectionBehavior(QAbstractItemView::SelectRows);
    SS_SEARCH->setSelectionMode(QAbstractItemView::SingleSelection);
    SS_SEARCH->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SS_SEARCH->verticalHeader()->setDefaultSectionSize(20);
    SS_SEARCH->setColumnWidth(0, 70);
    SS_SEARCH->setColumnWidth(1, 135);
    // The selected row in black on the light selection colour, as in the grid.
    SS_SEARCH->setStyleSheet(QStringLiteral(
        "QTableView { selection-background-color: rgb(192,192,255); selection-color: black; }"));
    connect(SS_SEARCH, &QTableView::doubleClicked, this, [this] { pickListChoose(); });
    // One-line mode: a click on a line of the grid takes it into the panel.
    connect(SS, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (ItemInputPanel->isVisible() && i.isValid())
            gridLineClicked(i.row());
    });
    connect(txtITEM, &QLineEdit::textEdited, this, [this] { txtITEM_V->clear(); });
    new TfrmItemHistory(this); // lives as long as the form
    installNavigationHints();
}

void TfrmIpHa::ClearItemInput()
{
    txtSerl->setValue(0);
    for (QLineEdit* e : {txtITEM, txtITEM_V, txtNorm, mskWeit, txtDanWi, txtPoJa, txtSize, txtDUNK})
        e->clear();
    ClearLineAmounts();
    FUnitCode.clear();
    FPackCode.clear();
    FSizeCode.clear();
    FQualCode.clear();
    FStdFlag = QStringLiteral("0");
    FAutoUnload = false;
    m_panelLine = 0;
    m_panelDeclNo.clear();
    m_panelWeight = TWeight{};
    setBackground(txtPoJa, txtDanWi->palette().color(QPalette::Base));
}

void TfrmIpHa::LoadLineIntoInput(int row)
{
    // The header's declaration number (FDeclNo) belongs to the sheet's producer
    // and stays; the panel keeps the one of the line it holds.
    if (row < 0) {
        ClearItemInput();
        mskWeit->setText(QStringLiteral("0"));
        return;
    }
    const TRecBuff l = LineOf(SS->rows(), row);
    txtSerl->setValue(l.LineNo);
    txtITEM->setText(l.ItemCode);
    txtITEM_V->setText(l.ItemName);
    txtNorm->setText(l.StdText);
    m_panelWeight = l.Weight;
    showPanelWeight();
    txtDanWi->setText(l.UnitName);
    txtPoJa->setText(l.PackageName);
    txtSize->setText(l.SizeName);
    txtDUNK->setText(l.QualityName);
    mskQnty->setText(QString::number(l.Quantity));
    mskHaCa->setText(QString::number(l.UnloadingFee));
    mskUnIm->setText(QString::number(l.Freight));
    FUnitCode = l.UnitCode;
    FPackCode = l.PackageCode;
    FSizeCode = l.SizeCode;
    FQualCode = l.QualityCode;
    FProdPlace = l.ProdPlaceCode;
    m_panelDeclNo = l.DeclarationNo;
    FAutoUnload = l.AutoUnloading;
    FStdFlag = l.Standard ? QStringLiteral("1") : QStringLiteral("0");
    m_panelLine = l.SavedFlag != 0 ? l.LineNo : 0;
}

// The weight field shows the line's weight "#,##0.#"; a weight typed into it
// is rounded to one decimal, once, when it is read.
void TfrmIpHa::showPanelWeight()
{
    mskWeit->setText(FormatNumber(PanelWeightKind, m_panelWeight.text()));
}

std::optional<TWeight> TfrmIpHa::panelWeight()
{
    if (mskWeit->isModified()) {
        const QString t = mskWeit->text();
        const std::optional<QString> d = ParseNumber(PanelWeightKind, t);
        if (!d && !t.trimmed().isEmpty())
            return std::nullopt;
        m_panelWeight = d ? WeightOf(*d).value_or(TWeight{}) : TWeight{};
        mskWeit->setModified(false);
    }
    return m_panelWeight;
}

// ---------------------------------------------------------------------------
// Colours of the panel

void TfrmIpHa::ColourItemInput(bool autoUnload)
{
    const QColor c = autoUnload ? QColor(255, 230, 230) : QColor(255, 255, 255);
    for (QWidget* w : std::initializer_list<QWidget*>{txtSerl, txtCHCD, txtITEM, txtITEM_V, txtNorm, mskWeit, txtDanWi,
                                                      txtPoJa, txtSize, txtDUNK, mskQnty, mskHaCa, mskUnIm})
        setBackground(w, c);
}

// The package field shows whether the package is the item's standard package.
void TfrmIpHa::recolourPackage()
{
    const QColor unitColour = txtDanWi->palette().color(QPalette::Base);
    QColor c;
    const TWeight weight = panelWeight().value_or(TWeight{});
    if (ItemInputPanel->isVisible() && weight.hundredths > 0 && !txtDanWi->text().isEmpty() && !txtPoJa->text().isEmpty()) {
        TSheetRows one;
        one.append();
        one.setText(0, colGoodS, txtITEM->text());
        one.setText(0, colUnitCd, FUnitCode);
        one.setText(0, colPackCd, FPackCode);
        one.setText(0, colWeight, weight.text());
        c = packageColour(one, 0);
    }
    setBackground(txtPoJa, c.isValid() ? c : unitColour);
}

// ---------------------------------------------------------------------------
// Keys of the panel's fields; true when the key is swallowed.

bool TfrmIpHa::panelKey(QObject* w, QKeyEvent* k)
{
    auto error = [this](const QString& text) {
        vln::messageBox(vln::MsgRequest{windowTitle(), vln::MsgIcon::Error, vln::MsgOk, vln::MsgOk, text}, this);
    };
    if (w == SS_SEARCH) {
        if (isEnter(k)) {
            pickListChoose();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            SS_SEARCH->hide();
            if (QWidget* f = pickField(m_pickKind))
                f->setFocus();
            return true;
        }
        return false;
    }
    const bool enter = isEnter(k), esc = k->key() == Qt::Key_Escape;
    const QString t = static_cast<QLineEdit*>(w)->text().trimmed();
    auto back = [&](QWidget* to) {
        to->setFocus();
        return true;
    };
    auto itemChosen = [this](const QString& code, const QString& name, bool autoUnload) {
        txtITEM->setText(code);
        txtITEM_V->setText(name);
        FAutoUnload = autoUnload;
        ColourItemInput(FAutoUnload);
        recolourPackage();
        mskWeit->setFocus();
    };
    auto lookupItem = [&] {
        const TPopResult p = ShowItemLookup();
        if (p.Found == 1)
            itemChosen(p.Code, p.Name, p.Extra == QLatin1String("1"));
        return true;
    };

    if (w == txtITEM) {
        if (k->key() == Qt::Key_F9)
            return lookupItem();
        if (!enter)
            return false;
        if (t.isEmpty())
            return lookupItem();
        txtITEM->setText(PadLeftZeros(t, 6));
        if (const TItemRow* r = m_dm.RS_ITEM.findCode(t)) {
            itemChosen(r->GoodS, r->GoodSNm2, r->GoodSUn == QLatin1String("1"));
            return true;
        }
        return lookupItem();
    }
    if (w == txtITEM_V) {
        if (esc)
            return back(txtITEM);
        if (!enter)
            return false;
        if (!t.isEmpty())
            if (const TItemRow* r = m_dm.RS_ITEM.findName(t)) {
                itemChosen(r->GoodS, r->GoodSNm2, r->GoodSUn == QLatin1String("1"));
                return true;
            }
        return lookupItem();
    }
    if (w == mskWeit) {
        if (esc)
            return back(txtITEM);
        if (!enter)
            return false;
        if (panelWeight().value_or(TWeight{}).hundredths <= 0) {
            m_panelWeight = TWeight{};
            mskWeit->setText(QStringLiteral("0"));
        }
        return back(txtDanWi);
    }
    // The four code fields: code or name against the cache.
    struct CodeField {
        QLineEdit* field;
        QWidget* prev;
        QWidget* next;
        const char* missing;
    };
    const CodeField codes[] = {
        {txtDanWi, mskWeit, txtPoJa, "찾는 단위코드가 없습니다."},
        {txtPoJa, txtDanWi, txtSize, "찾는 포장 코드가 없습니다."},
        {txtSize, txtPoJa, txtDUNK, "찾는 크기 코드가 없습니다."},
        {txtDUNK, txtSize, mskQnty, "찾는 품질 코드가 없습니다."},
    };
    for (const CodeField& f : codes) {
        if (w != f.field)
            continue;
        if (esc) {
            SS_SEARCH->hide();
            return back(f.prev);
        }
        if (k->key() == Qt::Key_Down) {
            if (SS_SEARCH->isVisible())
                SS_SEARCH->setFocus();
            return true;
        }
        if (!enter)
            return false;
        if (t.isEmpty()) {
            if (SS_SEARCH->isVisible())
                SS_SEARCH->setFocus();
            return true;
        }
        QString code, name;
        if (f.field == txtDanWi) {
            if (const TUnitRow* r = m_dm.RS_DANWI.find(t))
                code = r->SpecCd, name = r->SpecNm, FUnitCode = code;
        } else if (f.field == txtPoJa) {
            if (const TPackageRow* r = m_dm.RS_POJA.find(t))
                code = r->PacgCd, name = r->PacgNm, FPackCode = code;
        } else if (f.field == txtSize) {
            if (const TSizeRow* r = m_dm.RS_SIZE.find(t))
                code = r->SizeCd, name = r->SizeNm, FSizeCode = code;
        } else if (const TGradeRow* r = m_dm.RS_DUNK.find(t)) {
            code = r->QualCd, name = r->QualNm, FQualCode = code;
        }
        if (code.isEmpty()) {
            error(u(f.missing));
            return true;
        }
        f.field->setText(name);
        recolourPackage();
        return back(f.next);
    }
    if (w == mskQnty) {
        if (esc)
            return back(txtDUNK);
        if (!enter)
            return false;
        if (countField(mskQnty).value_or(0) <= 0)
            mskQnty->setText(QStringLiteral("0"));
        if (countField(mskQnty).value_or(0) != 0)
            mskHaCa->setFocus();
        return true;
    }
    if (w == mskUnIm) {
        if (esc)
            return back(mskHaCa);
        if (!enter)
            return false;
        if (countField(mskUnIm).value_or(0) <= 0)
            mskUnIm->setText(QStringLiteral("0"));
        UpdateTotals();
        return back(txtNorm);
    }
    if (w == txtNorm) {
        if (esc)
            return back(mskUnIm);
        if (!enter)
            return false;
        CommitPanelLine();
        return true;
    }
    return false;
}

// A grid line clicked in one-line mode: a saved line of an open sheet comes
// into the panel to be changed; any other line empties the panel.
void TfrmIpHa::gridLineClicked(int row)
{
    if (SS->cellText(row, colOrderSeq).trimmed().isEmpty()) {
        ClearItemInput();
        return;
    }
    FLineLocked = FLocked;
    if (FLocked || SS->cellText(row, colSaved).trimmed().toInt() == 0) {
        ClearItemInput();
        return;
    }
    LoadLineIntoInput(row);
    setSaveStage(0);
}

// ---------------------------------------------------------------------------
// The pick list under the code fields

QLineEdit* TfrmIpHa::pickField(int kind) const
{
    switch (kind) {
    case 4: return txtDanWi;
    case 5: return txtPoJa;
    case 6: return txtSize;
    case 7: return txtDUNK;
    default: return nullptr;
    }
}

void TfrmIpHa::panelFocus(QObject* w, bool in)
{
    if (!ItemInputPanel->isVisible() || w == SS_SEARCH)
        return;
    if (!in) {
        if (w == mskWeit) {
            panelWeight();
            recolourPackage();
            showPanelWeight();
        }
        return;
    }
    for (int kind = 4; kind <= 7; ++kind)
        if (w == pickField(kind)) {
            showPickList(kind);
            return;
        }
    SS_SEARCH->hide();
    if (w == mskWeit && !mskWeit->isModified()) // the number without its separators, ready to be typed over
        mskWeit->setText(EditNumber(WeightKind, m_panelWeight.text()));
    if (w == mskWeit || w == mskQnty || w == mskHaCa || w == mskUnIm)
        static_cast<QLineEdit*>(w)->selectAll();
    if (w == txtNorm && txtNorm->text() != StdTextOf(true) && txtNorm->text() != StdTextOf(false))
        txtNorm->clear();
}

void TfrmIpHa::showPickList(int kind)
{
    QStringList titles;
    const std::vector<TCodePickRow> rows = CodePickRows(m_dm, kind, &titles);
    auto* model = static_cast<QStandardItemModel*>(SS_SEARCH->model());
    model->removeRows(0, model->rowCount());
    model->setHorizontalHeaderLabels(titles);
    for (const TCodePickRow& r : rows)
        model->appendRow({new QStandardItem(r.code), new QStandardItem(r.name)});
    m_pickKind = kind;
    const int n = std::clamp(int(rows.size()), 3, 15);
    SS_SEARCH->setFixedSize(SS_SEARCH->width(), 20 * n + 27);
    SS_SEARCH->move(pickField(kind)->mapTo(this, QPoint(0, 0)).x(), SS->mapTo(this, QPoint(0, 0)).y());
    if (!rows.empty())
        SS_SEARCH->selectRow(0);
    SS_SEARCH->show();
    SS_SEARCH->raise();
    SS_SEARCH->repaint();
}

void TfrmIpHa::pickListChoose()
{
    const QModelIndex i = SS_SEARCH->currentIndex();
    SS_SEARCH->hide();
    if (!i.isValid())
        return;
    const QString code = SS_SEARCH->model()->index(i.row(), 0).data().toString().trimmed();
    const QString name = SS_SEARCH->model()->index(i.row(), 1).data().toString().trimmed();
    switch (m_pickKind) {
    case 4: FUnitCode = code; txtDanWi->setText(name); recolourPackage(); txtPoJa->setFocus(); break;
    case 5: FPackCode = code; txtPoJa->setText(name); recolourPackage(); txtSize->setFocus(); break;
    case 6: FSizeCode = code; txtSize->setText(PickedName(name)); txtDUNK->setFocus(); break;
    case 7: FQualCode = code; txtDUNK->setText(name); mskQnty->setFocus(); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// Committing a line

void TfrmIpHa::CommitPanelLine()
{
    const bool standard = TypedAsStandard(txtNorm->text());
    txtNorm->setText(StdTextOf(standard));
    FStdFlag = standard ? QStringLiteral("1") : QStringLiteral("0");

    TPanelLine l;
    l.mjKb = cmbMjKb->text();
    l.shipCd = txtChul->text();
    l.shipNm = txtChul_V->text();
    l.item = txtITEM->text();
    l.norm = txtNorm->text();
    l.weight = panelWeight();
    l.unit = txtDanWi->text();
    l.unitCode = FUnitCode;
    l.pack = txtPoJa->text();
    l.packCode = FPackCode;
    l.size = txtSize->text();
    l.sizeCode = FSizeCode;
    l.qual = txtDUNK->text();
    l.qualCode = FQualCode;
    l.qty = countField(mskQnty);
    l.unload = countField(mskHaCa);
    l.freight = countField(mskUnIm);
    l.autoUnload = FAutoUnload;
    l.stdFlag = FStdFlag;
    l.lineNo = txtSerl->text();
    if (SS->rowCount() > 0) {
        const TRecBuff first = LineOf(SS->rows(), 0);
        l.firstLineNo = first.LineNo;
        l.firstUnload = first.UnloadingFee;
        l.firstFreight = first.Freight;
    }
    const TPanelCheck c = CheckPanelLine(l, FDeniedList);
    if (!c.ok()) {
        vln::messageBox(vln::MsgRequest{u("입력오류"), vln::MsgIcon::Error, vln::MsgOk, vln::MsgOk, c.message}, this);
        QWidget* const fields[] = {nullptr, cmbMjKb, txtChul, txtChul_V, txtITEM, txtNorm, txtPoJa, txtDUNK,
                                   mskWeit, txtDanWi, txtSize, mskQnty, mskHaCa, mskUnIm};
        if (QWidget* f = fields[int(c.field)])
            f->setFocus();
        return;
    }
    m_serlTag = 0;
    if (txtSerl->Value() <= 0) {
        m_serlTag = -1;
        txtSerl->setValue(m_dm.NextOrderSeq(txtWon_No->text(), true));
    }
    m_saveTag = 0;
    if (FLineLocked) {
        vln::messageBox(vln::MsgRequest{windowTitle(), vln::MsgIcon::Error, vln::MsgOk, vln::MsgOk,
                                        u("경매 진행된 자료는 수정할 수 없습니다.")}, this);
        m_saveTag = -1;
        txtNorm->setFocus();
        return;
    }
    if (CheckDayClosed()) {
        m_saveTag = -1;
        return;
    }
    // The stored line the panel took is updated; anything else is a new line,
    // which the save numbers inside its locked transaction (the number shown
    // in txtSerl is only proposed).
    int row = -1;
    for (int r = 0; m_panelLine > 0 && r < SS->rowCount() && row < 0; ++r)
        if (SS->rows().trimmed(r, colOrderSeq).toInt() == m_panelLine && SS->rows().trimmed(r, colSaved) != QLatin1String("0"))
            row = r;
    const bool added = row < 0;
    // The panel's line as the grid's record: a new line, or the stored one
    // with what the panel changed (its sale flag, saved flag and sector stay).
    TRecBuff line = added ? TRecBuff{} : LineOf(SS->rows(), row);
    line.LineNo = added ? 0 : m_panelLine;
    line.ProducerName = txtCHCD->text().trimmed();
    line.ItemCode = txtITEM->text().trimmed();
    line.ItemName = txtITEM_V->text().trimmed();
    line.StdText = txtNorm->text().trimmed();
    line.Weight = *l.weight;
    line.UnitName = txtDanWi->text().trimmed();
    line.PackageName = txtPoJa->text().trimmed();
    line.SizeName = txtSize->text().trimmed();
    line.QualityName = txtDUNK->text().trimmed();
    line.Quantity = *l.qty;
    line.UnloadingFee = *l.unload;
    line.Freight = *l.freight;
    line.UnitCode = FUnitCode;
    line.PackageCode = FPackCode;
    line.SizeCode = FSizeCode;
    line.QualityCode = FQualCode;
    line.ProdPlaceCode = FProdPlace;
    line.FeeRate = QString::number(amountOf(mskSuyl));
    line.DeclarationNo = !added && !m_panelDeclNo.isEmpty() ? m_panelDeclNo
                         : FDeclNo.isEmpty()                ? txtChulaja_ID->text()
                                                            : FDeclNo;
    // The flags as the panel shows the line: what the save stores.
    line.AutoUnloading = FAutoUnload;
    line.Standard = FStdFlag == QLatin1String("1");
    if (added) {
        line.SaleFlag = QStringLiteral("0");
        line.SavedFlag = 0;
    }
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
    if (m_saveTag < 0) {
        SS->gridModel()->change([&](TSheetRows& rows) {
            if (added)
                rows.remove(row);
            else
                rows.row(row) = before;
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
    ClearLineAmounts();
    FLineLocked = false;
    btnFixNo->hide();
    FSaveOutcome = 1;
    txtSerl->setFocus(); // next line number, then the item field
}

void TfrmIpHa::SaveSingleRow(int row)
{
    m_saveTag = 0;
    if (FLineLocked) {
        vln::messageBox(vln::MsgRequest{u("저장오류"), vln::MsgIcon::Error, vln::MsgOk, vln::MsgOk,
                                        u("경매 진행된 자료는 수정할 수 없습니다.")}, this);
        m_saveTag = -1;
        txtNorm->setFocus();
        return;
    }
    const bool reserving = txtWon_No->text().trimmed().size() != 12;
    TSheetSave saver(m_dm);
    saver.loadedStamp = FSheetStamp;
    const TSaveOutcome o = SaveSingleLine(saver, headerValues(), SS->gridModel()->lines(), row);
    if (o.result.Code == CM_OK) {
        txtWon_No->setText(o.sheetNo);
        txtIpNo->setText(o.inWareNo);
        FSheetStamp = o.stamp;
        SS->gridModel()->change([&](TSheetRows& rows) { ApplySaveOutcome(rows, o); });
        m_serlTag = 0;
        return;
    }
    m_saveTag = o.result.Code == CM_AUCTION_STARTED ? CM_AUCTION_STARTED : std::min(o.result.Code, -1);
    // A number given in this commit goes with it; an existing sheet keeps its numbers.
    if (m_serlTag < 0) {
        txtSerl->setValue(0);
        if (reserving) {
            txtWon_No->clear();
            txtIpNo->clear();
        }
    }
    if (o.result.Code == CM_OUTCOME_UNKNOWN) {
        // The sheet may be stored under these numbers: they stay.
        txtWon_No->setText(o.sheetNo);
        txtIpNo->setText(o.inWareNo);
    }
    // Shown as the grid mode shows it, the failed reservation included.
    if (o.sheetFull)
        vln::messageBox(vln::MsgRequest{windowTitle(), vln::MsgIcon::Error, vln::MsgOk, vln::MsgOk,
                                        u("원장을 추가하여 입력 하십시오.")}, this);
    if (!o.result.Message.isEmpty())
        vln::messageBox(vln::MsgRequest{windowTitle(), vln::MsgIcon::Error, vln::MsgOk, vln::MsgOk, o.result.Message}, this);
    if (o.result.Code != CM_SHEET_CHANGED && o.result.Code != CM_OUTCOME_UNKNOWN)
        btnFixNo->show();
    txtNorm->setFocus();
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
    txtITEM->setText(v.Item);
    txtITEM_V->setText(v.ItemName);
    m_panelWeight = WeightOf(e.value(hcWeight)).value_or(TWeight{});
    showPanelWeight();
    txtDanWi->setText(v.UnitName);
    txtPoJa->setText(v.PackName);
    txtSize->setText(v.SizeName);
    txtDUNK->setText(v.QualName);
    mskQnty->setText(QStringLiteral("0"));
    FUnitCode = v.UnitCode;
    FPackCode = v.PackCode;
    FSizeCode = v.SizeCode;
    FQualCode = v.QualCode;
    FProdPlace = v.ProdPlace;
    FAutoUnload = v.AutoUnload;
    FStdFlag = v.StdFlag;
    recolourPackage();
    (m_dm.PlaceNo == 1 ? txtPoJa : mskWeit)->setFocus();
}
