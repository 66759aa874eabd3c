// Address rules with a replaced network provider.
#include "utility_lib/IPHLPAPI.h"

#include <gtest/gtest.h>

using namespace qel;

namespace {

// Builds an address row with its four address bytes and the interface index it belongs to.
TMibIPAddrRow Addr(uint8_t a, uint8_t b, uint8_t c, uint8_t d, uint32_t index = 0)
{
    TMibIPAddrRow r;
    r.dwAddr[0] = a, r.dwAddr[1] = b, r.dwAddr[2] = c, r.dwAddr[3] = d;
    r.dwIndex = index;
    return r;
}

class FakeNet : public TNetProvider {
public:
    bool ReadIfTable(TMIBIfArray& rows) override
    {
        if (!tablesReadable)
            return false;
        rows = ifRows;
        return true;
    }
    bool ReadIpAddrTable(TMibIPAddrArray& rows) override
    {
        if (!tablesReadable)
            return false;
        rows = addrRows;
        return true;
    }
    std::string HostName() override { return hostName; }
    bool ResolveIPv4(const std::string& name, std::vector<TMibIPAddrRow>& addrs) override
    {
        if (!resolves || name != hostName)
            return false;
        addrs = hostAddrs;
        return true;
    }

    bool tablesReadable = true, resolves = true;
    std::string hostName = "desk7";
    TMIBIfArray ifRows;
    TMibIPAddrArray addrRows;
    std::vector<TMibIPAddrRow> hostAddrs;
};

class QelNetRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Interface 1 has no hardware address, 2 carries 00-1A-2B-C4-05-FF and 3 carries six 0x11
        // bytes.
        TMIBIfRow lo;
        lo.dwIndex = 1;
        TMIBIfRow eth;
        eth.dwIndex = 2;
        eth.dwPhysAddrLen = 6;
        const uint8_t mac[6] = {0x00, 0x1A, 0x2b, 0xC4, 0x05, 0xff};
        std::copy(mac, mac + 6, eth.bPhysAddr);
        TMIBIfRow wifi;
        wifi.dwIndex = 3;
        wifi.dwPhysAddrLen = 6;
        std::fill(wifi.bPhysAddr, wifi.bPhysAddr + 6, 0x11);
        net.ifRows = {lo, eth, wifi};
        net.addrRows = {Addr(10, 1, 2, 3, 2), Addr(127, 0, 0, 1, 1), Addr(192, 168, 0, 5, 3), Addr(192, 168, 0, 9, 3)};
        net.hostAddrs = {Addr(172, 16, 0, 4), Addr(192, 168, 0, 5), Addr(10, 1, 2, 3)};
        // The fake is installed for each test. TearDown clears it so the provider pointer never
        // outlives this fixture's FakeNet.
        SetNetProvider(&net);
    }
    void TearDown() override { SetNetProvider(nullptr); }
    FakeNet net;
};

TEST_F(QelNetRules, AddressTexts)
{
    const uint8_t a[4] = {192, 168, 0, 1};
    // IPv4ToText right-aligns each part to three characters. DottedIPv4 adds no padding.
    EXPECT_EQ(IPv4ToText(a), "192.168.  0.  1");
    EXPECT_EQ(DottedIPv4(a), "192.168.0.1");
    const uint8_t mac[8] = {0xAB, 0x01, 0xff, 0, 0, 0, 0, 0};
    // MAC text is uppercase hex pairs joined by '-'. A length of 0 gives six zero pairs.
    EXPECT_EQ(MacToText(mac, 3), "AB-01-FF");
    EXPECT_EQ(MacToText(mac, 0), "00-00-00-00-00-00");
}

TEST_F(QelNetRules, InterfaceAddressIsTheFirstOfTheInterface)
{
    // An unknown interface index and unreadable tables both give "0".
    EXPECT_EQ(GetInterfaceIPv4(3), "192.168.0.5");
    EXPECT_EQ(GetInterfaceIPv4(2), "10.1.2.3");
    EXPECT_EQ(GetInterfaceIPv4(9), "0");
    net.tablesReadable = false;
    EXPECT_EQ(GetInterfaceIPv4(3), "0");
}

TEST_F(QelNetRules, MacByExactAddressSkippingLoopback)
{
    EXPECT_EQ(GetMACByIPv4("10.1.2.3"), "00-1A-2B-C4-05-FF");
    EXPECT_EQ(GetMACByIPv4("192.168.0.5"), "11-11-11-11-11-11");
    // Only the first address of an interface is compared.
    EXPECT_EQ(GetMACByIPv4("192.168.0.9"), "00-00-00-00-00-00");
    EXPECT_EQ(GetMACByIPv4("127.0.0.1"), "00-00-00-00-00-00");
    EXPECT_EQ(GetMACByIPv4("10.1.2.03"), "00-00-00-00-00-00");
    EXPECT_EQ(GetMACByIPv4(" 10.1.2.3"), "00-00-00-00-00-00");
    net.tablesReadable = false;
    EXPECT_EQ(GetMACByIPv4("10.1.2.3"), "00-00-00-00-00-00");
}

TEST_F(QelNetRules, MyIPByPrefixOfTheHint)
{
    EXPECT_EQ(GetMyIPByPrefix("192.168.0.99"), "192.168.0.5");
    EXPECT_EQ(GetMyIPByPrefix(""), "10.1.2.3");      // no '.': "10."
    EXPECT_EQ(GetMyIPByPrefix("8.8.8.8"), "172.16.0.4"); // none: the first one
    net.hostAddrs.clear();
    // When resolution yields no addresses, or fails, the loopback address is returned.
    EXPECT_EQ(GetMyIPByPrefix("192."), "127.0.0.1");
    net.resolves = false;
    EXPECT_EQ(GetMyIPByPrefix("192."), "127.0.0.1");
}

TEST_F(QelNetRules, HostNameQueries)
{
    // LastLocalIPv4 takes the last resolved address, and HostNameAndFirstIPv4 takes the first.
    EXPECT_EQ(LastLocalIPv4(), "10.1.2.3");
    std::string name, ip;
    HostNameAndFirstIPv4(name, ip);
    EXPECT_EQ(name, "desk7");
    EXPECT_EQ(ip, "172.16.0.4");

    net.resolves = false;
    // If resolution fails, the host name is still reported, the address is empty and the list
    // passed in is left as it was.
    EXPECT_EQ(LastLocalIPv4(), "127.0.0.1");
    HostNameAndFirstIPv4(name, ip);
    EXPECT_EQ(name, "desk7");
    EXPECT_EQ(ip, "");
    TArrayOfString list = {"kept"};
    GetLocalIPv4List(list);
    EXPECT_EQ(list, TArrayOfString{"kept"});
}

TEST_F(QelNetRules, TableReadsLeaveRowsUntouchedOnFailure)
{
    TMIBIfArray rows;
    // -7 is a marker: a successful read overwrites it with the row count, and a failed read leaves
    // both count and rows unchanged.
    int32_t count = -7;
    GetIfTableArray(rows, count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(rows.size(), 3u);
    net.tablesReadable = false;
    TMIBIfArray untouched(1);
    int32_t count2 = -7;
    GetIfTableArray(untouched, count2);
    EXPECT_EQ(count2, -7);
    EXPECT_EQ(untouched.size(), 1u);
}

} // namespace
