/*
 * Keeps a history of entered item rows and lets the user pick one back. THistoryModel shows rows
 * of HistoryColumnCount texts, and kColumns gives each column its title, width, visibility,
 * alignment and entry-grid column. RecordRows merges grid rows in, newest first, and skips any
 * duplicate. The dialog stores the picked row and column on Enter or double-click.
 * CopyHistoryToGridRow and HistoryPanelValues then read the picked entry out for the grid and for
 * the panel.
 */
#include "receiving/forms/uIpHa008.h"

#include "receiving/forms/LookupDialog.h"
#include "receiving/sheet/SheetNumbers.h"
#include "receiving/forms/uIpHa004.h"
#include "platform/KeyPreview.h"

#include <QBrush>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

struct THistoryColumnDef {
    const char* title;
    int width;
    bool visible;
    bool centred;
    // This is the cell that RecordRows copies in from and CopyHistoryToGridRow writes back to.
    int gridColumn; // entry-grid column it holds, -1 for the producer
};

// Entry c describes history column c; for example, the hidden "단위코드" column maps to grid column
// 12.
const THistoryColumnDef kColumns[HistoryColumnCount] = {
    {"품목코드", 84, true, true, 1},   {"품목명", 191, true, false, 2}, {"중량", 74, true, true, 3},
    {"단위", 72, true, true, 4},       {"포장", 74, true, true, 5},     {"크기", 72, true, true, 6},
    {"품질", 99, true, true, 7},       {"수량", 72, true, false, 8},    {"단위코드", 64, false, false, 12},
    {"포장코드", 64, false, false, 13}, {"크기코드", 64, false, false, 14}, {"품질코드", 64, false, false, 15},
    {"지역코드", 64, false, false, 16}, {"생산자", 98, true, false, -1}, {"법인부담", 64, false, false, 22},
    {"표준규격", 64, false, false, 23},
};

// For example, " 1,234.5 " becomes 1234.5; text that is not a number becomes 0.
double numberOf(const QString& text)
{
    QString t = text.trimmed();
    t.remove(u',');
    return t.toDouble();
}

// Thousands separators into the integer digits of a plain number text.
QString withSeparators(QString s)
{
    // Trace of "-1234567": the start is 1 and there is no dot, so commas go in at 5 and then at 2,
    // giving "-1,234,567". The i > start test keeps a comma from following the sign.
    const int start = s.startsWith(u'-') ? 1 : 0;
    const qsizetype dot = s.indexOf(u'.');
    for (qsizetype i = (dot < 0 ? s.size() : dot) - 3; i > start; i -= 3)
        s.insert(i, u',');
    return s;
}

// A row with all columns blank, used as the placeholder entry.
QStringList emptyEntry()
{
    QStringList e;
    for (int c = 0; c < HistoryColumnCount; ++c)
        e << QString();
    return e;
}

} // namespace

QString FormatWeightText(const QString& number)
{
    return FormatNumber(PanelWeightKind, RoundDecimalText(number, int(number.size())));
}

// ---- model ---------------------------------------------------------------------

THistoryModel::THistoryModel(QObject* parent) : QAbstractTableModel(parent) {}

int THistoryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int THistoryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : HistoryColumnCount;
}

QVariant THistoryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // Every row needs HistoryColumnCount texts; emptyEntry and RecordRows build rows of that size.
    const QString& v = m_rows[size_t(index.row())].at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        if (index.column() == hcQuantity && !v.trimmed().isEmpty())
            return withSeparators(QString::number(qint32(numberOf(v))));
        return v;
    case Qt::TextAlignmentRole:
        if (index.column() == hcQuantity)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(kColumns[index.column()].centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        return index.column() == hcQuantity ? QVariant(QBrush(Qt::red)) : QVariant();
    case Qt::BackgroundRole:
        // Alternate rows are striped by their parity.
        return QBrush(index.row() % 2 == 0 ? QColor(Qt::white) : QColor(196, 217, 251));
    default:
        return {};
    }
}

QVariant THistoryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < HistoryColumnCount)
        return QString::fromUtf8(kColumns[section].title);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void THistoryModel::reset(std::vector<QStringList> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// ---- window --------------------------------------------------------------------

TfrmItemHistory::TfrmItemHistory(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(u("품목등록이력"));
    setFont(LineEntryFont());
    resize(890, 640);
    m_model = new THistoryModel(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    grdHistory = new QTableView(this);
    grdHistory->setModel(m_model);
    grdHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdHistory->setSelectionBehavior(QAbstractItemView::SelectItems);
    grdHistory->setSelectionMode(QAbstractItemView::SingleSelection);
    grdHistory->verticalHeader()->setDefaultSectionSize(18);
    grdHistory->verticalHeader()->hide();
    grdHistory->setStyleSheet(
        QStringLiteral("QTableView { selection-background-color: yellow; selection-color: black; }"));
    for (int c = 0; c < HistoryColumnCount; ++c) {
        grdHistory->setColumnWidth(c, kColumns[c].width);
        grdHistory->setColumnHidden(c, !kColumns[c].visible);
    }
    vln::onEnterKey(grdHistory, [this] { pick(); });
    connect(grdHistory, &QTableView::doubleClicked, this, [this] { pick(); });
    layout->addWidget(grdHistory, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    BitBtn1 = new QPushButton(u("내역삭제"), this);
    BitBtn2 = new QPushButton(u("닫기[Esc]"), this);
    for (QPushButton* b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmItemHistory::ClearHistory);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(bottom);

    // The window starts with one blank entry, so the grid always has a row to focus.
    ClearHistory();
}

bool TfrmItemHistory::HasEntries() const
{
    // This is false while only the blank placeholder is present.
    return !Entries().empty() && !Entries().front().at(hcItem).trimmed().isEmpty();
}

void TfrmItemHistory::ClearHistory()
{
    m_model->reset({emptyEntry()});
}

void TfrmItemHistory::RecordRows(const std::vector<QStringList>& gridRows, const QString& producer)
{
    // The merge works on a local copy and commits it with a single reset.
    std::vector<QStringList> rows = Entries();
    for (const QStringList& g : gridRows) {
        // The item, the four codes and the weight must match; the weight is compared as a number,
        // so "1,000" equals "1000".
        const auto same = [&](const QStringList& h) {
            return h.at(hcItem) == g.value(1) && h.at(hcUnitCode) == g.value(12) && h.at(hcPackCode) == g.value(13)
                && h.at(hcSizeCode) == g.value(14) && h.at(hcQualCode) == g.value(15)
                && numberOf(h.at(hcWeight)) == numberOf(g.value(3));
        };
        // A duplicate keeps its place and is not moved to the top.
        if (std::any_of(rows.begin(), rows.end(), same))
            continue;
        // A blank top entry, such as the placeholder, is reused; otherwise a new entry is inserted
        // at the front.
        if (rows.empty() || !rows.front().at(hcItem).isEmpty())
            rows.insert(rows.begin(), emptyEntry());
        QStringList& top = rows.front();
        for (int c = 0; c < HistoryColumnCount; ++c)
            top[c] = kColumns[c].gridColumn < 0 ? producer : g.value(kColumns[c].gridColumn);
    }
    m_model->reset(std::move(rows));
}

QStringList TfrmItemHistory::PickedEntry() const
{
    // With PickedRow at -1, after Esc or a close, the result is an empty list.
    if (PickedRow < 0 || PickedRow >= int(Entries().size()))
        return {};
    return Entries()[size_t(PickedRow)];
}

void TfrmItemHistory::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The pick is cleared on each show, and the focus goes to the first row in the column that was
    // last picked.
    PickedRow = -1;
    grdHistory->setCurrentIndex(m_model->index(0, RememberedCol));
    grdHistory->setFocus();
}

void TfrmItemHistory::pick()
{
    const QModelIndex i = grdHistory->currentIndex();
    if (!i.isValid())
        return;
    PickedRow = i.row();
    RememberedCol = i.column();
    accept();
}

void TfrmItemHistory::keyPressEvent(QKeyEvent* event)
{
    // Enter that reaches the dialog is handed to ClickFocusedButton and consumed, so QDialog's
    // default-button handling never sees it.
    if (vln::isEnterKey(event)) {
        ClickFocusedButton(this);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event); // Esc closes without a pick
}

void CopyHistoryToGridRow(const QStringList& entry, const std::function<void(int, const QString&)>& setCell)
{
    // The producer column is skipped; it has no grid cell.
    for (int c = 0; c < HistoryColumnCount; ++c)
        if (kColumns[c].gridColumn >= 0)
            setCell(kColumns[c].gridColumn, entry.value(c));
}

THistoryPanelValues HistoryPanelValues(const QStringList& e)
{
    THistoryPanelValues v;
    v.Item = e.value(hcItem);
    v.ItemName = e.value(hcItemName).trimmed();
    // The weight is reformatted, the names are trimmed and the codes pass through unchanged.
    v.Weight = FormatWeightText(e.value(hcWeight));
    v.UnitName = e.value(hcUnitName).trimmed();
    v.PackName = e.value(hcPackName).trimmed();
    v.SizeName = e.value(hcSizeName).trimmed();
    v.QualName = e.value(hcQualName).trimmed();
    v.UnitCode = e.value(hcUnitCode);
    v.PackCode = e.value(hcPackCode);
    v.SizeCode = e.value(hcSizeCode);
    v.QualCode = e.value(hcQualCode);
    v.ProdPlace = e.value(hcProdPlace);
    // Only the exact text "1" counts as true.
    v.AutoUnload = e.value(hcAutoUnload) == QStringLiteral("1");
    v.StdFlag = e.value(hcStdFlag);
    return v;
}
