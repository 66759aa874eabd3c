// Cipher class framework: an abstract cipher and an abstract block cipher with
// five chaining modes. The 64- and 128-bit bases (QCblockciphers.h) implement
// the modes once for every algorithm.
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qel {

class EQC_cipher : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
class EQC_blockcipher : public EQC_cipher {
public:
    using EQC_cipher::EQC_cipher;
};

enum TQC_ciphermode { cmCBC = 0, cmCFB8bit = 1, cmCFBblock = 2, cmOFB = 3, cmCTR = 4 };

class TQC_cipher {
public:
    TQC_cipher() = default;
    TQC_cipher(const TQC_cipher&) = delete;
    TQC_cipher& operator=(const TQC_cipher&) = delete;
    virtual ~TQC_cipher() = default;

    virtual int GetId() const { return -1; }
    virtual std::string GetAlgorithm() const { return {}; }
    virtual int GetMaxKeySize() const { return -1; }
    static bool SelfTest() { return false; }

    // Size in bits. Throws EQC_cipher "Invalid key size".
    virtual void Init(const uint8_t* key, uint32_t sizeBits, const uint8_t* iv);
    virtual void ClearKey() { fInitialized = false; }
    virtual void Reset() {}
    virtual void Encrypt(const uint8_t*, uint8_t*, size_t) {}
    virtual void Decrypt(const uint8_t*, uint8_t*, size_t) {}
    // Encrypt of the text's bytes, as Base64 text; and back.
    virtual std::string EncryptString(std::string_view text);
    virtual std::string DecryptString(std::string_view text);

    bool Initialized() const { return fInitialized; }

protected:
    bool fInitialized = false;
};

class TQC_blockcipher : public TQC_cipher {
public:
    TQC_blockcipher() = default;

    TQC_ciphermode CipherMode = cmCBC;

    virtual void InitKey(const uint8_t*, uint32_t) {}
    virtual int GetBlockSize() const { return -1; }
    virtual void SetIV(const uint8_t*) {}
    virtual void GetIV(uint8_t*) const {}
    virtual void EncryptECB(const uint8_t*, uint8_t*) {}
    virtual void DecryptECB(const uint8_t*, uint8_t*) {}
    virtual void EncryptCBC(const uint8_t*, uint8_t*, size_t) {}
    virtual void DecryptCBC(const uint8_t*, uint8_t*, size_t) {}
    virtual void EncryptCFB8bit(const uint8_t*, uint8_t*, size_t) {}
    virtual void DecryptCFB8bit(const uint8_t*, uint8_t*, size_t) {}
    virtual void EncryptCFBblock(const uint8_t*, uint8_t*, size_t) {}
    virtual void DecryptCFBblock(const uint8_t*, uint8_t*, size_t) {}
    virtual void EncryptOFB(const uint8_t*, uint8_t*, size_t) {}
    virtual void DecryptOFB(const uint8_t*, uint8_t*, size_t) {}
    virtual void EncryptCTR(const uint8_t*, uint8_t*, size_t) {}
    virtual void DecryptCTR(const uint8_t*, uint8_t*, size_t) {}

    void Encrypt(const uint8_t* in, uint8_t* out, size_t size) override;
    void Decrypt(const uint8_t* in, uint8_t* out, size_t size) override;
    // Always CFB 8-bit, whatever CipherMode is.
    std::string EncryptString(std::string_view text) override;
    std::string DecryptString(std::string_view text) override;
};

// Target ^= Source over count bytes.
void XorBuffer(uint8_t* target, const uint8_t* source, size_t count);

} // namespace qel
