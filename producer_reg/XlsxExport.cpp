#include "producer_reg/XlsxExport.h"

#include "platform/Cp949.h"

#include <QFile>
#include <QStringEncoder>

#include <xlsxwriter.h>

#include <algorithm>

namespace {

// Column width in characters: a code-page-949 byte is about one character
// width of the default font.
constexpr int kWidestText = 78; // bytes from which the width stays at its most
double fittedWidth(int bytes)
{
    return std::clamp(bytes + 2, 6, kWidestText + 2);
}

// The widest text of a column so far, in code-page-949 bytes. A character
// takes one or two bytes: only a cell that may be wider than the widest so
// far is measured, and a text of ASCII characters without a conversion.
void widen(int& widest, QStringView cell)
{
    if (widest >= kWidestText || 2 * cell.size() <= widest)
        return;
    if (std::all_of(cell.begin(), cell.end(), [](QChar ch) { return ch.unicode() < 0x80; }))
        widest = std::max(widest, int(cell.size()));
    else
        widest = std::max(widest, vln::cp949Length(cell.toString()));
}

// The characters the format writes as escapes. libxlsxwriter escapes the
// same ones when it finds them; it finds none in a text escaped here.
bool escapedCharacter(char16_t c)
{
    return c < 0x20 && c != u'\t' && c != u'\n';
}

bool isHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f');
}

// Whether the underscore at i, once written, starts a text that reads as an
// escape: "_x", four hexadecimal digits, and an underscore or a character
// that is written as an escape (which starts with one).
bool opensEscape(QStringView text, qsizetype i)
{
    if (i + 6 >= text.size() || text[i + 1] != u'x')
        return false;
    for (qsizetype k = i + 2; k < i + 6; ++k)
        if (!isHexDigit(text[k].unicode()))
            return false;
    const char16_t last = text[i + 6].unicode();
    return last == u'_' || escapedCharacter(last);
}

void appendEscape(QString& out, char16_t c)
{
    static const char kDigits[] = "0123456789ABCDEF";
    out += u"_x";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += QLatin1Char(kDigits[(c >> shift) & 0xF]);
    out += u'_';
}

bool needsEscapes(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar ch) { return ch == u'_' || escapedCharacter(ch.unicode()); });
}

} // namespace

QString XlsxEscapedText(QStringView text)
{
    if (!needsEscapes(text))
        return text.toString();
    QString out;
    out.reserve(text.size() + 14);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (escapedCharacter(c) || (c == u'_' && opensEscape(text, i)))
            appendEscape(out, c);
        else
            out += QChar(c);
    }
    return out;
}

TXlsxListFormats AddXlsxListFormats(lxw_workbook* wb)
{
    TXlsxListFormats f{workbook_add_format(wb), workbook_add_format(wb)};
    format_set_bold(f.title);
    format_set_align(f.title, LXW_ALIGN_CENTER);
    format_set_bg_color(f.title, LXW_COLOR_YELLOW);
    format_set_pattern(f.title, LXW_PATTERN_SOLID);
    format_set_num_format(f.text, "@");
    return f;
}

bool WriteXlsxList(const QString& path, const QStringList& titles, const std::vector<QStringList>& rows, QString* error,
                   const QString& sheetName)
{
    TTextTable table(int(titles.size()));
    for (const QStringList& row : rows)
        table.addRow(row);
    return WriteXlsxTable(path, titles, table, error, sheetName, {}, TXlsxTexts::Shared);
}

bool WriteXlsxTable(const QString& path, const QStringList& titles, const TTextTable& rows, QString* error,
                    const QString& sheetName, const std::function<void(int)>& progress, TXlsxTexts texts)
{
    const QByteArray file = path.toLocal8Bit();
    // Texts in their cells: libxlsxwriter's constant_memory mode, which
    // writes each row to the file when the next one starts (a list of 200,000
    // producers is then not kept as millions of cells and a table of every
    // distinct text, whose look-ups cost more than the rest of the write).
    lxw_workbook_options options{};
    options.constant_memory = texts == TXlsxTexts::InCells ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(file.constData(), &options);
    if (!wb) {
        if (error)
            *error = QStringLiteral("Cannot create %1").arg(path);
        return false;
    }
    const QByteArray sheet = sheetName.toUtf8();
    lxw_worksheet* ws = workbook_add_worksheet(wb, sheet.constData());
    const TXlsxListFormats formats = AddXlsxListFormats(wb);

    std::vector<int> widths(size_t(titles.size()), 0);
    // Each cell's UTF-8 in one buffer, used again for the next cell.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    QByteArray buffer;
    lxw_error rc = LXW_NO_ERROR; // the first cell refused (a row past the sheet's last) ends the writing
    QString escaped;
    auto put = [&](lxw_row_t r, int c, QStringView value, lxw_format* f) {
        widen(widths[size_t(c)], value);
        if (needsEscapes(value)) {
            escaped = XlsxEscapedText(value);
            value = escaped;
        }
        const qsizetype room = utf8.requiredSpace(value.size()) + 1;
        if (buffer.size() < room)
            buffer.resize(room);
        *utf8.appendToBuffer(buffer.data(), value) = '\0';
        rc = worksheet_write_string(ws, r, lxw_col_t(c), buffer.constData(), f);
    };
    for (int c = 0; c < titles.size() && rc == LXW_NO_ERROR; ++c)
        put(0, c, titles.at(c), formats.title);
    for (size_t i = 0; i < rows.rows() && rc == LXW_NO_ERROR; ++i) {
        const lxw_row_t r = lxw_row_t(i + 1);
        for (int c = 0; c < titles.size() && c < rows.columns() && rc == LXW_NO_ERROR; ++c)
            if (const QStringView cell = rows.cell(i, c); !cell.isEmpty())
                put(r, c, cell, formats.text);
        if (progress && r % 1000 == 0)
            progress(int(r));
    }
    for (int c = 0; c < titles.size(); ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), fittedWidth(widths[size_t(c)]), nullptr);
    worksheet_freeze_panes(ws, 1, 0);
    const lxw_error closed = workbook_close(wb);
    if (rc == LXW_NO_ERROR)
        rc = closed;
    if (rc != LXW_NO_ERROR) {
        QFile::remove(path); // not a workbook with rows missing
        if (error)
            *error = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(lxw_strerror(rc)));
        return false;
    }
    return true;
}
