// Text ciphers: Triple DES, Rijndael and Twofish in CBC mode, Base64 text out.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qel {

enum class TTextCipher { TripleDES, Rijndael, Twofish };

// The cipher text (Base64) of Data trimmed, or nothing when the key size is
// refused or the IV text is shorter than one block. Key and IV are trimmed;
// empty ones take the configured (built-in) texts.
std::optional<std::string> CipherText(TTextCipher cipher, std::string_view key, std::string_view iv,
                                      std::string_view data);
// The plain text (trimmed) of Base64 cipher text; nothing as above.
std::optional<std::string> PlainText(TTextCipher cipher, std::string_view key, std::string_view iv,
                                     std::string_view data);

std::string DefaultKeyText3DES();
std::string DefaultIVText3DES();
std::string DefaultKeyTextRijndael();
std::string DefaultIVTextRijndael();
std::string DefaultKeyTextTwofish();
std::string DefaultIVTextTwofish();

} // namespace qel
