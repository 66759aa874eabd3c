#include "receiving/forms/uIpHa009.h"

#include "receiving/forms/LookupDialog.h"
#include "receiving/forms/uIpHa004.h"
#include "platform/KeyPreview.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>

TfrmCodeHelp* frmCodeHelp = nullptr;

namespace {

template <class Row>
std::vector<TCodePickRow> pickRows(const TCodeCache<Row>& cache, QString Row::*code, QString Row::*name)
{
    std::vector<TCodePickRow> out;
    for (const Row& r : cache.rows())
        out.push_back({(r.*code).trimmed(), (r.*name).trimmed()});
    return out;
}

} // namespace

TfrmCodeHelp::TfrmCodeHelp(TdmIpHa& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setWindowTitle(u("코드조회"));
    setFont(LineEntryFont());
    setFixedSize(354, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    SS_SEARCH = new QTableWidget(0, 2, this);
    SS_SEARCH->setHorizontalHeaderLabels({u("코드"), u("코드명")});
    SS_SEARCH->setColumnWidth(0, 64);
    SS_SEARCH->setColumnWidth(1, 234);
    SS_SEARCH->verticalHeader()->setDefaultSectionSize(18);
    SS_SEARCH->setSelectionBehavior(QAbstractItemView::SelectRows);
    SS_SEARCH->setSelectionMode(QAbstractItemView::SingleSelection);
    SS_SEARCH->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SS_SEARCH->setStyleSheet(QStringLiteral(
        "QTableWidget { selection-background-color: rgb(192,192,255); selection-color: black; }"));
    vln::onEnterKey(SS_SEARCH, [this] { pick(); });
    connect(SS_SEARCH, &QTableWidget::cellDoubleClicked, this, [this] { pick(); });
    layout->addWidget(SS_SEARCH);
}

void TfrmCodeHelp::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Code.clear();
    Name.clear();
    fill();
}

std::vector<TCodePickRow> CodePickRows(const TdmIpHa& dm, int kind, QStringList* titles)
{
    std::vector<TCodePickRow> rows;
    QStringList t;
    switch (kind) {
    case 4:
        rows = pickRows(dm.RS_DANWI, &TUnitRow::SpecCd, &TUnitRow::SpecNm);
        t = QStringList{u("단위코드"), u("단위명")};
        break;
    case 5:
        rows = pickRows(dm.RS_POJA, &TPackageRow::PacgCd, &TPackageRow::PacgNm);
        t = QStringList{u("포장코드"), u("포장코드명")};
        break;
    case 6:
        rows = pickRows(dm.RS_SIZE, &TSizeRow::SizeCd, &TSizeRow::SizeNm);
        for (size_t i = 0; i < rows.size(); ++i) {
            const QString ex = dm.RS_SIZE.rows()[i].SizeEx.trimmed();
            if (!ex.isEmpty() && ex != rows[i].code)
                rows[i].name += QStringLiteral("| ") + ex;
        }
        t = QStringList{u("코드명"), u("크기명")};
        break;
    case 7:
        rows = pickRows(dm.RS_DUNK, &TGradeRow::QualCd, &TGradeRow::QualNm);
        t = QStringList{u("등급코드"), u("코드명")};
        break;
    default:
        break;
    }
    if (titles)
        *titles = t;
    return rows;
}

namespace {
template <class Row>
TCodePickRow found(const Row* row, QString Row::*code, QString Row::*name)
{
    return row ? TCodePickRow{row->*code, row->*name} : TCodePickRow{};
}
} // namespace

TCodePickRow FindCode(const TdmIpHa& dm, int kind, const QString& text)
{
    switch (kind) {
    case 4: return found(dm.RS_DANWI.find(text), &TUnitRow::SpecCd, &TUnitRow::SpecNm);
    case 5: return found(dm.RS_POJA.find(text), &TPackageRow::PacgCd, &TPackageRow::PacgNm);
    case 6: return found(dm.RS_SIZE.find(text), &TSizeRow::SizeCd, &TSizeRow::SizeNm);
    case 7: return found(dm.RS_DUNK.find(text), &TGradeRow::QualCd, &TGradeRow::QualNm);
    default: return {};
    }
}

QString PickedName(const QString& name)
{
    const qsizetype bar = name.indexOf(u'|');
    return (bar < 0 ? name : name.left(bar)).trimmed();
}

void TfrmCodeHelp::fill()
{
    if (Kind < 4 || Kind > 7)
        return; // the grid stays as it is
    QStringList titles;
    const std::vector<TCodePickRow> rows = CodePickRows(m_dm, Kind, &titles);
    SS_SEARCH->clearContents();
    SS_SEARCH->setRowCount(int(rows.size()));
    SS_SEARCH->setHorizontalHeaderLabels(titles);
    for (int r = 0; r < int(rows.size()); ++r) {
        SS_SEARCH->setItem(r, 0, new QTableWidgetItem(rows[size_t(r)].code));
        SS_SEARCH->setItem(r, 1, new QTableWidgetItem(rows[size_t(r)].name));
    }
    if (!rows.empty())
        SS_SEARCH->setCurrentCell(0, 0);
    SS_SEARCH->setFocus();
}

void TfrmCodeHelp::pick()
{
    const int r = SS_SEARCH->currentRow();
    const auto cell = [&](int c) {
        const QTableWidgetItem* item = r >= 0 ? SS_SEARCH->item(r, c) : nullptr;
        return item ? item->text() : QString();
    };
    Code = cell(0).trimmed();
    Name = PickedName(cell(1));
    accept();
}

void TfrmCodeHelp::keyPressEvent(QKeyEvent* event)
{
    if (vln::isEnterKey(event)) {
        pick();
        return;
    }
    QDialog::keyPressEvent(event); // Esc: closed without a result
}

TPopResult ShowCodeHelp(TdmIpHa& dm, QWidget* owner, int kind)
{
    TfrmCodeHelp dlg(dm, owner);
    TOpenDialog<TfrmCodeHelp> open(frmCodeHelp, &dlg);
    dlg.Kind = kind;
    dlg.exec();
    return MakePopResult(dlg.Code, dlg.Name);
}
