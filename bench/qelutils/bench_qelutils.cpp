// Calls per second of the six cipher exports (16-byte and 1-KiB texts) and the
// two ID-codec exports of QELUtils.so, each beside the same work done directly
// with nettle and zlib: key set-up, CBC with the tail rule and Base64 for the
// ciphers; deflate at the default level and Base64 for the ID codec.
// The library is taken from $QELUTILS_SO or the build's output folder.
#include "utility_lib/QELUtils.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <nettle/aes.h>
#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/des.h>
#include <nettle/twofish.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

using CipherFn = int32_t (*)(const char*, const char*, const char*, char*, int32_t);
using IdFn = int32_t (*)(const char*, char*);

struct Library {
    Library()
    {
        const char* env = std::getenv("QELUTILS_SO");
        handle = dlopen(env && *env ? env : QELUTILS_SO, RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            std::fprintf(stderr, "dlopen: %s\n", dlerror());
            std::exit(2);
        }
    }
    template <typename F>
    F Get(const char* name) const
    {
        void* p = dlsym(handle, name);
        if (!p) {
            std::fprintf(stderr, "missing export %s\n", name);
            std::exit(2);
        }
        return reinterpret_cast<F>(p);
    }
    void* handle;
};

const Library& Lib()
{
    static Library lib;
    return lib;
}

std::string Text(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>('A' + (i * 7 + i / 26) % 58);
    return s;
}

// The built-in key and IV texts: 32 characters, so 4 key bytes.
const char* const kKeys[3] = {"b71e03d5c4f8a2e6d09c3b7a51e4d2qm", "a82f14e6d5a9b3f7e10d4c8b62f5e3qn",
                              "93a025f7e6b0c4a8f21e5d9c73a6f4qp"};
const char* const kIVs[3] = {"4d0c8e2b7a3f1d5e", "5e1d9f3c8b4a2e6f", "6f2e0a4d9c5b3f7a"};
const char* const kCipherNames[3][2] = {{"QEL_Get3DESCipherData", "QEL_Get3DESPlainData"},
                                        {"QEL_GetRijndaelCipherData", "QEL_GetRijndaelPlainData"},
                                        {"QEL_GetTwofishCipherData", "QEL_GetTwofishPlainData"}};

void BM_CipherExport(benchmark::State& state)
{
    const int algo = int(state.range(0)), decrypt = int(state.range(1));
    const size_t size = size_t(state.range(2));
    const std::string plain = Text(size);
    std::vector<char> out(size * 2 + 64);
    std::string input = plain;
    if (decrypt) {
        Lib().Get<CipherFn>(kCipherNames[algo][0])("", "", plain.c_str(), out.data(), int32_t(out.size() - 1));
        input = out.data();
    }
    const CipherFn fn = Lib().Get<CipherFn>(kCipherNames[algo][decrypt]);
    for (auto _ : state) {
        const int32_t n = fn("", "", input.c_str(), out.data(), int32_t(out.size() - 1));
        benchmark::DoNotOptimize(n);
    }
    state.SetLabel(kCipherNames[algo][decrypt]);
    state.SetItemsProcessed(state.iterations());
}

// The same work with nettle alone.
template <typename Ctx>
void CbcTail(const Ctx& ctx, nettle_cipher_func* enc, nettle_cipher_func* dec, size_t block, const uint8_t* iv,
             uint8_t* data, size_t n, bool decrypt)
{
    std::vector<uint8_t> cv(iv, iv + block);
    const size_t full = n / block * block;
    if (full) {
        if (decrypt) {
            std::vector<uint8_t> last(data + full - block, data + full);
            cbc_decrypt(&ctx, dec, block, cv.data(), full, data, data);
            cv = last;
        } else {
            cbc_encrypt(&ctx, enc, block, cv.data(), full, data, data);
        }
    }
    if (full < n) {
        uint8_t k[16];
        enc(&ctx, block, k, cv.data());
        for (size_t i = full; i < n; ++i)
            data[i] ^= k[i - full];
    }
}

void NettleCipher(int algo, bool decrypt, uint8_t* data, size_t n)
{
    uint8_t key[32] = {};
    std::memcpy(key, kKeys[algo], 4);
    const auto* iv = reinterpret_cast<const uint8_t*>(kIVs[algo]);
    if (algo == 0) {
        uint8_t k3[24];
        std::memcpy(k3, key, 8);
        std::memset(k3 + 8, 0, 8);
        std::memcpy(k3 + 16, key, 8);
        des3_ctx ctx;
        des3_set_key(&ctx, k3);
        CbcTail(ctx, reinterpret_cast<nettle_cipher_func*>(des3_encrypt),
                reinterpret_cast<nettle_cipher_func*>(des3_decrypt), 8, iv, data, n, decrypt);
    } else if (algo == 1) {
        aes128_ctx enc, dec;
        aes128_set_encrypt_key(&enc, key);
        if (decrypt) {
            aes128_invert_key(&dec, &enc);
            // cbc_decrypt needs the decryption key; the tail needs the encryption key.
            const size_t full = n / 16 * 16;
            std::vector<uint8_t> cv(iv, iv + 16);
            if (full) {
                std::vector<uint8_t> last(data + full - 16, data + full);
                cbc_decrypt(&dec, reinterpret_cast<nettle_cipher_func*>(aes128_decrypt), 16, cv.data(), full, data,
                            data);
                cv = last;
            }
            if (full < n) {
                uint8_t k[16];
                aes128_encrypt(&enc, 16, k, cv.data());
                for (size_t i = full; i < n; ++i)
                    data[i] ^= k[i - full];
            }
        } else {
            CbcTail(enc, reinterpret_cast<nettle_cipher_func*>(aes128_encrypt), nullptr, 16, iv, data, n, false);
        }
    } else {
        twofish_ctx ctx;
        twofish_set_key(&ctx, 16, key);
        CbcTail(ctx, reinterpret_cast<nettle_cipher_func*>(twofish_encrypt),
                reinterpret_cast<nettle_cipher_func*>(twofish_decrypt), 16, iv, data, n, decrypt);
    }
}

void BM_CipherNettle(benchmark::State& state)
{
    const int algo = int(state.range(0)), decrypt = int(state.range(1));
    const size_t size = size_t(state.range(2));
    const std::string plain = Text(size);
    std::vector<uint8_t> data(plain.begin(), plain.end());
    std::string code(BASE64_ENCODE_RAW_LENGTH(size), '\0');
    NettleCipher(algo, false, data.data(), size);
    base64_encode_raw(code.data(), size, data.data());
    std::vector<uint8_t> buf(size + 8);
    for (auto _ : state) {
        if (decrypt) {
            base64_decode_ctx ctx;
            base64_decode_init(&ctx);
            size_t n = buf.size();
            base64_decode_update(&ctx, &n, buf.data(), code.size(), code.data());
            NettleCipher(algo, true, buf.data(), n);
            benchmark::DoNotOptimize(buf.data());
        } else {
            std::memcpy(buf.data(), plain.data(), size);
            NettleCipher(algo, false, buf.data(), size);
            std::string out(BASE64_ENCODE_RAW_LENGTH(size), '\0');
            base64_encode_raw(out.data(), size, buf.data());
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetLabel(std::string("nettle ") + kCipherNames[algo][decrypt]);
    state.SetItemsProcessed(state.iterations());
}

void BM_IdExport(benchmark::State& state)
{
    const bool decode = state.range(0) != 0;
    const std::string src = Text(size_t(state.range(1)));
    std::vector<char> out(src.size() * 2 + 64), code(src.size() * 2 + 64);
    Lib().Get<IdFn>("GetEncodeID_VBA")(src.c_str(), code.data());
    const IdFn fn = Lib().Get<IdFn>(decode ? "GetDecodeID_VBA" : "GetEncodeID_VBA");
    const char* input = decode ? code.data() : src.c_str();
    for (auto _ : state)
        benchmark::DoNotOptimize(fn(input, out.data()));
    state.SetLabel(decode ? "GetDecodeID_VBA" : "GetEncodeID_VBA");
    state.SetItemsProcessed(state.iterations());
}

void BM_IdZlib(benchmark::State& state)
{
    const bool decode = state.range(0) != 0;
    const std::string src = Text(size_t(state.range(1)));
    std::vector<uint8_t> packed(compressBound(src.size()));
    uLongf packedLen = packed.size();
    compress2(packed.data(), &packedLen, reinterpret_cast<const Bytef*>(src.data()), src.size(),
              Z_DEFAULT_COMPRESSION);
    std::string code(BASE64_ENCODE_RAW_LENGTH(packedLen), '\0');
    base64_encode_raw(code.data(), packedLen, packed.data());
    std::vector<uint8_t> buf(src.size() + packed.size() + 64);
    for (auto _ : state) {
        if (decode) {
            base64_decode_ctx ctx;
            base64_decode_init(&ctx);
            size_t n = buf.size();
            base64_decode_update(&ctx, &n, buf.data(), code.size(), code.data());
            std::vector<uint8_t> plain(src.size());
            uLongf plainLen = plain.size();
            uncompress(plain.data(), &plainLen, buf.data(), n);
            benchmark::DoNotOptimize(plain.data());
        } else {
            uLongf n = buf.size();
            compress2(buf.data(), &n, reinterpret_cast<const Bytef*>(src.data()), src.size(), Z_DEFAULT_COMPRESSION);
            std::string out(BASE64_ENCODE_RAW_LENGTH(n), '\0');
            base64_encode_raw(out.data(), n, buf.data());
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetLabel(decode ? "zlib decode" : "zlib encode");
    state.SetItemsProcessed(state.iterations());
}

void CipherArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"algo", "decrypt", "bytes"});
    for (int algo = 0; algo < 3; ++algo)
        for (int decrypt = 0; decrypt < 2; ++decrypt)
            for (int bytes : {16, 1024})
                b->Args({algo, decrypt, bytes});
}

void IdArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"decode", "bytes"});
    for (int decode = 0; decode < 2; ++decode)
        for (int bytes : {16, 1024})
            b->Args({decode, bytes});
}

} // namespace

BENCHMARK(BM_CipherExport)->Apply(CipherArgs);
BENCHMARK(BM_CipherNettle)->Apply(CipherArgs);
BENCHMARK(BM_IdExport)->Apply(IdArgs);
BENCHMARK(BM_IdZlib)->Apply(IdArgs);

BENCHMARK_MAIN();
