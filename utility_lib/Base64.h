// ID text codec: a text compressed with zlib (deflate, default level) and
// written as one line of Base64.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qel {

// Longest text that decoding expands to; a longer expansion is refused, so a
// short code cannot grow without limit.
constexpr size_t kMaxDecodedIDLength = 64 * 1024;

// Base64 of the zlib stream of s, with a CR LF after every 76 characters.
std::string CompressToBase64(std::string_view s);
// CompressToBase64 without line breaks.
std::string EncodeIDText(std::string_view s);
// The expanded text of a Base64 zlib stream (characters outside the alphabet
// skipped); nothing when it is no complete stream or expands beyond the limit.
std::optional<std::string> DecodeIDText(std::string_view t, size_t maxLength = kMaxDecodedIDLength);

// The export's result: the code without its constant first two characters "eJ".
std::string EncodeID(std::string_view src);
// The export's result: empty when the code does not decode.
std::string DecodeID(std::string_view code);

} // namespace qel
