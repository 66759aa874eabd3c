// The export's workbook read back with the project's own reader: every text
// as written (leading zeros, blanks at both ends, markup characters, Hangul,
// characters outside code page 949 and outside the BMP, line breaks, empty
// cells), the title row, the header frozen and the columns fitted to their
// widest text, whichever way the texts are kept; a list longer than a sheet
// is refused, not cut.
#include "platform/Cp949.h"
#include "producer_reg/XlsxExport.h"
#include "producer_reg/XlsxReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

const QStringList& titles()
{
    static const QStringList t = {QString::fromUtf8("생산자코드"), QString::fromUtf8("생산자명"), QString::fromUtf8("주소1"),
                                  QString::fromUtf8("비고")};
    return t;
}

// Texts that a list may hold, taken in turn by the columns after the code.
const QStringList& samples()
{
    static const QStringList s = {
        QString(),
        QString::fromUtf8("  앞뒤에 빈칸  "),
        QStringLiteral("a<b & c>\"d'"),
        QString::fromUtf8("김영수"),
        QString::fromUtf8("😀 얼굴"),
        QString::fromUtf8("ए ए ए ए ए ए ए ए"), // outside code page 949: one byte each
        QString::fromUtf8("줄\n바꿈"),
        QString::fromUtf8("탭\t칸"),
        QStringLiteral("0054"),
        QStringLiteral("TRUE"),
        QStringLiteral("1.50"),
        QString::fromUtf8("경상북도 상주시 "),
    };
    return s;
}

// 2,500 rows: the code with its leading zeros, then the samples shifted per
// column; one remark of 100 characters, wider than a column is made.
std::vector<QStringList> listRows()
{
    std::vector<QStringList> rows;
    for (int i = 0; i < 2500; ++i) {
        QStringList row{QStringLiteral("%1").arg(i, 9, 10, QLatin1Char('0'))};
        for (int c = 1; c < titles().size(); ++c)
            row << samples().at((i + 3 * c) % samples().size());
        rows.push_back(row);
    }
    rows[1700][3] = QString(100, QLatin1Char('x'));
    return rows;
}

TTextTable table(const std::vector<QStringList>& rows, int columns)
{
    TTextTable t(columns);
    for (const QStringList& row : rows)
        t.addRow(row);
    return t;
}

// The <cols> element of a sheet.
QByteArray columnsOf(const QByteArray& sheet)
{
    const qsizetype from = sheet.indexOf("<cols>"), to = sheet.indexOf("</cols>");
    return from < 0 || to < 0 ? QByteArray() : sheet.mid(from, to + 7 - from);
}

// The <cols> element of a workbook whose columns libxlsxwriter was told
// directly: a column as wide as its widest text in code-page-949 bytes and
// 2 more, at least 6 and at most 80.
QByteArray fittedColumns(const QString& path, const std::vector<QStringList>& rows)
{
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
    for (int c = 0; c < titles().size(); ++c) {
        int widest = vln::cp949Length(titles().at(c));
        for (const QStringList& row : rows)
            widest = std::max(widest, vln::cp949Length(row.value(c)));
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), std::clamp(widest + 2, 6, 80), nullptr);
    }
    worksheet_write_string(ws, 0, 0, "x", nullptr);
    EXPECT_EQ(workbook_close(wb), LXW_NO_ERROR);
    TXlsxReader x;
    EXPECT_TRUE(x.open(path)) << x.error().toStdString();
    return columnsOf(x.part(QStringLiteral("xl/worksheets/sheet1.xml")));
}

} // namespace

TEST(XlsxExport, TheWorkbookReadsBackAsWrittenWhicheverWayItsTextsAreKept)
{
    QTemporaryDir dir;
    const std::vector<QStringList> rows = listRows();
    const QByteArray fitted = fittedColumns(dir.filePath(QStringLiteral("fitted.xlsx")), rows);
    ASSERT_FALSE(fitted.isEmpty());
    std::map<TXlsxTexts, QByteArray> styles;
    for (const TXlsxTexts texts : {TXlsxTexts::Shared, TXlsxTexts::InCells}) {
        SCOPED_TRACE(texts == TXlsxTexts::Shared ? "shared texts" : "texts in their cells");
        const QString path = dir.filePath(texts == TXlsxTexts::Shared ? QStringLiteral("shared.xlsx") : QStringLiteral("cells.xlsx"));
        std::vector<int> progress;
        QString error;
        ASSERT_TRUE(WriteXlsxTable(path, titles(), table(rows, int(titles().size())), &error, QStringLiteral("Sheet1"),
                                   [&](int n) { progress.push_back(n); }, texts))
            << error.toStdString();
        EXPECT_EQ(progress, (std::vector<int>{1000, 2000}));

        TXlsxReader x;
        ASSERT_TRUE(x.open(path)) << x.error().toStdString();
        std::vector<QStringList> read;
        ASSERT_TRUE(x.readSheet(QStringLiteral("Sheet1"), read)) << x.error().toStdString();
        ASSERT_EQ(read.size(), rows.size() + 1);
        EXPECT_EQ(read[0], titles());
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < titles().size(); ++c)
                ASSERT_EQ(read[r + 1].value(c), rows[r][c]) << "row " << r + 2 << ", column " << c;

        const QByteArray sheet = x.part(QStringLiteral("xl/worksheets/sheet1.xml"));
        EXPECT_EQ(columnsOf(sheet), fitted);
        EXPECT_TRUE(sheet.contains("ySplit=\"1\"") && sheet.contains("state=\"frozen\"")) << sheet.left(800).toStdString();
        // Blanks at the ends of a text are kept by a spreadsheet program too.
        const QByteArray textPart = texts == TXlsxTexts::Shared ? x.part(QStringLiteral("xl/sharedStrings.xml")) : sheet;
        EXPECT_TRUE(textPart.contains(QByteArray("<t xml:space=\"preserve\">") + samples().at(1).toUtf8() + "</t>"));
        // Every cell is a text cell ("0054" stays a text), below the title row of the text format.
        EXPECT_EQ(sheet.count("<c "), sheet.count(texts == TXlsxTexts::Shared ? " t=\"s\"" : " t=\"inlineStr\""));
        styles[texts] = x.part(QStringLiteral("xl/styles.xml"));
        EXPECT_TRUE(styles[texts].contains("formatCode=\"@\"")) << styles[texts].toStdString();
    }
    EXPECT_EQ(styles[TXlsxTexts::Shared], styles[TXlsxTexts::InCells]);
}

// A spreadsheet program reads "_xHHHH_" in a text as the character of that
// code. A text of that shape is written with its underscore escaped
// ("_x005F_"), also where the underscore closing it opens the next one or an
// escaped character closes it; control characters are escaped once; other
// texts go as they are. Read back, every text is the one written.
TEST(XlsxExport, TextsShapedLikeTheFormatsEscapesComeBackAsTheyWere)
{
    const struct {
        const char* text;
        const char* xml; // as the cell's <t> holds it
    } cases[] = {
        {"_x0041_ literal", "_x005F_x0041_ literal"},
        {"plain_under_score_", "plain_under_score_"},
        {"a\x01" "b\x1f" "c", "a_x0001_b_x001F_c"},
        {"줄\r\n바꿈\t탭", "줄_x000D_\n바꿈\t탭"},
        {"_x005F_", "_x005F_x005F_"},
        {"_x0041_x0042_", "_x005F_x0041_x005F_x0042_"},
        {"_x1234\x01", "_x005F_x1234_x0001_"},
        {"__x00a1_", "__x005F_x00a1_"},
        {"_x12G4_ _x123_ _X0041_ x0041_ _x0041", "_x12G4_ _x123_ _X0041_ x0041_ _x0041"},
    };
    const QStringList titles{QString::fromUtf8("비고")};
    QTemporaryDir dir;
    for (const TXlsxTexts texts : {TXlsxTexts::Shared, TXlsxTexts::InCells}) {
        SCOPED_TRACE(texts == TXlsxTexts::Shared ? "shared texts" : "texts in their cells");
        TTextTable rows(1);
        for (const auto& c : cases)
            rows.add(QString::fromUtf8(c.text));
        const QString path = dir.filePath(QStringLiteral("escapes.xlsx"));
        QString error;
        ASSERT_TRUE(WriteXlsxTable(path, titles, rows, &error, QStringLiteral("Sheet1"), {}, texts)) << error.toStdString();
        TXlsxReader x;
        ASSERT_TRUE(x.open(path)) << x.error().toStdString();
        std::vector<QStringList> read;
        ASSERT_TRUE(x.readSheet(QStringLiteral("Sheet1"), read)) << x.error().toStdString();
        ASSERT_EQ(read.size(), std::size(cases) + 1);
        const QByteArray part = x.part(texts == TXlsxTexts::Shared ? QStringLiteral("xl/sharedStrings.xml")
                                                                  : QStringLiteral("xl/worksheets/sheet1.xml"));
        for (size_t i = 0; i < std::size(cases); ++i) {
            EXPECT_EQ(read[i + 1].value(0), QString::fromUtf8(cases[i].text)) << i;
            EXPECT_TRUE(part.contains(QByteArray(">") + cases[i].xml + "</t>")) << cases[i].xml;
        }
    }
}

// Our reader reads the escapes of a workbook as a spreadsheet program writes
// it: "_xHHHH_" is the character of that code, "_x005F_" an underscore.
TEST(XlsxExport, TheReaderReadsTheFormatsEscapes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("written.xlsx"));
    const char* written[] = {"_x0041_ literal", "_x005F_x0041_", "a_x0001_b", "_xD83D__xDE00_ _x00e9_", "_x12G4_ _x0041"};
    const char* shown[] = {"A literal", "_x0041_", "a\x01" "b", "😀 é", "_x12G4_ _x0041"};
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
    for (size_t i = 0; i < std::size(written); ++i)
        worksheet_write_string(ws, lxw_row_t(i), 0, written[i], nullptr);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    TXlsxReader x;
    ASSERT_TRUE(x.open(path)) << x.error().toStdString();
    std::vector<QStringList> read;
    ASSERT_TRUE(x.readSheet(QStringLiteral("Sheet1"), read)) << x.error().toStdString();
    ASSERT_EQ(read.size(), std::size(shown));
    for (size_t i = 0; i < std::size(shown); ++i)
        EXPECT_EQ(read[i].value(0), QString::fromUtf8(shown[i])) << written[i];
}

TEST(XlsxExport, AListLongerThanASheetIsRefusedNotCut)
{
    QTemporaryDir dir;
    // The title row and 1,048,576 rows: one more than a sheet holds.
    TTextTable rows(1);
    for (int i = 0; i < 1048575; ++i)
        rows.add(QStringView());
    rows.add(u"last");
    for (const TXlsxTexts texts : {TXlsxTexts::Shared, TXlsxTexts::InCells}) {
        const QString path = dir.filePath(QStringLiteral("long.xlsx"));
        QString error;
        EXPECT_FALSE(WriteXlsxTable(path, {QString::fromUtf8("생산자코드")}, rows, &error, QStringLiteral("Sheet1"), {}, texts));
        EXPECT_TRUE(error.startsWith(path + QStringLiteral(": "))) << error.toStdString();
        EXPECT_FALSE(QFile::exists(path));
    }
}
