// ID text codec through the dlopened library, checked against zlib used directly.
#include "utility_lib/tests/NettleReference.h"
#include "utility_lib/tests/QelLibrary.h"

#include <gtest/gtest.h>
#include <random>
#include <zlib.h>

namespace {

// Fixture that reaches the dlopened library's exports through lib; the helpers below call the
// exports the same way each test does.
class QelIdCodec : public ::testing::Test {
protected:
    // Encode sizes the buffer at twice the input plus 64 bytes (a 3000-byte input gets 6064) and
    // fills it with 'x'. It returns the text up to the first zero byte the export wrote and stores
    // the export's return value in *n when n is given.
    std::string Encode(const std::string& src, int32_t* n = nullptr)
    {
        std::string buf(src.size() * 2 + 64, 'x');
        const int32_t r = lib->GetEncodeID_VBA(src.c_str(), buf.data());
        if (n)
            *n = r;
        return std::string(buf.c_str());
    }
    // The default capacity of 70000 leaves room for the 65536-byte expansion limit.
    // ExpansionIsBounded passes 65537 to show that exactly the limit plus a terminator fits.
    std::string Decode(const std::string& code, int32_t* n = nullptr, size_t capacity = 70000)
    {
        std::string buf(capacity, 'x');
        const int32_t r = lib->GetDecodeID_VBA(code.c_str(), buf.data());
        if (n)
            *n = r;
        return std::string(buf.c_str());
    }
    QelLibrary lib;
};

// Reference code: zlib at the default level, then Base64, then the first two characters dropped.
// The checks below expect the library's code to lack those two characters and never to start with
// "eJ".
std::string ZlibCode(const std::string& src)
{
    // compressBound is the worst-case size. compress2 shrinks size to the bytes actually written,
    // and resize trims to that.
    uLongf size = compressBound(src.size());
    std::vector<uint8_t> out(size);
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(src.data()), src.size(), Z_DEFAULT_COMPRESSION);
    out.resize(size);
    return ref::Base64(out).substr(2);
}

TEST_F(QelIdCodec, RoundTripsAndMatchesZlib)
{
    // The fixed seed makes the input reproducible. Each byte is 1..255 and never zero, because
    // Encode passes c_str() and a zero byte would end the input early.
    std::mt19937 rng(3);
    std::string random;
    for (int i = 0; i < 3000; ++i)
        random += static_cast<char>(1 + rng() % 255);
    const std::vector<std::string> texts = {"a", "ID-000123", K("홍길동 생산자 0001"), std::string(500, 'z'), random};
    for (const std::string& t : texts) {
        SCOPED_TRACE(t.size());
        int32_t n = 0, m = 0;
        const std::string code = Encode(t, &n);
        // The encode count is the length of the code text, and the decode count is the byte length
        // of the original.
        EXPECT_EQ(n, int32_t(code.size()));
        EXPECT_EQ(code, ZlibCode(t));
        EXPECT_NE(code.substr(0, 2), "eJ");
        EXPECT_EQ(code.find_first_of("\r\n"), std::string::npos);
        EXPECT_EQ(Decode(code, &m), t);
        EXPECT_EQ(m, int32_t(t.size()));
    }
    // 76 * 3 = 228 characters, so the random text's code is long enough that line breaks would
    // have to appear if the codec inserted them.
    EXPECT_GT(Encode(random).size(), 76u * 3); // would span several lines before the breaks go
}

TEST_F(QelIdCodec, EmptyAndDamagedCodes)
{
    // n starts at -9 so that a result of 0 proves the export wrote it.
    int32_t n = -9;
    EXPECT_EQ(Encode("", &n), "");
    EXPECT_EQ(n, 0);
    EXPECT_EQ(Decode("", &n), "");
    EXPECT_EQ(n, 0);
    // A null source gives 0, and a null destination gives -1.
    EXPECT_EQ(lib->GetEncodeID_VBA(nullptr, std::string(4, 'x').data()), 0);
    EXPECT_EQ(lib->GetDecodeID_VBA(nullptr, std::string(4, 'x').data()), 0);
    EXPECT_EQ(lib->GetEncodeID_VBA("abc", nullptr), -1);
    EXPECT_EQ(lib->GetDecodeID_VBA("abc", nullptr), -1);

    const std::string code = Encode("producer 000123 of shipper 456789");
    std::string spaced;
    // Inserts " \r\n" after every fifth character; decoding has to skip spaces and line breaks.
    for (size_t i = 0; i < code.size(); ++i)
        spaced += code.substr(i, 1) + (i % 5 == 4 ? " \r\n" : "");
    EXPECT_EQ(Decode(spaced), "producer 000123 of shipper 456789");

    // Positions are near the start, the middle and near the end. The replacement always differs
    // from the original character, and each damaged code must decode to nothing with a count of 0.
    for (size_t at : {size_t(3), code.size() / 2, code.size() - 3}) {
        std::string bad = code;
        bad[at] = bad[at] == 'A' ? 'B' : 'A';
        EXPECT_EQ(Decode(bad, &n), "") << at;
        EXPECT_EQ(n, 0);
    }
    // The junk inputs are characters outside the alphabet, a code cut in half, a valid-looking run
    // and non-ASCII text.
    const std::vector<std::string> junks = {"!!!!", "%%%", code.substr(0, code.size() / 2), "zzzzzzzzzzzz",
                                            K("가나다라")};
    for (const std::string& junk : junks) {
        EXPECT_EQ(Decode(junk, &n), "") << junk;
        EXPECT_EQ(n, 0);
    }
}

TEST_F(QelIdCodec, ExpansionIsBounded)
{
    // A short code of a long run: 65536 bytes decode, one more is refused.
    const std::string limit(65536, 'a'), over(65537, 'a');
    const std::string limitCode = Encode(limit), overCode = Encode(over);
    // A long run compresses to a short code, so a few characters could expand without bound; the
    // decoder caps output at 65536 bytes.
    EXPECT_LT(overCode.size(), 200u);
    int32_t n = 0;
    EXPECT_EQ(Decode(limitCode, &n, 65537).size(), 65536u);
    EXPECT_EQ(n, 65536);
    // Holding a single zero byte in raw() shows that the refused decode writes only the terminator
    // and stays inside the buffer.
    GuardedBuffer b(0);
    EXPECT_EQ(lib->GetDecodeID_VBA(overCode.c_str(), b.data()), 0);
    EXPECT_EQ(b.raw(), std::string(1, '\0'));
    EXPECT_TRUE(b.guardsIntact());
}

} // namespace
