/*
 * Clears result records and reads or writes the fixed-width text fields of the 140-byte parameter
 * block.
 */
#include "common/uTypes.h"

#include <algorithm>

void ClearResultVal(TResultVal& r)
{
    r.Message.clear();
    r.Code = 0;
    r.Detail = 0;
}

void TCallParams::set(Field f, const QByteArray& bytes)
{
    // Zero-filling the whole field first means a shorter text is always terminated within it.
    std::memset(Bytes + f.offset, 0, size_t(f.width));
    std::memcpy(Bytes + f.offset, bytes.constData(), size_t(std::min<qsizetype>(bytes.size(), f.width)));
}

QByteArray TCallParams::get(Field f) const
{
    const auto* begin = reinterpret_cast<const char*>(Bytes + f.offset);
    const void* zero = std::memchr(begin, 0, size_t(f.width));
    // With no zero byte, the full width is returned, e.g. a 6-byte CallerId filled to the end.
    const qsizetype n = zero ? static_cast<const char*>(zero) - begin : f.width;
    return QByteArray(begin, n);
}
