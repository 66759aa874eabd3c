/*
 * Reads a four-part version from a 64-bit ELF file. It checks the header, loads the section header
 * table and the section-name table, and looks for the section named ".vln_version". That section's
 * first 16 bytes must start with the tag "VLNVER01"; the next eight are taken as four 16-bit
 * parts. Any failed read or check gives nullopt.
 */
#include "platform/FileVersion.h"

#include <QFile>
#include <cstring>
#include <elf.h>

namespace vln {

std::optional<std::array<quint16, 4>> readFileVersion(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = f.size();
    Elf64_Ehdr eh;
    if (size < qint64(sizeof eh) || f.read(reinterpret_cast<char*>(&eh), sizeof eh) != qint64(sizeof eh))
        return std::nullopt;
    // e_shstrndx below e_shnum keeps the name-table lookup inside the loaded table.
    if (std::memcmp(eh.e_ident, ELFMAG, SELFMAG) != 0 || eh.e_ident[EI_CLASS] != ELFCLASS64
        || eh.e_shentsize != sizeof(Elf64_Shdr) || eh.e_shnum == 0 || eh.e_shstrndx >= eh.e_shnum)
        return std::nullopt;
    const qint64 tableSize = qint64(eh.e_shnum) * qint64(sizeof(Elf64_Shdr));
    // The size is compared against size minus offset rather than offset plus size, so huge header
    // values cannot overflow the check.
    if (eh.e_shoff == 0 || qint64(eh.e_shoff) > size || tableSize > size - qint64(eh.e_shoff))
        return std::nullopt;
    f.seek(qint64(eh.e_shoff));
    QByteArray table = f.read(tableSize);
    if (table.size() != tableSize)
        return std::nullopt;
    auto section = [&](int i) {
        Elf64_Shdr sh;
        std::memcpy(&sh, table.constData() + qsizetype(i) * qsizetype(sizeof sh), sizeof sh);
        return sh;
    };
    const Elf64_Shdr names = section(eh.e_shstrndx);
    if (qint64(names.sh_offset) > size || qint64(names.sh_size) > size - qint64(names.sh_offset))
        return std::nullopt;
    f.seek(qint64(names.sh_offset));
    const QByteArray strtab = f.read(qint64(names.sh_size));

    for (int i = 0; i < eh.e_shnum; ++i) {
        const Elf64_Shdr sh = section(i);
        // A name offset past the string table is skipped instead of read out of bounds.
        if (sh.sh_name >= quint64(strtab.size()))
            continue;
        if (std::strcmp(strtab.constData() + sh.sh_name, ".vln_version") != 0)
            continue;
        // The first section with a matching name decides the result: if it is too short or lies
        // past the end of the file, the search stops with nullopt.
        if (sh.sh_size < 16 || qint64(sh.sh_offset) > size - 16)
            return std::nullopt;
        f.seek(qint64(sh.sh_offset));
        const QByteArray rec = f.read(16);
        if (rec.size() != 16 || !rec.startsWith("VLNVER01"))
            return std::nullopt;
        std::array<quint16, 4> v{};
        // The four parts are copied as raw bytes, in the host's byte order.
        std::memcpy(v.data(), rec.constData() + 8, 8);
        return v;
    }
    return std::nullopt;
}

} // namespace vln
