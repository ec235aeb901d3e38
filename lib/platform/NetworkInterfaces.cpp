#include "platform/NetworkInterfaces.h"

#include <QByteArray>

#include <algorithm>
#include <bit>
#include <cstdint>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace {

std::uint32_t hostOrder(const sockaddr* address) {
    return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

} // namespace

QList<BroadcastInterface> readBroadcastInterfaces() {
    QList<BroadcastInterface> interfaces;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return interfaces;
    // getifaddrs gives one entry for each address: an interface with two
    // IPv4 addresses is one interface with two networks.
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        const unsigned flags = entry->ifa_flags;
        if ((flags & IFF_UP) == 0 || (flags & IFF_BROADCAST) == 0 ||
            (flags & (IFF_LOOPBACK | IFF_POINTOPOINT)) != 0)
            continue;
        // An address with a label ("eth0:1") belongs to the interface before the colon.
        const QByteArray name = QByteArray(entry->ifa_name).split(':').constFirst();
        const unsigned index = ::if_nametoindex(name.constData());
        if (index == 0)
            continue;
        Ipv4Network network;
        network.address = hostOrder(entry->ifa_addr);
        if (entry->ifa_netmask != nullptr)
            network.prefixLength = std::popcount(hostOrder(entry->ifa_netmask));
        auto known =
            std::find_if(interfaces.begin(), interfaces.end(),
                         [&](const BroadcastInterface& seen) { return seen.index == index; });
        if (known == interfaces.end()) {
            BroadcastInterface interface;
            interface.index = index;
            interface.name = QString::fromLocal8Bit(name);
            interfaces.append(interface);
            known = interfaces.end() - 1;
        }
        known->networks.append(network);
    }
    ::freeifaddrs(list);
    return interfaces;
}

QString interfaceName(unsigned index) {
    char name[IF_NAMESIZE] = {};
    if (index == 0 || ::if_indextoname(index, name) == nullptr)
        return {};
    return QString::fromLocal8Bit(name);
}
