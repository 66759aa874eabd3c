// Local IPv4 set-up: host name and its addresses, the interface table with
// hardware addresses and the address table. The system is read through a
// provider (getifaddrs, gethostname, getaddrinfo) that tests can replace.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

// Interface row: index and hardware address (the bytes used of bPhysAddr).
struct TMIBIfRow {
    uint32_t dwIndex = 0;
    uint32_t dwPhysAddrLen = 0;
    uint8_t bPhysAddr[8] = {};
};
// Address row: the IPv4 address (its first byte in memory is the first part of
// the dotted text) and the index of the interface that holds it.
struct TMibIPAddrRow {
    uint8_t dwAddr[4] = {};
    uint32_t dwIndex = 0;
};

using TArrayOfString = std::vector<std::string>;
using TMIBIfArray = std::vector<TMIBIfRow>;
using TMibIPAddrArray = std::vector<TMibIPAddrRow>;

class TNetProvider {
public:
    virtual ~TNetProvider() = default;
    // False when the table cannot be read.
    virtual bool ReadIfTable(TMIBIfArray& rows) = 0;
    // Rows sorted by address.
    virtual bool ReadIpAddrTable(TMibIPAddrArray& rows) = 0;
    // Empty when the name cannot be read.
    virtual std::string HostName() = 0;
    // The IPv4 addresses of a host name, loopback addresses left out; false when
    // the name does not resolve.
    virtual bool ResolveIPv4(const std::string& name, std::vector<TMibIPAddrRow>& addrs) = 0;
};

// The provider in use (the system's unless a test set another).
TNetProvider& NetProvider();
// Replaces the provider; nullptr restores the system's. For tests.
void SetNetProvider(TNetProvider* provider);

void GetIfTableArray(TMIBIfArray& rows, int32_t& count);
void GetIpAddrTableArray(TMibIPAddrArray& rows);
std::string IPv4ToText(const uint8_t addr[4]);
std::string GetInterfaceIPv4(uint32_t ifIndex);
std::string MacToText(const uint8_t addr[8], uint32_t len);
std::string GetMACByIPv4(std::string_view ip);
void GetLocalIPv4List(TArrayOfString& list);
std::string GetMyIPByPrefix(std::string_view hint);

// "%d.%d.%d.%d" of four address bytes.
std::string DottedIPv4(const uint8_t addr[4]);
// The last address of the host name, "127.0.0.1" when it does not resolve.
std::string LastLocalIPv4();
// The host name and its first address (empty when it has none).
void HostNameAndFirstIPv4(std::string& name, std::string& ip);
bool CheckIP4Addr(std::string_view s);

} // namespace qel
