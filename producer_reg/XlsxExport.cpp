#include "producer_reg/XlsxExport.h"

#include "platform/Cp949.h"

#include <xlsxwriter.h>

#include <algorithm>

namespace {

// Column width in characters: a code-page-949 byte is about one character
// width of the default font.
double fittedWidth(int bytes)
{
    return std::clamp(bytes + 2, 6, 80);
}

} // namespace

bool WriteXlsxList(const QString& path, const QStringList& titles, const std::vector<QStringList>& rows, QString* error,
                   const QString& sheetName)
{
    TTextTable table(int(titles.size()));
    for (const QStringList& row : rows)
        table.addRow(row);
    return WriteXlsxTable(path, titles, table, error, sheetName);
}

bool WriteXlsxTable(const QString& path, const QStringList& titles, const TTextTable& rows, QString* error,
                    const QString& sheetName, const std::function<void(int)>& progress)
{
    const QByteArray file = path.toLocal8Bit();
    lxw_workbook* wb = workbook_new(file.constData());
    if (!wb) {
        if (error)
            *error = QStringLiteral("Cannot create %1").arg(path);
        return false;
    }
    const QByteArray sheet = sheetName.toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.constData());
    lxw_format* head = workbook_add_format(wb);
    format_set_bold(head);
    format_set_align(head, LXW_ALIGN_CENTER);
    format_set_bg_color(head, LXW_COLOR_YELLOW);
    format_set_pattern(head, LXW_PATTERN_SOLID);
    lxw_format* text = workbook_add_format(wb);
    format_set_num_format(text, "@");

    std::vector<int> widths(size_t(titles.size()), 0);
    auto put = [&](lxw_row_t r, int c, QStringView value, lxw_format* f) {
        widths[size_t(c)] = std::max(widths[size_t(c)], vln::cp949Length(value.toString()));
        const QByteArray utf8 = value.toUtf8();
        worksheet_write_string(ws, r, lxw_col_t(c), utf8.constData(), f);
    };
    for (int c = 0; c < titles.size(); ++c)
        put(0, c, titles.at(c), head);
    for (size_t i = 0; i < rows.rows(); ++i) {
        const lxw_row_t r = lxw_row_t(i + 1);
        for (int c = 0; c < titles.size() && c < rows.columns(); ++c)
            if (const QStringView cell = rows.cell(i, c); !cell.isEmpty())
                put(r, c, cell, text);
        if (progress && r % 1000 == 0)
            progress(int(r));
    }
    for (int c = 0; c < titles.size(); ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), fittedWidth(widths[size_t(c)]), nullptr);
    worksheet_freeze_panes(ws, 1, 0);
    const lxw_error rc = workbook_close(wb);
    if (rc != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(lxw_strerror(rc)));
        return false;
    }
    return true;
}
