#include "platform/LinuxNameResolver.h"

#include "platform/UdpSocket.h"

#include <unistd.h>

LinuxNameResolver::LinuxNameResolver(QObject* parent)
    : NameResolver(parent), m_lookup(new UdpSocket(this)) {
    connect(m_lookup, &UdpSocket::OnDnsLookupDone, this, [this](std::uint16_t error) {
        if (error != 0)
            emit failed();
        else
            emit found(QString::fromStdString(m_lookup->DnsResult()));
    });
}

void LinuxNameResolver::lookUp(const QString& name) {
    m_lookup->DnsLookup(name.toStdString());
}

void LinuxNameResolver::cancel() {
    m_lookup->CancelDnsLookup();
}

QString LinuxNameResolver::localHostName() {
    char name[64] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return QString::fromLocal8Bit(name);
}
