// What reading a workbook may cost, how a read ends, and the answer the
// workbook reader (vln-wbread, a process of its own) hands back to the
// producer library: the cells of the columns asked for, row by row, then an
// end record with the outcome.
#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <vector>

// Bounds on the work and memory of one workbook. Beyond any of them the
// workbook is refused as too large (TWorkbookFault::TooLarge).
struct TWorkbookLimits {
    qint64 fileBytes = 100ll << 20;       // the file as stored
    qint64 unpackedBytes = 256ll << 20;   // the zip parts read, uncompressed, all together
    qint64 cells = 16ll << 20;            // cells of the sheet, in every column
    qint64 rows = 100000;                 // rows that hold something in the columns read, the title row not counted
    qint64 sharedStrings = 4ll << 20;     // entries of the shared-string table
    qint64 textChars = 32ll << 20;        // characters kept: shared strings and the cells read
};

// Bounds on the reader process itself; beyond them it is stopped and the
// workbook counts as damaged.
struct TReaderProcessLimits {
    qint64 memoryBytes = 1ll << 30; // address space
    int cpuSeconds = 60;
    int wallSeconds = 120;
    qint64 answerBytes = 256ll << 20;
};

enum class TWorkbookFault { None = 0, Damaged = 1, TooLarge = 2 };

// What a reader is asked: the sheet, the columns by their title in the first
// row, and the bounds.
struct TWorkbookRequest {
    QString path;
    QString sheet;
    QStringList columns;
    TWorkbookLimits limits;
};

QByteArray EncodeWorkbookRequest(const TWorkbookRequest& request);
bool DecodeWorkbookRequest(const QByteArray& data, TWorkbookRequest& request);

// The answer as the reader writes it.
class TWorkbookAnswerWriter {
public:
    explicit TWorkbookAnswerWriter(QIODevice* out);
    void row(const QStringList& cells);
    void end(TWorkbookFault fault, const QString& reason);

private:
    QIODevice* m_out;
};

// Reads an answer: the rows (each as many cells as columns were asked for)
// and the outcome. An answer that is cut short or malformed is a damaged
// read with a reason that says so.
TWorkbookFault DecodeWorkbookAnswer(const QByteArray& answer, int columns, qint64 maxRows,
                                    std::vector<QStringList>& rows, QString* reason);

// 1234567 -> "1,234,567" (the limits in the refusal texts).
QString GroupedNumber(qint64 n);
// Bytes as whole megabytes, rounded, grouped.
QString GroupedMegabytes(qint64 bytes);

// The reasons of a workbook refused as too large, whichever reader read it:
// the sheet's cells, or the characters kept, beyond their limit.
QString TooManyCellsReason(const QString& sheet, qint64 limit);
QString TooMuchTextReason(qint64 limit);
