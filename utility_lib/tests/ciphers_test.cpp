// Text-cipher exports through the dlopened library, checked against nettle used
// directly.
#include "utility_lib/tests/NettleReference.h"
#include "utility_lib/tests/QelLibrary.h"

#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace {

using CipherFn = int32_t (*)(const char*, const char*, const char*, char*, int32_t);

// These are the built-in key and IV texts for each algorithm. TrimmingAndEmptyTexts expects an
// empty key and IV to select them.
const std::string kKey3DES = "b71e03d5c4f8a2e6d09c3b7a51e4d2qm", kIV3DES = "4d0c8e2b7a3f1d5e";
const std::string kKeyAES = "a82f14e6d5a9b3f7e10d4c8b62f5e3qn", kIVAES = "5e1d9f3c8b4a2e6f";
const std::string kKeyTF = "93a025f7e6b0c4a8f21e5d9c73a6f4qp", kIVTF = "6f2e0a4d9c5b3f7a";

class QelCiphers : public ::testing::Test {
protected:
    // Each Algo pairs an encryptor with its decryptor and the built-in texts it uses.
    struct Algo { const char* name; CipherFn enc, dec; std::string builtInKey, builtInIV; };
    std::vector<Algo> Algos() const
    {
        return {{"3DES", lib->QEL_Get3DESCipherData, lib->QEL_Get3DESPlainData, kKey3DES, kIV3DES},
                {"Rijndael", lib->QEL_GetRijndaelCipherData, lib->QEL_GetRijndaelPlainData, kKeyAES, kIVAES},
                {"Twofish", lib->QEL_GetTwofishCipherData, lib->QEL_GetTwofishPlainData, kKeyTF, kIVTF}};
    }
    // Call uses a guarded buffer of maxLen + 1 bytes (8192 by default), returns the text up to its
    // first zero byte, and stores the raw return value in n when n is given.
    static std::string Call(CipherFn f, const std::string& key, const std::string& iv, const std::string& data,
                            int32_t* n = nullptr, int32_t maxLen = 8192)
    {
        GuardedBuffer b(maxLen);
        const int32_t r = f(key.c_str(), iv.c_str(), data.c_str(), b.data(), maxLen);
        if (n)
            *n = r;
        EXPECT_TRUE(b.guardsIntact());
        return b.text();
    }
    QelLibrary lib;
};

TEST_F(QelCiphers, RoundTripsWithBuiltInAndOwnKeys)
{
    // A fixed seed keeps the long text the same on every run. Its characters run from '!' to 'z',
    // so it contains no whitespace for trimming to remove.
    std::mt19937 rng(7);
    std::string longText;
    for (int i = 0; i < 1000; ++i)
        longText += static_cast<char>('!' + rng() % 90);
    const std::vector<std::string> texts = {"a", "hello", "0123456789", "0123456789abcdef", "0123456789abcdefghij",
                                            K("한글 텍스트 암호화"), longText};
    for (const Algo& a : Algos()) {
        // The keys are empty (the built-in text), 16 characters and 32 characters.
        for (const std::string& key : {std::string(), std::string("my secret key 16"), std::string(32, 'k')}) {
            for (const std::string& t : texts) {
                SCOPED_TRACE(std::string(a.name) + " key=" + key + " len=" + std::to_string(t.size()));
                int32_t n = 0, m = 0;
                const std::string c = Call(a.enc, key, "", t, &n);
                EXPECT_EQ(n, int32_t(c.size()));
                // Base64 of a result the same length as the input: for example, 10 plain bytes
                // give (10 + 2) / 3 * 4 = 16 characters.
                EXPECT_EQ(c.size(), (t.size() + 2) / 3 * 4); // as many cipher bytes as plain bytes
                EXPECT_EQ(Call(a.dec, key, "", c, &m), t);
                EXPECT_EQ(m, int32_t(t.size()));
            }
        }
    }
}

TEST_F(QelCiphers, MatchNettleWithTheKeyRules)
{
    const std::string plain20 = "0123456789abcdefghij", plain32 = "0123456789abcdef0123456789ABCDEF";
    // Built-in texts: 32 characters are 32 bits, so only 4 key bytes count.
    const std::vector<uint8_t> k4 = ref::KeyBlock(kKey3DES, 4, 8), zero(8, 0);
    // Triple DES is given k4 as its first and third key and zeros as its second.
    EXPECT_EQ(Call(lib->QEL_Get3DESCipherData, "", "", plain20),
              ref::Base64(ref::TripleDes(k4.data(), zero.data(), k4.data(), kIV3DES, plain20)));
    EXPECT_EQ(Call(lib->QEL_GetRijndaelCipherData, "", "", plain32),
              ref::Base64(ref::Aes(ref::KeyBlock(kKeyAES, 4, 16), kIVAES, plain32)));
    EXPECT_EQ(Call(lib->QEL_GetTwofishCipherData, "", "", plain20),
              ref::Base64(ref::Twofish(ref::KeyBlock(kKeyTF, 4, 16), kIVTF, plain20)));

    // 132 characters: Triple DES K3 = bytes 16-23 (zero); Rijndael 128 bits; Twofish 192 bits.
    const std::string key132(132, 'Q'), iv = "IVIVIVIVIVIVIVIV";
    const std::vector<uint8_t> q = ref::KeyBlock(key132, 8, 8);
    // For the 132-character key, q is the first and second key and zeros are the third.
    EXPECT_EQ(Call(lib->QEL_Get3DESCipherData, key132, iv, plain20),
              ref::Base64(ref::TripleDes(q.data(), q.data(), zero.data(), iv, plain20)));
    EXPECT_EQ(Call(lib->QEL_GetRijndaelCipherData, key132, iv, plain20),
              ref::Base64(ref::Aes(ref::KeyBlock(key132, 16, 16), iv, plain20)));
    EXPECT_EQ(Call(lib->QEL_GetTwofishCipherData, key132, iv, plain20),
              ref::Base64(ref::Twofish(ref::KeyBlock(key132, 16, 24), iv, plain20)));

    // 196 characters: refused by Triple DES; Rijndael 192 bits; Twofish 256 bits.
    const std::string key196(196, 'Z');
    int32_t n = 0;
    // A refused key gives an empty text and -1.
    EXPECT_EQ(Call(lib->QEL_Get3DESCipherData, key196, iv, plain20, &n), "");
    EXPECT_EQ(n, -1);
    EXPECT_EQ(Call(lib->QEL_GetRijndaelCipherData, key196, iv, plain20),
              ref::Base64(ref::Aes(ref::KeyBlock(key196, 24, 24), iv, plain20)));
    EXPECT_EQ(Call(lib->QEL_GetTwofishCipherData, key196, iv, plain20),
              ref::Base64(ref::Twofish(ref::KeyBlock(key196, 24, 32), iv, plain20)));

    // 256 characters: Rijndael and Twofish take 32 key bytes.
    std::string key256;
    // key256 repeats the letters A to Z.
    for (int i = 0; i < 256; ++i)
        key256 += static_cast<char>('A' + i % 26);
    EXPECT_EQ(Call(lib->QEL_GetRijndaelCipherData, key256, iv, plain32),
              ref::Base64(ref::Aes(ref::KeyBlock(key256, 32, 32), iv, plain32)));
    EXPECT_EQ(Call(lib->QEL_GetTwofishCipherData, key256, iv, plain32),
              ref::Base64(ref::Twofish(ref::KeyBlock(key256, 32, 32), iv, plain32)));
}

TEST_F(QelCiphers, RefusedKeysAndIVsGiveMinusOneAndAnEmptyText)
{
    for (const Algo& a : Algos()) {
        SCOPED_TRACE(a.name);
        // "abcdef", "abc" and a 260-character key are refused in both directions by every
        // algorithm.
        for (const std::string& key : {std::string("abcdef"), std::string("abc"), std::string(260, 'k')}) {
            for (CipherFn f : {a.enc, a.dec}) {
                int32_t n = 0;
                EXPECT_EQ(Call(f, key, "", "text", &n), "");
                EXPECT_EQ(n, -1);
            }
        }
        int32_t n = 0;
        // A 7-character IV is refused.
        EXPECT_EQ(Call(a.enc, "", "1234567", "text", &n), "");
        EXPECT_EQ(n, -1);
        // A 4-character key is accepted and gives an all-zero key block.
        EXPECT_EQ(Call(a.enc, "abcd", "", "some text"), Call(a.enc, "wxyz", "", "some text"));
        // At 8 characters the key's bytes count, so different keys give different cipher texts.
        EXPECT_NE(Call(a.enc, "abcdefgh", "", "some text"), Call(a.enc, "wxyzwxyz", "", "some text"));
        // A null destination and a negative MaxLen both give -1, and the one-byte buffer is left
        // as it was.
        EXPECT_EQ(a.enc("abcd", "", "x", nullptr, 10), -1);
        char one[1] = {'x'};
        EXPECT_EQ(a.enc("abcd", "", "x", one, -1), -1);
        EXPECT_EQ(one[0], 'x');
    }
    // An IV of 8 bytes is a whole Triple DES block but half a 128-bit one.
    EXPECT_NE(Call(lib->QEL_Get3DESCipherData, "", "12345678", "text"), "");
    EXPECT_EQ(Call(lib->QEL_GetRijndaelCipherData, "", "12345678", "text"), "");
}

TEST_F(QelCiphers, TrimmingAndEmptyTexts)
{
    for (const Algo& a : Algos()) {
        SCOPED_TRACE(a.name);
        int32_t n = -5;
        for (const char* empty : {"", "   ", "\t\r\n"}) {
            EXPECT_EQ(Call(a.enc, "", "", empty, &n), "");
            EXPECT_EQ(n, 0);
            EXPECT_EQ(Call(a.dec, "", "", empty, &n), "");
            EXPECT_EQ(n, 0);
        }
        // With all texts null the result is 0. The 4-byte buffer with MaxLen 3 gets at most a
        // terminator.
        EXPECT_EQ(a.enc(nullptr, nullptr, nullptr, std::string(4, 'x').data(), 3), 0);
        // Key and IV are trimmed before their length is taken; data is trimmed too.
        EXPECT_EQ(Call(a.enc, "  abcdefgh\t", " 0123456789abcdef ", "  data \r\n"),
                  Call(a.enc, "abcdefgh", "0123456789abcdef", "data"));
        // The trailing control bytes are trimmed along with the spaces, so the decryption gives
        // back only "padded text".
        const std::string c = Call(a.enc, "", "", "  padded text \x01\x02");
        EXPECT_EQ(Call(a.dec, "", "", c), "padded text");
        // Empty key and IV are the built-in texts.
        EXPECT_EQ(c, Call(a.enc, a.builtInKey, a.builtInIV, "padded text"));
    }
    // 10 bytes are three whole 3-byte groups plus one byte, so Base64 gives 16 characters ending
    // in "==".
    const std::string ten = Call(lib->QEL_GetRijndaelCipherData, "", "", "0123456789");
    EXPECT_EQ(ten.size(), 16u);
    EXPECT_EQ(ten.substr(14), "==");
}

TEST_F(QelCiphers, ShortBuffersAndZeroBytes)
{
    int32_t full = 0;
    const std::string c = Call(lib->QEL_GetTwofishCipherData, "", "", "a text of some length", &full);
    GuardedBuffer b(10);
    // A 10-byte MaxLen still returns the full length, as full was measured with 8192.
    EXPECT_EQ(lib->QEL_GetTwofishCipherData("", "", "a text of some length", b.data(), 10), full);
    EXPECT_EQ(b.raw(), c.substr(0, 10) + std::string(1, '\0'));
    EXPECT_TRUE(b.guardsIntact());

    // Plain text "ab\0cd" (a tail only: P xor E(IV)): copied up to the zero
    // byte, counted whole.
    const std::string plain("ab\0cd", 5);
    // The reference cipher text is built directly with nettle, because the decryptor must produce
    // a zero byte inside the plain text.
    const std::string cipher = ref::Base64(ref::Aes(ref::KeyBlock(kKeyAES, 4, 16), kIVAES, plain));
    int32_t n = 0;
    EXPECT_EQ(Call(lib->QEL_GetRijndaelPlainData, "", "", cipher, &n), "ab");
    EXPECT_EQ(n, 5);
}

TEST_F(QelCiphers, WrongKeysAndNonBase64InputDecryptToSomethingDefined)
{
    for (const Algo& a : Algos()) {
        const std::string c = Call(a.enc, "right key 12", "", "secret");
        ASSERT_FALSE(c.empty());
        int32_t n = -2;
        // A wrong key gives some other text with a non-negative length, not -1.
        EXPECT_NE(Call(a.dec, "wrongkey", "", c, &n), "secret");
        EXPECT_GE(n, 0);
        // Non-Base64 inputs and bytes outside ASCII must still give a non-negative length.
        for (const char* junk : {"!!!!@@@@", "%", "abc", "====", "A===B===", "\xB0\xA1\xB0\xA1"}) {
            Call(a.dec, "", "", junk, &n);
            EXPECT_GE(n, 0) << junk;
        }
    }
}

TEST_F(QelCiphers, ConcurrentCallsGiveTheSameResults)
{
    // expected is computed once before any thread starts. Each of the 8 threads makes 50 calls,
    // compares every result with it, and writes only its own slot in ok.
    const std::string expected = Call(lib->QEL_GetTwofishCipherData, "", "", "same text for every thread");
    std::vector<std::thread> threads;
    std::vector<int> ok(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            int good = 0;
            for (int i = 0; i < 50; ++i) {
                // MaxLen 127 keeps the result and its terminator inside the 128-byte array.
                char buf[128];
                lib->QEL_GetTwofishCipherData("", "", "same text for every thread", buf, 127);
                good += expected == buf;
            }
            ok[t] = good;
        });
    for (auto& th : threads)
        th.join();
    for (int good : ok)
        EXPECT_EQ(good, 50);
}

} // namespace
