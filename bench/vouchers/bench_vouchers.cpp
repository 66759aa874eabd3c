// bench_vouchers: a day of 3,000 voucher pages laid out on the voucher
// template and written to a PDF file, beside Qt painting the same text items
// straight to a QPdfWriter in the same run.
//
//   bench_vouchers [--pages N] [--runs N] [--preview N] [--out <folder>]
//
// Then the preview pages through N pages (default 1000), painting each, and
// prints the resident memory before and after.
//
// The PDF files stay in the output folder (default: the program's folder):
// vouchers.pdf (the report) and vouchers_bare.pdf (the bare painting).
#include "voucher_print/ReportEngine.h"
#include "voucher_print/VoucherReport.h"
#include "voucher_print/ufPreview.h"

#include "bench/support/Median.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QToolButton>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRowsPerPage = 12;

long residentKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

TVoucherSource makeSource(int pages)
{
    std::vector<TReportRow> rows;
    std::vector<THeaderSum> groups;
    for (int p = 0; p < pages; ++p) {
        const QString mno = QStringLiteral("1 - No. %1").arg(p + 1);
        const QString plce = QStringLiteral("%1").arg(100001 + p % 40);
        THeaderSum g{mno, plce, 0, {{"K1", QString::fromUtf8("김경매")}}, {{"R1", QString::fromUtf8("이기록")}},
                     {QStringLiteral("%1:비고").arg(1000 + p % 900)}};
        for (int i = 0; i < kRowsPerPage; ++i) {
            TReportRow r;
            r.MNO = mno;
            r.PLCE = plce;
            r.SHIP_NM = QString::fromUtf8("가나상회");
            r.CNO = i % 4 == 0 ? QString::fromUtf8("홍길동") : QString();
            r.CHULHAJA_ID = i % 4 == 0 ? QStringLiteral("123456789012") : QString();
            r.GOOD_S_NM1 = i % 4 == 0 ? QString::fromUtf8("사과") : QString();
            r.WIT = 10 + i * 0.5;
            r.SPEC_NM = QStringLiteral("kg");
            r.PACG_NM = QString::fromUtf8("상자");
            r.SIZE_NM = QString::fromUtf8("특");
            r.QTY = 3 + i;
            r.PRC = 15000 + 100 * i;
            r.AMT = r.PRC * r.QTY;
            r.BRO_CD = QStringLiteral("B01");
            r.UAMT = 300;
            r.SECT = QStringLiteral("01");
            r.DSTR_AMT = 500;
            g.QtySum += int(r.QTY);
            rows.push_back(r);
        }
        groups.push_back(g);
    }
    return TVoucherSource(std::move(rows), std::move(groups),
                          TVoucherVariables{QStringLiteral("2026"), QStringLiteral("12"), QStringLiteral("10"), {}});
}

// The same text items drawn one by one at their places with their
// alignment, fonts made once: what any PDF of these pages costs at least.
double bare(const QString& path, const std::vector<rpt::TPage>& pages)
{
    struct Item {
        QString text;
        QRectF rect;
        int flags;
    };
    std::vector<Item> items;
    std::vector<const rpt::TField*> fields;
    for (const rpt::TPage& p : pages)
        for (const rpt::TPlacedItem& it : p.items) {
            items.push_back({it.text, it.rect, rpt::TextFlags(*it.field, true)});
            fields.push_back(it.field);
        }
    QHash<const rpt::TField*, QFont> fonts;
    for (const rpt::TField* f : fields)
        if (!fonts.contains(f))
            fonts.insert(f, rpt::FieldFont(*f));
    QElapsedTimer t;
    t.start();
    QPdfWriter pdf(path);
    pdf.setResolution(96);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter p(&pdf);
    size_t k = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            pdf.newPage();
        for (size_t n = 0; n < pages[i].items.size(); ++n, ++k) {
            if (items[k].text.isEmpty())
                continue;
            p.setFont(fonts[fields[k]]);
            p.drawText(items[k].rect, items[k].flags, items[k].text);
        }
    }
    p.end();
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    int pages = 3000, runs = 3, previewPages = 1000;
    QString out = QCoreApplication::applicationDirPath();
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--pages") && i + 1 < args.size())
            pages = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--preview") && i + 1 < args.size())
            previewPages = std::max(21, args[++i].toInt());
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--out") && i + 1 < args.size())
            out = args[++i];
    }
    const TVoucherSource source = makeSource(pages);
    const QString reportPdf = out + QStringLiteral("/vouchers.pdf"), barePdf = out + QStringLiteral("/vouchers_bare.pdf");

    // Warm up fonts and the PDF engine once for both.
    {
        const auto warm = rpt::TReportLayout(VoucherTemplate(true)).run(makeSource(20));
        rpt::WritePdf(barePdf, QString(), warm);
        bare(barePdf, warm);
    }

    // Alternating runs; the medians.
    std::vector<double> layoutMs, writeMs, bareMs;
    std::vector<rpt::TPage> laid;
    bool ok = true;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        laid = rpt::TReportLayout(VoucherTemplate(true)).run(source);
        layoutMs.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        ok = rpt::WritePdf(reportPdf, QStringLiteral("SRF_261210_bench"), laid) && ok;
        writeMs.push_back(t.nsecsElapsed() / 1e6);
        bareMs.push_back(bare(barePdf, laid));
    }
    const double l = vln::bench::median(layoutMs), w = vln::bench::median(writeMs), b = vln::bench::median(bareMs);
    std::printf("%d pages, median of %d runs: layout %.0f ms + PDF %.0f ms = %.0f ms; bare painting %.0f ms; "
                "ratio %.2f%s\n",
                int(laid.size()), runs, l, w, l + w, b, (l + w) / b, ok ? "" : " (PDF not written)");
    // The preview paints a page when it is shown: memory stays flat however
    // many pages the clerk pages through.
    {
        TfrmfPreview preview(laid, QStringLiteral("bench"), nullptr);
        preview.resize(1000, 1200);
        QImage canvas(preview.frPreview1->size(), QImage::Format_ARGB32);
        const int shown = std::min<int>(previewPages, int(laid.size()));
        auto paintPages = [&](int from, int to) {
            for (int i = from; i < to; ++i) {
                preview.BB_NextPG->click();
                preview.frPreview1->render(&canvas);
            }
        };
        paintPages(0, std::min(20, shown)); // warm up
        const long before = residentKb();
        QElapsedTimer t;
        t.start();
        paintPages(20, shown);
        std::printf("preview: %d pages painted in %.0f ms, resident memory %ld kB before, %ld kB after\n", shown - 20,
                    t.nsecsElapsed() / 1e6, before, residentKb());
    }
    std::printf("PDF: %s (%lld bytes)\n", qPrintable(reportPdf), static_cast<long long>(QFileInfo(reportPdf).size()));
    return ok ? 0 : 1;
}
