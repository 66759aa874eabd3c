#include "XlsFixture.h"

#include <QtEndian>

#include <cstring>

namespace {

void put16(QByteArray& b, quint16 v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void put32(QByteArray& b, quint32 v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
void putDouble(QByteArray& b, double d)
{
    quint64 u;
    std::memcpy(&u, &d, 8);
    char c[8];
    qToLittleEndian(u, c);
    b.append(c, 8);
}
void record(QByteArray& b, quint16 type, const QByteArray& data)
{
    put16(b, type);
    put16(b, quint16(data.size()));
    b += data;
}
// A BIFF8 unicode string in UTF-16 (length field of 1 or 2 bytes).
QByteArray unicodeString(const QString& s, bool longLength)
{
    QByteArray b;
    if (longLength)
        put16(b, quint16(s.size()));
    else
        b.append(char(s.size()));
    b.append(char(1)); // UTF-16LE characters
    for (QChar ch : s)
        put16(b, ch.unicode());
    return b;
}
QByteArray bof(quint16 kind)
{
    QByteArray d;
    put16(d, 0x0600);
    put16(d, kind);
    put16(d, 0x0DBB);
    put16(d, 0x07CC);
    put32(d, 0);
    put32(d, 0x0006);
    return d;
}

QByteArray workbookStream(const QString& sheetName, const std::vector<QStringList>& rows)
{
    QStringList strings;
    int columns = 0;
    for (const QStringList& r : rows) {
        columns = std::max(columns, int(r.size()));
        for (const QString& c : r)
            if (!c.isEmpty() && !c.startsWith(QLatin1Char('#')) && !strings.contains(c))
                strings << c;
    }
    // Globals.
    QByteArray globals;
    record(globals, 0x0809, bof(0x0005));
    for (int i = 0; i < 180; ++i) // cell formats "General"; enough to keep the stream out of the mini stream
        record(globals, 0x00E0, QByteArray(20, '\0'));
    QByteArray sst;
    put32(sst, quint32(strings.size()));
    put32(sst, quint32(strings.size()));
    for (const QString& s : strings)
        sst += unicodeString(s, true);
    QByteArray boundsheetData;
    put32(boundsheetData, 0); // sheet offset, filled in below
    put16(boundsheetData, 0);
    boundsheetData += unicodeString(sheetName, false);
    const int boundsheetAt = int(globals.size());
    record(globals, 0x0085, boundsheetData);
    record(globals, 0x00FC, sst);
    record(globals, 0x000A, {});

    QByteArray sheet;
    record(sheet, 0x0809, bof(0x0010));
    QByteArray dim;
    put32(dim, 0);
    put32(dim, quint32(rows.size()));
    put16(dim, 0);
    put16(dim, quint16(columns));
    put16(dim, 0);
    record(sheet, 0x0200, dim);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[size_t(r)].size(); ++c) {
            const QString& v = rows[size_t(r)].at(c);
            if (v.isEmpty())
                continue; // an empty cell has no record
            QByteArray d;
            put16(d, quint16(r));
            put16(d, quint16(c));
            put16(d, 0x000F);
            if (v.startsWith(QLatin1Char('#'))) {
                putDouble(d, v.mid(1).toDouble());
                record(sheet, 0x0203, d);
            } else {
                put32(d, quint32(strings.indexOf(v)));
                record(sheet, 0x00FD, d);
            }
        }
    record(sheet, 0x000A, {});

    const quint32 sheetOffset = quint32(globals.size());
    char off[4];
    qToLittleEndian(sheetOffset, off);
    std::memcpy(globals.data() + boundsheetAt + 4, off, 4);
    return globals + sheet;
}

} // namespace

QByteArray MakeXls(const QString& sheetName, const std::vector<QStringList>& rows)
{
    const QByteArray stream = workbookStream(sheetName, rows);
    const quint32 dataSectors = quint32((stream.size() + 511) / 512);
    constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSect = 0xFFFFFFFD;

    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(QByteArray(16, '\0'));
    put16(header, 0x003E);
    put16(header, 0x0003);
    put16(header, 0xFFFE);
    put16(header, 9);
    put16(header, 6);
    header.append(QByteArray(6, '\0'));
    put32(header, 0);      // directory sectors (version 3)
    put32(header, 1);      // FAT sectors
    put32(header, 1);      // first directory sector
    put32(header, 0);      // transaction signature
    put32(header, 4096);   // mini stream cutoff
    put32(header, kEnd);   // first mini FAT sector
    put32(header, 0);
    put32(header, kEnd);   // first DIFAT sector
    put32(header, 0);
    put32(header, 0);      // DIFAT[0]: the FAT is sector 0
    for (int i = 1; i < 109; ++i)
        put32(header, kFree);

    QByteArray fat;
    put32(fat, kFatSect);
    put32(fat, kEnd);
    for (quint32 i = 0; i < dataSectors; ++i)
        put32(fat, i + 1 == dataSectors ? kEnd : 2 + i + 1);
    while (fat.size() < 512)
        put32(fat, kFree);

    auto entry = [](const QString& name, quint8 type, quint32 child, quint32 start, quint32 size) {
        QByteArray e;
        for (QChar ch : name)
            put16(e, ch.unicode());
        e.append(QByteArray(64 - e.size(), '\0'));
        put16(e, name.isEmpty() ? 0 : quint16((name.size() + 1) * 2));
        e.append(char(type));
        e.append(char(1));
        put32(e, 0xFFFFFFFF);
        put32(e, 0xFFFFFFFF);
        put32(e, child);
        e.append(QByteArray(16 + 4 + 16, '\0'));
        put32(e, start);
        put32(e, size);
        put32(e, 0);
        return e;
    };
    QByteArray dir = entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0)
        + entry(QStringLiteral("Workbook"), 2, 0xFFFFFFFF, 2, quint32(stream.size()))
        + entry({}, 0, 0xFFFFFFFF, 0, 0) + entry({}, 0, 0xFFFFFFFF, 0, 0);

    QByteArray data = stream;
    data.append(QByteArray(int(dataSectors * 512) - stream.size(), '\0'));
    return header + fat + dir + data;
}
