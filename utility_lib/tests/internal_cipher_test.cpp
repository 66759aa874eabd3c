// Cipher framework: known answers, modes, chaining state and Base64, checked
// against nettle's own mode functions where nettle has the same mode.
#include "utility_lib/QCbase64.h"
#include "utility_lib/QCdes.h"
#include "utility_lib/QCrijndael.h"
#include "utility_lib/QCtwofish.h"

#include <gtest/gtest.h>
#include <memory>
#include <nettle/cbc.h>
#include <nettle/cfb.h>
#include <nettle/ctr.h>
#include <random>

using namespace qel;

namespace {

// Deterministic bytes: the low 8 bits of each draw from a seeded generator, so the same seed
// always yields the same key, IV or data.
std::vector<uint8_t> Bytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (auto& b : v)
        b = static_cast<uint8_t>(rng());
    return v;
}

TEST(QelCipherFramework, KnownAnswerTests)
{
    EXPECT_TRUE(TQC_3des::SelfTest());
    EXPECT_TRUE(TQC_rijndael::SelfTest());
    EXPECT_TRUE(TQC_twofish::SelfTest());
    // The base class's SelfTest is expected to report failure.
    EXPECT_FALSE(TQC_cipher::SelfTest());
}

TEST(QelCipherFramework, ClassIdentity)
{
    TQC_3des des;
    TQC_rijndael aes;
    TQC_twofish tf;
    EXPECT_EQ(des.GetId(), 24);
    EXPECT_EQ(des.GetAlgorithm(), "3DES");
    EXPECT_EQ(des.GetMaxKeySize(), 192);
    // Key and block sizes are in bits: 3DES blocks are 8 bytes and Rijndael blocks are 16.
    EXPECT_EQ(des.GetBlockSize(), 64);
    EXPECT_EQ(aes.GetId(), 9);
    EXPECT_EQ(aes.GetAlgorithm(), "Rijndael");
    EXPECT_EQ(aes.GetBlockSize(), 128);
    EXPECT_EQ(tf.GetId(), 6);
    EXPECT_EQ(tf.GetAlgorithm(), "Twofish");
    EXPECT_EQ(tf.GetMaxKeySize(), 256);
    EXPECT_EQ(tf.CipherMode, cmCBC);
}

TEST(QelCipherFramework, KeySizeAndInitialisationErrors)
{
    TQC_rijndael aes;
    const auto key = Bytes(32, 1);
    uint8_t block[16] = {};
    // Before Init, Reset and every encrypt call throw EQC_blockcipher.
    EXPECT_THROW(aes.Reset(), EQC_blockcipher);
    EXPECT_THROW(aes.EncryptECB(block, block), EQC_blockcipher);
    EXPECT_THROW(aes.EncryptCBC(block, block, 16), EQC_blockcipher);
    // Each of these sizes must throw EQC_cipher with the message "Invalid key size". A throw of
    // EQC_blockcipher, or no throw at all, counts as a failure.
    for (uint32_t bad : {0u, 6u, 257u, 260u}) {
        try {
            aes.Init(key.data(), bad, nullptr);
            ADD_FAILURE() << bad;
        } catch (const EQC_blockcipher&) {
            ADD_FAILURE() << "wrong class";
        } catch (const EQC_cipher& e) {
            EXPECT_STREQ(e.what(), "Invalid key size");
        }
    }
    aes.Init(key.data(), 128, nullptr);
    EXPECT_TRUE(aes.Initialized());
    // A failed Init drops the key set by the earlier successful Init. Initialized then reports
    // false, and GetIV throws as on a fresh object.
    EXPECT_THROW(aes.Init(key.data(), 7, nullptr), EQC_cipher);
    EXPECT_FALSE(aes.Initialized()); // the earlier key is gone
    EXPECT_THROW(aes.GetIV(block), EQC_blockcipher);
    TQC_3des des;
    // 3DES accepts 192 bits but not 196.
    EXPECT_THROW(des.Init(key.data(), 196, nullptr), EQC_cipher);
    EXPECT_NO_THROW(des.Init(key.data(), 192, nullptr));
}

TEST(QelCipherFramework, NullIVIsTheEncryptedZeroBlock)
{
    TQC_twofish tf;
    const auto key = Bytes(16, 2);
    // A null IV makes the starting chaining value E(zero block) under the new key.
    tf.Init(key.data(), 128, nullptr);
    uint8_t zero[16] = {}, expected[16], iv[16];
    tf.EncryptECB(zero, expected);
    tf.GetIV(iv);
    EXPECT_EQ(0, std::memcmp(iv, expected, 16));
}

// The modes against nettle's CBC, CFB (block), CFB8 and CTR over whole blocks.
template <typename C>
void CheckModesAgainstNettle(uint32_t keyBits)
{
    // Block size in bytes taken from the class's Block type: 8 for 3DES and 16 for Rijndael and
    // Twofish.
    constexpr size_t B = sizeof(typename C::Block);
    const auto key = Bytes(keyBits / 8, 3), iv = Bytes(B, 4), plain = Bytes(B * 5, 5);
    C c;
    c.Init(key.data(), keyBits, iv.data());
    // Adapter in nettle's cipher-function shape, with ctx being the cipher object. It has no
    // captures, so it converts to a function pointer, and it uses the constexpr B without
    // capturing it. nettle calls it on whole blocks only.
    auto fn = [](const void* ctx, size_t len, uint8_t* dst, const uint8_t* src) {
        auto* self = static_cast<C*>(const_cast<void*>(ctx));
        for (size_t i = 0; i < len; i += B)
            self->EncryptECB(src + i, dst + i);
    };
    // Re-initialising before each run restarts key and IV, so encryption and decryption both begin
    // from the same chaining value that nettle got.
    auto run = [&](TQC_ciphermode mode, bool encrypt, const std::vector<uint8_t>& in) {
        c.Init(key.data(), keyBits, iv.data());
        c.CipherMode = mode;
        std::vector<uint8_t> out(in.size());
        encrypt ? c.Encrypt(in.data(), out.data(), in.size()) : c.Decrypt(in.data(), out.data(), in.size());
        return out;
    };
    std::vector<uint8_t> expect(plain.size()), cv;

    // nettle advances the IV buffer in place, so cv is reset from iv before each reference call.
    cv = iv;
    cbc_encrypt(&c, fn, B, cv.data(), plain.size(), expect.data(), plain.data());
    EXPECT_EQ(run(cmCBC, true, plain), expect);
    EXPECT_EQ(run(cmCBC, false, expect), plain);

    cv = iv;
    cfb_encrypt(&c, fn, B, cv.data(), plain.size(), expect.data(), plain.data());
    EXPECT_EQ(run(cmCFBblock, true, plain), expect);
    EXPECT_EQ(run(cmCFBblock, false, expect), plain);

    cv = iv;
    cfb8_encrypt(&c, fn, B, cv.data(), plain.size(), expect.data(), plain.data());
    EXPECT_EQ(run(cmCFB8bit, true, plain), expect);
    EXPECT_EQ(run(cmCFB8bit, false, expect), plain);

    cv = iv;
    ctr_crypt(&c, fn, B, cv.data(), plain.size(), expect.data(), plain.data());
    EXPECT_EQ(run(cmCTR, true, plain), expect);
    EXPECT_EQ(run(cmCTR, false, expect), plain);
}

TEST(QelCipherFramework, ModesMatchNettle)
{
    CheckModesAgainstNettle<TQC_3des>(192);
    // A 128-bit 3DES key is also covered.
    CheckModesAgainstNettle<TQC_3des>(128);
    CheckModesAgainstNettle<TQC_rijndael>(128);
    CheckModesAgainstNettle<TQC_rijndael>(192);
    CheckModesAgainstNettle<TQC_rijndael>(256);
    CheckModesAgainstNettle<TQC_twofish>(128);
    CheckModesAgainstNettle<TQC_twofish>(192);
    CheckModesAgainstNettle<TQC_twofish>(256);
}

TEST(QelCipherFramework, EveryModeRoundTripsAnyLengthInPlace)
{
    const auto key = Bytes(24, 6), iv = Bytes(16, 7);
    std::vector<std::unique_ptr<TQC_blockcipher>> ciphers;
    ciphers.push_back(std::make_unique<TQC_3des>());
    ciphers.push_back(std::make_unique<TQC_rijndael>());
    ciphers.push_back(std::make_unique<TQC_twofish>());
    for (auto& c : ciphers) {
        // OFB has no nettle counterpart here and is only round-tripped. The lengths straddle the
        // 8- and 16-byte block boundaries, and source and destination are the same buffer.
        for (TQC_ciphermode mode : {cmCBC, cmCFB8bit, cmCFBblock, cmOFB, cmCTR}) {
            for (size_t n : {0, 1, 7, 8, 15, 16, 17, 20, 33, 100}) {
                const auto plain = Bytes(n, unsigned(n));
                auto data = plain;
                c->CipherMode = mode;
                c->Init(key.data(), 192, iv.data());
                c->Encrypt(data.data(), data.data(), n);
                // A zero-length output always equals the input, and very short outputs can match
                // by chance, so the change is checked only from 8 bytes.
                if (n >= 8) {
                    EXPECT_NE(data, plain);
                }
                // Reset returns the chaining state to the IV, so decryption starts where
                // encryption did.
                c->Reset();
                c->Decrypt(data.data(), data.data(), n);
                EXPECT_EQ(data, plain) << c->GetAlgorithm() << " mode " << mode << " n " << n;
            }
        }
    }
}

TEST(QelCipherFramework, CbcTailAndChainingState)
{
    TQC_3des des;
    // 20 bytes are two full 8-byte blocks followed by a 4-byte tail.
    const auto key = Bytes(24, 8), iv = Bytes(8, 9), plain = Bytes(20, 10);
    des.Init(key.data(), 192, iv.data());
    std::vector<uint8_t> out(20);
    des.EncryptCBC(plain.data(), out.data(), 20);
    // Tail: the 4 bytes XORed with E(second cipher block).
    uint8_t k[8];
    // k = E(second ciphertext block, bytes 8..15), which is the keystream XORed into the tail.
    des.EncryptECB(out.data() + 8, k);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[16 + i], plain[16 + i] ^ k[i]);
    // GetIV gives the chaining value, here E(second cipher block).
    uint8_t cv[8];
    des.GetIV(cv);
    EXPECT_EQ(0, std::memcmp(cv, k, 8));

    // Fewer bytes than a block: In xor E(IV).
    des.Reset();
    // With no full block, the 5 bytes are XORed with E(IV) directly.
    std::vector<uint8_t> shortOut(5);
    des.EncryptCBC(plain.data(), shortOut.data(), 5);
    uint8_t eiv[8];
    des.EncryptECB(iv.data(), eiv);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(shortOut[i], plain[i] ^ eiv[i]);

    // A second call continues the chain; after Reset it starts from the IV again.
    des.Reset();
    std::vector<uint8_t> a(16), b(16), whole(32);
    des.EncryptCBC(plain.data(), a.data(), 16);
    des.EncryptCBC(plain.data(), b.data(), 16);
    // The second call chains from the state left by the first, so identical input gives different
    // output.
    EXPECT_NE(a, b);
    des.Reset();
    std::vector<uint8_t> again(16);
    des.EncryptCBC(plain.data(), again.data(), 16);
    EXPECT_EQ(a, again);
    uint8_t newIV[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // SetIV replaces the chaining value, and GetIV reads it back unchanged.
    des.SetIV(newIV);
    des.GetIV(cv);
    EXPECT_EQ(0, std::memcmp(cv, newIV, 8));
}

TEST(QelCipherFramework, CounterCarriesIntoEarlierBytes)
{
    TQC_rijndael aes;
    const auto key = Bytes(16, 11);
    uint8_t iv[16] = {};
    // Bytes 13..15 are 41 FF FF. One block adds 1, so 0x41FFFF becomes 0x420000 and the carry
    // crosses two bytes.
    iv[13] = 0x41;
    iv[14] = 0xFF;
    iv[15] = 0xFF;
    aes.Init(key.data(), 128, iv);
    aes.CipherMode = cmCTR;
    uint8_t data[16] = {};
    aes.Encrypt(data, data, 16);
    uint8_t cv[16];
    aes.GetIV(cv);
    EXPECT_EQ(cv[13], 0x42);
    EXPECT_EQ(cv[14], 0x00);
    EXPECT_EQ(cv[15], 0x00);
}

TEST(QelCipherFramework, StringsUseCfb8AndBase64)
{
    TQC_twofish tf;
    const auto key = Bytes(32, 12);
    tf.Init(key.data(), 256, nullptr);
    tf.CipherMode = cmCTR; // ignored by the string operations
    // 11 bytes of CFB8 output Base64-encode to ceil(11 / 3) * 4 = 16 characters.
    const std::string c = tf.EncryptString("hello world");
    EXPECT_EQ(c.size(), 16u);
    // Reset is needed so decryption restarts from the same chaining value as the encryption.
    tf.Reset();
    EXPECT_EQ(tf.DecryptString(c), "hello world");
}

TEST(QelCipherFramework, Base64Codec)
{
    auto enc = [](std::string s) { return EncodeBase64Text(std::vector<uint8_t>(s.begin(), s.end())); };
    auto dec = [](std::string_view s) {
        const auto v = DecodeBase64Text(s);
        return std::string(v.begin(), v.end());
    };
    // Decoding yields only complete 4-character groups: "YWJ" gives nothing and "YWJjZA" drops the
    // trailing "ZA". Characters outside the alphabet still produce bytes.
    EXPECT_EQ(enc("abc"), "YWJj");
    EXPECT_EQ(enc("ab"), "YWI=");
    EXPECT_EQ(enc("a"), "YQ==");
    EXPECT_EQ(enc(""), "");
    EXPECT_EQ(dec("YWI="), "ab");
    EXPECT_EQ(dec("YWJ"), "");
    EXPECT_EQ(dec("YWJjZA"), "abc");
    EXPECT_EQ(dec("YQ==YWJj"), "aabc"); // decoding goes on after a padded group
    EXPECT_EQ(dec("!!!!").size(), 3u);  // outside the alphabet: no failure
}

} // namespace
