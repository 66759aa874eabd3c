// Base64 of byte strings (standard alphabet, '=' padding, no line breaks).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

// Writes (size + 2) / 3 * 4 characters; returns that number.
size_t EncodeBase64Buffer(const uint8_t* in, char* out, size_t size);
std::string EncodeBase64Text(const std::vector<uint8_t>& bytes);
// Decodes size / 4 whole groups (nothing when size < 4); returns the bytes written
// (at most size / 4 * 3). Characters outside the alphabet count as 0.
size_t DecodeBase64Buffer(const char* in, uint8_t* out, size_t size);
std::vector<uint8_t> DecodeBase64Text(std::string_view text);

} // namespace qel
