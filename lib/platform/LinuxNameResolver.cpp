#include "platform/LinuxNameResolver.h"

#include <QUrl>

#include <cstring>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The first IPv4 address the system's resolver gives for an ASCII (ACE)
// name, dotted; empty when it gives none. Addresses come in the resolver's
// order of preference over both families, as any program on this system
// would see them.
Ipv4Address firstIpv4Of(const QByteArray& aceName) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    int rc = getaddrinfo(aceName.constData(), nullptr, &hints, &found);
    if (rc == EAI_BADFLAGS) {
        hints.ai_flags = 0;
        rc = getaddrinfo(aceName.constData(), nullptr, &hints, &found);
    }
    if (rc != 0)
        return 0;
    Ipv4Address first = 0;
    for (const addrinfo* each = found; each != nullptr && first == 0; each = each->ai_next) {
        if (each->ai_family != AF_INET)
            continue;
        sockaddr_in address{};
        std::memcpy(&address, each->ai_addr, sizeof address);
        first = ntohl(address.sin_addr.s_addr);
    }
    freeaddrinfo(found);
    return first;
}

} // namespace

LinuxNameResolver::LinuxNameResolver(QObject* parent) : NameResolver(parent) {}

void LinuxNameResolver::lookUp(const QString& name) {
    cancel();
    // The system's own reading of a dotted quad ("10.1", octal parts) needs
    // no resolver.
    in_addr literal{};
    if (inet_aton(name.toUtf8().constData(), &literal) != 0) {
        emit found(ntohl(literal.s_addr));
        return;
    }
    const std::uint64_t lookup = m_lookup.next();
    // Internationalized names go to the resolver in their ASCII form; a
    // name that has none cannot be found.
    const QByteArray aceName = QUrl::toAce(name);
    if (aceName.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this, lookup] { lookupFinished(lookup, 0); }, Qt::QueuedConnection);
        return;
    }
    // The resolver may wait for seconds and cannot be interrupted: a
    // cancelled lookup runs on and its result is ignored as stale.
    m_lookups.start([aceName] { return firstIpv4Of(aceName); },
                    [this, lookup](Ipv4Address first) { lookupFinished(lookup, first); });
}

void LinuxNameResolver::lookupFinished(std::uint64_t lookup, Ipv4Address firstAddress) {
    if (!m_lookup.isCurrent(lookup))
        return; // cancelled, or followed by another lookup
    m_lookup.cancel();
    if (firstAddress == 0)
        emit failed();
    else
        emit found(firstAddress);
}

void LinuxNameResolver::cancel() {
    m_lookup.cancel();
}

QString LinuxNameResolver::localHostName() {
    char name[64] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return QString::fromLocal8Bit(name);
}
