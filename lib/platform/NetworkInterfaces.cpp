/*
 * Reads the IPv4 interfaces through getifaddrs, merging the address entries of one interface under
 * its kernel index. The broadcast list is a filtered copy of that result, made afresh at each
 * call.
 */
#include "platform/NetworkInterfaces.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {

std::uint32_t hostOrder(const sockaddr* address) {
    sockaddr_in ipv4{};
    std::memcpy(&ipv4, address, sizeof ipv4);
    return ntohl(ipv4.sin_addr.s_addr);
}

} // namespace

int readNetworkInterfaces(QList<NetworkInterface>& interfaces) {
    interfaces.clear();
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return errno;
    // getifaddrs gives one entry for each address: an interface with two
    // IPv4 addresses is one interface with two networks.
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr, so that test must come before the
        // family is read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        // Cutting the label turns "eth0:1" into "eth0", so both lead to the same index and are
        // merged below.
        const QByteArray name = QByteArray(entry->ifa_name).split(':').constFirst();
        const unsigned index = ::if_nametoindex(name.constData());
        // The interface may have vanished since the list was taken; its entry is then left out.
        if (index == 0)
            continue;
        Ipv4Network network;
        network.address = hostOrder(entry->ifa_addr);
        if (entry->ifa_netmask != nullptr)
            network.prefixLength = std::popcount(hostOrder(entry->ifa_netmask));
        auto known =
            std::find_if(interfaces.begin(), interfaces.end(),
                         [&](const NetworkInterface& seen) { return seen.index == index; });
        if (known == interfaces.end()) {
            NetworkInterface interface;
            interface.index = index;
            interface.name = name;
            interface.flags = entry->ifa_flags;
            interfaces.append(interface);
            // Appending can move the list's elements, so the iterator is taken anew before it is
            // used.
            known = interfaces.end() - 1;
        }
        known->networks.append(network);
    }
    ::freeifaddrs(list);
    return 0;
}

QList<BroadcastInterface> readBroadcastInterfaces() {
    QList<NetworkInterface> all;
    QList<BroadcastInterface> interfaces;
    if (readNetworkInterfaces(all) != 0)
        return interfaces;
    for (const NetworkInterface& each : std::as_const(all)) {
        // IFF_UP means that the interface is enabled, not that a link is present.
        if ((each.flags & IFF_UP) == 0 || (each.flags & IFF_BROADCAST) == 0 ||
            (each.flags & (IFF_LOOPBACK | IFF_POINTOPOINT)) != 0)
            continue;
        interfaces.append({each.index, QString::fromLocal8Bit(each.name), each.networks});
    }
    return interfaces;
}

QString interfaceName(unsigned index) {
    char name[IF_NAMESIZE] = {};
    // Index 0 belongs to no interface, and a name that cannot be found also gives an empty text.
    if (index == 0 || ::if_indextoname(index, name) == nullptr)
        return {};
    return QString::fromLocal8Bit(name);
}
