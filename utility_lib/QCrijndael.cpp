/*
 * AES through nettle's fixed-size contexts on the 128-bit block base. InitKey picks the key length
 * from sizeBits and records 10, 12 or 14 rounds in fRounds. EncryptECB and DecryptECB switch on
 * fRounds to use the matching union member. The decryption schedule is derived from the encryption
 * schedule. WipeKeys zeroes both unions and the round count on construction, ClearKey and
 * destruction.
 */
#include "utility_lib/QCrijndael.h"

#include <algorithm>
#include <cstring>

namespace qel {

void TQC_rijndael::WipeKeys()
{
    fRounds = 0;
    std::memset(&fEnc, 0, sizeof fEnc);
    std::memset(&fDec, 0, sizeof fDec);
}

void TQC_rijndael::ClearKey()
{
    WipeKeys();
    TQC_blockcipher128::ClearKey();
}

void TQC_rijndael::InitKey(const uint8_t* key, uint32_t sizeBits)
{
    uint8_t block[32] = {};
    // For 160 bits, n is 20, which selects the 192-bit branch with bytes 20–23 zero.
    const size_t n = sizeBits / 8;
    std::memcpy(block, key, std::min<size_t>(n, sizeof block));
    if (n <= 16) {
        fRounds = 10;
        aes128_set_encrypt_key(&fEnc.k128, block);
        // The decryption context is built by inverting the encryption context, not from the raw
        // key.
        aes128_invert_key(&fDec.k128, &fEnc.k128);
    } else if (n <= 24) {
        fRounds = 12;
        aes192_set_encrypt_key(&fEnc.k192, block);
        aes192_invert_key(&fDec.k192, &fEnc.k192);
    } else {
        fRounds = 14;
        aes256_set_encrypt_key(&fEnc.k256, block);
        aes256_invert_key(&fDec.k256, &fEnc.k256);
    }
    std::memset(block, 0, sizeof block);
}

void TQC_rijndael::EncryptECB(const uint8_t* in, uint8_t* out)
{
    CheckInitialized();
    // The base class's Init has already run InitKey, so fRounds is 10, 12 or 14 here. The default
    // covers 14.
    switch (fRounds) {
    case 10: aes128_encrypt(&fEnc.k128, 16, out, in); break;
    case 12: aes192_encrypt(&fEnc.k192, 16, out, in); break;
    default: aes256_encrypt(&fEnc.k256, 16, out, in); break;
    }
}

void TQC_rijndael::DecryptECB(const uint8_t* in, uint8_t* out)
{
    CheckInitialized();
    switch (fRounds) {
    case 10: aes128_decrypt(&fDec.k128, 16, out, in); break;
    case 12: aes192_decrypt(&fDec.k192, 16, out, in); break;
    default: aes256_decrypt(&fDec.k256, 16, out, in); break;
    }
}

bool TQC_rijndael::SelfTest()
{
    // FIPS 197, appendix C: key 00 01 02 ..., plain text 00 11 22 ... ff.
    static const uint8_t expected[3][16] = {
        {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30, 0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a},
        {0xdd, 0xa9, 0x7c, 0xa4, 0x86, 0x4c, 0xdf, 0xe0, 0x6e, 0xaf, 0x70, 0xa0, 0xec, 0x0d, 0x71, 0x91},
        {0x8e, 0xa2, 0xb7, 0xca, 0x51, 0x67, 0x45, 0xbf, 0xea, 0xfc, 0x49, 0x90, 0x4b, 0x49, 0x60, 0x89},
    };
    uint8_t key[32], plain[16];
    for (int i = 0; i < 32; ++i)
        key[i] = static_cast<uint8_t>(i);
    for (int i = 0; i < 16; ++i)
        plain[i] = static_cast<uint8_t>(i * 0x11);
    TQC_rijndael aes;
    bool ok = true;
    const uint32_t sizes[3] = {128, 192, 256};
    for (int t = 0; t < 3; ++t) {
        // The same 32-byte key serves all three sizes. The 128-bit case uses bytes 0–15 and the
        // 192-bit case bytes 0–23.
        aes.Init(key, sizes[t], nullptr);
        uint8_t out[16], back[16];
        aes.EncryptECB(plain, out);
        ok = ok && std::memcmp(out, expected[t], 16) == 0;
        aes.DecryptECB(out, back);
        ok = ok && std::memcmp(back, plain, 16) == 0;
        // Clears the flag so the next Init starts from a wiped state.
        aes.ClearKey();
    }
    return ok;
}

} // namespace qel
