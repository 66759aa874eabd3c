// The PC's own addresses, from the network interfaces (loopback skipped), behind a
// provider that tests replace. Debian maps the host name to 127.0.1.1, so the
// address is never taken from a host-name lookup.
#pragma once
#include <QString>
#include <QStringList>
#include <memory>

namespace vln {

class AddressProvider {
public:
    virtual ~AddressProvider() = default;
    virtual QString hostName() const = 0;
    // IPv4 addresses of the interfaces that are up, loopback excluded, in interface order.
    virtual QStringList ipv4Addresses() const = 0;
};

// The provider in use (the system's, unless a test installed another).
const AddressProvider& addressProvider();
// Installs a provider; nullptr restores the system's. Returns the previous one.
std::unique_ptr<AddressProvider> setAddressProvider(std::unique_ptr<AddressProvider> provider);

} // namespace vln
