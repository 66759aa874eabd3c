/*
 * Triple DES as encrypt–decrypt–encrypt over three single-DES schedules from nettle, on the 64-bit
 * block base. InitKey builds the schedules, EncryptECB and DecryptECB process one 8-byte block,
 * and the base class's chaining modes are built on those two calls. ClearKey, the constructor and
 * the destructor zero the schedules. SelfTest checks one known block both ways.
 */
#include "utility_lib/QCdes.h"

#include <algorithm>
#include <cstring>

namespace qel {

void TQC_customdes::DesKeySchedule(const uint8_t key[8], des_ctx& roundKeys)
{
    // Weak keys are reported by the return value but scheduled all the same.
    (void)des_set_key(&roundKeys, key);
}

void TQC_customdes::DesEncryptBlock(const des_ctx& roundKeys, const uint8_t* in, uint8_t* out)
{
    // nettle takes the destination before the source; the length is one 8-byte block.
    des_encrypt(&roundKeys, 8, out, in);
}

void TQC_customdes::DesDecryptBlock(const des_ctx& roundKeys, const uint8_t* in, uint8_t* out)
{
    des_decrypt(&roundKeys, 8, out, in);
}

void TQC_3des::WipeKeys()
{
    std::memset(&fK1, 0, sizeof fK1);
    std::memset(&fK2, 0, sizeof fK2);
    std::memset(&fK3, 0, sizeof fK3);
}

void TQC_3des::ClearKey()
{
    WipeKeys();
    TQC_customdes::ClearKey();
}

void TQC_3des::InitKey(const uint8_t* key, uint32_t sizeBits)
{
    // Only sizeBits / 8 bytes are copied, and the rest stays zero. For 100 bits, 12 bytes are
    // copied, bytes 12–23 are zero, and K3 = K1 because 100 ≤ 128.
    uint8_t block[24] = {};
    std::memcpy(block, key, std::min<size_t>(sizeBits / 8, sizeof block));
    DesKeySchedule(block, fK1);
    DesKeySchedule(block + 8, fK2);
    DesKeySchedule(sizeBits > 128 ? block + 16 : block, fK3);
    // The local copy of the key is zeroed before return.
    std::memset(block, 0, sizeof block);
}

void TQC_3des::EncryptECB(const uint8_t* in, uint8_t* out)
{
    CheckInitialized();
    uint8_t t[8];
    DesEncryptBlock(fK1, in, t);
    DesDecryptBlock(fK2, t, t);
    DesEncryptBlock(fK3, t, out);
}

void TQC_3des::DecryptECB(const uint8_t* in, uint8_t* out)
{
    CheckInitialized();
    uint8_t t[8];
    // The exact inverse of EncryptECB: D under K3, E under K2, D under K1.
    DesDecryptBlock(fK3, in, t);
    DesEncryptBlock(fK2, t, t);
    DesDecryptBlock(fK1, t, out);
}

bool TQC_3des::SelfTest()
{
    // Three-key example of NIST SP 800-67 (first block of "The qufck brown fox jump").
    static const uint8_t key[24] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x23, 0x45, 0x67, 0x89,
                                    0xAB, 0xCD, 0xEF, 0x01, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23};
    static const uint8_t plain[8] = {'T', 'h', 'e', ' ', 'q', 'u', 'f', 'c'};
    static const uint8_t cipher[8] = {0xA8, 0x26, 0xFD, 0x8C, 0xE5, 0x3B, 0x85, 0x5F};
    TQC_3des des;
    // The null IV makes Init derive one, but ECB calls never read it.
    des.Init(key, 192, nullptr);
    uint8_t out[8], back[8];
    des.EncryptECB(plain, out);
    des.DecryptECB(out, back);
    return std::memcmp(out, cipher, 8) == 0 && std::memcmp(back, plain, 8) == 0;
}

} // namespace qel
