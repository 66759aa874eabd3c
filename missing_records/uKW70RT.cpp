#include "missing_records/uKW70RT.h"

#include "common/GpLib.h"
#include "common/uDLLib.h"
#include "common/uStatusMessage.h"
#include "db/DbError.h"
#include "missing_records/uImg.h"
#include "missing_records/udmKW70RT.h"
#include "platform/BusyWindow.h"
#include "platform/Utf8.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using vln::u;

// "#,##0"
QString thousands(qint64 n) { return QLocale(QLocale::English).toString(n); }

QTableWidget* makeList(QWidget* parent, const char* name, const QList<QPair<QString, int>>& columns,
                       const QList<Qt::Alignment>& align)
{
    auto* v = new QTableWidget(0, int(columns.size()), parent);
    v->setObjectName(QLatin1String(name));
    QStringList heads;
    for (const auto& c : columns)
        heads << c.first;
    v->setHorizontalHeaderLabels(heads);
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].second > 0)
            v->setColumnWidth(i, columns[i].second);
        // As a plain int: a QFlags value would register a metatype of this
        // library that outlives its unloading.
        v->horizontalHeaderItem(i)->setData(Qt::TextAlignmentRole, int(align.value(i, Qt::AlignLeft) | Qt::AlignVCenter));
    }
    v->horizontalHeader()->setStretchLastSection(true);
    v->verticalHeader()->hide();
    v->verticalHeader()->setDefaultSectionSize(18);
    v->setShowGrid(true);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSortingEnabled(false);
    QPalette pal = v->palette();  // the selection stays visible without focus
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::HighlightedText));
    v->setPalette(pal);
    return v;
}

void addRow(QTableWidget* v, const QStringList& cells)
{
    const int row = v->rowCount();
    v->insertRow(row);
    for (int c = 0; c < cells.size() && c < v->columnCount(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        item->setData(Qt::TextAlignmentRole, int(v->horizontalHeaderItem(c)->textAlignment()));  // the column's
        v->setItem(row, c, item);
    }
}

QString cell(const QTableWidget* v, int row, int col)
{
    const QTableWidgetItem* item = v->item(row, col);
    return item ? item->text() : QString();
}

int selectedRow(const QTableWidget* v)
{
    const auto rows = v->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void clearList(QTableWidget* v) { v->setRowCount(0); }

QLineEdit* makeField(QWidget* parent, const char* name, const QColor& bg, const QColor& fg, bool bold)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setStyleSheet(QStringLiteral("QLineEdit { background: %1; color: %2; %3 }")
                         .arg(bg.name(), fg.name(), bold ? QStringLiteral("font-weight: bold;") : QString()));
    return e;
}

QToolButton* makeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    return b;
}

QFrame* makePanel(QWidget* parent, const char* name)
{
    auto* f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    return f;
}

// Runs a step whose database failures the window reports with their text.
template <typename Fn>
void reported(Fn&& fn)
{
    try {
        fn();
    } catch (const vln::db::DbError& e) {
        ShowError(e.message());
    } catch (const std::exception& e) {
        ShowError(QString::fromLocal8Bit(e.what()));
    }
}

} // namespace

TfrmKW70RT01::TfrmKW70RT01(TdmKW70RT& dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmKW70RT01"));
    setWindowTitle(u("경매사기록사누락분정리"));
    setFont(QFont(u("굴림체"), 9));
    buildLayout();
    SetButtonGlyph(btnSearch, 1202);
    SetButtonGlyph(btnSave, 1203);
    SetButtonGlyph(btnClose, 1209);
    StatusPanel[2]->setText(QStringLiteral("Ver %1").arg(GetFileVersionText(HostFolder() + QLatin1String(KW70RT_FILE))));
    FormResize();
}

TfrmKW70RT01::~TfrmKW70RT01() = default;

void TfrmKW70RT01::adoptDataModule(std::unique_ptr<TdmKW70RT> dm)
{
    m_ownedDm = std::move(dm);
}

void TfrmKW70RT01::buildLayout()
{
    setFixedSize(784, 409);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Title bar.
    Panel1 = makePanel(this, "Panel1");
    Panel1->setFixedHeight(45);
    Panel1->setAutoFillBackground(true);
    Panel1->setStyleSheet(QStringLiteral("#Panel1 { background: #008080; }"));
    lblTitle = new QLabel(u("경매사/기록사 누락분 정리"), Panel1);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 12pt;"));
    lblTitle->setGeometry(12, 0, 500, 45);
    btnSearch = makeButton(Panel1, "btnSearch", u("조회"));
    btnClose = makeButton(Panel1, "btnClose", u("종료"));
    for (QToolButton* b : {btnSearch, btnClose}) {
        // White captions on the teal title: the pointer's highlight stays dark
        // enough for them (the desktop's own highlight is nearly white).
        b->setStyleSheet(QStringLiteral("QToolButton { color: white; border: 1px solid transparent; }"
                                        "QToolButton:hover { background: rgba(255, 255, 255, 40);"
                                        " border: 1px solid white; border-radius: 3px; }"));
        b->resize(60, 43);
    }
    btnSearch->move(784 - 121, 1);
    btnClose->move(784 - 61, 1);
    Panel1->installEventFilter(this);
    root->addWidget(Panel1);

    // Criteria bar.
    Panel3 = makePanel(this, "Panel3");
    Panel3->setFixedHeight(41);
    auto* crit = new QHBoxLayout(Panel3);
    crit->setContentsMargins(8, 2, 8, 2);
    crit->addWidget(new QLabel(u("대상년월"), Panel3));
    edtYM = new QLineEdit(Panel3);
    edtYM->setObjectName(QStringLiteral("edtYM"));
    edtYM->setInputMask(QStringLiteral("9999-99;_"));
    edtYM->setMaxLength(7);
    edtYM->setFixedWidth(70);
    edtYM->installEventFilter(this);
    crit->addWidget(edtYM);
    crit->addSpacing(16);
    crit->addWidget(new QLabel(u("구분"), Panel3));
    rgMaejang = new QGroupBox(Panel3);
    rgMaejang->setObjectName(QStringLiteral("rgMaejang"));
    auto* radios = new QHBoxLayout(rgMaejang);
    radios->setContentsMargins(4, 0, 4, 0);
    m_market = new QButtonGroup(this);
    const char* marketNames[] = {"전체", "과일", "야채"};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(u(marketNames[i]), rgMaejang);
        r->setObjectName(QStringLiteral("rgMaejang_%1").arg(i));
        m_market->addButton(r, i);
        radios->addWidget(r);
    }
    m_market->button(0)->setChecked(true);
    crit->addWidget(rgMaejang);
    StaticText1 = new QLabel(u("조회 중..."), Panel3);
    StaticText1->setObjectName(QStringLiteral("StaticText1"));
    StaticText1->setStyleSheet(QStringLiteral("color: red;"));
    StaticText1->hide();
    crit->addSpacing(16);
    crit->addWidget(StaticText1);
    crit->addStretch(1);
    root->addWidget(Panel3);

    // Lists and fields.
    auto* body = new QHBoxLayout;
    body->setSpacing(2);
    const Qt::Alignment L = Qt::AlignLeft, R = Qt::AlignRight, C = Qt::AlignHCenter;
    ListView1 = makeList(this, "ListView1", {{u("원표번호"), 100}, {u("건수"), 55}}, {L, R});
    ListView1->setFixedWidth(180);
    body->addWidget(ListView1);

    Panel4 = makePanel(this, "Panel4");
    Panel4->setFixedWidth(350);
    auto* mid = new QVBoxLayout(Panel4);
    mid->setContentsMargins(0, 0, 0, 0);
    mid->setSpacing(2);
    ListView2 = makeList(Panel4, "ListView2",
                         {{u("원표번호"), 100}, {u("경매사"), 55}, {u("기록사"), 55}, {u("일자"), 0}}, {L, C, C, L});
    ListView2->setFixedHeight(100);
    ListView3 = makeList(Panel4, "ListView3",
                         {{u("원표번호/시간"), 103}, {u("순번"), 40}, {u("경매사"), 55}, {u("낙찰자"), 55}, {u("낙찰가"), 60}},
                         {L, R, L, C, R});
    mid->addWidget(ListView2);
    mid->addWidget(ListView3, 1);
    body->addWidget(Panel4);

    Panel2 = makePanel(this, "Panel2");
    auto* form = new QGridLayout(Panel2);
    form->setContentsMargins(8, 8, 8, 8);
    const QColor blue(Qt::blue), white(Qt::white), yellow(Qt::yellow), black(Qt::black);
    edtSheet_no = makeField(Panel2, "edtSheet_no", blue, white, true);
    edtSheet_no->setMaxLength(12);
    edtSource_no = makeField(Panel2, "edtSource_no", yellow, black, false);
    edtKmcd = makeField(Panel2, "edtKmcd", blue, white, true);
    edtRcdr = makeField(Panel2, "edtRcdr", yellow, black, false);
    edtEvent = makeField(Panel2, "edtEvent", white, black, false);
    lblEvent = new QLabel(u("일자"), Panel2);
    const QList<QPair<QString, QLineEdit*>> fields{{u("누락된\n원표번호"), edtSheet_no},
                                                   {u("복사할\n원표번호"), edtSource_no},
                                                   {u("경매사"), edtKmcd},
                                                   {u("기록사"), edtRcdr}};
    int row = 0;
    for (const auto& f : fields) {
        form->addWidget(new QLabel(f.first, Panel2), row, 0);
        form->addWidget(f.second, row++, 1);
    }
    form->addWidget(lblEvent, row, 0);
    form->addWidget(edtEvent, row++, 1);
    lblEvent->hide();
    edtEvent->hide();
    btnSave = makeButton(Panel2, "btnSave", u("적용"));
    form->addWidget(btnSave, row++, 1, Qt::AlignRight);
    form->setRowStretch(row, 1);
    body->addWidget(Panel2, 1);
    root->addLayout(body, 1);

    // Status bar: "메시지", the message, the version.
    StatusBar1 = new QFrame(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(20);
    for (int i = 0; i < 3; ++i) {
        StatusPanel[i] = new QLabel(StatusBar1);
        StatusPanel[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanel[i]->setFrameShape(QFrame::Panel);
        StatusPanel[i]->setFrameShadow(QFrame::Sunken);
    }
    StatusPanel[0]->setText(u("메시지"));
    StatusPanel[0]->setAlignment(Qt::AlignCenter);
    StatusPanel[2]->setAlignment(Qt::AlignCenter);
    root->addWidget(StatusBar1);

    connect(btnSearch, &QToolButton::clicked, this, &TfrmKW70RT01::btnSearchClick);
    connect(btnClose, &QToolButton::clicked, this, &TfrmKW70RT01::btnCloseClick);
    connect(btnSave, &QToolButton::clicked, this, &TfrmKW70RT01::btnSaveClick);
    connect(ListView1, &QTableWidget::doubleClicked, this, &TfrmKW70RT01::ListView1DblClick);
    connect(ListView2, &QTableWidget::doubleClicked, this, &TfrmKW70RT01::ListView2DblClick);
    connect(edtYM, &QLineEdit::textChanged, this, [this] { ClearInputs(0); });
    connect(m_market, &QButtonGroup::idClicked, this, [this] { ClearInputs(0); });
}

int TfrmKW70RT01::marketIndex() const
{
    return m_market->checkedId() < 0 ? 0 : m_market->checkedId();
}

void TfrmKW70RT01::setMarketIndex(int index)
{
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
    const int first = 50, last = 150;
    const int message = std::max(0, StatusBar1->width() - first - last);
    StatusPanel[0]->setGeometry(0, 0, first, StatusBar1->height());
    StatusPanel[1]->setGeometry(first, 0, message, StatusBar1->height());
    StatusPanel[2]->setGeometry(first + message, 0, last, StatusBar1->height());
}

bool TfrmKW70RT01::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtYM && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnSearch->click();
            return true;
        }
    }
    if (watched == Panel1 && event->type() == QEvent::Resize) {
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
    for (const QLineEdit* e : {edtSheet_no, edtSource_no, edtKmcd, edtRcdr, edtEvent})
        if (e->text().isEmpty())
            return false;
    return true;
}

void TfrmKW70RT01::ClearInputs(int mode)
{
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
    if (!IsValidYYYYMMDD(yearMonth() + QStringLiteral("01"))) {
        ShowWarning(u("대상년월을 확인하시오."));
        edtYM->setFocus();
        return;
    }
    vln::BusyWindow busy(this);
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
    busy.processEvents();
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
        for (const TBidRow& b : bids) {
            if (ListView3->rowCount() == 0)
                addRow(ListView3, {caption.trimmed()});
            addRow(ListView3, {b.Kmdt, b.Serl.trimmed(), b.Kmcd, b.Jmcd1, b.Uchl1});
        }
        edtSheet_no->setText(caption);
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
    const int sheet = selectedRow(ListView1), source = selectedRow(ListView2);
    if (sheet < 0 || source < 0)
        return;
    edtSource_no->setText(cell(ListView2, source, 0));
    edtRcdr->setText(cell(ListView2, source, 2).trimmed());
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
    m_dm.InsertRecorderRecord(edtSheet_no->text(), edtKmcd->text(), edtRcdr->text(), edtEvent->text(), result);
    if (result.Code == 1) {
        ShowInformation(u("저장하였습니다."));
        RemoveSheetFromList(edtSheet_no->text());
    } else if (result.Code != -1) {
        QString text = result.Message;
        if (result.Detail == 1)
            text = u("처리 중 장애가 발생하였습니다.") + QStringLiteral("\r\n") + QString(50, u'-') + QStringLiteral("\r\n")
                   + result.Message;
        ShowError(text);
    }
}
