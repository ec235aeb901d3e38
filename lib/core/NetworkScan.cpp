#include "core/NetworkScan.h"

#include "core/ErrorText.h"
#include "core/HostNameLookup.h"
#include "core/NameQuerySocket.h"
#include "core/NeighbourSweep.h"
#include "core/NetBiosNameService.h"
#include "core/NodeStatusReply.h"

#include <algorithm>

namespace {

// How long a found host's name is waited for from the system's resolver
// (a DNS server that does not answer would hold the scan for seconds).
constexpr int HostNameWaitMs = 2000;
// How often the waits of found hosts are looked at.
constexpr int DeadlineCheckMs = 50;

} // namespace

NetworkScan::NetworkScan(const Services& services, QObject* parent)
    : QObject(parent), m_services(services) {
    m_deadlines.setInterval(DeadlineCheckMs);
    connect(&m_deadlines, &QTimer::timeout, this, &NetworkScan::checkDeadlines);
    connect(&m_services.sweep, &NeighbourSweep::found, this, &NetworkScan::hostFound);
    connect(&m_services.sweep, &NeighbourSweep::probed, this,
            [this](int count) { emit progress(count, m_addressCount); });
    connect(&m_services.sweep, &NeighbourSweep::failed, this,
            [this](int error) { end(false, systemErrorText(error)); });
    connect(&m_services.sweep, &NeighbourSweep::unsent, this, [this](int error) {
        emit notice(tr("Some addresses could not be asked: %1").arg(systemErrorText(error)));
    });
    connect(&m_services.sweep, &NeighbourSweep::finished, this, [this] {
        m_sweepDone = true;
        finishIfDone();
    });
    connect(&m_services.nodeStatus, &NameQuerySocket::received, this,
            &NetworkScan::nodeStatusReceived);
    connect(&m_services.nodeStatus, &NameQuerySocket::refused, this,
            &NetworkScan::nodeStatusRefused);
    connect(&m_services.hostNames, &HostNameLookup::named, this, &NetworkScan::hostNamed);
}

NetworkScan::~NetworkScan() {
    if (m_running) {
        m_services.sweep.stop();
        m_services.hostNames.cancelAll();
        m_services.nodeStatus.close();
    }
}

QString NetworkScan::start(const std::optional<ScanRange>& requested,
                           const QString& interfaceName) {
    if (m_running)
        stop();
    const ScanPlan plan = planScan(m_services.interfaces(), requested, interfaceName);
    for (const QString& text : plan.notices)
        emit notice(text);
    if (!plan.error.isEmpty())
        return plan.error;

    m_networks = plan.networks;
    m_addressCount = plan.addressCount();
    m_computers.clear();
    m_indexByAddress.clear();
    m_pending.clear();
    m_known =
        m_services.computers != nullptr ? m_services.computers->all() : QList<KnownComputer>();
    m_sweepDone = false;
    // Without NetBIOS the names still come from the resolver and the lists.
    const QString nodeStatusError = m_services.nodeStatus.open();
    m_nodeStatusOpen = nodeStatusError.isEmpty();
    if (!m_nodeStatusOpen)
        emit notice(tr("NetBIOS names cannot be asked: %1").arg(nodeStatusError));
    m_running = true;
    m_services.sweep.start(m_networks);
    return {};
}

void NetworkScan::stop() {
    if (!m_running)
        return;
    end(true, {});
}

QList<ScannedComputer> NetworkScan::computers() const {
    return m_computers;
}

const KnownComputer* NetworkScan::knownByMac(const MacAddress& mac) const {
    // Remembered computers come first, most recently used first.
    const auto found = std::find_if(m_known.begin(), m_known.end(),
                                    [&](const KnownComputer& known) { return known.mac == mac; });
    return found == m_known.end() ? nullptr : &*found;
}

void NetworkScan::hostFound(std::uint32_t address, const MacAddress& mac) {
    if (!m_running || m_indexByAddress.contains(address))
        return;
    ScannedComputer computer;
    computer.address = address;
    computer.mac = mac;
    computer.vendor = m_services.vendors.find(mac);
    for (const ScanRange& network : m_networks)
        if (network.holds(address)) {
            computer.interfaceName = network.interfaceName;
            computer.thisComputer = address == network.ownAddress;
            break;
        }
    const KnownComputer* known = knownByMac(mac);
    computer.remembered = known != nullptr && known->source == KnownComputer::Source::Remembered;

    const int index = static_cast<int>(m_computers.size());
    m_computers.append(computer);
    m_indexByAddress.insert(address, index);
    Pending& pending = m_pending[index];
    pending.sinceFound.start();
    pending.nodeStatusOpen = m_nodeStatusOpen;
    if (m_nodeStatusOpen) {
        pending.transactionId = m_services.transactionIds();
        const std::string query = nodeStatusRequest(pending.transactionId);
        if (m_services.nodeStatus.send(
                address, NameServicePort,
                QByteArray(query.data(), static_cast<qsizetype>(query.size()))) != 0)
            pending.nodeStatusOpen = false;
    }
    m_services.hostNames.lookUp(address);
    if (!m_deadlines.isActive())
        m_deadlines.start();
    emit computerFound(index, computer);
}

NetworkScan::Pending* NetworkScan::pendingAt(std::uint32_t address, int& index) {
    const auto found = m_indexByAddress.constFind(address);
    if (!m_running || found == m_indexByAddress.constEnd())
        return nullptr;
    index = *found;
    const auto pending = m_pending.find(index);
    return pending == m_pending.end() ? nullptr : &*pending;
}

void NetworkScan::nodeStatusReceived(const QByteArray& datagram, std::uint32_t source,
                                     std::uint16_t sourcePort) {
    int index = 0;
    Pending* pending = pendingAt(source, index);
    if (pending == nullptr || !pending->nodeStatusOpen || sourcePort != NameServicePort)
        return;
    const QString name = nodeStatusName(
        std::string_view(datagram.constData(), static_cast<std::size_t>(datagram.size())),
        pending->transactionId);
    if (name.isEmpty())
        return; // not the answer to our query: the real one may still come
    ScannedComputer& computer = m_computers[index];
    computer.name = name;
    computer.nameSource = ScannedComputer::NameSource::NetBios;
    settle(index);
}

void NetworkScan::nodeStatusRefused(std::uint32_t address, std::uint16_t port) {
    if (port != NameServicePort)
        return;
    int index = 0;
    if (Pending* pending = pendingAt(address, index)) {
        pending->nodeStatusOpen = false;
        settleIfDone(index);
    }
}

void NetworkScan::hostNamed(std::uint32_t address, const QString& name) {
    int index = 0;
    if (Pending* pending = pendingAt(address, index)) {
        pending->hostNameOpen = false;
        pending->hostName = name;
        settleIfDone(index);
    }
}

void NetworkScan::checkDeadlines() {
    QList<int> due;
    for (auto each = m_pending.begin(); each != m_pending.end(); ++each) {
        const qint64 waited = each->sinceFound.elapsed();
        if (each->nodeStatusOpen && waited >= NodeStatusWaitMs)
            each->nodeStatusOpen = false;
        if (each->hostNameOpen && waited >= HostNameWaitMs)
            each->hostNameOpen = false;
        if (!each->nodeStatusOpen && !each->hostNameOpen)
            due.append(each.key());
    }
    std::sort(due.begin(), due.end());
    for (int index : due)
        settle(index);
}

void NetworkScan::settleIfDone(int index) {
    const auto pending = m_pending.constFind(index);
    if (pending != m_pending.constEnd() && !pending->nodeStatusOpen && !pending->hostNameOpen)
        settle(index);
}

void NetworkScan::settle(int index) {
    const auto pending = m_pending.constFind(index);
    if (pending == m_pending.constEnd())
        return;
    ScannedComputer& computer = m_computers[index];
    using Source = ScannedComputer::NameSource;
    if (computer.nameSource == Source::None && !pending->hostName.isEmpty()) {
        computer.name = pending->hostName;
        computer.nameSource = Source::HostName;
    }
    if (computer.nameSource == Source::None) {
        if (const KnownComputer* known = knownByMac(computer.mac)) {
            computer.name = known->name;
            computer.nameSource = known->source == KnownComputer::Source::Remembered
                                      ? Source::Remembered
                                      : Source::Ethers;
        }
    }
    m_pending.erase(pending);
    const ScannedComputer settled = computer;
    if (settled.nameSource != Source::None)
        emit computerUpdated(index, settled);
    emit computerSettled(index, settled);
    finishIfDone();
}

void NetworkScan::finishIfDone() {
    if (!m_running || !m_sweepDone || !m_pending.isEmpty())
        return;
    reportSilentRemembered();
    end(false, {});
}

void NetworkScan::reportSilentRemembered() {
    for (const KnownComputer& known : m_known) {
        if (known.source != KnownComputer::Source::Remembered)
            continue;
        const bool answered =
            std::any_of(m_computers.begin(), m_computers.end(),
                        [&](const ScannedComputer& found) { return found.mac == known.mac; });
        if (answered)
            continue;
        // Only those last seen on a network scanned, or never seen anywhere.
        const Ipv4Address last = ipFromText(QStringView(known.lastAddress));
        const auto network = std::find_if(m_networks.begin(), m_networks.end(),
                                          [&](const ScanRange& n) { return n.holds(last); });
        if (!known.lastAddress.isEmpty() && network == m_networks.end())
            continue;
        ScannedComputer silent;
        silent.address = last;
        silent.mac = known.mac;
        silent.vendor = m_services.vendors.find(known.mac);
        silent.name = known.name;
        silent.nameSource = ScannedComputer::NameSource::Remembered;
        if (network != m_networks.end())
            silent.interfaceName = network->interfaceName;
        silent.remembered = true;
        silent.answering = false;
        const int index = static_cast<int>(m_computers.size());
        m_computers.append(silent);
        emit computerFound(index, silent);
        emit computerSettled(index, silent);
    }
}

void NetworkScan::end(bool stopped, const QString& error) {
    if (!m_running)
        return;
    m_running = false;
    m_deadlines.stop();
    m_services.sweep.stop();
    m_services.hostNames.cancelAll();
    m_services.nodeStatus.close();
    m_pending.clear();
    emit finished(stopped, error);
}

std::optional<quint64> rememberScanned(KnownComputers& computers, const ScannedComputer& computer) {
    const QString address = computer.address != 0 ? ipToText(computer.address) : QString();
    const QString name = computer.name.isEmpty() ? address : computer.name;
    return computers.remember(name, computer.mac, address);
}
