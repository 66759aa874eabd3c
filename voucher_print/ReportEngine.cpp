#include "voucher_print/ReportEngine.h"

#include "platform/Fonts.h"

#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>

namespace rpt {

namespace {

// The device the text is measured on: 96 dots per inch, as the templates.
const QPaintDevice& measureDevice()
{
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.setDotsPerMeterX(3780); // 96 dpi
        img.setDotsPerMeterY(3780);
        return img;
    }();
    return device;
}

int flagsOf(const TField& f)
{
    int flags = 0;
    switch (f.h) {
    case HAlign::Left: flags |= Qt::AlignLeft; break;
    case HAlign::Center: flags |= Qt::AlignHCenter; break;
    case HAlign::Right: flags |= Qt::AlignRight; break;
    }
    switch (f.v) {
    case VAlign::Top: flags |= Qt::AlignTop; break;
    case VAlign::Middle: flags |= Qt::AlignVCenter; break;
    case VAlign::Bottom: flags |= Qt::AlignBottom; break;
    }
    if (f.wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

QString groupThousands(const QString& digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

} // namespace

int TextFlags(const TField& f, bool oneLine)
{
    return oneLine ? flagsOf(f) & ~Qt::TextWordWrap : flagsOf(f);
}

QString FormatNumber(double v, const QString& format)
{
    if (format == QLatin1String("#,##0")) {
        const qint64 n = qint64(std::llround(v));
        const QString s = groupThousands(QString::number(std::llabs(n)));
        return n < 0 ? QLatin1Char('-') + s : s;
    }
    if (format == QLatin1String("#,##0.##")) {
        const qint64 cents = qint64(std::llround(v * 100));
        const qint64 whole = std::llabs(cents) / 100, frac = std::llabs(cents) % 100;
        QString s = groupThousands(QString::number(whole));
        if (frac) {
            QString f = QStringLiteral("%1").arg(frac, 2, 10, QLatin1Char('0'));
            if (f.endsWith(QLatin1Char('0')))
                f.chop(1);
            s += QLatin1Char('.') + f;
        }
        return cents < 0 ? QLatin1Char('-') + s : s;
    }
    return QString::number(v, 'g', 15);
}

QFont FieldFont(const TField& f)
{
    vln::installFontSubstitutions();
    QFont font(f.family);
    font.setPointSizeF(f.pointSize);
    font.setBold(f.bold);
    return font;
}

TReportLayout::TReportLayout(const TTemplate& t, QPointF offset) : m_t(t), m_offset(offset) {}

QFontMetricsF& TReportLayout::metrics(const TField& f) const
{
    auto& fm = m_metrics[&f];
    if (!fm)
        fm = std::make_shared<QFontMetricsF>(FieldFont(f), const_cast<QPaintDevice*>(&measureDevice()));
    return *fm;
}

bool TReportLayout::fitsOneLine(const TField& f, const QString& text) const
{
    // A day repeats its texts (names, units, small numbers): measure each once.
    auto& known = m_fits[&f];
    const auto it = known.constFind(text);
    if (it != known.constEnd())
        return *it;
    const bool fits = !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))
        && metrics(f).horizontalAdvance(text) <= f.rect.width();
    known.insert(text, fits);
    return fits;
}

double TReportLayout::textHeight(const TField& f, const QString& text) const
{
    if (fitsOneLine(f, text))
        return metrics(f).height();
    return metrics(f).boundingRect(QRectF(0, 0, f.rect.width(), 100000), flagsOf(f), text).height();
}

QString TReportLayout::valueText(const TField& f, const QVariant& v) const
{
    if (v.isNull())
        return {};
    if (!f.format.isEmpty() && v.canConvert<double>() && v.metaType().id() != QMetaType::QString)
        return FormatNumber(v.toDouble(), f.format);
    QString s = v.toString();
    if (!f.format.isEmpty()) {
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (ok)
            s = FormatNumber(d, f.format);
    }
    return s;
}

std::vector<TPage> TReportLayout::run(const TDataSource& src) const
{
    std::vector<TPage> pages;
    const int rows = src.rowCount();
    const double footerTop = m_t.pageHeight - m_t.pageFooter.height;
    int row = 0;
    while (row < rows) {
        TPage page;
        const int first = row;
        const QString key = src.groupKey(first);
        auto place = [&](const TField& f, TBandKind band, double bandTop, QString text) {
            if (f.trailingEmptyLine)
                text += QLatin1Char('\n');
            QRectF r = f.rect.translated(m_offset.x(), bandTop + m_offset.y());
            if (f.stretch && !text.isEmpty())
                r.setHeight(std::max(r.height(), textHeight(f, text)));
            page.items.push_back(TPlacedItem{&f, band, text, r, !text.isEmpty() && fitsOneLine(f, text)});
        };
        for (const TField& f : m_t.pageHeader.fields)
            place(f, TBandKind::Header, 0, valueText(f, src.value(first, f.source)));
        double y = m_t.pageHeader.height;
        int lineNo = row;
        // The group's running line number continues on the group's next page.
        while (lineNo > 0 && src.groupKey(lineNo - 1) == key)
            --lineNo;
        std::vector<double> sums(m_t.pageFooter.fields.size(), 0.0);
        while (row < rows && src.groupKey(row) == key) {
            // The band's height: its design height, or more for stretching fields.
            double h = m_t.masterData.height;
            std::vector<QString> texts;
            std::vector<char> oneLine;
            texts.reserve(m_t.masterData.fields.size());
            for (const TField& f : m_t.masterData.fields) {
                const QString t = f.kind == TField::Kind::LineNo ? QString::number(row - lineNo + 1)
                                                                  : valueText(f, src.value(row, f.source));
                const bool single = !t.isEmpty() && fitsOneLine(f, t);
                if (f.stretch && !t.isEmpty() && !single) {
                    const double th = textHeight(f, t);
                    if (th > f.rect.height())
                        h = std::max(h, m_t.masterData.height + th - f.rect.height());
                }
                texts.push_back(t);
                oneLine.push_back(single);
            }
            if (y + h > footerTop && row > first)
                break; // next page, same group
            for (size_t i = 0; i < m_t.masterData.fields.size(); ++i) {
                const TField& f = m_t.masterData.fields[i];
                QRectF r = f.rect.translated(m_offset.x(), y + m_offset.y());
                if (f.stretch)
                    r.setHeight(f.rect.height() + h - m_t.masterData.height);
                page.items.push_back(TPlacedItem{&f, TBandKind::Data, texts[i], r, oneLine[i] != 0});
            }
            for (size_t i = 0; i < m_t.pageFooter.fields.size(); ++i) {
                const TField& f = m_t.pageFooter.fields[i];
                if (f.kind == TField::Kind::PageSum)
                    sums[i] += src.value(row, f.source).toDouble();
            }
            y += h;
            ++row;
        }
        for (size_t i = 0; i < m_t.pageFooter.fields.size(); ++i) {
            const TField& f = m_t.pageFooter.fields[i];
            place(f, TBandKind::Footer, footerTop,
                  f.kind == TField::Kind::PageSum ? FormatNumber(sums[i], f.format) : valueText(f, src.value(first, f.source)));
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

void PaintPage(QPainter& p, const TPage& page, TFontCache& fonts)
{
    const TField* current = nullptr;
    for (const TPlacedItem& it : page.items) {
        if (it.field->whiteBackground)
            p.fillRect(it.rect, Qt::white);
        if (it.text.isEmpty())
            continue;
        if (it.field != current) {
            current = it.field;
            auto f = fonts.find(current);
            if (f == fonts.end())
                f = fonts.insert(current, FieldFont(*current));
            p.setFont(*f);
        }
        if (!it.text.contains(QLatin1Char('\n')) && !it.text.contains(QLatin1Char('\r'))) {
            // The pre-printed forms were laid out for narrower fonts than the
            // ones at hand: a text that does not fit its box even when wrapped
            // (a declaration number has no place to break) is squeezed
            // horizontally into the box rather than cut off at its edge.
            const QFontMetricsF fm(p.font(), p.device());
            const double w = fm.horizontalAdvance(it.text);
            const bool overflows = w > it.rect.width()
                && (it.oneLine || !it.field->wordWrap
                    || fm.boundingRect(QRectF(0, 0, it.rect.width(), 1e6), flagsOf(*it.field), it.text).width()
                        > it.rect.width() + 0.5);
            if (overflows) {
                p.save();
                p.translate(it.rect.left(), it.rect.top());
                p.scale(it.rect.width() / w, 1.0);
                p.drawText(QRectF(0, 0, w, it.rect.height()), TextFlags(*it.field, true), it.text);
                p.restore();
                continue;
            }
        }
        if (it.oneLine) {
            p.drawText(it.rect, TextFlags(*it.field, true), it.text);
            continue;
        }
        QString text = it.text;
        text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        p.drawText(it.rect, flagsOf(*it.field), text);
    }
}

bool WritePdf(const QString& path, const QString& title, const std::vector<TPage>& pages)
{
    QPdfWriter pdf(path);
    pdf.setResolution(96);
    pdf.setTitle(title);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p;
    if (!p.begin(&pdf))
        return false;
    TFontCache fonts;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            pdf.newPage();
        PaintPage(p, pages[i], fonts);
    }
    return p.end();
}

} // namespace rpt
