// Block-cipher bases for 64-bit and 128-bit blocks: they hold the IV and the
// chaining value and implement the chaining modes once for every algorithm.
#pragma once
#include "utility_lib/QCcrypt.h"

#include <array>
#include <cstring>

namespace qel {

// Holds the chaining state for B-byte blocks. Derived algorithms supply only InitKey, EncryptECB
// and DecryptECB. Every mode reads and advances fCV, so consecutive calls continue one stream
// until Reset or SetIV.
template <size_t B>
class TQC_blockcipherN : public TQC_blockcipher {
public:
    using Block = std::array<uint8_t, B>;

    // The qualified call runs this class's ClearKey, which fills IV and CV with 0xFF and clears
    // the flag.
    TQC_blockcipherN() { TQC_blockcipherN::ClearKey(); }

    // Bytes to bits: 8 gives 64, 16 gives 128.
    int GetBlockSize() const override { return int(B * 8); }

    // Order matters. The base Init validates the size and sets the flag, InitKey builds the
    // schedule, and only then can a null IV be derived as E(zero block) under the new key.
    void Init(const uint8_t* key, uint32_t sizeBits, const uint8_t* iv) override
    {
        TQC_blockcipher::Init(key, sizeBits, iv);
        InitKey(key, sizeBits);
        if (!iv) {
            Block zero{};
            EncryptECB(zero.data(), fIV.data());
        } else {
            std::memcpy(fIV.data(), iv, B);
        }
        Reset();
    }

    void ClearKey() override
    {
        fIV.fill(0xFF);
        fCV.fill(0xFF);
        TQC_blockcipher::ClearKey();
    }

    void Reset() override
    {
        CheckInitialized();
        fCV = fIV;
    }
    void SetIV(const uint8_t* value) override
    {
        CheckInitialized();
        std::memcpy(fIV.data(), value, B);
        Reset();
    }
    // The current chaining value, not the IV that was set.
    void GetIV(uint8_t* value) const override
    {
        CheckInitialized();
        std::memcpy(value, fCV.data(), B);
    }

    // Each block becomes CV = E(P ^ CV), and CV is the ciphertext. A trailing partial block goes
    // through XorTail, so the output length always equals the input length.
    void EncryptCBC(const uint8_t* in, uint8_t* out, size_t size) override
    {
        CheckInitialized();
        size_t i = 0;
        for (; i + B <= size; i += B) {
            Block t;
            std::memcpy(t.data(), in + i, B);
            XorBuffer(t.data(), fCV.data(), B);
            EncryptECB(t.data(), fCV.data());
            std::memcpy(out + i, fCV.data(), B);
        }
        XorTail(in + i, out + i, size - i);
    }
    // The ciphertext block is copied to t before out is written, so in and out may be the same
    // buffer. CV becomes that ciphertext block.
    void DecryptCBC(const uint8_t* in, uint8_t* out, size_t size) override
    {
        CheckInitialized();
        size_t i = 0;
        for (; i + B <= size; i += B) {
            Block t, p;
            std::memcpy(t.data(), in + i, B);
            DecryptECB(t.data(), p.data());
            XorBuffer(p.data(), fCV.data(), B);
            std::memcpy(out + i, p.data(), B);
            fCV = t;
        }
        // Uses the same E(CV) keystream as encryption. For size 20 and B 16, one block is chained
        // and 4 bytes are XORed.
        XorTail(in + i, out + i, size - i);
    }

    void EncryptCFB8bit(const uint8_t* in, uint8_t* out, size_t size) override { CFB8(in, out, size, true); }
    void DecryptCFB8bit(const uint8_t* in, uint8_t* out, size_t size) override { CFB8(in, out, size, false); }

    void EncryptCFBblock(const uint8_t* in, uint8_t* out, size_t size) override { CFBblock(in, out, size, true); }
    void DecryptCFBblock(const uint8_t* in, uint8_t* out, size_t size) override { CFBblock(in, out, size, false); }

    void EncryptOFB(const uint8_t* in, uint8_t* out, size_t size) override { OFB(in, out, size); }
    void DecryptOFB(const uint8_t* in, uint8_t* out, size_t size) override { OFB(in, out, size); }

    void EncryptCTR(const uint8_t* in, uint8_t* out, size_t size) override { CTR(in, out, size); }
    void DecryptCTR(const uint8_t* in, uint8_t* out, size_t size) override { CTR(in, out, size); }

protected:
    // EQC_blockcipher derives from EQC_cipher, so callers catching EQC_cipher also get this.
    void CheckInitialized() const
    {
        if (!fInitialized)
            throw EQC_blockcipher("Cipher not initialized");
    }

    // CV read as one big-endian number over the block, plus one.
    void IncrementCounter()
    {
        // Carries from the last byte. For B 8, ... 00 FF FF becomes ... 01 00 00, and all bytes
        // 0xFF wrap to zero.
        for (size_t k = B; k-- > 0;)
            if (++fCV[k] != 0)
                break;
    }

    Block fIV{}, fCV{};

private:
    // Tail of CBC and CFB block: CV = E(CV); out = in ^ the first bytes of CV.
    void XorTail(const uint8_t* in, uint8_t* out, size_t n)
    {
        // Block-aligned input returns here without touching CV, so CV stays at the last ciphertext
        // block.
        if (n == 0)
            return;
        Block k;
        EncryptECB(fCV.data(), k.data());
        fCV = k;
        for (size_t j = 0; j < n; ++j)
            out[j] = in[j] ^ fCV[j];
    }

    // A shift register: each byte costs one block encryption. CV shifts left one byte and takes
    // the ciphertext byte, which is the output when encrypting and the input when decrypting.
    void CFB8(const uint8_t* in, uint8_t* out, size_t size, bool encrypt)
    {
        CheckInitialized();
        for (size_t i = 0; i < size; ++i) {
            Block k;
            EncryptECB(fCV.data(), k.data());
            // The input byte is read before out[i] is written, so in-place use keeps the
            // ciphertext byte.
            const uint8_t c = in[i];
            const uint8_t o = c ^ k[0];
            std::memmove(fCV.data(), fCV.data() + 1, B - 1);
            fCV[B - 1] = encrypt ? o : c;
            out[i] = o;
        }
    }

    void CFBblock(const uint8_t* in, uint8_t* out, size_t size, bool encrypt)
    {
        CheckInitialized();
        size_t i = 0;
        for (; i + B <= size; i += B) {
            Block t, k;
            std::memcpy(t.data(), in + i, B);
            EncryptECB(fCV.data(), k.data());
            for (size_t j = 0; j < B; ++j)
                out[i + j] = t[j] ^ k[j];
            // CV takes the ciphertext block. When decrypting, that is t, the copy taken before
            // output overwrote an in-place buffer.
            if (encrypt)
                std::memcpy(fCV.data(), out + i, B);
            else
                fCV = t;
        }
        XorTail(in + i, out + i, size - i);
    }

    // Encrypt and decrypt are identical. A partial last block uses only the first n keystream
    // bytes, but CV has advanced a whole block, so the next call starts on a fresh block.
    void OFB(const uint8_t* in, uint8_t* out, size_t size)
    {
        CheckInitialized();
        for (size_t i = 0; i < size; i += B) {
            Block k;
            EncryptECB(fCV.data(), k.data());
            fCV = k;
            const size_t n = size - i < B ? size - i : B;
            for (size_t j = 0; j < n; ++j)
                out[i + j] = in[i + j] ^ fCV[j];
        }
    }

    void CTR(const uint8_t* in, uint8_t* out, size_t size)
    {
        CheckInitialized();
        // Each block, partial ones included, uses E(counter) as its keystream and then advances
        // the counter by one.
        for (size_t i = 0; i < size; i += B) {
            Block k;
            EncryptECB(fCV.data(), k.data());
            IncrementCounter();
            const size_t n = size - i < B ? size - i : B;
            for (size_t j = 0; j < n; ++j)
                out[i + j] = in[i + j] ^ k[j];
        }
    }
};

using TQC_blockcipher64 = TQC_blockcipherN<8>;
using TQC_blockcipher128 = TQC_blockcipherN<16>;

} // namespace qel
