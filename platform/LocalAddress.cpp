#include "platform/LocalAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

namespace vln {
namespace {

class SystemAddressProvider final : public AddressProvider {
public:
    QString hostName() const override
    {
        char buf[256] = {};
        if (gethostname(buf, sizeof buf - 1) != 0)
            return {};
        return QString::fromLocal8Bit(buf);
    }

    QStringList ipv4Addresses() const override
    {
        QStringList out;
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) != 0)
            return out;
        for (ifaddrs* a = list; a; a = a->ifa_next) {
            if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET)
                continue;
            if ((a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP))
                continue;
            char text[INET_ADDRSTRLEN] = {};
            auto* in = reinterpret_cast<sockaddr_in*>(a->ifa_addr);
            if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
                out << QString::fromLatin1(text);
        }
        freeifaddrs(list);
        return out;
    }
};

std::unique_ptr<AddressProvider>& current()
{
    static std::unique_ptr<AddressProvider> p;
    return p;
}

} // namespace

const AddressProvider& addressProvider()
{
    static const SystemAddressProvider system;
    return current() ? *current() : static_cast<const AddressProvider&>(system);
}

std::unique_ptr<AddressProvider> setAddressProvider(std::unique_ptr<AddressProvider> provider)
{
    std::unique_ptr<AddressProvider> old = std::move(current());
    current() = std::move(provider);
    return old;
}

} // namespace vln
