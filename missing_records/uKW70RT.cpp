/*
 * Dialog that finds sheets missing a recorder row for a year-month and a market, and lets the user
 * save one. A search fills ListView1. Double-clicking a sheet fills ListView2 with neighbouring
 * recorder rows and ListView3 with the sheet's bids, and prefills the sheet, event and code
 * inputs. Double-clicking a recorder row completes the inputs and enables Save. Saving inserts the
 * record through the data module and drops the sheet from ListView1. Each step uses the referenced
 * data module m_dm, and changing the year-month or the market resets all lists.
 */
#include "missing_records/uKW70RT.h"

#include "common/FailureText.h"
#include "common/GpLib.h"
#include "common/uDLLib.h"
#include "common/uStatusMessage.h"
#include "db/DbError.h"
#include "missing_records/uImg.h"
#include "missing_records/udmKW70RT.h"
#include "platform/BusyWindow.h"
#include "platform/KeyPreview.h"
#include "platform/Utf8.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

namespace {

using vln::u;

// "#,##0"
QString thousands(qint64 n) { return QLocale(QLocale::English).toString(n); }

// A list's column: caption, width (0: the rest) and alignment.
struct TListColumn {
    const char* caption;
    int width;
    Qt::Alignment align;
};

// Short aliases used only by the column tables below.
const Qt::Alignment L = Qt::AlignLeft, R = Qt::AlignRight, C = Qt::AlignHCenter;
// Missing sheets; the neighbours' recorder rows; the sheet and its bids.
const TListColumn kListView1[] = {{"원표번호", 100, L}, {"건수", 55, R}};
// Width 0 leaves the column its default width; the stretched last section then fills what remains.
const TListColumn kListView2[] = {{"원표번호", 100, L}, {"경매사", 55, C}, {"기록사", 55, C}, {"일자", 0, L}};
const TListColumn kListView3[] = {
    {"원표번호/시간", 103, L}, {"순번", 40, R}, {"경매사", 55, L}, {"낙찰자", 55, C}, {"낙찰가", 60, R}};

// Report rows with grid lines, whole-row selection, read-only, unsorted; the
// selection stays visible when the list loses the focus.
template <size_t N>
void setUpList(QTableWidget* v, const TListColumn (&columns)[N])
{
    v->setColumnCount(int(N));
    for (int i = 0; i < int(N); ++i) {
        auto* head = new QTableWidgetItem(u(columns[i].caption));
        // As a plain int: a QFlags value would register a metatype of this
        // library that outlives its unloading.
        head->setData(Qt::TextAlignmentRole, int(columns[i].align | Qt::AlignVCenter));
        v->setHorizontalHeaderItem(i, head);
        if (columns[i].width > 0)
            v->setColumnWidth(i, columns[i].width);
    }
    v->horizontalHeader()->setStretchLastSection(true);
    v->verticalHeader()->hide();
    v->verticalHeader()->setDefaultSectionSize(18);
    v->setShowGrid(true);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSortingEnabled(false);
    QPalette pal = v->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    v->setPalette(pal);
}

void addRow(QTableWidget* v, const QStringList& cells)
{
    // Appends one row. Extra cells beyond the column count are dropped, and missing cells stay
    // null, which cell() reads as an empty string.
    const int row = v->rowCount();
    v->insertRow(row);
    for (int c = 0; c < cells.size() && c < v->columnCount(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        // Relies on every column having a header item, which setUpList creates.
        item->setData(Qt::TextAlignmentRole, int(v->horizontalHeaderItem(c)->textAlignment()));  // the column's
        v->setItem(row, c, item);
    }
}

QString cell(const QTableWidget* v, int row, int col)
{
    const QTableWidgetItem* item = v->item(row, col);
    return item ? item->text() : QString();
}

// -1 when nothing is selected.
int selectedRow(const QTableWidget* v)
{
    const auto rows = v->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void clearList(QTableWidget* v) { v->setRowCount(0); }

// Runs a step whose database failures the window reports with their text.
template <typename Fn>
void reported(Fn&& fn)
{
    // Only std::exception is caught; anything else propagates to the caller.
    try {
        fn();
    } catch (const std::exception& e) {
        ShowError(vln::db::errorText(e));
    }
}

} // namespace

// m_dm is a reference and is not owned unless adoptDataModule hands the module over.
TfrmKW70RT01::TfrmKW70RT01(TdmKW70RT& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setupUi(this);
    setUpList(ListView1, kListView1);
    setUpList(ListView2, kListView2);
    setUpList(ListView3, kListView3);
    StatusPanel[0] = StatusPanel0;
    StatusPanel[1] = StatusPanel1;
    StatusPanel[2] = StatusPanel2;
    m_market = new QButtonGroup(this);
    // buttons().size() before each add gives the ids 0, 1, 2 in the order listed, matching
    // marketIndex.
    for (QRadioButton* r : {rgMaejang_0, rgMaejang_1, rgMaejang_2})
        m_market->addButton(r, m_market->buttons().size());
    SetButtonGlyph(btnSearch, 1202);
    SetButtonGlyph(btnSave, 1203);
    SetButtonGlyph(btnClose, 1209);
    StatusPanel[2]->setText(QStringLiteral("Ver %1").arg(GetFileVersionText(HostFolder() + QLatin1String(KW70RT_FILE))));

    Panel1->installEventFilter(this);
    edtYM->installEventFilter(this);
    connect(btnSearch, &QToolButton::clicked, this, &TfrmKW70RT01::btnSearchClick);
    connect(btnClose, &QToolButton::clicked, this, &TfrmKW70RT01::btnCloseClick);
    connect(btnSave, &QToolButton::clicked, this, &TfrmKW70RT01::btnSaveClick);
    connect(ListView1, &QTableWidget::doubleClicked, this, &TfrmKW70RT01::ListView1DblClick);
    connect(ListView2, &QTableWidget::doubleClicked, this, &TfrmKW70RT01::ListView2DblClick);
    // Any edit of the year-month or any market click empties every list, so shown rows always
    // match the current criteria.
    connect(edtYM, &QLineEdit::textChanged, this, [this] { ClearInputs(0); });
    connect(m_market, &QButtonGroup::idClicked, this, [this] { ClearInputs(0); });
    FormResize();
}

TfrmKW70RT01::~TfrmKW70RT01() = default;

void TfrmKW70RT01::adoptDataModule(std::unique_ptr<TdmKW70RT> dm)
{
    // Keeps the module alive as long as the dialog.
    m_ownedDm = std::move(dm);
}

int TfrmKW70RT01::marketIndex() const
{
    // No checked button counts as market 0.
    return m_market->checkedId() < 0 ? 0 : m_market->checkedId();
}

void TfrmKW70RT01::setMarketIndex(int index)
{
    // An id without a button is ignored.
    if (QAbstractButton* b = m_market->button(index))
        b->setChecked(true);
}

QString TfrmKW70RT01::yearMonth() const
{
    return DigitsOnly(edtYM->text());
}

void TfrmKW70RT01::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring from minimised, so only a
    // program-initiated show resets the lists.
    if (!event->spontaneous())
        ClearInputs(0);
}

void TfrmKW70RT01::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

void TfrmKW70RT01::FormResize()
{
    // Fixed 50 and 150 wide side panels; for a 500 wide bar the middle panel gets 300. Below 200
    // it gets 0 and the last panel runs past the edge.
    const int first = 50, last = 150;
    const int message = std::max(0, StatusBar1->width() - first - last);
    StatusPanel[0]->setGeometry(0, 0, first, StatusBar1->height());
    StatusPanel[1]->setGeometry(first, 0, message, StatusBar1->height());
    StatusPanel[2]->setGeometry(first + message, 0, last, StatusBar1->height());
}

bool TfrmKW70RT01::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtYM && event->type() == QEvent::KeyPress) {
        // Enter in the year-month field runs the search and is consumed so it goes no further.
        if (vln::isEnterKey(static_cast<QKeyEvent*>(event))) {
            btnSearch->click();
            return true;
        }
    }
    if (watched == Panel1 && event->type() == QEvent::Resize) {
        // Buttons are rearranged only once the close button overflows the panel's right edge.
        if (btnClose->x() + btnClose->width() > Panel1->width())
            ArrangePanelButtons(this, Panel1);
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmKW70RT01::btnCloseClick()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();  // a window opened for an outside host
    else
        close();
}

void TfrmKW70RT01::keyPressEvent(QKeyEvent* event)
{
    // Esc: a window opened for an outside host closes its MDI sub-window
    // rather than hiding itself inside it.
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (sub && event->matches(QKeySequence::Cancel)) {
        sub->close();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmKW70RT01::CheckInputs() const
{
    // All five inputs must be non-empty; whitespace alone passes.
    for (const QLineEdit* e : {edtSheet_no, edtSource_no, edtKmcd, edtRcdr, edtEvent})
        if (e->text().isEmpty())
            return false;
    return true;
}

void TfrmKW70RT01::ClearInputs(int mode)
{
    // Mode 0 is a full reset. Other modes, as used after a double-click or a save, keep the lists
    // and only clear the inputs and disable Save.
    if (mode == 0) {
        clearList(ListView1);
        clearList(ListView2);
        clearList(ListView3);
        StatusPanel[1]->clear();
    }
    StaticText1->hide();
    for (QLineEdit* e : {edtSheet_no, edtSource_no, edtKmcd, edtRcdr, edtEvent})
        e->clear();
    btnSave->setEnabled(false);
}

void TfrmKW70RT01::RemoveSheetFromList(const QString& sheetNo)
{
    if (!sheetNo.isEmpty()) {
        // Removes just the last row with that sheet number, scanning from the bottom.
        for (int r = ListView1->rowCount() - 1; r >= 0; --r) {
            if (cell(ListView1, r, 0) == sheetNo) {
                ListView1->removeRow(r);
                break;
            }
        }
    }
    clearList(ListView2);
    clearList(ListView3);
    ClearInputs(2);
}

void TfrmKW70RT01::btnSearchClick()
{
    // Appending day 01 lets the full-date check verify year and month; "202403" is checked as
    // "20240301".
    if (!IsValidYYYYMMDD(yearMonth() + QStringLiteral("01"))) {
        ShowWarning(u("대상년월을 확인하시오."));
        edtYM->setFocus();
        return;
    }
    vln::BusyWindow busy(this);
    // Reported catches database failures, so the panels are re-enabled after a failed search as
    // well.
    Panel2->setEnabled(false);
    Panel3->setEnabled(false);
    reported([&] { SearchMissingSheets(busy); });
    Panel2->setEnabled(true);
    Panel3->setEnabled(true);
    StaticText1->hide();
}

void TfrmKW70RT01::SearchMissingSheets(vln::BusyWindow& busy)
{
    ClearInputs(0);
    StaticText1->show();
    // Lets the cleared lists and the busy text paint before the query blocks.
    busy.processEvents();
    // A failed connection returns here without a message of its own.
    if (!m_dm.OpenConnection())
        return;
    QList<TMissingSheet> rows;
    if (!m_dm.FindMissingSheets(yearMonth().trimmed(), marketIndex(), rows)) {
        ShowWarning(u("처리할 대상 자료가 없습니다."));
        return;
    }
    for (const TMissingSheet& s : rows)
        addRow(ListView1, {s.SheetNo, thousands(s.Cnt)});
    StatusPanel[1]->setText(u("원표건수: ") + thousands(ListView1->rowCount()));
}

void TfrmKW70RT01::ListView1DblClick()
{
    const int sel = selectedRow(ListView1);
    if (ListView1->rowCount() == 0 || sel < 0)
        return;
    vln::BusyWindow busy(this);
    // The untrimmed caption goes into edtSheet_no; the query and the ListView3 header row use it
    // trimmed.
    const QString caption = cell(ListView1, sel, 0);
    clearList(ListView2);
    clearList(ListView3);
    ClearInputs(2);
    busy.processEvents();
    if (!m_dm.OpenConnection())
        return;
    StaticText1->show();
    StaticText1->repaint();
    reported([&] {
        QList<TRecorderRow> records;
        QList<TBidRow> bids;
        if (!m_dm.LoadNeighbourRecords(caption.trimmed(), records, bids)) {
            StaticText1->hide();
            ShowWarning(u("관련 자료가 없습니다."));
            return;
        }
        for (const TRecorderRow& r : records)
            addRow(ListView2, {r.SheetNo, r.Kmcd, r.Recorder, r.EvntDate});
        // Row 0 of ListView3 holds only the sheet number, added before the first bid, so bids
        // start at row 1.
        for (const TBidRow& b : bids) {
            if (ListView3->rowCount() == 0)
                addRow(ListView3, {caption.trimmed()});
            addRow(ListView3, {b.Kmdt, b.Serl.trimmed(), b.Kmcd, b.Jmcd1, b.Uchl1});
        }
        edtSheet_no->setText(caption);
        // Two or more rows means at least one bid; the first bid's code and time prefill the
        // inputs. Example: one bid gives rowCount 2, and row 1 supplies column 2 as the code and
        // column 0 as the event.
        if (ListView3->rowCount() >= 2) {
            edtKmcd->setText(cell(ListView3, 1, 2));
            edtEvent->setText(cell(ListView3, 1, 0));
        } else {
            edtKmcd->clear();
            edtEvent->clear();
        }
    });
    StaticText1->hide();
}

void TfrmKW70RT01::ListView2DblClick()
{
    btnSave->setEnabled(false);
    // Needs a sheet and a recorder row selected; Save stays disabled otherwise.
    const int sheet = selectedRow(ListView1), source = selectedRow(ListView2);
    if (sheet < 0 || source < 0)
        return;
    edtSource_no->setText(cell(ListView2, source, 0));
    edtRcdr->setText(cell(ListView2, source, 2).trimmed());
    // Only when the sheet has no bids does the recorder row supply the code and the event date.
    if (ListView3->rowCount() == 0) {
        edtKmcd->setText(cell(ListView2, source, 1).trimmed());
        edtEvent->setText(cell(ListView2, source, 3).trimmed());
    }
    btnSave->setEnabled(true);
}

void TfrmKW70RT01::btnSaveClick()
{
    if (!CheckInputs())
        return;
    vln::BusyWindow busy(this);
    TResultVal result;
    // Result code 1 means saved. For -1 nothing is shown. Any other code shows the message,
    // wrapped in a generic failure text when Detail is 1.
    m_dm.InsertRecorderRecord(edtSheet_no->text(), edtKmcd->text(), edtRcdr->text(), edtEvent->text(), result);
    if (result.Code == 1) {
        ShowInformation(u("저장하였습니다."));
        // The sheet number is read before RemoveSheetFromList clears the inputs through
        // ClearInputs(2).
        RemoveSheetFromList(edtSheet_no->text());
    } else if (result.Code != -1) {
        QString text = result.Message;
        if (result.Detail == 1)
            text = vln::failureText(u("처리 중 장애가 발생하였습니다."), result.Message);
        ShowError(text);
    }
}
