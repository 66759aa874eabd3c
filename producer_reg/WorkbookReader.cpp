#include "producer_reg/WorkbookReader.h"

#include "producer_reg/XlsxReader.h"

#include <QFile>

#include <freexl.h>

#include <cmath>
#include <memory>

namespace {

constexpr unsigned kMaxRows = 1048576;

bool readXls(const QString& path, const QString& sheet, std::vector<QStringList>& rows, QString* error)
{
    const QByteArray file = QFile::encodeName(path);
    const void* handle = nullptr;
    const int rc = freexl_open(file.constData(), &handle);
    std::unique_ptr<const void, void (*)(const void*)> guard(handle, [](const void* h) {
        if (h)
            freexl_close(h);
    });
    auto fail = [&](const QString& why) {
        *error = QStringLiteral("%1: %2").arg(path, why);
        rows.clear();
        return false;
    };
    if (rc != FREEXL_OK)
        return fail(QStringLiteral("not a readable .xls workbook (FreeXL error %1)").arg(rc));
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return fail(QStringLiteral("no worksheets"));
    int index = -1;
    for (unsigned i = 0; i < count && i < 65535; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) == FREEXL_OK && name
            && QString::fromUtf8(name) == sheet) {
            index = int(i);
            break;
        }
    }
    if (index < 0)
        return fail(QStringLiteral("sheet %1 missing").arg(sheet));
    unsigned int lastRow = 0;
    unsigned short lastCol = 0;
    if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(index)) != FREEXL_OK
        || freexl_worksheet_dimensions(handle, &lastRow, &lastCol) != FREEXL_OK)
        return fail(QStringLiteral("sheet %1 unreadable").arg(sheet));
    if (lastRow > kMaxRows)
        return fail(QStringLiteral("sheet %1: too many rows").arg(sheet));
    rows.clear();
    rows.reserve(lastRow);
    for (unsigned r = 0; r < lastRow; ++r) {
        QStringList row;
        for (unsigned short c = 0; c < lastCol; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK) {
                row << QString();
                continue;
            }
            switch (v.type) {
            case FREEXL_CELL_INT:
                row << QString::number(v.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                row << SpreadsheetNumberText(v.value.double_value);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                row << QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
                break;
            default:
                row << QString();
            }
        }
        rows.push_back(row);
    }
    return true;
}

} // namespace

bool ReadWorkbookSheet(const QString& path, const QString& sheet, std::vector<QStringList>& rows, QString* error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: %2").arg(path, f.errorString());
        return false;
    }
    const QByteArray magic = f.read(4);
    f.close();
    if (magic.startsWith("PK")) {
        TXlsxReader x;
        if (!x.open(path) || !x.readSheet(sheet, rows, int(kMaxRows))) {
            *error = x.error();
            rows.clear();
            return false;
        }
        return true;
    }
    return readXls(path, sheet, rows, error);
}
