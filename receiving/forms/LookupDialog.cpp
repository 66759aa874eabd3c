#include "receiving/forms/LookupDialog.h"

#include "common/GpLib.h"
#include "db/DbError.h"
#include "platform/Dialogs.h"
#include "platform/KeyPreview.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <QWheelEvent>

QString TrimmedValue(const TLookupRows& rows, int row, const QString& field)
{
    return rows.value(row, field).trimmed();
}

TPopResult MakePopResult(const QString& code, const QString& name, const QString& extra)
{
    TPopResult r;
    r.Code = code;
    r.Name = name;
    r.Extra = extra;
    r.Found = code.isEmpty() ? 0 : 1;
    return r;
}

// ---- list model ------------------------------------------------------------

TLookupModel::TLookupModel(std::vector<TLookupColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns))
{
}

int TLookupModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.count();
}

int TLookupModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant TLookupModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const TLookupColumn& c = m_columns[size_t(index.column())];
    if (role == Qt::DisplayRole)
        return m_rows.value(index.row(), c.field);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(c.alignment);
    return {};
}

QVariant TLookupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columnCount())
        return m_columns[size_t(section)].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

void TLookupModel::open(TLookupRows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    m_open = true;
    endResetModel();
}

void TLookupModel::close()
{
    beginResetModel();
    m_rows = {};
    m_open = false;
    endResetModel();
}

// ---- mouse wheel -------------------------------------------------------------

TWheelToKeys::TWheelToKeys(QWidget* window) : QObject(nullptr), m_window(window)
{
    m_preview = new vln::KeyPreview(window, {}, [this](QWidget*, QEvent* e) { return turned(e); });
}

TWheelToKeys::~TWheelToKeys()
{
    delete m_preview;
}

bool TWheelToKeys::turned(QEvent* event)
{
    if (event->type() != QEvent::Wheel || m_pendingKey != 0)
        return false;
    const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
    if (delta == 0 || !qobject_cast<QAbstractItemView*>(m_window->focusWidget()))
        return false;
    m_pendingKey = delta > 0 ? Qt::Key_Up : Qt::Key_Down;
    QMetaObject::invokeMethod(this, [this] { stroke(); }, Qt::QueuedConnection);
    return false; // the turn itself goes on as usual
}

void TWheelToKeys::stroke()
{
    const auto key = Qt::Key(m_pendingKey);
    m_pendingKey = 0;
    auto* list = qobject_cast<QAbstractItemView*>(m_window->focusWidget());
    if (!list)
        return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(list, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(list, &release);
    list->viewport()->update();
}

// ---- dialog -------------------------------------------------------------------

TLookupDialog::TLookupDialog(TdmIpHa& dm, const QString& caption, const QString& title,
                             std::vector<TLookupColumn> columns, QWidget* parent)
    : QDialog(parent), m_dm(dm)
{
    setWindowTitle(caption);
    m_model = new TLookupModel(std::move(columns), this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    Panel1 = new QLabel(title, this);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setMinimumHeight(30);
    Panel1->setStyleSheet(QStringLiteral("background: grey; color: white; font-weight: bold;"));
    layout->addWidget(Panel1);

    Panel2 = new QWidget(this);
    m_searchLayout = new QHBoxLayout(Panel2);
    m_searchLayout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(Panel2);

    DBGrid1 = new QTableView(this);
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->setDefaultSectionSize(18);
    for (int c = 0; c < m_model->columnCount(); ++c) {
        DBGrid1->setColumnWidth(c, m_model->columns()[size_t(c)].width);
        DBGrid1->setColumnHidden(c, m_model->columns()[size_t(c)].hidden);
    }
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { choose(); });
    layout->addWidget(DBGrid1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 2, 6, 2);
    buttons->addStretch(1);
    btnOK = new QPushButton(QString::fromUtf8("선택"), this);
    btnCancel = new QPushButton(QString::fromUtf8("취소"), this);
    for (QPushButton* b : {btnOK, btnCancel}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    btnOK->setEnabled(false);
    connect(btnOK, &QPushButton::clicked, this, [this] { choose(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttons);

    StatusBar1 = new QLabel(QString::fromUtf8("메시지"), this);
    StatusBar1->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(StatusBar1);

    m_wheel = new TWheelToKeys(this);
}

TLookupDialog::~TLookupDialog()
{
    delete m_wheel; // no wheel handling while the controls go
}

int TLookupDialog::currentRow() const
{
    if (!m_model->isOpen() || m_model->rows().isEmpty())
        return -1;
    return DBGrid1->currentIndex().isValid() ? DBGrid1->currentIndex().row() : -1;
}

QPushButton* TLookupDialog::addSearchButton(const QString& caption)
{
    auto* b = new QPushButton(caption, Panel2);
    b->setAutoDefault(false);
    m_searchLayout->addWidget(b);
    return b;
}

QLineEdit* TLookupDialog::addSearchField(const QString& label, QLabel** labelWidget)
{
    auto* l = new QLabel(label, Panel2);
    if (labelWidget)
        *labelWidget = l;
    m_searchLayout->addWidget(l);
    auto* e = new QLineEdit(Panel2);
    e->installEventFilter(this);
    m_searchLayout->addWidget(e, 1);
    return e;
}

bool TLookupDialog::runSearch()
{
    if (!m_dm.ConnectDatabase(m_dm.ConnStr))
        return false;
    m_model->close();
    TLookupRows rows;
    try {
        rows = query();
    } catch (const vln::db::DbError& e) {
        ShowError(e.message());
        return false;
    }
    m_model->open(std::move(rows));
    afterSearch(!m_model->rows().isEmpty());
    return true;
}

void TLookupDialog::afterSearch(bool found)
{
    btnOK->setEnabled(found);
    if (found) {
        DBGrid1->setFocus();
        DBGrid1->setCurrentIndex(m_model->index(0, 0));
    } else if (!emptyMessage().isEmpty()) {
        vln::showMessage(windowTitle(), vln::MsgIcon::Error, emptyMessage(), this);
    }
}

void TLookupDialog::choose()
{
    takeRow(currentRow());
    accept();
}

bool TLookupDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* k = static_cast<QKeyEvent*>(event);
    const bool enter = vln::isEnterKey(k);
    if (watched == DBGrid1) {
        if (enter && currentRow() >= 0) {
            choose();
            return true;
        }
        if (k->key() == Qt::Key_Escape) {
            QWidget* f = searchField();
            if (f && escapeInListReturns())
                f->setFocus();
            else
                reject();
            return true;
        }
    } else if (enter && qobject_cast<QLineEdit*>(watched) == searchField()) {
        searchKey();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TLookupDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (vln::isEnterKey(event)) {
        ClickFocusedButton(this);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ClickFocusedButton(QWidget* window)
{
    if (auto* b = qobject_cast<QPushButton*>(window->focusWidget()); b && b->isEnabled())
        b->click();
}

void TLookupDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setCursor(Qt::PointingHandCursor);
    if (!m_shownOnce) {
        m_shownOnce = true;
        formShow();
    }
}

void TLookupDialog::formShow()
{
    takeRow(-1);
    auto* field = qobject_cast<QLineEdit*>(searchField());
    if (field && !field->text().isEmpty())
        runSearch();
    if (field)
        field->setFocus();
}

void TLookupDialog::done(int r)
{
    m_model->close();
    QDialog::done(r);
}
