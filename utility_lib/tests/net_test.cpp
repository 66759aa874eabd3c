// Address exports through the dlopened library, on this machine's real network
// set-up (the rules themselves are tested with a replaced provider in
// internal_net_test.cpp).
#include "utility_lib/tests/QelLibrary.h"

#include <gtest/gtest.h>
#include <unistd.h>

namespace {

class QelNet : public ::testing::Test {
protected:
    QelLibrary lib;
};

TEST_F(QelNet, CheckIP4Addr)
{
    // Parts above 255, too few or too many parts, empty parts, negative parts and stray dots are
    // rejected. "localhost" in any case with surrounding spaces is accepted, as is a part with a
    // leading '$'.
    const std::pair<const char*, int> cases[] = {
        {"192.168.0.1", 1}, {"256.1.1.1", 0}, {"1.2.3", 0},      {"1.2.3.4.5", 0}, {" LocalHost ", 1},
        {".1.2.3", 0},      {"127.0.0.1", 1}, {"0.0.0.0", 1},    {"1.2.3.-1", 0},  {"a.b.c.d", 0},
        {"", 0},            {"localhost.", 0}, {".localhost", 0}, {"1..2.3", 0},   {"$FF.0.0.1", 1},
    };
    for (const auto& [s, expected] : cases)
        EXPECT_EQ(lib->QEL_CheckIP4Addr(s), expected) << s;
    EXPECT_EQ(lib->QEL_CheckIP4Addr(nullptr), 0);
}

TEST_F(QelNet, MacOfAnAddressNoInterfaceHoldsIsAllZero)
{
    // An address no interface holds, loopback, the empty text and a leading space all give the
    // all-zero MAC and a return of 17.
    for (const char* ip : {"203.0.113.77", "127.0.0.1", "", " 127.0.0.1"}) {
        GuardedBuffer b(17);
        EXPECT_EQ(lib->QEL_GetMACByIP(b.ref(), ip, 17), 17) << ip;
        EXPECT_EQ(b.text(), "00-00-00-00-00-00");
        EXPECT_TRUE(b.guardsIntact());
    }
    GuardedBuffer small(5);
    // A 5-byte buffer receives "00-00" and a terminator, yet the full length of 17 is still
    // returned.
    EXPECT_EQ(lib->QEL_GetMACByIP(small.ref(), "203.0.113.77", 5), 17);
    EXPECT_EQ(small.raw(), std::string("00-00") + std::string(1, '\0'));
    // A null buffer returns -1.
    EXPECT_EQ(lib->QEL_GetMACByIP(nullptr, "1.2.3.4", 5), -1);
    EXPECT_TRUE(small.guardsIntact());
}

TEST_F(QelNet, LocalAddressIsADottedAddress)
{
    GuardedBuffer b(15);
    const int32_t n = lib->QEL_GetLocalIP4(b.data(), 15);
    EXPECT_GT(n, 6);
    EXPECT_EQ(int32_t(b.text().size()), n);
    EXPECT_EQ(lib->QEL_CheckIP4Addr(b.text().c_str()), 1) << b.text();
    EXPECT_TRUE(b.guardsIntact());

    GuardedBuffer none(0);
    // A capacity of zero or less, or a null buffer, returns 0 and leaves the buffer untouched.
    EXPECT_EQ(lib->QEL_GetLocalIP4(none.data(), 0), 0);
    EXPECT_EQ(none.raw(), "x"); // nothing written, not even the zero byte
    EXPECT_EQ(lib->QEL_GetLocalIP4(none.data(), -3), 0);
    EXPECT_EQ(lib->QEL_GetLocalIP4(nullptr, 10), 0);
    EXPECT_EQ(none.raw(), "x");
}

TEST_F(QelNet, HostNameAndAddressCodedLengths)
{
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    const std::string name = host;

    GuardedBuffer ip(15), hostBuf(255);
    const int32_t r = lib->QEL_GetIP4_Hostname(ip.data(), hostBuf.data(), 15, 255);
    EXPECT_EQ(hostBuf.text(), name);
    EXPECT_EQ(r % 1000, int32_t(name.size()));
    EXPECT_EQ(r / 1000, int32_t(ip.text().size()));
    if (!ip.text().empty()) {
        EXPECT_EQ(lib->QEL_CheckIP4Addr(ip.text().c_str()), 1);
    }

    if (r / 1000 >= 3) {
        GuardedBuffer ip3(3), host0(0);
        // With capacities 3 and 0, the address is cut to 3 characters plus a terminator, the host
        // buffer stays untouched and the result is 3000.
        EXPECT_EQ(lib->QEL_GetIP4_Hostname(ip3.data(), host0.data(), 3, 0), 3000);
        EXPECT_EQ(ip3.raw(), ip.text().substr(0, 3) + std::string(1, '\0'));
        EXPECT_EQ(host0.raw(), "x");
        EXPECT_TRUE(ip3.guardsIntact());
        EXPECT_TRUE(host0.guardsIntact());
    }
    // Null buffers for both give 0.
    EXPECT_EQ(lib->QEL_GetIP4_Hostname(nullptr, nullptr, 15, 255), 0);
    EXPECT_TRUE(ip.guardsIntact());
    EXPECT_TRUE(hostBuf.guardsIntact());
}

TEST_F(QelNet, MyIPPicksALocalAddressAndReportsItsFullLength)
{
    GuardedBuffer full(15);
    const int32_t n = lib->QEL_GetMyIP(full.ref(), "192.168.0.99", 15);
    EXPECT_EQ(n, int32_t(full.text().size()));
    EXPECT_EQ(lib->QEL_CheckIP4Addr(full.text().c_str()), 1) << full.text();

    GuardedBuffer five(5);
    // The full length is returned even when the text is cut to the capacity.
    EXPECT_EQ(lib->QEL_GetMyIP(five.ref(), "192.168.0.99", 5), n);
    EXPECT_EQ(five.raw(), full.text().substr(0, 5) + std::string(1, '\0'));
    // A null hint with capacity -1 returns the same as an empty hint, and a null buffer returns
    // -1.
    EXPECT_EQ(lib->QEL_GetMyIP(five.ref(), nullptr, -1), lib->QEL_GetMyIP(full.ref(), "", 15));
    EXPECT_EQ(lib->QEL_GetMyIP(nullptr, "", 15), -1);
    EXPECT_TRUE(full.guardsIntact());
    EXPECT_TRUE(five.guardsIntact());
}

} // namespace
