// Base64 (standard alphabet, '=' padding, no line breaks): the one codec of
// the system. The connection string in gp.ini is stored this way; the utility
// library's ciphers and ID codes use the byte codec below with rules of their own.
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

class Base64Error : public std::runtime_error {
public:
    Base64Error() : std::runtime_error("Base64: Incorrect string format") {}
};

// Standard alphabet, '=' padding, no line breaks.
std::string EncodeBase64(std::string_view text);
// Throws Base64Error when the length is no multiple of 4. Every other character
// counts as 63 (never refused); bits past the last byte are ignored.
std::string DecodeBase64(std::string_view text);

// The byte codec. Encoding writes (size + 2) / 3 * 4 characters and returns
// that number.
size_t EncodeBase64Buffer(const uint8_t* in, char* out, size_t size);
// How a decoder reads what is not plain Base64.
struct Base64Rules {
    uint8_t outside;       // the value of a character outside the alphabet
    bool padInLastGroupOnly; // '=' ends a group only in the last one (elsewhere it is outside)
};
// Decodes size / 4 whole groups (nothing when size < 4); returns the bytes
// written (at most size / 4 * 3). A group with '=' as its third character
// gives one byte, with '=' as its fourth two.
size_t DecodeBase64Buffer(const char* in, uint8_t* out, size_t size, Base64Rules rules);
