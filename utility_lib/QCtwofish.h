// Twofish (128-bit block, 16 rounds, key-dependent S-boxes fully computed at
// key set-up) on the 128-bit block base. The fixed tables are nettle's
// constant tables: nothing is built at run time, so concurrent first use by
// several threads is safe.
#pragma once
#include "utility_lib/QCblockciphers.h"

#include <nettle/twofish.h>

namespace qel {

class TQC_twofish : public TQC_blockcipher128 {
public:
    TQC_twofish() { WipeKeys(); }
    ~TQC_twofish() override { WipeKeys(); }

    int GetId() const override { return 6; }
    std::string GetAlgorithm() const override { return "Twofish"; }
    int GetMaxKeySize() const override { return 256; }
    static bool SelfTest();

    void ClearKey() override;
    // Up to 128 bits a 128-bit key, 129-192 a 192-bit key, above a 256-bit key
    // (the first bits / 8 key bytes, the rest zero).
    void InitKey(const uint8_t* key, uint32_t sizeBits) override;
    void EncryptECB(const uint8_t* in, uint8_t* out) override;
    void DecryptECB(const uint8_t* in, uint8_t* out) override;

private:
    void WipeKeys();
    twofish_ctx fKey{};
};

} // namespace qel
