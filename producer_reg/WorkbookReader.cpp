#include "producer_reg/WorkbookReader.h"

#include "producer_reg/XlsxReader.h"

#include <QHash>

#include <freexl.h>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The request's columns as found in the title row.
class ColumnPick {
public:
    explicit ColumnPick(const TWorkbookRequest& r) : m_req(r), m_at(size_t(r.columns.size()), -1) {}
    void title(int col, const QString& text)
    {
        const qsizetype i = m_req.columns.indexOf(text.trimmed());
        if (i >= 0 && m_at[size_t(i)] < 0) {
            m_at[size_t(i)] = col;
            m_index.insert(col, int(i));
        }
    }
    // The first column that the title row lacks, empty when none.
    QString missing() const
    {
        for (size_t i = 0; i < m_at.size(); ++i)
            if (m_at[i] < 0)
                return QStringLiteral("%1: column %2 missing").arg(m_req.sheet, m_req.columns.at(qsizetype(i)));
        return {};
    }
    int indexOf(int col) const { return m_index.value(col, -1); }
    int columnOf(int i) const { return m_at[size_t(i)]; }
    int count() const { return int(m_at.size()); }

private:
    const TWorkbookRequest& m_req;
    std::vector<int> m_at;
    QHash<int, int> m_index;
};

// Hands on the rows that hold something, within the row and text limits.
class RowOut {
public:
    RowOut(const TWorkbookRequest& r, const std::function<void(const QStringList&)>& f) : m_req(r), m_f(f) {}
    // False with the reason when a limit is passed.
    bool put(const QStringList& cells, QString* reason)
    {
        bool any = false;
        for (const QString& c : cells) {
            any = any || !c.trimmed().isEmpty();
            m_chars += c.size();
        }
        if (!any)
            return true; // the sheet's empty rows are no rows of the list
        if (++m_rows > m_req.limits.rows) {
            *reason = QString::fromUtf8("시트 %1의 자료가 한도 %2행을 넘습니다.")
                          .arg(m_req.sheet, GroupedNumber(m_req.limits.rows));
            return false;
        }
        if (m_chars > m_req.limits.textChars) {
            *reason = TooMuchTextReason(m_req.limits.textChars);
            return false;
        }
        m_f(cells);
        return true;
    }

private:
    const TWorkbookRequest& m_req;
    const std::function<void(const QStringList&)>& m_f;
    qint64 m_rows = 0;
    qint64 m_chars = 0;
};

TWorkbookFault readXlsx(const TWorkbookRequest& req, int fd, const std::function<void(const QStringList&)>& row,
                        QString* reason)
{
    TXlsxReader x(req.limits);
    if (!x.open(fd, req.path)) {
        *reason = x.error();
        return x.fault();
    }
    ColumnPick pick(req);
    RowOut out(req, row);
    bool titles = false;
    // Rows come in order, so the title row is known before any other.
    auto resolveTitles = [&] {
        titles = true;
        const QString m = pick.missing();
        return m.isEmpty() || x.fail(TWorkbookFault::Damaged, m);
    };
    const bool ok = x.readSheet(
        req.sheet, [&](qint64 r, int col) { return r == 1 || pick.indexOf(col) >= 0; },
        [&](qint64 r, TSheetCells& cells) {
            if (r == 1) {
                for (const auto& [col, text] : cells)
                    pick.title(col, text);
                return resolveTitles();
            }
            if (!titles && !resolveTitles())
                return false;
            QStringList values(pick.count());
            for (auto& [col, text] : cells)
                values[pick.indexOf(col)] = std::move(text);
            QString why;
            return out.put(values, &why) || x.fail(TWorkbookFault::TooLarge, why);
        });
    if (!ok) {
        *reason = x.error();
        return x.fault();
    }
    if (!titles) {
        *reason = QStringLiteral("%1: no column names").arg(req.sheet);
        return TWorkbookFault::Damaged;
    }
    return TWorkbookFault::None;
}

QString xlsCell(const void* handle, unsigned row, unsigned short col)
{
    FreeXL_CellValue v;
    if (freexl_get_cell_value(handle, row, col, &v) != FREEXL_OK)
        return {};
    switch (v.type) {
    case FREEXL_CELL_INT:
        return QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return SpreadsheetNumberText(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
    default:
        return {};
    }
}

TWorkbookFault readXls(const TWorkbookRequest& req, int fd, const std::function<void(const QStringList&)>& row,
                       QString* reason)
{
    const QByteArray file = WorkbookDescriptorPath(fd);
    const void* handle = nullptr;
    const int rc = freexl_open(file.constData(), &handle);
    std::unique_ptr<const void, void (*)(const void*)> guard(handle, [](const void* h) {
        if (h)
            freexl_close(h);
    });
    auto damaged = [&](const QString& why) {
        *reason = QStringLiteral("%1: %2").arg(req.path, why);
        return TWorkbookFault::Damaged;
    };
    if (rc != FREEXL_OK || !handle) // a damaged stream can end the open without a handle
        return damaged(QStringLiteral("not a readable .xls workbook (FreeXL error %1)").arg(rc));
    unsigned int count = 0;
    if (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return damaged(QStringLiteral("no worksheets"));
    int index = -1;
    for (unsigned i = 0; i < count && i < 65535; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle, static_cast<unsigned short>(i), &name) == FREEXL_OK && name
            && QString::fromUtf8(name) == req.sheet) {
            index = int(i);
            break;
        }
    }
    if (index < 0)
        return damaged(QStringLiteral("sheet %1 missing").arg(req.sheet));
    unsigned int lastRow = 0;
    unsigned short lastCol = 0;
    if (freexl_select_active_worksheet(handle, static_cast<unsigned short>(index)) != FREEXL_OK
        || freexl_worksheet_dimensions(handle, &lastRow, &lastCol) != FREEXL_OK)
        return damaged(QStringLiteral("sheet %1 unreadable").arg(req.sheet));
    if (lastRow == 0) {
        *reason = QStringLiteral("%1: no column names").arg(req.sheet);
        return TWorkbookFault::Damaged;
    }
    if (qint64(lastRow) * lastCol > req.limits.cells) {
        *reason = TooManyCellsReason(req.sheet, req.limits.cells);
        return TWorkbookFault::TooLarge;
    }
    ColumnPick pick(req);
    for (unsigned short c = 0; c < lastCol; ++c)
        pick.title(c, xlsCell(handle, 0, c));
    const QString missing = pick.missing();
    if (!missing.isEmpty()) {
        *reason = missing;
        return TWorkbookFault::Damaged;
    }
    RowOut out(req, row);
    for (unsigned r = 1; r < lastRow; ++r) {
        QStringList values;
        for (int i = 0; i < pick.count(); ++i)
            values << xlsCell(handle, r, static_cast<unsigned short>(pick.columnOf(i)));
        if (!out.put(values, reason))
            return TWorkbookFault::TooLarge;
    }
    return TWorkbookFault::None;
}

} // namespace

QByteArray WorkbookDescriptorPath(int fd)
{
    return "/proc/self/fd/" + QByteArray::number(fd);
}

TWorkbookFault ReadWorkbookColumns(const TWorkbookRequest& req, int fd,
                                   const std::function<void(const QStringList&)>& row, QString* reason)
{
    reason->clear();
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *reason = QStringLiteral("%1: not a readable file").arg(req.path);
        return TWorkbookFault::Damaged;
    }
    if (st.st_size > req.limits.fileBytes) {
        *reason = QString::fromUtf8("파일 크기(%1MB)가 한도 %2MB를 넘습니다.")
                      .arg(GroupedMegabytes(st.st_size), GroupedNumber(req.limits.fileBytes >> 20));
        return TWorkbookFault::TooLarge;
    }
    char magic[2] = {};
    const bool zip = pread(fd, magic, 2, 0) == 2 && magic[0] == 'P' && magic[1] == 'K';
    return zip ? readXlsx(req, fd, row, reason) : readXls(req, fd, row, reason);
}
