// The program's own texts are written in the sources as UTF-8 literals;
// u("…") makes the QString of one.
#pragma once
#include <QString>

namespace vln {

inline QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace vln
