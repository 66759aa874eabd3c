/*
 * Shows prepared report pages in a maximized dialog: a teal bar of buttons above a scroll area
 * that holds a TPreviewPage. The page widget paints the current page, scaled by a zoom percentage,
 * onto a grey margin through rpt::PaintPage. The dialog's button handlers change only the page
 * index or the zoom through setPage and setZoom. Each time the window becomes active the zoom goes
 * back to 100. Printing and PDF saving use the same page list, which both classes hold by
 * reference, so the caller's vector must outlive the dialog.
 */
#include "voucher_print/ufPreview.h"

#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace {

// The page size in template pixels at zoom 100. Print sets the printer to 96 dpi so that these
// same coordinates apply on paper.
constexpr double kPageW = 794, kPageH = 1123;
// Zoom is in percent. The limits are checked before a step is taken, so the result can pass them:
// from 100, zooming in goes 115, 130 … 280, 295 and then stops; zooming out goes 85, 70, 55 and
// then stops.
constexpr double kZoomStep = 15, kZoomMax = 285, kZoomMin = 65;

enum class TGlyph { First, Prior, Next, Last, ZoomIn, ZoomOut, Print, Close };

// The buttons' pictures, drawn here: 16 x 16, navy on transparent.
QIcon GlyphIcon(TGlyph g)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0, 0, 128);
    p.setPen(QPen(ink, 1.5));
    p.setBrush(ink);
    auto triangle = [&](double tip, double base) { // pointing left when tip < base
        p.drawPolygon(QPolygonF({QPointF(tip, 8), QPointF(base, 3), QPointF(base, 13)}));
    };
    // Draws a lens at the top left and a thick, round-capped handle toward the bottom right. The
    // pen goes back to 1.5 for the minus bar, and the plus adds a vertical bar.
    auto magnifier = [&](bool plus) {
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
        p.setPen(QPen(ink, 1.5));
        p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
        if (plus)
            p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
    };
    switch (g) {
    case TGlyph::First: p.fillRect(QRectF(2, 3, 2, 10), ink); triangle(5, 13); break;
    case TGlyph::Prior: triangle(4, 12); break;
    case TGlyph::Next: triangle(12, 4); break;
    case TGlyph::Last: triangle(11, 3); p.fillRect(QRectF(12, 3, 2, 10), ink); break;
    case TGlyph::ZoomIn: magnifier(true); break;
    case TGlyph::ZoomOut: magnifier(false); break;
    case TGlyph::Print:
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));                            // paper in
        p.setBrush(ink);
        p.drawRect(QRectF(1.5, 6.5, 13, 6));                           // body
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));                           // paper out
        break;
    case TGlyph::Close:
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(3.5, 1.5, 9, 13));                           // door frame
        p.fillRect(QRectF(4, 2, 5, 12), ink);                          // the door, ajar
        break;
    }
    // Painting must end before the pixmap is wrapped in the icon.
    p.end();
    return QIcon(pm);
}

// A button with its picture right of the caption, laid out as the style lays
// out a picture left of it: the caption at the frame, the picture next to it.
class TPictureRightButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    // Draws the frame with caption and icon cleared, then the caption at its measured width from
    // the inner left edge, then the picture 5 px after the caption's right edge. Any extra button
    // width therefore falls to the right of the picture.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        QStyleOptionToolButton opt;
        initStyleOption(&opt);
        const QString caption = opt.text;
        const QIcon picture = opt.icon;
        opt.text.clear();
        opt.icon = QIcon();
        p.drawComplexControl(QStyle::CC_ToolButton, opt); // the frame alone
        const int fw = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, this);
        const QRect inner = rect().adjusted(fw, fw, -fw, -fw);
        const int textW = fontMetrics().horizontalAdvance(caption);
        const QRect text(inner.left(), inner.top(), textW, inner.height());
        style()->drawItemText(&p, text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, opt.palette,
                              isEnabled(), caption, QPalette::ButtonText);
        const QSize is = iconSize();
        picture.paint(&p, QRect(QPoint(text.right() + 5, inner.center().y() - is.height() / 2), is));
    }
};

// The button bar, left to right. The hidden buttons come first and keep
// their handlers; a visible button shows its picture beside its caption
// ("다음장" and "끝장" on the right). Captions in 돋움 of 9 points.
struct TBarButton {
    // Becomes the objectName; the dialog constructor finds buttons by this name, so every name
    // must be unique.
    const char* name;
    const char* caption;
    const char* hint;
    // Also decides visibility: an entry without a picture is created hidden.
    std::optional<TGlyph> picture; // visible buttons only
    // Selects TPictureRightButton instead of a plain QToolButton.
    bool pictureRight = false;
};

// The order of entries is the layout order. frSpeedButton1 to frSpeedButton11 must all appear,
// because the constructor looks up each number by name and connects it.
const TBarButton kBarButtons[] = {
    {"frSpeedButton1", "", "Zoom to fit", {}},
    {"frSpeedButton2", "", "Zoom to 100%", {}},
    {"frSpeedButton3", "", "Zoom to page width", {}},
    {"frSpeedButton4", "", "First page", {}},
    {"frSpeedButton5", "", "Previous page", {}},
    {"frSpeedButton6", "", "Next page", {}},
    {"frSpeedButton7", "", "Last page", {}},
    {"frSpeedButton8", "", "Load report", {}},
    {"frSpeedButton9", "", "Save report", {}},
    {"BB_FirstPG", "첫장", "", TGlyph::First},
    {"BB_PriorPG", "전장", "", TGlyph::Prior},
    {"BB_NextPG", "다음장", "", TGlyph::Next, true},
    {"BB_LastPG", "끝장", "", TGlyph::Last, true},
    {"BB_ZoomIn", "확대", "", TGlyph::ZoomIn},
    {"BB_ZoomOut", "축소", "", TGlyph::ZoomOut},
    {"frSpeedButton10", "출력", "Print report", TGlyph::Print},
    {"frSpeedButton11", "닫기", "Close preview", TGlyph::Close},
};

QToolButton* makeBarButton(const TBarButton& button, const QFont& font, QWidget* bar)
{
    // Parenting to the bar gives it ownership and lets findChild reach the button.
    auto* b = button.pictureRight ? new TPictureRightButton(bar) : new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(button.name));
    b->setText(QString::fromUtf8(button.caption));
    b->setToolTip(QString::fromUtf8(button.hint));
    b->setFont(font);
    b->setAutoRaise(true);
    b->setVisible(button.picture.has_value());
    // Only buttons that have a picture get an icon and the text-beside-icon style;
    // TPictureRightButton then repaints that layout itself.
    if (button.picture) {
        b->setIcon(GlyphIcon(*button.picture));
        b->setIconSize(QSize(16, 16));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    return b;
}

} // namespace

TPreviewPage::TPreviewPage(const std::vector<rpt::TPage>& pages, QWidget* parent) : QWidget(parent), m_pages(pages)
{
    setObjectName(QStringLiteral("frPreview1"));
    // Sets the starting fixed size, 814 x 1143 at zoom 100.
    setZoom(100);
}

void TPreviewPage::setPage(int page)
{
    // With no pages the index stays 0. Otherwise it is clamped: with 5 pages, -1 becomes 0 and 7
    // becomes 4, so Prior on the first page does nothing.
    if (m_pages.empty())
        return;
    m_page = std::clamp(page, 0, int(m_pages.size()) - 1);
    update();
}

void TPreviewPage::setZoom(double zoom)
{
    m_zoom = zoom;
    // The scaled page plus a 10 px margin on each side. At zoom 115: int(913.1)+20 = 933 wide and
    // int(1291.45)+20 = 1311 high.
    setFixedSize(int(kPageW * zoom / 100) + 20, int(kPageH * zoom / 100) + 20);
    update();
}

void TPreviewPage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    // Translating before scaling keeps the margin at 10 screen pixels while the page is drawn in
    // template pixels.
    p.translate(10, 10);
    p.scale(m_zoom / 100, m_zoom / 100);
    p.fillRect(QRectF(0, 0, kPageW, kPageH), Qt::white);
    // With an empty list only the blank white page is shown.
    if (m_page < int(m_pages.size()))
        rpt::PaintPage(p, m_pages[size_t(m_page)], m_fonts);
}

TfrmfPreview::TfrmfPreview(const std::vector<rpt::TPage>& pages, const QString& title, QWidget* parent)
    : QDialog(parent), m_pages(pages), m_title(title)
{
    setObjectName(QStringLiteral("frmfPreview"));
    // The caption is fixed; m_title serves only as the print job name and the default PDF file
    // name.
    setWindowTitle(QStringLiteral("Custom preview"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // The teal bar of height 29 with the buttons.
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
    for (const TBarButton& button : kBarButtons)
        row->addWidget(makeBarButton(button, f, bar));
    // The stretch after the buttons keeps them packed to the left of the teal bar.
    row->addStretch(1);
    root->addWidget(bar);
    // Looks the buttons up by objectName, searching the bar's children recursively.
    auto button = [bar](const QString& name) { return bar->findChild<QToolButton*>(name); };
    BB_FirstPG = button(QStringLiteral("BB_FirstPG"));
    BB_PriorPG = button(QStringLiteral("BB_PriorPG"));
    BB_NextPG = button(QStringLiteral("BB_NextPG"));
    BB_LastPG = button(QStringLiteral("BB_LastPG"));
    BB_ZoomIn = button(QStringLiteral("BB_ZoomIn"));
    BB_ZoomOut = button(QStringLiteral("BB_ZoomOut"));
    // Index 0 stays null, so the indices match the names' numbers.
    for (int i = 1; i <= 11; ++i)
        frSpeedButton[i] = button(QStringLiteral("frSpeedButton%1").arg(i));
    // Checkable so that FormActivate can show the 100% state as checked.
    frSpeedButton[2]->setCheckable(true);

    // The page below, with both scroll bars.
    m_scroll = new QScrollArea(this);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    frPreview1 = new TPreviewPage(m_pages, m_scroll);
    m_scroll->setWidget(frPreview1);
    // Centers the page when it is narrower than the viewport.
    m_scroll->setAlignment(Qt::AlignHCenter);
    root->addWidget(m_scroll, 1);

    connectButtons();
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmfPreview::connectButtons()
{
    // When absolute is true, delta is the target index; otherwise it is added to the current page.
    // setPage clamps either result.
    auto page = [this](int delta, bool absolute) {
        frPreview1->setPage(absolute ? delta : frPreview1->page() + delta);
    };
    connect(BB_FirstPG, &QToolButton::clicked, this, [this, page] { page(0, true); });
    connect(BB_PriorPG, &QToolButton::clicked, this, [this, page] { page(-1, false); });
    connect(BB_NextPG, &QToolButton::clicked, this, [this, page] { page(1, false); });
    // With no pages this asks for page -1, and setPage returns early.
    connect(BB_LastPG, &QToolButton::clicked, this, [this, page] { page(frPreview1->pageCount() - 1, true); });
    // The hidden navigation buttons do the same as the visible ones.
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
        // The 20 px is the page widget's margin. For a 1000 x 700 viewport: 980/794 ≈ 1.234 and
        // 680/1123 ≈ 0.606, so the zoom becomes about 60.6. That is already below kZoomMin, so
        // zooming out then does nothing.
        const double w = m_scroll->viewport()->width() - 20, h = m_scroll->viewport()->height() - 20;
        frPreview1->setZoom(std::min(w / kPageW, h / kPageH) * 100);
    });
    connect(frSpeedButton[2], &QToolButton::clicked, this, [this] { frPreview1->setZoom(100); });
    connect(frSpeedButton[3], &QToolButton::clicked, this, [this] {
        // The fit-to-width zoom uses the same margin, and its result is not a multiple of the
        // step.
        frPreview1->setZoom((m_scroll->viewport()->width() - 20) / kPageW * 100);
    });
    connect(frSpeedButton[9], &QToolButton::clicked, this, [this] {
        // Suggests the title plus ".pdf"; a cancelled dialog returns an empty path and nothing is
        // written.
        const QString path = QFileDialog::getSaveFileName(this, QString(), m_title + QStringLiteral(".pdf"),
                                                          QStringLiteral("PDF (*.pdf)"));
        if (!path.isEmpty())
            SaveReport(path);
    });
    connect(frSpeedButton[10], &QToolButton::clicked, this, [this] { Print(); });
    // Closing reports Accepted to whoever ran the dialog.
    connect(frSpeedButton[11], &QToolButton::clicked, this, [this] { done(QDialog::Accepted); });
}

TfrmfPreview::~TfrmfPreview() = default;

bool TfrmfPreview::event(QEvent* e)
{
    // WindowActivate arrives each time the window becomes active, including after the print or
    // save dialog closes, so those also reset the zoom.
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
    // High resolution applies while the dialog runs. After acceptance the resolution drops to 96
    // so that painter units equal template pixels. Full-page mode puts the origin at the paper's
    // edge rather than at the printable area.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_title);
    // Page numbers in the dialog are 1-based, and the whole list is preselected.
    printer.setFromTo(1, int(m_pages.size()));
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, int(m_pages.size()));
    if (dialog.exec() != QDialog::Accepted)
        return;
    printer.setResolution(96); // the templates' pixels
    printer.setFullPage(true);
    int from = printer.fromPage(), to = printer.toPage();
    // A range of 0 to 0 means no range was chosen, so every page prints.
    if (from == 0 && to == 0) {
        from = 1;
        to = int(m_pages.size());
    }
    QPainter p;
    if (!p.begin(&printer))
        return;
    // This font cache is separate from the screen widget's and lives only for this print job.
    rpt::TFontCache fonts;
    for (int i = from; i <= to; ++i) {
        // A new sheet starts before every page except the first of the range.
        if (i > from)
            printer.newPage();
        // Converts the dialog's 1-based page number to the vector's 0-based index.
        rpt::PaintPage(p, m_pages[size_t(i - 1)], fonts);
    }
    p.end();
}

bool TfrmfPreview::SaveReport(const QString& path) const
{
    // Returns the writer's own result.
    return rpt::WritePdf(path, m_title, m_pages);
}
