#include "producer_reg/LookupBase.h"

#include "producer_reg/udmVLN008.h"

#include "platform/Dialogs.h"
#include "platform/KeyPreview.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

TLookupBase::TLookupBase(TdmVLN008& dm, const QString& caption, const QString& searchLabel, const char* editName,
                         const std::vector<Column>& columns, QWidget* parent)
    : QDialog(parent), m_dm(dm)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(caption, this);
    title->setObjectName(QStringLiteral("pnlTitle"));
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);

    auto* searchLine = new QHBoxLayout;
    searchLine->addWidget(new QLabel(searchLabel, this));
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QString::fromLatin1(editName));
    searchLine->addWidget(m_edit, 1);
    m_btnSearch = new QPushButton(QString::fromUtf8("조회"), this);
    m_btnSearch->setObjectName(QStringLiteral("BitBtn1"));
    m_btnSearch->setAutoDefault(false);
    searchLine->addWidget(m_btnSearch);
    layout->addLayout(searchLine);

    m_list = new QTableWidget(0, int(columns.size()), this);
    m_list->setObjectName(QStringLiteral("DBGrid1"));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->setVisible(false);
    QStringList titles;
    for (const Column& c : columns)
        titles << QString::fromUtf8(c.title);
    m_list->setHorizontalHeaderLabels(titles);
    for (int i = 0; i < int(columns.size()); ++i)
        if (columns[size_t(i)].width > 0)
            m_list->setColumnWidth(i, columns[size_t(i)].width);
    layout->addWidget(m_list, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_btnOK = new QPushButton(QString::fromUtf8("선택"), this);
    m_btnOK->setObjectName(QStringLiteral("btnOK"));
    m_btnOK->setAutoDefault(false);
    m_btnCancel = new QPushButton(QString::fromUtf8("취소"), this);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setAutoDefault(false);
    buttons->addWidget(m_btnOK);
    buttons->addWidget(m_btnCancel);
    layout->addLayout(buttons);

    auto* status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(QString::fromUtf8("메시지"), status));
    m_message = new QLabel(status);
    status->addWidget(m_message, 1);
    layout->addWidget(status);

    connect(m_btnSearch, &QPushButton::clicked, this, [this] { search(); });
    connect(m_btnOK, &QPushButton::clicked, this, [this] { choose(); });
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTableWidget::cellDoubleClicked, this, [this] {
        if (m_btnOK->isEnabled())
            m_btnOK->click();
    });
    m_edit->installEventFilter(this);
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    // Column-specific alignment.
    m_centred.clear();
    for (const Column& c : columns)
        m_centred.push_back(c.centred);
}

int TLookupBase::fill(const std::vector<QStringList>& rows)
{
    m_list->setRowCount(0);
    m_list->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < m_list->columnCount() && c < rows[size_t(r)].size(); ++c) {
            auto* item = new QTableWidgetItem(rows[size_t(r)].at(c));
            // As a plain int: a QFlags value would register a metatype of
            // this library that outlives its unloading.
            if (m_centred[size_t(c)])
                item->setData(Qt::TextAlignmentRole, int(Qt::AlignCenter));
            m_list->setItem(r, c, item);
        }
    if (!rows.empty())
        m_list->setCurrentCell(0, 0);
    return int(rows.size());
}

void TLookupBase::startSearchDialog()
{
    m_btnOK->setEnabled(false);
    m_edit->setFocus();
    if (!m_edit->text().isEmpty())
        search();
}

void TLookupBase::showFound(const std::vector<QStringList>& rows, const QString& noneText)
{
    m_btnOK->setEnabled(fill(rows) > 0);
    if (rows.empty())
        showError(noneText);
    else
        m_list->setFocus();
}

void TLookupBase::showError(const QString& text)
{
    vln::showMessage(windowTitle(), vln::MsgIcon::Error, text, this);
}

bool TLookupBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = vln::isEnterKey(key);
        if (enter && watched == m_edit) {
            m_btnSearch->click();
            return true;
        }
        if (enter && watched == m_list && m_enterChooses && m_list->rowCount() > 0 && m_btnOK->isEnabled()) {
            m_btnOK->click();
            return true;
        }
    } else if (event->type() == QEvent::Wheel && watched == m_list->viewport() && m_wheelMovesRow) {
        const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
        const int row = m_list->currentRow() + (dy > 0 ? -1 : dy < 0 ? 1 : 0);
        if (row >= 0 && row < m_list->rowCount())
            m_list->setCurrentCell(row, std::max(0, m_list->currentColumn()));
        m_list->viewport()->update();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TLookupBase::readCall(const std::function<void()>& call)
{
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        showError(ReadFailureText(m_dm, e));
    }
    return false;
}
