// Code page 949 texts of this library. The sources are UTF-8; the fixed Korean
// texts are turned into code-page-949 bytes once, through glibc iconv.
#pragma once
#include <string>
#include <string_view>

namespace qel {

// The code-page-949 bytes of a UTF-8 text. Throws std::runtime_error when the
// text has no code-page-949 form or the converter is missing.
std::string Cp949(std::string_view utf8);

} // namespace qel
