#include "platform/LinuxHostNameLookup.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// The resolver's name of address (host order), or empty when it has none.
std::string nameOf(std::uint32_t address) {
    sockaddr_in ipv4{};
    ipv4.sin_family = AF_INET;
    ipv4.sin_addr.s_addr = htonl(address);
    char host[NI_MAXHOST] = {};
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&ipv4), sizeof ipv4, host, sizeof host,
                      nullptr, 0, NI_NAMEREQD) != 0)
        return {};
    return host;
}

} // namespace

LinuxHostNameLookup::LinuxHostNameLookup(QObject* parent) : HostNameLookup(parent) {}

void LinuxHostNameLookup::lookUp(std::uint32_t address) {
    m_waiting.push_back(address);
    startWaiting();
}

void LinuxHostNameLookup::cancelAll() {
    m_generation.cancel();
    m_waiting.clear();
}

void LinuxHostNameLookup::startWaiting() {
    while (m_running < MaxRunning && !m_waiting.empty()) {
        const std::uint32_t address = m_waiting.front();
        m_waiting.pop_front();
        ++m_running;
        const std::uint64_t generation = m_generation.current();
        // The resolver may wait for seconds and cannot be interrupted: a
        // cancelled lookup runs on and its result is dropped.
        m_lookups.start([address] { return nameOf(address); },
                        [this, generation, address](const std::string& name) {
                            lookupFinished(generation, address, name);
                        });
    }
}

void LinuxHostNameLookup::lookupFinished(std::uint64_t generation, std::uint32_t address,
                                         const std::string& name) {
    --m_running;
    if (m_generation.isCurrent(generation))
        emit named(address, QString::fromStdString(name));
    startWaiting();
}
