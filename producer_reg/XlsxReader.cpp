#include "producer_reg/XlsxReader.h"

#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>

struct TXlsxReader::Impl {
    zip_t* zip = nullptr;
    bool loaded = false;
    QStringList sheetNames;
    QHash<QString, QString> sheetParts; // name -> part
    QStringList shared;
    ~Impl()
    {
        if (zip)
            zip_discard(zip);
    }
};

namespace {

// Text of every <t> under the current element (rich text runs joined),
// leaving the reader on the element's end.
QString collectText(QXmlStreamReader& x)
{
    QString out;
    const QStringView end = x.name();
    const QString endName = end.toString();
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("t"))
            out += x.readElementText(QXmlStreamReader::IncludeChildElements);
        else if (x.isEndElement() && x.name() == endName)
            break;
    }
    return out;
}

QString numberText(const QString& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? SpreadsheetNumberText(d) : v;
}

QString resolveTarget(const QString& target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

} // namespace

QString SpreadsheetNumberText(double d)
{
    if (std::floor(d) == d && std::fabs(d) < 1e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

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

TXlsxReader::TXlsxReader() : d(std::make_unique<Impl>()) {}
TXlsxReader::~TXlsxReader() = default;

bool TXlsxReader::open(const QString& path)
{
    d = std::make_unique<Impl>();
    int err = 0;
    const QByteArray file = path.toLocal8Bit();
    d->zip = zip_open(file.constData(), ZIP_RDONLY, &err);
    if (!d->zip) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        m_error = QStringLiteral("%1: %2").arg(path, QString::fromUtf8(zip_error_strerror(&ze)));
        zip_error_fini(&ze);
        return false;
    }
    return loadWorkbook();
}

QByteArray TXlsxReader::part(const QString& name)
{
    if (!d->zip)
        return {};
    const QByteArray n = name.toUtf8();
    zip_stat_t st;
    if (zip_stat(d->zip, n.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return {};
    if (st.size > 512u * 1024 * 1024) {
        m_error = QStringLiteral("%1: part too large").arg(name);
        return {};
    }
    zip_file_t* f = zip_fopen(d->zip, n.constData(), 0);
    if (!f)
        return {};
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t got = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    if (got != zip_int64_t(st.size)) {
        m_error = QStringLiteral("%1: damaged").arg(name);
        return {};
    }
    return data;
}

bool TXlsxReader::loadWorkbook()
{
    QHash<QString, QString> rels;
    {
        QXmlStreamReader x(part(QStringLiteral("xl/_rels/workbook.xml.rels")));
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == QLatin1String("Relationship"))
                rels.insert(x.attributes().value(QLatin1String("Id")).toString(),
                            resolveTarget(x.attributes().value(QLatin1String("Target")).toString()));
        }
    }
    const QByteArray wb = part(QStringLiteral("xl/workbook.xml"));
    if (wb.isEmpty()) {
        m_error = QStringLiteral("xl/workbook.xml missing");
        return false;
    }
    QXmlStreamReader x(wb);
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == QLatin1String("sheet")) {
            const QString name = x.attributes().value(QLatin1String("name")).toString();
            QString rid;
            for (const QXmlStreamAttribute& a : x.attributes())
                if (a.name() == QLatin1String("id"))
                    rid = a.value().toString();
            d->sheetNames << name;
            d->sheetParts.insert(name, rels.value(rid));
        }
    }
    if (x.hasError()) {
        m_error = QStringLiteral("xl/workbook.xml: %1").arg(x.errorString());
        return false;
    }
    const QByteArray ss = part(QStringLiteral("xl/sharedStrings.xml"));
    if (!ss.isEmpty()) {
        QXmlStreamReader s(ss);
        while (!s.atEnd()) {
            s.readNext();
            if (s.isStartElement() && s.name() == QLatin1String("si"))
                d->shared << collectText(s);
        }
        if (s.hasError()) {
            m_error = QStringLiteral("xl/sharedStrings.xml: %1").arg(s.errorString());
            return false;
        }
    }
    d->loaded = true;
    return true;
}

QStringList TXlsxReader::sheetNames()
{
    return d->sheetNames;
}

bool TXlsxReader::readSheet(const QString& name, std::vector<QStringList>& rows, int maxRows)
{
    rows.clear();
    if (!d->loaded || !d->sheetParts.contains(name)) {
        m_error = QStringLiteral("sheet %1 missing").arg(name);
        return false;
    }
    const QByteArray data = part(d->sheetParts.value(name));
    if (data.isEmpty()) {
        m_error = QStringLiteral("sheet %1 missing").arg(name);
        return false;
    }
    QXmlStreamReader x(data);
    int rowIndex = -1;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("row")) {
            bool ok = false;
            const int r = x.attributes().value(QLatin1String("r")).toInt(&ok);
            rowIndex = ok ? r - 1 : rowIndex + 1;
            if (rowIndex < 0 || rowIndex >= maxRows) {
                m_error = QStringLiteral("sheet %1: too many rows").arg(name);
                rows.clear();
                return false;
            }
            while (int(rows.size()) <= rowIndex)
                rows.emplace_back();
        } else if (x.name() == QLatin1String("c") && rowIndex >= 0) {
            const QString ref = x.attributes().value(QLatin1String("r")).toString();
            const QString type = x.attributes().value(QLatin1String("t")).toString();
            QStringList& row = rows[size_t(rowIndex)];
            int col = ref.isEmpty() ? int(row.size()) : XlsxColumnIndex(ref);
            if (col < 0 || col > 16383) {
                m_error = QStringLiteral("sheet %1: bad cell %2").arg(name, ref);
                return false;
            }
            QString value, inlineText;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == QLatin1String("v"))
                    value = x.readElementText();
                else if (x.isStartElement() && x.name() == QLatin1String("is"))
                    inlineText = collectText(x);
                else if (x.isEndElement() && x.name() == QLatin1String("c"))
                    break;
            }
            QString text;
            if (type == QLatin1String("s")) {
                bool ok = false;
                const int i = value.toInt(&ok);
                text = ok && i >= 0 && i < d->shared.size() ? d->shared.at(i) : QString();
            } else if (type == QLatin1String("inlineStr")) {
                text = inlineText;
            } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
                text = value;
            } else if (type == QLatin1String("b")) {
                text = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            } else {
                text = numberText(value);
            }
            while (row.size() <= col)
                row << QString();
            row[col] = text;
        }
    }
    if (x.hasError()) {
        m_error = QStringLiteral("sheet %1: %2").arg(name, x.errorString());
        rows.clear();
        return false;
    }
    return true;
}
