// Base64 of 8-bit texts: the connection string in gp.ini is stored this way.
#pragma once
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
