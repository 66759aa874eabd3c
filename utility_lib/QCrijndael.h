// Rijndael with a 128-bit block (AES) on the 128-bit block base.
#pragma once
#include "utility_lib/QCblockciphers.h"

#include <nettle/aes.h>

namespace qel {

class TQC_rijndael : public TQC_blockcipher128 {
public:
    TQC_rijndael() { WipeKeys(); }
    ~TQC_rijndael() override { WipeKeys(); }

    int GetId() const override { return 9; }
    std::string GetAlgorithm() const override { return "Rijndael"; }
    int GetMaxKeySize() const override { return 256; }
    static bool SelfTest();

    void ClearKey() override;
    // n = bits / 8 key bytes: up to 16 a 128-bit key, 17-24 192-bit, above 256-bit
    // (missing bytes zero).
    void InitKey(const uint8_t* key, uint32_t sizeBits) override;
    void EncryptECB(const uint8_t* in, uint8_t* out) override;
    void DecryptECB(const uint8_t* in, uint8_t* out) override;

    int Rounds() const { return fRounds; }

private:
    void WipeKeys();
    int fRounds = 0;
    union EncKeys { aes128_ctx k128; aes192_ctx k192; aes256_ctx k256; } fEnc{}, fDec{};
};

} // namespace qel
