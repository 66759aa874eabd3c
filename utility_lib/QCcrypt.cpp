/*
 * Validates a key size and keeps the cipher state flag for every cipher, and turns CipherMode into
 * calls of the matching mode method on a block cipher. It also wraps in-place encryption in Base64
 * text. Derived Init methods call TQC_cipher::Init first, then key themselves.
 */
#include "utility_lib/QCcrypt.h"

#include "utility_lib/QCbase64.h"

#include <string>
#include <vector>

namespace qel {

void TQC_cipher::Init(const uint8_t*, uint32_t sizeBits, const uint8_t*)
{
    // Re-keying an initialized cipher goes through the virtual ClearKey first, so the derived
    // class wipes its old schedule before the new one is built.
    if (fInitialized)
        ClearKey();
    const int maxSize = GetMaxKeySize();
    // Accepted sizes are non-zero multiples of 4 up to GetMaxKeySize. For 3DES (max 192), 100
    // passes and 130 fails (130 % 4 = 2). The base class's -1 maximum refuses every size.
    if (sizeBits == 0 || sizeBits % 4 != 0 || maxSize < 0 || sizeBits > static_cast<uint32_t>(maxSize))
        throw EQC_cipher("Invalid key size");
    // Set before the derived InitKey runs, because TQC_blockcipherN::Init encrypts a zero block
    // for a null IV, and EncryptECB checks this flag.
    fInitialized = true;
}

std::string TQC_cipher::EncryptString(std::string_view text)
{
    // Encrypts a copy of the bytes in place. The output keeps the input length, and the Base64
    // step adds the four-per-three growth.
    std::vector<uint8_t> data(text.begin(), text.end());
    Encrypt(data.data(), data.data(), data.size());
    return EncodeBase64Text(data);
}

std::string TQC_cipher::DecryptString(std::string_view text)
{
    std::vector<uint8_t> data = DecodeBase64Text(text);
    Decrypt(data.data(), data.data(), data.size());
    return std::string(data.begin(), data.end());
}

void TQC_blockcipher::Encrypt(const uint8_t* in, uint8_t* out, size_t size)
{
    // A CipherMode value outside the five listed matches no case, and out is left as it was.
    switch (CipherMode) {
    case cmCBC: EncryptCBC(in, out, size); break;
    case cmCFB8bit: EncryptCFB8bit(in, out, size); break;
    case cmCFBblock: EncryptCFBblock(in, out, size); break;
    case cmOFB: EncryptOFB(in, out, size); break;
    case cmCTR: EncryptCTR(in, out, size); break;
    }
}

void TQC_blockcipher::Decrypt(const uint8_t* in, uint8_t* out, size_t size)
{
    switch (CipherMode) {
    case cmCBC: DecryptCBC(in, out, size); break;
    case cmCFB8bit: DecryptCFB8bit(in, out, size); break;
    case cmCFBblock: DecryptCFBblock(in, out, size); break;
    case cmOFB: DecryptOFB(in, out, size); break;
    case cmCTR: DecryptCTR(in, out, size); break;
    }
}

std::string TQC_blockcipher::EncryptString(std::string_view text)
{
    std::vector<uint8_t> data(text.begin(), text.end());
    // Uses the CFB 8-bit method directly rather than Encrypt, so any length works byte by byte and
    // the running chaining value carries over between calls.
    EncryptCFB8bit(data.data(), data.data(), data.size());
    return EncodeBase64Text(data);
}

std::string TQC_blockcipher::DecryptString(std::string_view text)
{
    std::vector<uint8_t> data = DecodeBase64Text(text);
    DecryptCFB8bit(data.data(), data.data(), data.size());
    return std::string(data.begin(), data.end());
}

void XorBuffer(uint8_t* target, const uint8_t* source, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        target[i] ^= source[i];
}

} // namespace qel
