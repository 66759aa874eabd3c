#include "common/Base64.h"

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

unsigned value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    return 63;
}
} // namespace

std::string EncodeBase64(std::string_view text)
{
    std::string out;
    out.reserve((text.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= text.size(); i += 3) {
        const unsigned a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(text[i + 1]),
                       c = static_cast<unsigned char>(text[i + 2]);
        out += kAlphabet[a >> 2];
        out += kAlphabet[((a & 3) << 4) | (b >> 4)];
        out += kAlphabet[((b & 15) << 2) | (c >> 6)];
        out += kAlphabet[c & 63];
    }
    const size_t rest = text.size() - i;
    if (rest == 1) {
        const unsigned a = static_cast<unsigned char>(text[i]);
        out += kAlphabet[a >> 2];
        out += kAlphabet[(a & 3) << 4];
        out += "==";
    } else if (rest == 2) {
        const unsigned a = static_cast<unsigned char>(text[i]), b = static_cast<unsigned char>(text[i + 1]);
        out += kAlphabet[a >> 2];
        out += kAlphabet[((a & 3) << 4) | (b >> 4)];
        out += kAlphabet[(b & 15) << 2];
        out += '=';
    }
    return out;
}

std::string DecodeBase64(std::string_view text)
{
    if (text.size() % 4 != 0)
        throw Base64Error();
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const unsigned w = value(text[i]), x = value(text[i + 1]), y = value(text[i + 2]), z = value(text[i + 3]);
        const char b0 = static_cast<char>((w << 2) | (x >> 4));
        const char b1 = static_cast<char>((x << 4) | (y >> 2));
        const char b2 = static_cast<char>((y << 6) | z);
        if (i + 4 == text.size()) {
            if (text[i + 2] == '=') {
                out += static_cast<char>((w << 2) | ((x >> 4) & 3));
                break;
            }
            if (text[i + 3] == '=') {
                out += b0;
                out += b1;
                break;
            }
        }
        out += b0;
        out += b1;
        out += b2;
    }
    return out;
}
