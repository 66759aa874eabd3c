#include "voucher_print/ufPreview.h"

#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr double kPageW = 794, kPageH = 1123;
constexpr double kZoomStep = 15, kZoomMax = 285, kZoomMin = 65;

} // namespace

TPreviewPage::TPreviewPage(const std::vector<rpt::TPage>& pages, QWidget* parent) : QWidget(parent), m_pages(pages)
{
    setObjectName(QStringLiteral("frPreview1"));
    setZoom(100);
}

void TPreviewPage::setPage(int page)
{
    if (m_pages.empty())
        return;
    m_page = std::clamp(page, 0, int(m_pages.size()) - 1);
    update();
}

void TPreviewPage::setZoom(double zoom)
{
    m_zoom = zoom;
    setFixedSize(int(kPageW * zoom / 100) + 20, int(kPageH * zoom / 100) + 20);
    update();
}

void TPreviewPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    p.translate(10, 10);
    p.scale(m_zoom / 100, m_zoom / 100);
    p.fillRect(QRectF(0, 0, kPageW, kPageH), Qt::white);
    if (m_page < int(m_pages.size()))
        rpt::PaintPage(p, m_pages[size_t(m_page)], m_fonts);
}

TfrmfPreview::TfrmfPreview(const std::vector<rpt::TPage>& pages, const QString& title, QWidget* parent)
    : QDialog(parent), m_pages(pages), m_title(title)
{
    setObjectName(QStringLiteral("frmfPreview"));
    setWindowTitle(QStringLiteral("Custom preview"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("Panel1"));
    bar->setFixedHeight(29);
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    pal.setColor(QPalette::Window, QColor(0, 128, 128));
    bar->setPalette(pal);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 0, 2, 0);
    QFont f(QString::fromUtf8("돋움"));
    f.setPointSize(9);
    auto button = [&](const char* name, const QString& caption, const QString& hint, bool visible) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setToolTip(hint);
        b->setFont(f);
        b->setAutoRaise(true);
        b->setVisible(visible);
        row->addWidget(b);
        return b;
    };
    const char* hidden[] = {"Zoom to fit", "Zoom to 100%", "Zoom to page width", "First page", "Previous page",
                            "Next page", "Last page", "Load report", "Save report"};
    for (int i = 1; i <= 9; ++i) {
        frSpeedButton[i] = button(QStringLiteral("frSpeedButton%1").arg(i).toLatin1().constData(), QString(),
                                  QString::fromLatin1(hidden[i - 1]), false);
    }
    frSpeedButton[2]->setCheckable(true);
    BB_FirstPG = button("BB_FirstPG", QString::fromUtf8("첫장"), {}, true);
    BB_PriorPG = button("BB_PriorPG", QString::fromUtf8("전장"), {}, true);
    BB_NextPG = button("BB_NextPG", QString::fromUtf8("다음장"), {}, true);
    BB_LastPG = button("BB_LastPG", QString::fromUtf8("끝장"), {}, true);
    BB_ZoomIn = button("BB_ZoomIn", QString::fromUtf8("확대"), {}, true);
    BB_ZoomOut = button("BB_ZoomOut", QString::fromUtf8("축소"), {}, true);
    frSpeedButton[10] = button("frSpeedButton10", QString::fromUtf8("출력"), QStringLiteral("Print report"), true);
    frSpeedButton[11] = button("frSpeedButton11", QString::fromUtf8("닫기"), QStringLiteral("Close preview"), true);
    row->addStretch(1);
    root->addWidget(bar);

    m_scroll = new QScrollArea(this);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    frPreview1 = new TPreviewPage(m_pages, m_scroll);
    m_scroll->setWidget(frPreview1);
    m_scroll->setAlignment(Qt::AlignHCenter);
    root->addWidget(m_scroll, 1);

    auto page = [this](int delta, bool absolute) {
        frPreview1->setPage(absolute ? delta : frPreview1->page() + delta);
    };
    connect(BB_FirstPG, &QToolButton::clicked, this, [this, page] { page(0, true); });
    connect(BB_PriorPG, &QToolButton::clicked, this, [this, page] { page(-1, false); });
    connect(BB_NextPG, &QToolButton::clicked, this, [this, page] { page(1, false); });
    connect(BB_LastPG, &QToolButton::clicked, this, [this, page] { page(frPreview1->pageCount() - 1, true); });
    connect(frSpeedButton[4], &QToolButton::clicked, this, [this, page] { page(0, true); });
    connect(frSpeedButton[5], &QToolButton::clicked, this, [this, page] { page(-1, false); });
    connect(frSpeedButton[6], &QToolButton::clicked, this, [this, page] { page(1, false); });
    connect(frSpeedButton[7], &QToolButton::clicked, this, [this, page] { page(frPreview1->pageCount() - 1, true); });
    connect(BB_ZoomIn, &QToolButton::clicked, this, [this] {
        if (frPreview1->zoom() < kZoomMax)
            frPreview1->setZoom(frPreview1->zoom() + kZoomStep);
    });
    connect(BB_ZoomOut, &QToolButton::clicked, this, [this] {
        if (frPreview1->zoom() > kZoomMin)
            frPreview1->setZoom(frPreview1->zoom() - kZoomStep);
    });
    connect(frSpeedButton[1], &QToolButton::clicked, this, [this] {
        const double w = m_scroll->viewport()->width() - 20, h = m_scroll->viewport()->height() - 20;
        frPreview1->setZoom(std::min(w / kPageW, h / kPageH) * 100);
    });
    connect(frSpeedButton[2], &QToolButton::clicked, this, [this] { frPreview1->setZoom(100); });
    connect(frSpeedButton[3], &QToolButton::clicked, this, [this] {
        frPreview1->setZoom((m_scroll->viewport()->width() - 20) / kPageW * 100);
    });
    connect(frSpeedButton[9], &QToolButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QString(), m_title + QStringLiteral(".pdf"),
                                                          QStringLiteral("PDF (*.pdf)"));
        if (!path.isEmpty())
            SaveReport(path);
    });
    connect(frSpeedButton[10], &QToolButton::clicked, this, [this] { Print(); });
    connect(frSpeedButton[11], &QToolButton::clicked, this, [this] { done(QDialog::Accepted); });

    setWindowState(windowState() | Qt::WindowMaximized);
}

TfrmfPreview::~TfrmfPreview() = default;

bool TfrmfPreview::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(e);
}

void TfrmfPreview::FormActivate()
{
    frSpeedButton[2]->setChecked(true);
    frPreview1->setZoom(100);
}

void TfrmfPreview::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_title);
    printer.setFromTo(1, int(m_pages.size()));
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, int(m_pages.size()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    printer.setResolution(96); // the templates' pixels
    printer.setFullPage(true);
    int from = printer.fromPage(), to = printer.toPage();
    if (from == 0 && to == 0) {
        from = 1;
        to = int(m_pages.size());
    }
    QPainter p;
    if (!p.begin(&printer))
        return;
    rpt::TFontCache fonts;
    for (int i = from; i <= to; ++i) {
        if (i > from)
            printer.newPage();
        rpt::PaintPage(p, m_pages[size_t(i - 1)], fonts);
    }
    p.end();
}

bool TfrmfPreview::SaveReport(const QString& path) const
{
    return rpt::WritePdf(path, m_title, m_pages);
}
