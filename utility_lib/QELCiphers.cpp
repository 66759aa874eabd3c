/*
 * Encrypts and decrypts text with 3DES, Rijndael or Twofish in CBC mode, with Base64 for the
 * cipher text. Keyed falls back to the key and IV texts held in Settings when the given ones are
 * empty, creates the cipher and initializes it. CipherText and PlainText then run the cipher over
 * trimmed bytes in one call. Any refused key or IV shows up as std::nullopt.
 */
#include "utility_lib/QELCiphers.h"

#include "utility_lib/QCbase64.h"
#include "utility_lib/QCdes.h"
#include "utility_lib/QCrijndael.h"
#include "utility_lib/QCtwofish.h"
#include "utility_lib/QELSettings.h"
#include "utility_lib/QELText.h"

#include <memory>
#include <vector>

namespace qel {
namespace {

std::unique_ptr<TQC_blockcipher> Create(TTextCipher cipher)
{
    switch (cipher) {
    case TTextCipher::TripleDES: return std::make_unique<TQC_3des>();
    case TTextCipher::Rijndael: return std::make_unique<TQC_rijndael>();
    // Any value other than the two named ones gets Twofish.
    default: return std::make_unique<TQC_twofish>();
    }
}

std::string DefaultKey(TTextCipher cipher)
{
    switch (cipher) {
    case TTextCipher::TripleDES: return DefaultKeyText3DES();
    case TTextCipher::Rijndael: return DefaultKeyTextRijndael();
    default: return DefaultKeyTextTwofish();
    }
}

std::string DefaultIV(TTextCipher cipher)
{
    switch (cipher) {
    case TTextCipher::TripleDES: return DefaultIVText3DES();
    case TTextCipher::Rijndael: return DefaultIVTextRijndael();
    default: return DefaultIVTextTwofish();
    }
}

// A cipher instance keyed with the key text (its length in characters taken as
// bits) and the first block of the IV text; nothing when either is refused.
std::unique_ptr<TQC_blockcipher> Keyed(TTextCipher cipher, std::string_view keyText, std::string_view ivText)
{
    std::string key(TrimCtl(keyText)), iv(TrimCtl(ivText));
    if (key.empty())
        key = DefaultKey(cipher);
    if (iv.empty())
        iv = DefaultIV(cipher);
    std::unique_ptr<TQC_blockcipher> c = Create(cipher);
    // Init copies a whole block from the IV pointer, so the IV text needs at least 8 characters
    // for 3DES and 16 for the others. The second test keeps the uint32_t cast below exact.
    if (iv.size() < static_cast<size_t>(c->GetBlockSize() / 8) || key.size() > 0xFFFFFFFFu)
        return nullptr;
    try {
        // The character count is passed as the size in bits. A 6-character key fails the
        // multiple-of-4 rule, and a 32-character key is accepted but keys from its first 4 bytes.
        c->Init(reinterpret_cast<const uint8_t*>(key.data()), static_cast<uint32_t>(key.size()),
                reinterpret_cast<const uint8_t*>(iv.data()));
    } catch (const EQC_cipher&) {
        return nullptr;
    }
    // Encrypt and Decrypt dispatch on this field. Init does not read it, so setting it after Init
    // is enough.
    c->CipherMode = cmCBC;
    return c;
}

} // namespace

std::optional<std::string> CipherText(TTextCipher cipher, std::string_view key, std::string_view iv,
                                      std::string_view data)
{
    std::unique_ptr<TQC_blockcipher> c = Keyed(cipher, key, iv);
    if (!c)
        return std::nullopt;
    const std::string_view p = TrimCtl(data);
    std::vector<uint8_t> bytes(p.begin(), p.end());
    // CBC here pads nothing: a trailing partial block is XORed with a keystream block, so the
    // cipher bytes have the plain text's length.
    c->Encrypt(bytes.data(), bytes.data(), bytes.size());
    return EncodeBase64Text(bytes);
}

std::optional<std::string> PlainText(TTextCipher cipher, std::string_view key, std::string_view iv,
                                     std::string_view data)
{
    std::unique_ptr<TQC_blockcipher> c = Keyed(cipher, key, iv);
    if (!c)
        return std::nullopt;
    // DecodeBase64Text decodes only whole 4-character groups, so text shorter than 4 characters
    // gives empty output.
    std::vector<uint8_t> bytes = DecodeBase64Text(TrimCtl(data));
    c->Decrypt(bytes.data(), bytes.data(), bytes.size());
    // The decrypted bytes are passed through TrimCtl before being returned.
    return std::string(TrimCtl(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

// Each default reads one field of Settings() at the time of the call, so a changed setting applies
// to the next Keyed call.
std::string DefaultKeyText3DES() { return Settings().Key3DES; }
std::string DefaultIVText3DES() { return Settings().IV3DES; }
std::string DefaultKeyTextRijndael() { return Settings().KeyRijndael; }
std::string DefaultIVTextRijndael() { return Settings().IVRijndael; }
std::string DefaultKeyTextTwofish() { return Settings().KeyTwofish; }
std::string DefaultIVTextTwofish() { return Settings().IVTwofish; }

} // namespace qel
