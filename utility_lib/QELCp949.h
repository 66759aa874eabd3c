// Code page 949 texts of this library. The sources are UTF-8; the fixed Korean
// texts are turned into code-page-949 bytes once, through glibc iconv.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

// The code-page-949 bytes of a UTF-8 text. Throws std::runtime_error when the
// text has no code-page-949 form or the converter is missing.
std::string Cp949(std::string_view utf8);

// Upper-case form of every character of code page 949, indexed by its code (a
// single byte, or lead byte * 256 + trail byte): each double-byte character and
// each byte is decoded through glibc iconv, upper-cased with the C library's
// towupper (full Unicode case mapping of the C.UTF-8 locale) and encoded again.
// A character without case, or whose upper case has no form of the same length
// in the code page, maps to itself. Built once, at first use.
const std::vector<uint16_t>& UpperCaseTable();

} // namespace qel
