/*
 * Reads the local IPv4 set-up through one TNetProvider, held as an atomic pointer. The system
 * provider builds the interface table and the address table from getifaddrs, and it resolves names
 * with getaddrinfo. Every free function calls NetProvider() again each time, so SetNetProvider
 * affects later calls; the pointer is stored but not owned, so the caller must keep that provider
 * alive while it is set. GetMACByIPv4 joins the two tables by interface index. The host-name
 * functions go through HostName and ResolveIPv4.
 */
#include "utility_lib/IPHLPAPI.h"

#include "common/GpText.h"
#include "utility_lib/QELText.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qel {
namespace {

// Any address whose first byte is 127 counts, not only 127.0.0.1.
bool IsLoopback(const uint8_t a[4]) { return a[0] == 127; }

// Gives 0 when no interface has that name. For example "eth0:1" is looked up as "eth0".
uint32_t IndexOfName(const char* name)
{
    // An alias such as "eth0:1" belongs to the interface before the ':'.
    std::string base(name);
    if (const size_t colon = base.find(':'); colon != std::string::npos)
        base.resize(colon);
    return if_nametoindex(base.c_str());
}

class SystemNetProvider final : public TNetProvider {
public:
    // getifaddrs can list one interface in several entries, one for each address family. rowOf
    // merges them into one row per index with a linear search. Only AF_PACKET entries fill the
    // hardware address, so an interface with only IP entries keeps length 0. Entries whose index
    // is 0 are skipped.
    bool ReadIfTable(TMIBIfArray& rows) override
    {
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) != 0)
            return false;
        TMIBIfArray out;
        auto rowOf = [&](uint32_t index) -> TMIBIfRow& {
            for (TMIBIfRow& r : out)
                if (r.dwIndex == index)
                    return r;
            out.push_back(TMIBIfRow{});
            out.back().dwIndex = index;
            return out.back();
        };
        for (ifaddrs* p = list; p; p = p->ifa_next) {
            if (!p->ifa_addr || !p->ifa_name)
                continue;
            const uint32_t index = IndexOfName(p->ifa_name);
            if (index == 0)
                continue;
            TMIBIfRow& row = rowOf(index);
            if (p->ifa_addr->sa_family == AF_PACKET) {
                const auto* ll = reinterpret_cast<const sockaddr_ll*>(p->ifa_addr);
                // The length is capped at the 8 bytes of bPhysAddr.
                row.dwPhysAddrLen = std::min<uint32_t>(ll->sll_halen, sizeof row.bPhysAddr);
                std::memcpy(row.bPhysAddr, ll->sll_addr, row.dwPhysAddrLen);
            }
        }
        freeifaddrs(list);
        std::sort(out.begin(), out.end(), [](const TMIBIfRow& a, const TMIBIfRow& b) { return a.dwIndex < b.dwIndex; });
        rows = std::move(out);
        return true;
    }

    // Only AF_INET entries count. An alias reports its base interface's index, and a name that
    // cannot be found gives a row with index 0. The stable sort keeps equal addresses in list
    // order.
    bool ReadIpAddrTable(TMibIPAddrArray& rows) override
    {
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) != 0)
            return false;
        TMibIPAddrArray out;
        for (ifaddrs* p = list; p; p = p->ifa_next) {
            if (!p->ifa_addr || !p->ifa_name || p->ifa_addr->sa_family != AF_INET)
                continue;
            TMibIPAddrRow row;
            std::memcpy(row.dwAddr, &reinterpret_cast<const sockaddr_in*>(p->ifa_addr)->sin_addr, 4);
            row.dwIndex = IndexOfName(p->ifa_name);
            out.push_back(row);
        }
        freeifaddrs(list);
        std::stable_sort(out.begin(), out.end(), [](const TMibIPAddrRow& a, const TMibIPAddrRow& b) {
            return std::memcmp(a.dwAddr, b.dwAddr, 4) < 0;
        });
        rows = std::move(out);
        return true;
    }

    std::string HostName() override
    {
        // Zero-filling the buffer and passing size - 1 keep a terminator even if the name is
        // truncated.
        char name[256] = {};
        if (gethostname(name, sizeof name - 1) != 0)
            return {};
        return name;
    }

    // An empty name skips the lookup. Duplicate and loopback addresses are dropped. On false,
    // addrs is left as it was.
    bool ResolveIPv4(const std::string& name, std::vector<TMibIPAddrRow>& addrs) override
    {
        std::vector<TMibIPAddrRow> out;
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* res = nullptr;
        if (!name.empty() && getaddrinfo(name.c_str(), nullptr, &hints, &res) == 0) {
            for (addrinfo* p = res; p; p = p->ai_next) {
                TMibIPAddrRow row;
                std::memcpy(row.dwAddr, &reinterpret_cast<const sockaddr_in*>(p->ai_addr)->sin_addr, 4);
                const bool seen = std::any_of(out.begin(), out.end(), [&](const TMibIPAddrRow& r) {
                    return std::memcmp(r.dwAddr, row.dwAddr, 4) == 0;
                });
                if (!IsLoopback(row.dwAddr) && !seen)
                    out.push_back(row);
            }
            freeaddrinfo(res);
        }
        // Many hosts map their own name to a loopback address; the computer's
        // own name then stands for the addresses of its interfaces.
        if (out.empty() && !name.empty() && name == HostName()) {
            TMibIPAddrArray table;
            if (ReadIpAddrTable(table))
                for (const TMibIPAddrRow& row : table)
                    if (!IsLoopback(row.dwAddr))
                        out.push_back(row);
        }
        if (out.empty())
            return false;
        addrs = std::move(out);
        return true;
    }
};

// The provider is a function-local static, created on first use.
SystemNetProvider& SystemProvider()
{
    static SystemNetProvider provider;
    return provider;
}

std::atomic<TNetProvider*> g_provider{nullptr};

} // namespace

TNetProvider& NetProvider()
{
    TNetProvider* p = g_provider.load();
    return p ? *p : SystemProvider();
}

void SetNetProvider(TNetProvider* provider) { g_provider.store(provider); }

// If the read fails, rows and count stay as they were; an empty table sets count to 0 but leaves
// rows alone.
void GetIfTableArray(TMIBIfArray& rows, int32_t& count)
{
    TMIBIfArray table;
    if (!NetProvider().ReadIfTable(table))
        return;
    count = static_cast<int32_t>(table.size());
    if (count > 0)
        rows = std::move(table);
}

void GetIpAddrTableArray(TMibIPAddrArray& rows)
{
    TMibIPAddrArray table;
    if (NetProvider().ReadIpAddrTable(table) && !table.empty())
        rows = std::move(table);
}

// Each byte is padded to width 3, so 10,0,0,5 gives " 10.  0.  0.  5." and pop_back drops the last
// dot; GetInterfaceIPv4 later removes the blanks.
std::string IPv4ToText(const uint8_t addr[4])
{
    std::string t;
    for (int i = 0; i < 4; ++i) {
        char part[8];
        std::snprintf(part, sizeof part, "%3d.", addr[i]);
        t += part;
    }
    t.pop_back();
    return t;
}

std::string DottedIPv4(const uint8_t addr[4])
{
    char text[16];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", addr[0], addr[1], addr[2], addr[3]);
    return text;
}

// Gives the first address of the interface in address order, or "0" when it has none.
std::string GetInterfaceIPv4(uint32_t ifIndex)
{
    std::string t = "0";
    TMibIPAddrArray rows;
    GetIpAddrTableArray(rows);
    for (const TMibIPAddrRow& row : rows) {
        if (row.dwIndex == ifIndex) {
            t = IPv4ToText(row.dwAddr);
            break;
        }
    }
    return RemoveBlanks(t);
}

// Writes at most 8 bytes as upper-case hex pairs joined by '-'; a length of 0 gives the all-zero
// form.
std::string MacToText(const uint8_t addr[8], uint32_t len)
{
    if (len == 0)
        return "00-00-00-00-00-00";
    std::string t;
    for (uint32_t i = 0; i < len && i < 8; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", addr[i]);
        if (i > 0)
            t += '-';
        t += hex;
    }
    return t;
}

std::string GetMACByIPv4(std::string_view ip)
{
    TMIBIfArray rows;
    int32_t count = 0;
    GetIfTableArray(rows, count);
    std::string m;
    for (const TMIBIfRow& row : rows) {
        const std::string a = GetInterfaceIPv4(row.dwIndex);
        if (a == "0" || a == "127.0.0.1" || a != ip)
            continue;
        const std::string m1 = MacToText(row.bPhysAddr, row.dwPhysAddrLen);
        if (!TrimCtl(m1).empty()) {
            m = m1;
            break;
        }
    }
    return m.empty() ? "00-00-00-00-00-00" : m;
}

// When the host name does not resolve, list is left as it was.
void GetLocalIPv4List(TArrayOfString& list)
{
    TNetProvider& net = NetProvider();
    std::vector<TMibIPAddrRow> addrs;
    if (!net.ResolveIPv4(net.HostName(), addrs))
        return;
    TArrayOfString out;
    for (const TMibIPAddrRow& a : addrs)
        out.push_back(DottedIPv4(a.dwAddr));
    if (out.empty())
        out.emplace_back();
    list = std::move(out);
}

std::string GetMyIPByPrefix(std::string_view hint)
{
    std::string prefix = "10.";
    if (const size_t dot = hint.find('.'); dot != std::string_view::npos)
        prefix = std::string(hint.substr(0, dot + 1));
    TArrayOfString list;
    GetLocalIPv4List(list);
    std::string t;
    const auto it = std::find_if(list.begin(), list.end(),
                                 [&](const std::string& e) { return e.compare(0, prefix.size(), prefix) == 0; });
    if (it != list.end())
        t = *it;
    else if (!list.empty() && !list.front().empty())
        t = list.front();
    else
        t = "127.0.0.1";
    const std::string_view trimmed = TrimCtl(t);
    return trimmed.empty() ? "Unknown" : std::string(trimmed);
}

// Gives the last address that the host name resolves to.
std::string LastLocalIPv4()
{
    TNetProvider& net = NetProvider();
    std::vector<TMibIPAddrRow> addrs;
    if (!net.ResolveIPv4(net.HostName(), addrs) || addrs.empty())
        return "127.0.0.1";
    return DottedIPv4(addrs.back().dwAddr);
}

// An empty name fails to resolve, so ip stays empty.
void HostNameAndFirstIPv4(std::string& name, std::string& ip)
{
    TNetProvider& net = NetProvider();
    name = net.HostName();
    ip.clear();
    std::vector<TMibIPAddrRow> addrs;
    if (net.ResolveIPv4(name, addrs) && !addrs.empty())
        ip = DottedIPv4(addrs.front().dwAddr);
}

bool CheckIP4Addr(std::string_view s)
{
    std::string_view t = TrimCtl(s);
    const size_t firstDot = t.find('.');
    if (firstDot == std::string_view::npos || (firstDot == 0 && t.find('.', 1) == std::string_view::npos)) {
        std::string lower(t);
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 32);
        return lower == "localhost";
    }
    if (t == "127.0.0.1")
        return true;
    std::array<std::string_view, 4> parts;
    for (int i = 0; i < 3; ++i) {
        const size_t dot = t.find('.');
        if (!t.empty() && dot != std::string_view::npos && dot > 0) {
            parts[i] = t.substr(0, dot);
            t.remove_prefix(dot + 1);
        }
    }
    parts[3] = t;
    for (std::string_view part : parts) {
        const int64_t v = StrToIntDef(part, -1);
        if (v < 0 || v > 255)
            return false;
    }
    return true;
}

} // namespace qel
