#include "common/Base64.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kOutside = 0xFF;

constexpr std::array<uint8_t, 256> DecodeTable()
{
    std::array<uint8_t, 256> t{};
    t.fill(kOutside);
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(kAlphabet[i])] = static_cast<uint8_t>(i);
    return t;
}
constexpr std::array<uint8_t, 256> kValue = DecodeTable();

} // namespace

size_t EncodeBase64Buffer(const uint8_t* in, char* out, size_t size)
{
    size_t o = 0;
    for (size_t i = 0; i < size; i += 3) {
        const size_t n = size - i < 3 ? size - i : 3;
        const uint32_t v = uint32_t(in[i]) << 16 | (n > 1 ? uint32_t(in[i + 1]) << 8 : 0) | (n > 2 ? in[i + 2] : 0);
        out[o++] = kAlphabet[v >> 18 & 63];
        out[o++] = kAlphabet[v >> 12 & 63];
        out[o++] = n > 1 ? kAlphabet[v >> 6 & 63] : '=';
        out[o++] = n > 2 ? kAlphabet[v & 63] : '=';
    }
    return o;
}

size_t DecodeBase64Buffer(const char* in, uint8_t* out, size_t size, Base64Rules rules)
{
    size_t o = 0;
    for (size_t g = 0; g + 4 <= size; g += 4) {
        const auto v = [&](size_t k) {
            const uint8_t x = kValue[static_cast<unsigned char>(in[g + k])];
            return uint32_t(x == kOutside ? rules.outside : x);
        };
        const bool padded = !rules.padInLastGroupOnly || g + 8 > size;
        out[o++] = static_cast<uint8_t>(v(0) << 2 | v(1) >> 4);
        if (padded && in[g + 2] == '=')
            continue;
        out[o++] = static_cast<uint8_t>((v(1) & 15) << 4 | v(2) >> 2);
        if (padded && in[g + 3] == '=')
            continue;
        out[o++] = static_cast<uint8_t>((v(2) & 3) << 6 | v(3));
    }
    return o;
}

std::string EncodeBase64(std::string_view text)
{
    std::string out((text.size() + 2) / 3 * 4, '\0');
    out.resize(EncodeBase64Buffer(reinterpret_cast<const uint8_t*>(text.data()), out.data(), text.size()));
    return out;
}

std::string DecodeBase64(std::string_view text)
{
    if (text.size() % 4 != 0)
        throw Base64Error();
    std::string out(text.size() / 4 * 3, '\0');
    out.resize(DecodeBase64Buffer(text.data(), reinterpret_cast<uint8_t*>(out.data()), text.size(), {63, true}));
    return out;
}
