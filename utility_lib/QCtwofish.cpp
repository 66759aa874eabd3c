/*
 * Twofish through nettle's twofish_ctx on the 128-bit block base. InitKey zero-pads the key bytes
 * to 16, 24 or 32 and builds the context. The ECB methods call nettle after CheckInitialized.
 * WipeKeys fills the context with 0xFF on construction, ClearKey and destruction. SelfTest runs
 * the iterated known-answer chain for each key size.
 */
#include "utility_lib/QCtwofish.h"

#include <algorithm>
#include <cstring>

namespace qel {

void TQC_twofish::WipeKeys() { std::memset(&fKey, 0xFF, sizeof fKey); }

void TQC_twofish::ClearKey()
{
    WipeKeys();
    TQC_blockcipher128::ClearKey();
}

void TQC_twofish::InitKey(const uint8_t* key, uint32_t sizeBits)
{
    uint8_t block[32] = {};
    std::memcpy(block, key, std::min<size_t>(sizeBits / 8, sizeof block));
    // For 160 bits, 20 bytes are copied and keyBytes is 24, so bytes 20–23 are zero.
    const size_t keyBytes = sizeBits <= 128 ? 16 : sizeBits <= 192 ? 24 : 32;
    twofish_set_key(&fKey, keyBytes, block);
    std::memset(block, 0, sizeof block);
}

void TQC_twofish::EncryptECB(const uint8_t* in, uint8_t* out)
{
    CheckInitialized();
    twofish_encrypt(&fKey, 16, out, in);
}

void TQC_twofish::DecryptECB(const uint8_t* in, uint8_t* out)
{
    CheckInitialized();
    twofish_decrypt(&fKey, 16, out, in);
}

bool TQC_twofish::SelfTest()
{
    // The authors' iterated test: from an all-zero key and block, 49 steps, each
    // keyed with the previous plain text followed by the front of the previous key.
    static const uint8_t expected[3][16] = {
        {0x5D, 0x9D, 0x4E, 0xEF, 0xFA, 0x91, 0x51, 0x57, 0x55, 0x24, 0xF1, 0x15, 0x81, 0x5A, 0x12, 0xE0},
        {0xE7, 0x54, 0x49, 0x21, 0x2B, 0xEE, 0xF9, 0xF4, 0xA3, 0x90, 0xBD, 0x86, 0x0A, 0x64, 0x09, 0x41},
        {0x37, 0xFE, 0x26, 0xFF, 0x1C, 0xF6, 0x61, 0x75, 0xF5, 0xDD, 0xF4, 0xC3, 0x3B, 0x97, 0xA2, 0x05},
    };
    const uint32_t sizes[3] = {128, 192, 256};
    TQC_twofish tf;
    bool ok = true;
    for (int t = 0; t < 3; ++t) {
        const size_t keyBytes = sizes[t] / 8;
        uint8_t key[32] = {}, plain[16] = {}, cipher[16] = {};
        // Each step also checks that decryption returns the plain text, so a mismatch at any step
        // fails the test, not only the last one.
        for (int step = 0; step < 49; ++step) {
            tf.Init(key, sizes[t], nullptr);
            tf.EncryptECB(plain, cipher);
            uint8_t back[16];
            tf.DecryptECB(cipher, back);
            ok = ok && std::memcmp(back, plain, 16) == 0;
            // For 128 bits the move length is 0, and the key simply becomes the previous plain
            // text. For 256 bits, the old bytes 0–15 move to 16–31.
            std::memmove(key + 16, key, keyBytes - 16);
            std::memcpy(key, plain, 16);
            std::memcpy(plain, cipher, 16);
        }
        // Only the cipher text of the 49th step is compared with the expected table.
        ok = ok && std::memcmp(cipher, expected[t], 16) == 0;
        tf.ClearKey();
    }
    return ok;
}

} // namespace qel
