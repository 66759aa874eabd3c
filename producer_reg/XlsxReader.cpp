/*
 * Reads an .xlsx container through libzip and streams its XML parts with QXmlStreamReader, within
 * the request's limits on unpacked bytes, shared strings, text characters and cells. open() takes
 * its own copy of the descriptor, then loads the workbook's relations and sheet names and the
 * shared-string pool; readSheet() works only after that. It streams one sheet's part and hands
 * each row's cells to a callback. Each part passes through ZipPartDevice, which charges one budget
 * of unpacked bytes and counts attributes before the parser sees them, and through XmlWalk, which
 * caps nesting and refuses a document type. fail() keeps the fault and its reason, and the current
 * step stops there.
 */
#include "producer_reg/XlsxReader.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QXmlStreamReader>

#include <zip.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <limits>

namespace {

QString unpackedTooLarge(qint64 limit, const QString& part)
{
    return QString::fromUtf8("압축을 푼 자료가 한도 %1MB를 넘습니다(%2).").arg(GroupedMegabytes(limit), part);
}

// Counts the attributes of each element in the bytes of a part before the
// XML parser sees them: QXmlStreamReader compares every attribute of an
// element with all before it, so one element of many attributes would cost
// time in the square of their number. An attribute needs an '=' outside
// quotes between the '<' that opens its element and the '>' that ends it,
// and no '<' can stand inside an element, so counting those marks from
// every '<' bounds every element's attributes, whatever state the markup
// is in. Spreadsheet elements carry a few dozen at most.
class AttributeCount {
public:
    // Bound on '=' marks per element; one past it, scan() reports the element.
    static constexpr int kMaxAttributes = 256;
    // False once an element has more than kMaxAttributes.
    bool scan(const char* data, qint64 n)
    {
        // The state survives between calls, so an element split across two reads of the part is
        // counted as one element.
        for (qint64 i = 0; i < n; ++i) {
            const char c = data[i];
            if (c == '<') {
                m_state = InMarkup;
                // Every '<' starts a fresh count, even inside a quoted value, which is what keeps
                // the count bounded in broken markup.
                m_count = 0;
            } else if (m_state == InMarkup) {
                if (c == '>')
                    m_state = InText;
                else if (c == '"' || c == '\'') {
                    // Inside a quoted value '=' and '>' do not count: <c r="A1" s="3"> counts 2,
                    // and a value such as "a=b" adds none.
                    m_state = InValue;
                    m_quote = c;
                } else if (c == '=' && ++m_count > kMaxAttributes)
                    return false;
            } else if (m_state == InValue && c == m_quote) {
                m_state = InMarkup;
            }
        }
        return true;
    }

private:
    // Where the scan stands at the end of the last chunk: in text, inside an element's markup, or
    // inside a quoted value ended by m_quote.
    enum State { InText, InMarkup, InValue };
    State m_state = InText;
    char m_quote = 0;
    int m_count = 0;
};

// One part of the container, inflated as it is read. Every byte read counts
// against the workbook's budget of unpacked bytes; a part that inflates to
// more than it states, or ends before, is damaged.
class ZipPartDevice : public QIODevice {
public:
    // The device is opened at once so the parser or readAll() can read it; budget points into the
    // reader's state and is shared by every part of one workbook.
    ZipPartDevice(zip_file_t* f, QString name, qint64 stated, qint64* budget, qint64 limit)
        : m_file(f), m_name(std::move(name)), m_stated(stated), m_budget(budget), m_limit(limit)
    {
        open(QIODevice::ReadOnly);
    }
    // The device owns the libzip file handle and closes it.
    ~ZipPartDevice() override { zip_fclose(m_file); }
    bool isSequential() const override { return true; }
    TWorkbookFault fault() const { return m_fault; }
    QString reason() const { return m_reason; }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        // After one fault every later read fails too, so the parser sees an error and stops
        // instead of reading past it.
        if (m_fault != TWorkbookFault::None)
            return -1;
        if (max <= 0)
            return 0;
        const zip_int64_t n = zip_fread(m_file, data, zip_uint64_t(max));
        if (n < 0)
            return failed(TWorkbookFault::Damaged,
                          QStringLiteral("%1: %2").arg(m_name, QString::fromUtf8(zip_file_strerror(m_file))));
        // Bytes are counted before the checks, so a part over its size or over the budget is
        // caught on the read that crosses it.
        m_read += n;
        *m_budget -= n;
        if (m_read > m_stated)
            return failed(TWorkbookFault::Damaged, QStringLiteral("%1: longer than its stated size").arg(m_name));
        if (*m_budget < 0)
            return failed(TWorkbookFault::TooLarge, unpackedTooLarge(m_limit, m_name));
        // A read of 0 ends the part; that is only correct once exactly the stated size has
        // arrived.
        if (n == 0 && m_read < m_stated)
            return failed(TWorkbookFault::Damaged, QStringLiteral("%1: cut short").arg(m_name));
        // Only the n bytes actually read are scanned, before they reach the parser.
        if (!m_attributes.scan(data, n))
            return failed(TWorkbookFault::Damaged, QStringLiteral("%1: an element with more than %2 attributes")
                                                       .arg(m_name)
                                                       .arg(AttributeCount::kMaxAttributes));
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    // Keeps the first fault and its reason; readers of the part check fault() after parsing ends.
    qint64 failed(TWorkbookFault f, const QString& why)
    {
        m_fault = f;
        m_reason = why;
        return -1;
    }
    zip_file_t* m_file;
    QString m_name;
    qint64 m_stated;
    // Points to the reader's bytes left for the whole workbook; each part lowers the same count.
    qint64* m_budget;
    qint64 m_limit;
    qint64 m_read = 0;
    AttributeCount m_attributes;
    TWorkbookFault m_fault = TWorkbookFault::None;
    QString m_reason;
};

// QXmlStreamReader with the nesting held to what spreadsheet parts use, so
// that a part of endless nesting cannot grow the parser's stack of open
// elements.
class XmlWalk {
public:
    explicit XmlWalk(QIODevice* dev) : x(dev) {}
    // Nesting limit; start elements are counted as they open and end elements lower the count.
    static constexpr int kMaxDepth = 64;
    bool next()
    {
        // Once the walk has stopped for depth or a document type, it stays stopped.
        if (m_tooDeep || m_dtd || x.atEnd())
            return false;
        x.readNext();
        // Workbook parts never declare a document type; its entities could
        // bring in markup that the count of attributes above never saw.
        if (x.isDTD()) {
            m_dtd = true;
            return false;
        }
        if (x.isStartElement() && ++m_depth > kMaxDepth) {
            m_tooDeep = true;
            return false;
        }
        if (x.isEndElement())
            --m_depth;
        // A parser error ends the walk; problem() then gives the reason.
        return !x.hasError();
    }
    int depth() const { return m_depth; }
    // Reads to the end of the current element; the characters inside it.
    QString text()
    {
        QString out;
        const int at = m_depth;
        while (next() && m_depth >= at)
            if (x.isCharacters())
                out += x.text();
        return out;
    }
    // The text of the current <si> or <is>: its <t> elements, each with its
    // escapes read, phonetic guides (<rPh>) left out.
    QString runs()
    {
        QString out;
        const int at = m_depth;
        // Depth of the open <rPh>, 0 when outside one; a <t> inside it is left out.
        int phonetic = 0;
        while (next() && m_depth >= at) {
            if (x.isStartElement() && x.name() == QLatin1String("rPh"))
                phonetic = m_depth;
            else if (x.isEndElement() && phonetic && m_depth < phonetic)
                phonetic = 0;
            else if (x.isStartElement() && x.name() == QLatin1String("t") && !phonetic)
                out += XlsxUnescapedText(text());
        }
        return out;
    }
    // Reads past the end of the current element without keeping anything.
    void skip()
    {
        const int at = m_depth;
        while (next() && m_depth >= at) {
        }
    }
    // Why the walk ended early, empty when it reached the end cleanly.
    QString problem() const
    {
        if (m_tooDeep)
            return QStringLiteral("elements nested deeper than %1").arg(kMaxDepth);
        if (m_dtd)
            return QStringLiteral("a document type declaration");
        if (x.hasError())
            return QStringLiteral("%1 (line %2)").arg(x.errorString()).arg(x.lineNumber());
        return {};
    }
    // The parser itself, for callers to look at the current token.
    QXmlStreamReader x;

private:
    int m_depth = 0;
    bool m_tooDeep = false;
    bool m_dtd = false;
};

// A value that parses as a number is written as a spreadsheet shows it: "1.5E+3" gives "1500",
// "3.0" gives "3"; anything else, including an empty value, is kept as it is.
QString numberText(const QString& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? SpreadsheetNumberText(d) : v;
}

// A relation target is relative to xl/: "worksheets/sheet1.xml" becomes
// "xl/worksheets/sheet1.xml", while "/xl/worksheets/sheet1.xml" loses only its leading slash.
QString resolveTarget(const QString& target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

QString shortText(QStringView s)
{
    // Keeps at most 24 characters of a value in a reason, followed by "...".
    return s.size() > 24 ? s.left(24).toString() + QStringLiteral("...") : s.toString();
}

// The number of a <row> element: its r attribute, else the one after the
// last. Empty when the number is good, else what is wrong with it.
QString rowNumber(const QXmlStreamReader& x, qint64 lastRow, qint64& number)
{
    // Rows must ascend strictly: after row 5, r="5" is out of order and a row without r becomes 6.
    const QStringView r = x.attributes().value(QLatin1String("r"));
    number = lastRow + 1;
    if (!r.isEmpty()) {
        bool ok = false;
        number = r.toLongLong(&ok);
        if (!ok || number < 1)
            return QStringLiteral("bad row number %1").arg(shortText(r));
    }
    if (number > kSheetLastRow)
        return QStringLiteral("too many rows");
    if (number <= lastRow)
        return QStringLiteral("row %1 out of order").arg(number);
    return {};
}

// What a <c> element holds, read to its end: its value <v> and the text of
// an inline string <is>.
struct CellContent {
    QString value, inlineText;
};

// Reads up to the end of the <c> whose start is current; when several <v> stand in it, the last
// wins.
CellContent readCellContent(XmlWalk& w)
{
    CellContent c;
    const int at = w.depth();
    while (w.next() && w.depth() >= at) {
        if (w.x.isStartElement() && w.x.name() == QLatin1String("v"))
            c.value = w.text();
        else if (w.x.isStartElement() && w.x.name() == QLatin1String("is"))
            c.inlineText = w.runs();
    }
    return c;
}

} // namespace

struct TXlsxReader::Impl {
    // The open container, owned and discarded with the state.
    zip_t* zip = nullptr;
    bool loaded = false;
    // A sheet's name to its part path; the path is empty when the sheet's relation id was not
    // among the relations.
    QHash<QString, QString> sheetParts; // name -> part
    // Shared strings one after another in one text; entry i is
    // pool[starts[i], starts[i + 1]).
    QString pool;
    // Starts with 0 so that sharedCount() is one less than its size: texts "ab" and "c" give pool
    // "abc" and starts {0, 2, 3}.
    std::vector<qsizetype> starts{0};
    // What is left of the byte and character budgets; open() sets both to the limits again.
    qint64 unpackedLeft = 0;
    qint64 textLeft = 0;
    ~Impl()
    {
        // zip_discard closes the container without writing anything back.
        if (zip)
            zip_discard(zip);
    }
    qsizetype sharedCount() const { return qsizetype(starts.size()) - 1; }
};

QString XlsxUnescapedText(QStringView text)
{
    auto hex = [](QChar ch) {
        const char16_t c = ch.unicode();
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        return -1;
    };
    // The code of the escape at i, -1 when none starts there.
    auto escapeAt = [&](qsizetype i) {
        // An escape is seven characters, "_x", four hex digits and "_", so the closing underscore
        // must lie inside the text.
        if (i + 6 >= text.size() || text[i + 6] != u'_')
            return -1;
        int code = 0;
        for (qsizetype k = i + 2; k < i + 6; ++k) {
            const int digit = hex(text[k]);
            if (digit < 0)
                return -1;
            code = code * 16 + digit;
        }
        return code;
    };
    QString out;
    qsizetype from = 0;
    // Replacements do not nest: "_x005F_x0041_" gives "_" and then the rest as it stands,
    // "_x0041_", since the search resumes after the seven characters used.
    for (qsizetype i = text.indexOf(u"_x"); i >= 0; i = text.indexOf(u"_x", i)) {
        const int code = escapeAt(i);
        if (code < 0) {
            // Not an escape here: the search goes on from the next character.
            ++i;
            continue;
        }
        out += text.mid(from, i - from);
        out += QChar(char16_t(code));
        from = i += 7;
    }
    // An escape at the start sets from to 7, so from is 0 only when no escape was found and the
    // text is returned unchanged.
    if (from == 0)
        return text.toString();
    out += text.mid(from);
    return out;
}

QString SpreadsheetNumberText(double d)
{
    // Whole values below 1e15 are written as integers (42.0 gives "42"); the others take 15
    // significant digits, so 0.1 + 0.2 gives "0.3".
    if (std::floor(d) == d && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

// Column letters in base 26 without a zero digit: "A1" gives 0, "Z9" gives 25, "AA3" gives 26,
// "XFD1" gives 24·676 + 6·26 + 4 - 1 = 16383. Case is ignored; no letters, or more than three,
// give -1.
int XlsxColumnIndex(const QString& cellRef)
{
    int n = 0;
    int letters = 0;
    for (QChar ch : cellRef) {
        const char16_t c = ch.toUpper().unicode();
        if (c < u'A' || c > u'Z')
            break;
        n = n * 26 + (c - u'A' + 1);
        if (++letters > 3)
            return -1;
    }
    return letters ? n - 1 : -1;
}

TXlsxReader::TXlsxReader(const TWorkbookLimits& limits) : d(std::make_unique<Impl>()), m_limits(limits) {}
TXlsxReader::~TXlsxReader() = default;

// Returns false so callers can return its result; a later fault replaces an earlier one.
bool TXlsxReader::fail(TWorkbookFault fault, const QString& reason)
{
    m_fault = fault;
    m_error = reason;
    return false;
}

// The file is closed when f goes out of scope, which works because open(fd) gives libzip a copy of
// the descriptor.
bool TXlsxReader::open(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(TWorkbookFault::Damaged, QStringLiteral("%1: %2").arg(path, f.errorString()));
    return open(f.handle(), path);
}

bool TXlsxReader::open(int fd, const QString& name)
{
    // A fresh state for each open: the previous container is discarded and the budgets and fault
    // start over.
    d = std::make_unique<Impl>();
    d->unpackedLeft = m_limits.unpackedBytes;
    d->textLeft = m_limits.textChars;
    m_fault = TWorkbookFault::None;
    m_error.clear();
    // libzip takes over the descriptor it is given: it gets a copy.
    const int own = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0 || lseek(own, 0, SEEK_SET) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        if (own >= 0)
            ::close(own);
        return fail(TWorkbookFault::Damaged, QStringLiteral("%1: %2").arg(name, why));
    }
    int err = 0;
    // When zip_fdopen fails the copy is still ours to close.
    d->zip = zip_fdopen(own, 0, &err);
    if (!d->zip) {
        ::close(own);
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        const QString why = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return fail(TWorkbookFault::Damaged, QStringLiteral("%1: %2").arg(name, why));
    }
    // Shared strings are loaded only after the workbook's sheets were read without a fault.
    return loadWorkbook() && loadSharedStrings();
}

namespace {

enum class PartOpen { Opened, Missing, Failed };

} // namespace

// Opens a part for streaming; Missing when the container has no such part.
static PartOpen openPart(zip_t* zip, const QString& name, qint64* budget, qint64 limit,
                         std::unique_ptr<ZipPartDevice>& dev, TWorkbookFault* fault, QString* why)
{
    // A part is Missing when no container is open or it has no entry of that name.
    const QByteArray n = name.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (!zip || zip_stat(zip, n.constData(), 0, &st) != 0)
        return PartOpen::Missing;
    if (!(st.valid & ZIP_STAT_SIZE) || st.size > zip_uint64_t(std::numeric_limits<qint64>::max())) {
        *fault = TWorkbookFault::Damaged;
        *why = QStringLiteral("%1: no size").arg(name);
        return PartOpen::Failed;
    }
    // The stated size is checked against what is left of the budget before anything is inflated;
    // ZipPartDevice then holds the part to that size.
    if (qint64(st.size) > *budget) {
        *fault = TWorkbookFault::TooLarge;
        *why = unpackedTooLarge(limit, QStringLiteral("%1 %2MB").arg(name, GroupedMegabytes(qint64(st.size))));
        return PartOpen::Failed;
    }
    zip_file_t* f = zip_fopen(zip, n.constData(), 0);
    if (!f) {
        *fault = TWorkbookFault::Damaged;
        *why = QStringLiteral("%1: %2").arg(name, QString::fromUtf8(zip_strerror(zip)));
        return PartOpen::Failed;
    }
    dev = std::make_unique<ZipPartDevice>(f, name, qint64(st.size), budget, limit);
    return PartOpen::Opened;
}

// Empty both when the part is missing and when reading failed; callers tell the two apart by
// m_fault.
QByteArray TXlsxReader::part(const QString& name)
{
    std::unique_ptr<ZipPartDevice> dev;
    TWorkbookFault f = TWorkbookFault::None;
    QString why;
    switch (openPart(d->zip, name, &d->unpackedLeft, m_limits.unpackedBytes, dev, &f, &why)) {
    case PartOpen::Missing:
        return {};
    case PartOpen::Failed:
        fail(f, why);
        return {};
    case PartOpen::Opened:
        break;
    }
    // The whole part is held in memory, for the small parts that describe the workbook.
    const QByteArray data = dev->readAll();
    if (dev->fault() != TWorkbookFault::None) {
        fail(dev->fault(), dev->reason());
        return {};
    }
    return data;
}

bool TXlsxReader::loadWorkbook()
{
    // The sheets' parts by relation id.
    QHash<QString, QString> rels;
    const QString relsName = QStringLiteral("xl/_rels/workbook.xml.rels");
    const QByteArray relsXml = part(relsName);
    if (m_fault != TWorkbookFault::None)
        return false;
    {
        // Missing relations give an empty buffer, whose parse error is not reported; each sheet
        // then has an empty part and readSheet() names it.
        QBuffer buf;
        buf.setData(relsXml);
        buf.open(QIODevice::ReadOnly);
        XmlWalk w(&buf);
        while (w.next())
            if (w.x.isStartElement() && w.x.name() == QLatin1String("Relationship"))
                rels.insert(w.x.attributes().value(QLatin1String("Id")).toString(),
                            resolveTarget(w.x.attributes().value(QLatin1String("Target")).toString()));
        if (!relsXml.isEmpty() && !w.problem().isEmpty())
            return fail(TWorkbookFault::Damaged, QStringLiteral("%1: %2").arg(relsName, w.problem()));
    }
    const QByteArray wb = part(QStringLiteral("xl/workbook.xml"));
    if (m_fault != TWorkbookFault::None)
        return false;
    if (wb.isEmpty())
        return fail(TWorkbookFault::Damaged, QStringLiteral("xl/workbook.xml missing"));
    QBuffer buf;
    buf.setData(wb);
    buf.open(QIODevice::ReadOnly);
    XmlWalk w(&buf);
    while (w.next()) {
        if (w.x.isStartElement() && w.x.name() == QLatin1String("sheet")) {
            const QString name = w.x.attributes().value(QLatin1String("name")).toString();
            QString rid;
            // The relation id is the attribute whose local name is id, whatever its prefix.
            for (const QXmlStreamAttribute& a : w.x.attributes())
                if (a.name() == QLatin1String("id"))
                    rid = a.value().toString();
            // When two sheets share a name, the first one keeps it.
            if (!d->sheetParts.contains(name))
                d->sheetParts.insert(name, rels.value(rid));
        }
    }
    if (!w.problem().isEmpty())
        return fail(TWorkbookFault::Damaged, QStringLiteral("xl/workbook.xml: %1").arg(w.problem()));
    d->loaded = true;
    return true;
}

bool TXlsxReader::loadSharedStrings()
{
    const QString name = QStringLiteral("xl/sharedStrings.xml");
    std::unique_ptr<ZipPartDevice> dev;
    TWorkbookFault f = TWorkbookFault::None;
    QString why;
    // Streamed from the container, not read whole, since this part may be large.
    switch (openPart(d->zip, name, &d->unpackedLeft, m_limits.unpackedBytes, dev, &f, &why)) {
    case PartOpen::Missing:
        return true; // a workbook without texts, or with inline texts only
    case PartOpen::Failed:
        return fail(f, why);
    case PartOpen::Opened:
        break;
    }
    XmlWalk w(dev.get());
    while (w.next()) {
        if (!w.x.isStartElement() || w.x.name() != QLatin1String("si"))
            continue;
        // The limit is checked before a text is added, so the pool never exceeds it.
        if (d->sharedCount() >= m_limits.sharedStrings)
            return fail(TWorkbookFault::TooLarge,
                        QString::fromUtf8("공유 문자열이 한도 %1개를 넘습니다.").arg(GroupedNumber(m_limits.sharedStrings)));
        const QString s = w.runs();
        if (!spendText(s.size()))
            return false;
        d->pool += s;
        d->starts.push_back(d->pool.size());
    }
    // The device's fault comes first: its failed read shows to the parser only as an error, and
    // the device knows the reason.
    if (dev->fault() != TWorkbookFault::None)
        return fail(dev->fault(), dev->reason());
    if (!w.problem().isEmpty())
        return fail(TWorkbookFault::Damaged, QStringLiteral("%1: %2").arg(name, w.problem()));
    return true;
}

// One character budget for shared strings and cell texts; a shared string used by ten cells is
// charged once when loaded and ten more times there.
bool TXlsxReader::spendText(qsizetype chars)
{
    d->textLeft -= chars;
    if (d->textLeft >= 0)
        return true;
    return fail(TWorkbookFault::TooLarge, TooMuchTextReason(m_limits.textChars));
}

bool TXlsxReader::tooManyCells(const QString& sheet)
{
    return fail(TWorkbookFault::TooLarge, TooManyCellsReason(sheet, m_limits.cells));
}

bool TXlsxReader::cellText(const QString& type, const QString& value, const QString& inlineText, QString& text) const
{
    // A shared-string cell names its entry by index: value "5" gives entry 5 of the pool; an index
    // that is not a number or is outside the pool fails.
    if (type == QLatin1String("s")) {
        bool ok = false;
        const qsizetype i = value.trimmed().toLongLong(&ok);
        if (!ok || i < 0 || i >= d->sharedCount())
            return false;
        text = d->pool.mid(d->starts[size_t(i)], d->starts[size_t(i) + 1] - d->starts[size_t(i)]);
    } else if (type == QLatin1String("inlineStr")) {
        text = inlineText;
    } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
        text = value;
    } else if (type == QLatin1String("b")) {
        text = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    } else {
        // Any other type, including a cell without one, is taken as a number.
        text = numberText(value);
    }
    return true;
}

bool TXlsxReader::readSheet(const QString& name, const Wants& wants, const RowFn& onRow)
{
    // open() must have succeeded first.
    if (!d->loaded)
        return fail(TWorkbookFault::Damaged, QStringLiteral("no workbook open"));
    if (!d->sheetParts.contains(name))
        return fail(TWorkbookFault::Damaged, QStringLiteral("sheet %1 missing").arg(name));
    const QString partName = d->sheetParts.value(name);
    if (partName.isEmpty())
        return fail(TWorkbookFault::Damaged, QStringLiteral("sheet %1: not in the workbook's relations").arg(name));
    std::unique_ptr<ZipPartDevice> dev;
    TWorkbookFault f = TWorkbookFault::None;
    QString why;
    switch (openPart(d->zip, partName, &d->unpackedLeft, m_limits.unpackedBytes, dev, &f, &why)) {
    case PartOpen::Missing:
        return fail(TWorkbookFault::Damaged, QStringLiteral("sheet %1: part %2 missing").arg(name, partName));
    case PartOpen::Failed:
        return fail(f, why);
    case PartOpen::Opened:
        break;
    }
    XmlWalk w(dev.get());
    qint64 lastRow = 0, cellCount = 0;
    int lastCol = -1;
    // Cells are kept only inside a <row>; onRow gets the row's number and its wanted cells, in the
    // order they stand, when the row ends.
    bool inRow = false;
    TSheetCells cells;
    auto damaged = [&](const QString& what) { return fail(TWorkbookFault::Damaged, QStringLiteral("sheet %1: %2").arg(name, what)); };
    while (w.next()) {
        QXmlStreamReader& x = w.x;
        if (x.isEndElement() && x.name() == QLatin1String("row") && inRow) {
            inRow = false;
            // A false answer from onRow ends the read; the callback gives the fault itself, as the
            // table overload does through tooManyCells().
            if (!onRow(lastRow, cells))
                return false;
            continue;
        }
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("row")) {
            qint64 number = 0;
            const QString bad = rowNumber(x, lastRow, number);
            if (!bad.isEmpty())
                return damaged(bad);
            lastRow = number;
            lastCol = -1;
            cells.clear();
            inRow = true;
        } else if (x.name() == QLatin1String("c") && inRow) {
            // Every cell counts against the limit, wanted or not.
            if (++cellCount > m_limits.cells)
                return tooManyCells(name);
            const QString ref = x.attributes().value(QLatin1String("r")).toString();
            // A cell without r is taken to stand right after the previous cell of the row.
            const int col = ref.isEmpty() ? lastCol + 1 : XlsxColumnIndex(ref);
            if (col < 0 || col > kSheetLastColumn)
                return damaged(QStringLiteral("bad cell %1").arg(shortText(ref.isEmpty() ? QStringLiteral("after XFD") : ref)));
            lastCol = col;
            // An unwanted cell's contents are skipped and never charged against the text budget.
            if (!wants(lastRow, col)) {
                w.skip();
                continue;
            }
            const QString type = x.attributes().value(QLatin1String("t")).toString();
            const CellContent content = readCellContent(w);
            QString text;
            if (!cellText(type, content.value, content.inlineText, text))
                return damaged(QStringLiteral("cell %1 names shared string %2 of %3")
                                   .arg(ref, shortText(content.value))
                                   .arg(d->sharedCount()));
            if (!spendText(text.size()))
                return false;
            cells.emplace_back(col, std::move(text));
        }
    }
    // Device fault before parser problem, for the same reason as with the shared strings.
    if (dev->fault() != TWorkbookFault::None)
        return fail(dev->fault(), dev->reason());
    if (!w.problem().isEmpty())
        return damaged(w.problem());
    return true;
}

// Every cell is wanted; rows missing from the sheet and cells missing before a row's last cell are
// filled with empty texts, so rows[r - 1] holds row r.
bool TXlsxReader::readSheet(const QString& name, std::vector<QStringList>& rows)
{
    rows.clear();
    qint64 padded = 0;
    const bool ok = readSheet(
        name, [](qint64, int) { return true; },
        [&](qint64 r, TSheetCells& cells) {
            int width = 0;
            for (const auto& c : cells)
                width = std::max(width, c.first + 1);
            // Filler counts against the cell limit: with 2 rows kept, row 5 with cells in columns
            // 0 and 3 adds (5 - 2) + 4 = 7, one for each of rows 3 and 4, one for row 5 and four
            // for its width.
            padded += (r - qint64(rows.size())) + width;
            if (padded > m_limits.cells)
                return tooManyCells(name);
            // Rows ascend strictly, so this only grows the list, adding empty rows.
            rows.resize(size_t(r - 1));
            QStringList row(width);
            for (auto& c : cells)
                row[c.first] = std::move(c.second);
            rows.push_back(std::move(row));
            return true;
        });
    // On failure nothing read so far is left in rows.
    if (!ok)
        rows.clear();
    return ok;
}
