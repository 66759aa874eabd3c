// Base64 of byte strings for the ciphers and ID codes: the codec of
// common/Base64.h, read the utility library's way: a character outside the
// alphabet counts as 0 and '=' ends any group.
#pragma once
#include "common/Base64.h"

#include <string>
#include <string_view>
#include <vector>

namespace qel {

inline std::string EncodeBase64Text(const std::vector<uint8_t>& bytes)
{
    std::string text((bytes.size() + 2) / 3 * 4, '\0');
    text.resize(EncodeBase64Buffer(bytes.data(), text.data(), bytes.size()));
    return text;
}

// Decodes size / 4 whole groups (nothing when the text is shorter than 4).
inline std::vector<uint8_t> DecodeBase64Text(std::string_view text)
{
    std::vector<uint8_t> bytes(text.size() / 4 * 3);
    bytes.resize(DecodeBase64Buffer(text.data(), bytes.data(), text.size(), {0, false}));
    return bytes;
}

} // namespace qel
