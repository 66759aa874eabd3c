/*
 * Converts UTF-8 text to code page 949 bytes through glibc iconv, and builds a 65536-entry
 * upper-case table indexed by code page 949 codes. Cp949 opens a fresh converter for each call and
 * closes it before it returns or throws. The table starts as the identity. Each single byte and
 * each lead/trail pair is decoded to one UTF-32 code point, upper-cased in the C.UTF-8 locale and
 * encoded back. Convert resets the shift state before each character, so the two converters can be
 * reused across the whole loop. UpperCaseTable keeps the result in a function-local static, so the
 * build runs once and every later call shares it.
 */
#include "utility_lib/QELCp949.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <locale.h>
#include <stdexcept>
#include <wctype.h>

namespace qel {

std::string Cp949(std::string_view utf8)
{
    iconv_t cd = iconv_open("CP949", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("CP949 converter not available");
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* o = out.data();
    size_t outLeft = out.size();
    const size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    // A rejected or incomplete sequence, or input left over, throws. Partial output is never
    // returned.
    if (rc == static_cast<size_t>(-1) || inLeft != 0)
        throw std::runtime_error("text has no code page 949 form");
    out.resize(out.size() - outLeft);
    return out;
}

namespace {

// One conversion of a whole input through cd; false when it does not convert
// completely or gives more than out.size() bytes.
bool Convert(iconv_t cd, const char* in, size_t inLen, char* out, size_t& outLen)
{
    // The same converter serves every character of the table build, so any state left by an
    // earlier failed call is cleared first.
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // initial state
    char* i = const_cast<char*>(in);
    char* o = out;
    size_t inLeft = inLen, outLeft = outLen;
    if (iconv(cd, &i, &inLeft, &o, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
        return false;
    outLen -= outLeft;
    return true;
}

std::vector<uint16_t> BuildUpperCaseTable()
{
    std::vector<uint16_t> table(65536);
    // Identity by default, so codes without case, or that do not decode, map to themselves.
    for (size_t c = 0; c < table.size(); ++c)
        table[c] = static_cast<uint16_t>(c);
    iconv_t decode = iconv_open("UTF-32LE", "CP949");
    iconv_t encode = iconv_open("CP949", "UTF-32LE");
    locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (decode == reinterpret_cast<iconv_t>(-1) || encode == reinterpret_cast<iconv_t>(-1) || !unicode) {
        // In the fallback only ASCII letters are folded. For example, 'a' (97) maps to 65, 'A'.
        for (int c = 'a'; c <= 'z'; ++c) // ASCII letters at least
            table[static_cast<size_t>(c)] = static_cast<uint16_t>(c - 32);
    } else {
        // The upper case of a character given by its bytes, written to table[code].
        auto foldOne = [&](const char* bytes, size_t n, uint16_t code) {
            char u32[8];
            size_t u32Len = sizeof u32;
            // Exactly four UTF-32 bytes means the bytes formed one code point. Pairs that iconv
            // rejects keep their identity entry.
            if (!Convert(decode, bytes, n, u32, u32Len) || u32Len != 4)
                return;
            uint32_t cp;
            std::memcpy(&cp, u32, 4);
            // The explicit locale object makes the result independent of the process locale.
            const uint32_t up = static_cast<uint32_t>(towupper_l(static_cast<wint_t>(cp), unicode));
            if (up == cp)
                return;
            char upBytes[4];
            std::memcpy(upBytes, &up, 4);
            char back[8];
            size_t backLen = sizeof back;
            // For example, 0x61 decodes to U+0061, upper-cases to U+0041 and encodes back to the
            // single byte 0x41, so table[0x61] = 0x41.
            if (!Convert(encode, upBytes, 4, back, backLen) || backLen != n)
                return;
            // Two-byte codes are packed as lead << 8 | trail, the same index the table is read
            // with.
            table[code] = n == 1 ? static_cast<unsigned char>(back[0])
                                 : static_cast<uint16_t>(static_cast<unsigned char>(back[0]) << 8
                                                         | static_cast<unsigned char>(back[1]));
        };
        for (int b = 0; b < 0x80; ++b) {
            const char one = static_cast<char>(b);
            foldOne(&one, 1, static_cast<uint16_t>(b));
        }
        for (int lead = 0x81; lead <= 0xFE; ++lead)
            for (int trail = 0x41; trail <= 0xFE; ++trail) {
                const char two[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                foldOne(two, 2, static_cast<uint16_t>(lead << 8 | trail));
            }
    }
    // Each resource is released only if it was obtained, in both branches.
    if (unicode)
        freelocale(unicode);
    if (decode != reinterpret_cast<iconv_t>(-1))
        iconv_close(decode);
    if (encode != reinterpret_cast<iconv_t>(-1))
        iconv_close(encode);
    return table;
}

} // namespace

const std::vector<uint16_t>& UpperCaseTable()
{
    static const std::vector<uint16_t> table = BuildUpperCaseTable();
    return table;
}

} // namespace qel
