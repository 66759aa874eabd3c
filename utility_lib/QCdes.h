// DES and Triple DES (EDE with three keys) on the 64-bit block base.
#pragma once
#include "utility_lib/QCblockciphers.h"

#include <nettle/des.h>

namespace qel {

class TQC_customdes : public TQC_blockcipher64 {
protected:
    // Single DES of FIPS 46-3; the parity bit of each key byte is ignored.
    static void DesKeySchedule(const uint8_t key[8], des_ctx& roundKeys);
    static void DesEncryptBlock(const des_ctx& roundKeys, const uint8_t* in, uint8_t* out);
    static void DesDecryptBlock(const des_ctx& roundKeys, const uint8_t* in, uint8_t* out);
};

class TQC_3des : public TQC_customdes {
public:
    TQC_3des() { WipeKeys(); }
    ~TQC_3des() override { WipeKeys(); }

    int GetId() const override { return 24; }
    std::string GetAlgorithm() const override { return "3DES"; }
    int GetMaxKeySize() const override { return 192; }
    static bool SelfTest();

    void ClearKey() override;
    // K1 = key bytes 0-7, K2 = 8-15, K3 = 16-23 for keys above 128 bits, else K1.
    void InitKey(const uint8_t* key, uint32_t sizeBits) override;
    void EncryptECB(const uint8_t* in, uint8_t* out) override;
    void DecryptECB(const uint8_t* in, uint8_t* out) override;

private:
    void WipeKeys();
    des_ctx fK1{}, fK2{}, fK3{};
};

} // namespace qel
