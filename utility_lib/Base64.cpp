/*
 * Turns text into a compact ID code and back. Encoding deflates the text with zlib, writes the
 * stream as Base64 and wraps it at 76 characters. EncodeIDText then takes the breaks out again,
 * and EncodeID drops the leading "eJ". Decoding goes the other way: DecodeID puts "eJ" back, and
 * DecodeIDText filters, pads, Base64-decodes and inflates with a cap on the output size. Encoding
 * failures throw, while decoding failures give no value or an empty string.
 */
#include "utility_lib/Base64.h"

#include "utility_lib/QCbase64.h"

#include <cstdint>
#include <stdexcept>
#include <vector>
#include <zlib.h>

namespace qel {
namespace {

// The buffer is sized by deflateBound, so a single Z_FINISH call can hold the whole stream; it is
// then cut to total_out.
std::vector<uint8_t> Deflate(std::string_view s)
{
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::bad_alloc();
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(s.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(s.data()));
    z.avail_in = static_cast<uInt>(s.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    // Resizing and deflateEnd come before the result check, so the zlib state is freed even when
    // the function throws.
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("deflate failed");
    return out;
}

bool IsBase64Char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

std::string CompressToBase64(std::string_view s)
{
    // The limit keeps the size within the uInt that Deflate casts it to for avail_in.
    if (s.size() > 0x7FFFFFFF)
        throw std::length_error("text too long");
    const std::string flat = EncodeBase64Text(Deflate(s));
    std::string text;
    // Room for one CR LF between lines, for example 200 characters become lines of 76, 76 and 48
    // with 200/76*2 = 4 extra characters.
    text.reserve(flat.size() + flat.size() / 76 * 2);
    for (size_t i = 0; i < flat.size(); i += 76) {
        if (i > 0)
            text += "\r\n";
        text.append(flat, i, 76);
    }
    return text;
}

std::string EncodeIDText(std::string_view s)
{
    const std::string text = CompressToBase64(s);
    std::string r;
    r.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A CR that is directly followed by LF is dropped, and the ++i here plus the loop's own
        // ++i steps over the LF as well.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        else
            r += text[i];
    }
    return r;
}

std::optional<std::string> DecodeIDText(std::string_view t, size_t maxLength)
{
    // Only alphabet characters and '=' count; line breaks and blanks are skipped.
    std::string clean;
    clean.reserve(t.size());
    for (char c : t)
        if (IsBase64Char(c) || c == '=')
            clean += c;
    // Padding makes the length a multiple of 4, so 10 kept characters get "==" and become 12.
    while (clean.size() % 4 != 0)
        clean += '=';
    const std::vector<uint8_t> stream = DecodeBase64Text(clean);

    // The guard keeps the size within the uInt cast for avail_in.
    if (stream.size() > 0x7FFFFFFF)
        return std::nullopt;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return std::nullopt;
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    std::string out;
    uint8_t piece[16384];
    int rc = Z_OK;
    // Each round inflates into the 16 KiB piece; only Z_OK starts another round.
    while (rc == Z_OK) {
        z.next_out = piece;
        z.avail_out = sizeof piece;
        rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        const size_t got = sizeof piece - z.avail_out;
        // The limit is checked before appending, so out never grows past maxLength, and
        // Z_MEM_ERROR turns a refusal into no value.
        if (out.size() + got > maxLength) {
            rc = Z_MEM_ERROR;
            break;
        }
        out.append(reinterpret_cast<const char*>(piece), got);
        // If no output was made and all input is used up while the stream is still open, the input
        // is cut short.
        if (got == 0 && rc == Z_OK && z.avail_in == 0) {
            rc = Z_BUF_ERROR; // the stream ends early
            break;
        }
    }
    inflateEnd(&z);
    if (rc != Z_STREAM_END)
        return std::nullopt;
    return out;
}

std::string EncodeID(std::string_view src)
{
    if (src.empty())
        return {};
    std::string r = EncodeIDText(src);
    // The two characters are removed only when they are present; DecodeID always puts them back.
    if (r.compare(0, 2, "eJ") == 0)
        r.erase(0, 2);
    return r;
}

std::string DecodeID(std::string_view code)
{
    if (code.empty())
        return {};
    // A code that fails to decode gives the same empty result as an empty code.
    return DecodeIDText("eJ" + std::string(code)).value_or(std::string());
}

} // namespace qel
