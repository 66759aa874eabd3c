/*
 * Builds hostile workbooks for the reader tests by editing an existing .xlsx in place. PutParts
 * adds each Part through a libzip function source, so partSource makes the head, the repeated
 * pattern and the tail on demand while libzip deflates them, and a part of hundreds of megabytes
 * is never held in memory. DamagePart and UnderstateSize then patch the written container's bytes,
 * found by scanning for zip header signatures, so they only work on a file that PutParts has
 * already closed. ChildProcesses reads /proc to list the processes whose parent is the test
 * program.
 */
#include "HostileWorkbooks.h"

#include "producer_reg/BulkImport.h"

#include <QDir>
#include <QFile>

#include <zip.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <tuple>
#include <unistd.h>

namespace {

// The state of one source: its part, the read position in the part's generated bytes, and libzip's
// error record. It is owned by the source and deleted at ZIP_SOURCE_FREE.
struct PartStream {
    Part part;
    qint64 pos = 0;
    zip_error_t error;
};

// The libzip callback that answers each command for one PartStream; a read fills the buffer from
// whichever region (head, pattern, tail) the position falls in.
zip_int64_t partSource(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
{
    auto* s = static_cast<PartStream*>(user);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        // Resetting the position makes any reopening of the source start again from the first
        // byte.
        s->pos = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        auto* out = static_cast<char*>(data);
        zip_uint64_t n = 0;
        const Part& p = s->part;
        // The end of the repeated body. With a head of 10 bytes and a 4-byte pattern repeated 3
        // times, it is 22.
        const qint64 bodyEnd = p.head.size() + p.repeat.size() * p.times;
        while (n < len && s->pos < p.size()) {
            const char* from;
            qint64 run;
            if (s->pos < p.head.size()) {
                from = p.head.constData() + s->pos;
                run = p.head.size() - s->pos;
            } else if (s->pos < bodyEnd) {
                // The offset inside the pattern. With head 10, pattern 4 and pos 17: (17 - 10) % 4
                // = 3, so the run is 1 byte to the pattern's end.
                const qint64 at = (s->pos - p.head.size()) % p.repeat.size();
                from = p.repeat.constData() + at;
                run = p.repeat.size() - at;
            } else {
                from = p.tail.constData() + (s->pos - bodyEnd);
                run = p.tail.size() - (s->pos - bodyEnd);
            }
            // Caps each run at the space left in libzip's buffer, so a read of len bytes never
            // writes past it.
            run = std::min<qint64>(run, qint64(len - n));
            memcpy(out + n, from, size_t(run));
            n += zip_uint64_t(run);
            s->pos += run;
        }
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = zip_uint64_t(s->part.size());
        st->mtime = time(nullptr);
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        // Returns the size of the stat structure, as libzip expects for a filled stat.
        return sizeof(*st);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&s->error, data, len);
    case ZIP_SOURCE_FREE:
        // The source owns the PartStream allocated in PutParts; this is where it is freed.
        zip_error_fini(&s->error);
        delete s;
        return 0;
    case ZIP_SOURCE_SUPPORTS:
        // Only these commands are announced; any other one falls to the default case.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        // An unsupported command records ZIP_ER_OPNOTSUPP and fails with -1.
        zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

const QByteArray kSheetHead = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
const QByteArray kSheetTail = "</sheetData></worksheet>";

// The title row: one inline-string cell for each of BulkColumns, in their order. The cells carry
// no cell reference.
QByteArray titleRow()
{
    QByteArray xml = "<row r=\"1\">";
    for (const QString& c : BulkColumns())
        xml += "<c t=\"inlineStr\"><is><t>" + c.toUtf8() + "</t></is></c>";
    return xml + "</row>";
}

} // namespace

// Replaces or adds parts of a workbook.
void PutParts(const QString& path, const std::vector<Part>& parts)
{
    int err = 0;
    // Flags 0 open the existing workbook only; a missing file gives null and ends the test.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), 0, &err);
    ASSERT_NE(z, nullptr);
    for (const Part& p : parts) {
        // Ownership passes to the source on creation; partSource deletes it at ZIP_SOURCE_FREE.
        auto* s = new PartStream{p, 0, {}};
        zip_error_init(&s->error);
        zip_source_t* src = zip_source_function(z, partSource, s);
        ASSERT_NE(src, nullptr);
        // ZIP_FL_OVERWRITE replaces a part of the same name, so parts can be swapped as well as
        // added.
        const zip_int64_t i = zip_file_add(z, p.name.toUtf8().constData(), src, ZIP_FL_OVERWRITE);
        ASSERT_GE(i, 0);
        // Deflate level 1 is the fastest, which keeps huge repeated parts quick to write.
        zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_DEFLATE, 1);
    }
    // The parts' bytes are only pulled from partSource and written during zip_close, so its
    // failure is the one that reports a bad part.
    ASSERT_EQ(zip_close(z), 0) << zip_strerror(z);
}


// A sheet part: the title row, then the given rows.
Part SheetPart(const QByteArray& rows, const QByteArray& repeat, qint64 times, const QByteArray& after)
{
    // The head and the title row come first, then the given rows, the pattern repeated, and
    // finally the rows after plus the closing tags.
    return {QStringLiteral("xl/worksheets/sheet1.xml"), kSheetHead + titleRow() + rows, repeat, times, after + kSheetTail};
}

// Flips bytes inside the stored data of a part.
void DamagePart(const QString& path, const char* name)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    const QByteArray header = QByteArray("PK\x03\x04", 4);
    for (qsizetype at = bytes.indexOf(header); at >= 0; at = bytes.indexOf(header, at + 1)) {
        // Little-endian 16-bit lengths in the local header: the name length at 26 and the extra
        // length at 28. The stored data starts at 30 + name + extra.
        const int nameLen = uchar(bytes[at + 26]) | uchar(bytes[at + 27]) << 8;
        const int extraLen = uchar(bytes[at + 28]) | uchar(bytes[at + 29]) << 8;
        if (bytes.mid(at + 30, nameLen) != name)
            continue;
        const qsizetype data = at + 30 + nameLen + extraLen;
        // XORs every third byte at offsets 4 to 37 of the stored data with 0x5A, which is 12
        // bytes.
        for (int i = 4; i < 40; i += 3)
            bytes[data + i] = char(bytes[data + i] ^ 0x5A);
        f.seek(0);
        f.write(bytes);
        return;
    }
    // Reached only when no local header carries that name.
    FAIL() << "no part " << name;
}

void UnderstateSize(const QString& path, const char* name, quint32 size)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    auto u16 = [&](qsizetype at) { return int(uchar(bytes[at]) | uchar(bytes[at + 1]) << 8); };
    auto put32 = [&](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    // Exactly two fields must be patched, the local header's and the central directory entry's; a
    // missing part, or a name that appears more often, fails.
    int patched = 0;
    // Local headers (size at 22, name at 30) and central directory entries
    // (size at 24, name at 46).
    for (const auto& [sig, sizeAt, nameLenAt, nameAt] :
         {std::tuple{QByteArray("PK\x03\x04", 4), 22, 26, 30}, std::tuple{QByteArray("PK\x01\x02", 4), 24, 28, 46}})
        for (qsizetype at = bytes.indexOf(sig); at >= 0; at = bytes.indexOf(sig, at + 1))
            if (bytes.mid(at + nameAt, u16(at + nameLenAt)) == name) {
                // Writes the stated unpacked size, little-endian, over the field at that offset.
                put32(at + sizeAt, size);
                ++patched;
            }
    ASSERT_EQ(patched, 2) << name;
    f.seek(0);
    f.write(bytes);
}

// Processes whose parent is this test program (zombies included).
std::set<int> ChildProcesses()
{
    std::set<int> out;
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        // The command name in parentheses may contain spaces, so the fields are split after the
        // last ')'. There fields[0] is the state and fields[1] the parent's pid.
        const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == getpid())
            out.insert(pid.toInt());
    }
    return out;
}
