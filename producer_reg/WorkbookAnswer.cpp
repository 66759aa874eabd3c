#include "producer_reg/WorkbookAnswer.h"

#include <QLocale>
#include <QtEndian>

#include <cstring>

namespace {

// Records are length-prefixed and checked against what is left before
// anything is allocated, so that a cut or garbled answer cannot make the
// reading side allocate more than the answer's own size.
constexpr char kRequestMagic[4] = {'V', 'W', 'Q', '1'};
constexpr char kAnswerMagic[4] = {'V', 'W', 'B', '1'};
constexpr char kRowTag = 'R';
constexpr char kEndTag = 'E';

void putU32(QByteArray& b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
void putI64(QByteArray& b, qint64 v)
{
    char c[8];
    qToLittleEndian(v, c);
    b.append(c, 8);
}
void putText(QByteArray& b, const QString& s)
{
    const QByteArray u = s.toUtf8();
    putU32(b, quint32(u.size()));
    b += u;
}

class Cursor {
public:
    explicit Cursor(const QByteArray& data) : m_p(data.constData()), m_left(data.size()) {}
    bool ok() const { return m_ok; }
    bool atEnd() const { return m_left == 0; }
    bool magic(const char (&m)[4])
    {
        if (!take(4) || std::memcmp(m_p - 4, m, 4) != 0)
            m_ok = false;
        return m_ok;
    }
    char byte()
    {
        return take(1) ? m_p[-1] : '\0';
    }
    quint32 u32()
    {
        return take(4) ? qFromLittleEndian<quint32>(m_p - 4) : 0;
    }
    qint64 i64()
    {
        return take(8) ? qFromLittleEndian<qint64>(m_p - 8) : 0;
    }
    QString text()
    {
        const quint32 n = u32();
        if (!m_ok || n > quint64(m_left)) {
            m_ok = false;
            return {};
        }
        const QString s = QString::fromUtf8(m_p, qsizetype(n));
        m_p += n;
        m_left -= n;
        return s;
    }
    qsizetype left() const { return m_left; }

private:
    bool take(qsizetype n)
    {
        if (!m_ok || m_left < n) {
            m_ok = false;
            return false;
        }
        m_p += n;
        m_left -= n;
        return true;
    }
    const char* m_p;
    qsizetype m_left;
    bool m_ok = true;
};

} // namespace

QByteArray EncodeWorkbookRequest(const TWorkbookRequest& r)
{
    QByteArray b(kRequestMagic, 4);
    putText(b, r.path);
    putText(b, r.sheet);
    putU32(b, quint32(r.columns.size()));
    for (const QString& c : r.columns)
        putText(b, c);
    for (qint64 v : {r.limits.fileBytes, r.limits.unpackedBytes, r.limits.cells, r.limits.rows, r.limits.sharedStrings,
                     r.limits.textChars})
        putI64(b, v);
    return b;
}

bool DecodeWorkbookRequest(const QByteArray& data, TWorkbookRequest& r)
{
    Cursor c(data);
    if (!c.magic(kRequestMagic))
        return false;
    r.path = c.text();
    r.sheet = c.text();
    const quint32 n = c.u32();
    if (!c.ok() || n > quint32(c.left()) / 4)
        return false;
    r.columns.clear();
    for (quint32 i = 0; i < n; ++i)
        r.columns << c.text();
    for (qint64* v : {&r.limits.fileBytes, &r.limits.unpackedBytes, &r.limits.cells, &r.limits.rows,
                      &r.limits.sharedStrings, &r.limits.textChars})
        *v = c.i64();
    return c.ok() && c.atEnd();
}

TWorkbookAnswerWriter::TWorkbookAnswerWriter(QIODevice* out) : m_out(out)
{
    m_out->write(kAnswerMagic, 4);
}

void TWorkbookAnswerWriter::row(const QStringList& cells)
{
    QByteArray b(1, kRowTag);
    putU32(b, quint32(cells.size()));
    for (const QString& c : cells)
        putText(b, c);
    m_out->write(b);
}

void TWorkbookAnswerWriter::end(TWorkbookFault fault, const QString& reason)
{
    QByteArray b(1, kEndTag);
    b.append(char(fault));
    putText(b, reason);
    m_out->write(b);
}

TWorkbookFault DecodeWorkbookAnswer(const QByteArray& answer, int columns, qint64 maxRows,
                                    std::vector<QStringList>& rows, QString* reason)
{
    rows.clear();
    auto damaged = [&](const QString& why) {
        rows.clear();
        *reason = why;
        return TWorkbookFault::Damaged;
    };
    Cursor c(answer);
    if (!c.magic(kAnswerMagic))
        return damaged(QString::fromUtf8("읽기 프로그램의 답이 없거나 알 수 없는 형식입니다."));
    while (c.ok() && !c.atEnd()) {
        const char tag = c.byte();
        if (tag == kRowTag) {
            const quint32 n = c.u32();
            if (!c.ok() || n != quint32(columns) || qint64(rows.size()) >= maxRows)
                break;
            QStringList cells;
            cells.reserve(columns);
            for (quint32 i = 0; i < n; ++i)
                cells << c.text();
            if (!c.ok())
                break;
            rows.push_back(std::move(cells));
        } else if (tag == kEndTag) {
            const int fault = c.byte();
            const QString why = c.text();
            if (!c.ok() || !c.atEnd() || fault < 0 || fault > int(TWorkbookFault::TooLarge))
                break;
            if (fault != int(TWorkbookFault::None)) {
                rows.clear();
                *reason = why;
            }
            return TWorkbookFault(fault);
        } else {
            break;
        }
    }
    return damaged(QString::fromUtf8("읽기 프로그램의 답이 중간에 끊겼거나 손상되었습니다."));
}

QString GroupedNumber(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

QString GroupedMegabytes(qint64 bytes)
{
    return GroupedNumber((bytes + (1 << 19)) >> 20);
}

QString TooManyCellsReason(const QString& sheet, qint64 limit)
{
    return QString::fromUtf8("시트 %1의 셀이 한도 %2개를 넘습니다.").arg(sheet, GroupedNumber(limit));
}

QString TooMuchTextReason(qint64 limit)
{
    return QString::fromUtf8("글자 수가 한도 %1자를 넘습니다.").arg(GroupedNumber(limit));
}
