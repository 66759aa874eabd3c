// Version of a deliverable, read from the file without loading it. Every
// deliverable carries the record in its ELF section ".vln_version" (see
// cmake/version.c.in): the marker "VLNVER01" and four 16-bit numbers.
#pragma once
#include <QString>
#include <array>
#include <optional>

namespace vln {

// major, minor, release, build; nothing for a missing file or one without the record.
std::optional<std::array<quint16, 4>> readFileVersion(const QString& path);

} // namespace vln
