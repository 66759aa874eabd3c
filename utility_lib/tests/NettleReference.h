// The text-cipher rule computed directly with nettle, as an independent
// reference: CBC over the full blocks, the tail XORed with the encryption of the
// last chaining value, Base64 without line breaks.
#pragma once
#include <cstdint>
#include <cstring>
#include <nettle/aes.h>
#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/des.h>
#include <nettle/twofish.h>
#include <string>
#include <vector>

namespace ref {

// Padded Base64 with no line breaks and no terminator in the string: 5 bytes give
// BASE64_ENCODE_RAW_LENGTH(5) = 8 characters.
inline std::string Base64(const std::vector<uint8_t>& bytes)
{
    std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    base64_encode_raw(out.data(), bytes.size(), bytes.data());
    return out;
}

template <typename Ctx>
std::vector<uint8_t> CbcWithTail(const Ctx& ctx, nettle_cipher_func* f, size_t block, std::string_view iv,
                                 std::string_view plain)
{
    // Only the first block bytes of iv are used, so iv must hold at least that many. The output
    // has the input's length, with no padding.
    std::vector<uint8_t> cv(iv.begin(), iv.begin() + block), out(plain.size());
    // The length is rounded down to whole blocks: 20 bytes with 16-byte blocks give full = 16 and
    // a 4-byte tail.
    const size_t full = plain.size() / block * block;
    if (full)
        cbc_encrypt(&ctx, f, block, cv.data(), full, out.data(), reinterpret_cast<const uint8_t*>(plain.data()));
    if (full < plain.size()) {
        std::vector<uint8_t> k(block);
        // cbc_encrypt leaves the last cipher block in cv, so the tail key is the encryption of
        // that block; with no full block, for example a 5-byte input, it is the encryption of the
        // IV.
        f(&ctx, block, k.data(), cv.data());
        for (size_t i = full; i < plain.size(); ++i)
            out[i] = static_cast<uint8_t>(plain[i]) ^ k[i - full];
    }
    return out;
}

// keyBlock: the key bytes the rule gives (missing bytes zero).
inline std::vector<uint8_t> TripleDes(const uint8_t k1[8], const uint8_t k2[8], const uint8_t k3[8],
                                      std::string_view iv, std::string_view plain)
{
    uint8_t key[24];
    // Key layout is k1, k2, k3 in that order, 24 bytes for des3_set_key.
    std::memcpy(key, k1, 8);
    std::memcpy(key + 8, k2, 8);
    std::memcpy(key + 16, k3, 8);
    des3_ctx ctx;
    des3_set_key(&ctx, key);
    return CbcWithTail(ctx, reinterpret_cast<nettle_cipher_func*>(des3_encrypt), 8, iv, plain);
}

inline std::vector<uint8_t> Aes(const std::vector<uint8_t>& key, std::string_view iv, std::string_view plain)
{
    // The key size picks the AES variant; any size other than 16 or 24 is taken as AES-256, which
    // reads 32 key bytes.
    if (key.size() == 16) {
        aes128_ctx ctx;
        aes128_set_encrypt_key(&ctx, key.data());
        return CbcWithTail(ctx, reinterpret_cast<nettle_cipher_func*>(aes128_encrypt), 16, iv, plain);
    }
    if (key.size() == 24) {
        aes192_ctx ctx;
        aes192_set_encrypt_key(&ctx, key.data());
        return CbcWithTail(ctx, reinterpret_cast<nettle_cipher_func*>(aes192_encrypt), 16, iv, plain);
    }
    aes256_ctx ctx;
    aes256_set_encrypt_key(&ctx, key.data());
    return CbcWithTail(ctx, reinterpret_cast<nettle_cipher_func*>(aes256_encrypt), 16, iv, plain);
}

inline std::vector<uint8_t> Twofish(const std::vector<uint8_t>& key, std::string_view iv, std::string_view plain)
{
    twofish_ctx ctx;
    twofish_set_key(&ctx, key.size(), key.data());
    return CbcWithTail(ctx, reinterpret_cast<nettle_cipher_func*>(twofish_encrypt), 16, iv, plain);
}

// The first n bytes of text, zero-filled to size.
inline std::vector<uint8_t> KeyBlock(std::string_view text, size_t n, size_t size)
{
    // Example: n = 3 and size = 8 give three text bytes then five zero bytes; an n larger than
    // size is cut to size.
    std::vector<uint8_t> k(size, 0);
    std::memcpy(k.data(), text.data(), std::min(n, size));
    return k;
}

} // namespace ref
