#include "platform/Cp949.h"

#include <cerrno>
#include <iconv.h>
#include <mutex>

namespace vln {
namespace {

// One conversion: the iconv descriptor is opened per call, so the routines are
// safe from any thread and leave nothing behind when a library is unloaded.
QByteArray convert(const char* to, const char* from, const char* in, size_t inLen, const QByteArray& bad)
{
    QByteArray out;
    if (inLen == 0)
        return out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return out;
    out.reserve(static_cast<qsizetype>(inLen * 2 + 8));
    char buf[1024];
    char* src = const_cast<char*>(in);
    size_t left = inLen;
    while (left > 0) {
        char* dst = buf;
        size_t room = sizeof buf;
        size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buf, static_cast<qsizetype>(dst - buf));
        if (r == static_cast<size_t>(-1)) {
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: replace the offending unit and go on.
            out.append(bad);
            size_t skip = 1;
            if (std::string_view(from) == "UTF-16LE") {
                skip = 2;
                // a surrogate pair stands for one character
                if (left >= 4) {
                    unsigned short u = static_cast<unsigned char>(src[0]) | (static_cast<unsigned char>(src[1]) << 8);
                    if (u >= 0xD800 && u <= 0xDBFF)
                        skip = 4;
                }
            }
            if (skip > left)
                skip = left;
            src += skip;
            left -= skip;
        }
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    iconv_close(cd);
    return out;
}

} // namespace

QByteArray toCp949(const QString& text)
{
    return convert("CP949", "UTF-16LE", reinterpret_cast<const char*>(text.utf16()),
                   static_cast<size_t>(text.size()) * 2, QByteArray("?"));
}

std::string toCp949String(const QString& text)
{
    return toCp949(text).toStdString();
}

QString fromCp949(std::string_view bytes)
{
    static const QByteArray replacement = QByteArray::fromHex("fdff"); // U+FFFD in UTF-16LE
    QByteArray u16 = convert("UTF-16LE", "CP949", bytes.data(), bytes.size(), replacement);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(u16.constData()), u16.size() / 2);
}

QString fromCp949(const char* text)
{
    return text ? fromCp949(std::string_view(text)) : QString();
}

QString fromCp949(const QByteArray& bytes)
{
    return fromCp949(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

int cp949Length(const QString& text)
{
    return static_cast<int>(toCp949(text).size());
}

} // namespace vln
