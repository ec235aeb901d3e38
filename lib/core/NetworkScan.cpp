/*
 * Runs one network scan at a time and keeps its results as rows in m_computers. Signals from the
 * sweep, the name query socket, the resolver and the up probe drive it, and each address found
 * waits in m_pending until its check has ended and its name is decided. Nothing settles while the
 * sweep runs; after it, settleIfDone passes each address to settle, and the last one leads through
 * finishIfDone to end. Rows are only appended during a scan, so an index given out in a signal
 * holds until the next start. The free functions at the end store a scanned computer among the
 * known ones.
 */
#include "core/NetworkScan.h"

#include "core/ComputerListFile.h"
#include "core/ErrorText.h"
#include "core/ForeignText.h"
#include "core/HostNameLookup.h"
#include "core/MulticastDns.h"
#include "core/NameQuerySocket.h"
#include "core/NeighbourSweep.h"
#include "core/NetBiosNameService.h"
#include "core/NodeStatusReply.h"
#include "core/UpProbe.h"

#include <algorithm>

namespace {

// How long a found host's name is waited for from the system's resolver
// (a DNS server that does not answer would hold the scan for seconds).
constexpr int HostNameWaitMs = 2000;
// How often the waits of found hosts are looked at.
constexpr int DeadlineCheckMs = 50;

// A name from the network that reads as an address would stand for another
// computer wherever a target is read: it is no name.
QString nameFromNetwork(const QString& name) {
    // An empty result still counts as an answer for the query that brought it, but showName passes
    // over it and takes the next source.
    return readsAsAddress(name) ? QString() : name;
}

} // namespace

// The services are connected once for the life of the object, not for each scan, so a signal may
// arrive when no scan runs. hostFound, probeHeld and pendingAt therefore test m_running first.
NetworkScan::NetworkScan(const Services& services, QObject* parent)
    : QObject(parent), m_services(services) {
    m_deadlines.setInterval(DeadlineCheckMs);
    connect(&m_deadlines, &QTimer::timeout, this, &NetworkScan::checkDeadlines);
    connect(&m_services.sweep, &NeighbourSweep::found, this, &NetworkScan::hostFound);
    connect(&m_services.sweep, &NeighbourSweep::heldBefore, this, &NetworkScan::probeHeld);
    connect(&m_services.sweep, &NeighbourSweep::confirmed, this,
            [this](std::uint32_t address) { checkEnded(address, true); });
    connect(&m_services.sweep, &NeighbourSweep::lost, this,
            [this](std::uint32_t address) { checkEnded(address, false); });
    connect(&m_services.sweep, &NeighbourSweep::probed, this,
            [this](int count) { emit progress(count, m_addressCount); });
    connect(&m_services.sweep, &NeighbourSweep::unasked, this, &NetworkScan::unaskedFrom);
    connect(&m_services.sweep, &NeighbourSweep::ignored, this,
            [this](int count) { m_ignoredReplies += count; });
    // failed ends the whole scan, and addresses still pending then get no computerSettled. unsent
    // below only raises a notice and lets the scan go on.
    connect(&m_services.sweep, &NeighbourSweep::failed, this,
            [this](int error) { end(false, systemErrorText(error)); });
    connect(&m_services.sweep, &NeighbourSweep::unsent, this, [this](int error) {
        emit notice(tr("Some addresses could not be asked: %1").arg(systemErrorText(error)));
    });
    connect(&m_services.sweep, &NeighbourSweep::finished, this, [this] {
        if (m_ignoredReplies > 0)
            emit notice(tr("ARP replies that answered no request of this scan, ignored: %n", "",
                           m_ignoredReplies));
        // Must be set before the loop, as settleIfDone does nothing until then. The loop runs over
        // a copy of the keys because settling erases entries. The finishIfDone after it serves a
        // sweep that found nothing; if the loop has already ended the scan, it returns at its
        // m_running test.
        m_sweepDone = true;
        for (std::uint32_t address : pendingInFoundOrder())
            settleIfDone(address);
        finishIfDone();
    });
    connect(&m_services.nameQueries, &NameQuerySocket::received, this,
            &NetworkScan::nameQueryAnswered);
    connect(&m_services.nameQueries, &NameQuerySocket::refused, this,
            &NetworkScan::nameQueryRefused);
    connect(&m_services.hostNames, &HostNameLookup::named, this, &NetworkScan::hostNamed);
    // The up probe may be absent. Other uses test the pointer or depend on m_probedEarly, which
    // probeHeld fills only when there is a probe.
    if (m_services.upProbe != nullptr)
        connect(m_services.upProbe, &UpProbe::answered, this,
                [this](Ipv4Address address, const UpAnswer&) { upProbeAnswered(address); });
}

// Stops the services directly rather than through end, which would emit finished from an object
// being destroyed.
NetworkScan::~NetworkScan() {
    if (m_running) {
        m_services.sweep.stop();
        m_services.hostNames.cancelAll();
        m_services.nameQueries.close();
    }
}

// Returns the plan's error, or an empty text once the sweep has been started. A running scan is
// stopped first, even if the new plan then fails. The old rows are cleared only after the plan is
// accepted, so they outlive a failed start.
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
    m_ignoredReplies = 0;
    m_lateHostNames = 0;
    m_droppedNames = 0;
    m_computers.clear();
    m_pending.clear();
    m_probedEarly.clear();
    // A copy for the whole scan: computers remembered while it runs change neither the remembered
    // flag nor the names settle falls back on. knownByMac returns pointers into this list.
    m_known =
        m_services.computers != nullptr ? m_services.computers->all() : QList<KnownComputer>();
    m_sweepDone = false;
    // Without these queries the names still come from the resolver and the lists.
    const QString nameQueryError = m_services.nameQueries.open();
    // When false, askNames leaves both queries closed from the outset, so nameDecided waits for
    // the resolver alone.
    m_nameQueriesOpen = nameQueryError.isEmpty();
    if (!m_nameQueriesOpen)
        emit notice(tr("NetBIOS and multicast DNS names cannot be asked: %1").arg(nameQueryError));
    // Set before the sweep starts, because hostFound and probeHeld drop whatever comes while it is
    // false. The name socket is open by now too, as the first host found is asked at once.
    m_running = true;
    m_services.sweep.start(m_networks);
    return {};
}

// finished is emitted with stopped true before this returns. Addresses still pending keep their
// rows but get no computerSettled.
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

// Makes one row for each pair of address and MAC address; a repeated pair returns early. If A
// answers for an address as row 0 and B then answers for it too, row 1 is appended with A in its
// otherMacs, row 0 gains B, and both share one Pending and so one set of name queries.
void NetworkScan::hostFound(std::uint32_t address, const MacAddress& mac, bool unconfirmed) {
    // Nothing is settled before the sweep is over: until then every
    // address found waits in m_pending.
    if (!m_running || m_sweepDone)
        return;
    // No computer answers from a group or zero MAC address.
    if (!isAdapterMac(mac)) {
        // Counted together with the replies the sweep itself ignored; one notice gives the sum
        // when the sweep finishes.
        ++m_ignoredReplies;
        return;
    }
    Pending* pending = pendingAt(address);
    QList<MacAddress> others;
    if (pending != nullptr) {
        for (int index : std::as_const(pending->indexes)) {
            if (m_computers[index].mac == mac)
                return;
            others.append(m_computers[index].mac);
        }
    }
    ScannedComputer computer;
    computer.address = address;
    computer.mac = mac;
    computer.vendor = m_services.vendors.find(mac);
    computer.checking = unconfirmed;
    computer.heldBefore = unconfirmed;
    for (const ScanRange& network : m_networks)
        if (network.holds(address)) {
            computer.interfaceName = network.interfaceName;
            computer.thisComputer = address == network.ownAddress;
            break;
        }
    const KnownComputer* known = knownByMac(mac);
    computer.remembered = known != nullptr && known->source == KnownComputer::Source::Remembered;
    computer.otherMacs = others;

    const int index = static_cast<int>(m_computers.size());
    // The address has been asked for its names already, so the new row takes over the name shown
    // so far and no second round is sent. Its index joins the entry after the loop, which
    // therefore updates the earlier rows only.
    if (pending != nullptr) {
        // An address conflict: each computer of the address names the others.
        computer.name = m_computers[pending->indexes.first()].name;
        computer.nameSource = m_computers[pending->indexes.first()].nameSource;
        m_computers.append(computer);
        for (int other : std::as_const(pending->indexes)) {
            m_computers[other].otherMacs.append(mac);
            emit computerUpdated(other, m_computers[other]);
        }
        pending->indexes.append(index);
        emit computerFound(index, computer);
        return;
    }
    m_computers.append(computer);
    // The entry is in m_pending before the queries go out, so that an answer can find it through
    // pendingAt.
    Pending& added = m_pending[address];
    added.indexes.append(index);
    askNames(address, added);
    // Its host was asked as the sweep began; its check owns that probe now.
    const bool probedEarly = m_probedEarly.remove(address);
    // An unconfirmed address needs exactly one probe: a new one, or the early one, whose answer
    // now goes to heardFrom because the address has left m_probedEarly. A confirmed address needs
    // none, so an early probe is dropped.
    if (unconfirmed && !probedEarly && m_services.upProbe != nullptr)
        m_services.upProbe->probe(address);
    else if (!unconfirmed && probedEarly)
        m_services.upProbe->forget(address);
    // Runs from the first host found until end, so queries can run out of time while the sweep is
    // still going; settling waits all the same.
    if (!m_deadlines.isActive())
        m_deadlines.start();
    emit computerFound(index, computer);
}

// Asks the host of an address before hostFound has made a row for it. Membership in m_probedEarly
// decides where the answer goes: to the sweep while the address is in the set, to heardFrom once
// hostFound has taken it out.
void NetworkScan::probeHeld(std::uint32_t address) {
    if (!m_running || m_sweepDone || m_services.upProbe == nullptr || m_pending.contains(address) ||
        m_probedEarly.contains(address))
        return;
    m_probedEarly.insert(address);
    m_services.upProbe->probe(address);
}

// remove both tests for the early probe and uses it up, so a second answer from the same address
// takes the heardFrom path.
void NetworkScan::upProbeAnswered(std::uint32_t address) {
    if (!m_probedEarly.remove(address)) {
        heardFrom(address);
        return;
    }
    // Answered before the sweep found it: found as a fresh answer is.
    m_services.upProbe->forget(address);
    m_services.sweep.answeredElsewhere(address);
}

// count is a total, not an increase: it is assigned, and an unchanged one raises no signal. Only
// the row with this MAC address changes, so in a conflict the other computers are not blamed.
// Addresses already settled are passed over.
void NetworkScan::unaskedFrom(std::uint32_t address, const MacAddress& mac, int count) {
    const Pending* pending = pendingAt(address);
    if (pending == nullptr)
        return;
    for (int index : pending->indexes) {
        ScannedComputer& computer = m_computers[index];
        if (computer.mac != mac || computer.unaskedReplies == count)
            continue;
        computer.unaskedReplies = count;
        emit computerUpdated(index, computer);
    }
}

// Asks all sources at once and starts the clock checkDeadlines reads. An open flag means an answer
// is still awaited and holds nameDecided back, so a query that could not be sent is closed at
// once. The resolver is asked even without the name socket.
void NetworkScan::askNames(std::uint32_t address, Pending& pending) {
    pending.sinceFound.start();
    pending.nodeStatusOpen = m_nameQueriesOpen;
    pending.multicastDnsOpen = m_nameQueriesOpen;
    if (m_nameQueriesOpen) {
        pending.nodeStatusId = m_services.transactionIds();
        const std::string query = nodeStatusRequest(pending.nodeStatusId);
        if (m_services.nameQueries.send(
                address, NameServicePort,
                QByteArray(query.data(), static_cast<qsizetype>(query.size()))) != 0)
            pending.nodeStatusOpen = false;
        pending.multicastDnsId = m_services.transactionIds();
        if (m_services.nameQueries.send(address, MulticastDnsPort,
                                        reverseNameQuery(address, pending.multicastDnsId)) != 0)
            pending.multicastDnsOpen = false;
    }
    m_services.hostNames.lookUp(address);
}

// The pointer dies when settle erases the entry or end clears the map, which is why the handlers
// call settleIfDone as their last step.
NetworkScan::Pending* NetworkScan::pendingAt(std::uint32_t address) {
    if (!m_running)
        return nullptr;
    const auto found = m_pending.find(address);
    return found == m_pending.end() ? nullptr : &*found;
}

// Both kinds of query leave through one socket, so the source port tells which one a datagram
// answers. A datagram from another port does not even count as a sign that the host is there.
void NetworkScan::nameQueryAnswered(const QByteArray& datagram, std::uint32_t source,
                                    std::uint16_t sourcePort) {
    Pending* pending = pendingAt(source);
    if (pending == nullptr || (sourcePort != NameServicePort && sourcePort != MulticastDnsPort))
        return;
    // Whatever its content, the host is there.
    heardFrom(source);
    const std::string_view octets(datagram.constData(), static_cast<std::size_t>(datagram.size()));
    // Neither a name nor one dropped: not the answer to our query, and the
    // real one may still come.
    if (sourcePort == NameServicePort && pending->nodeStatusOpen) {
        bool dropped = false;
        const QString name = nodeStatusName(octets, pending->nodeStatusId, &dropped);
        if (name.isEmpty() && !dropped)
            return;
        // A dropped name closes the query just as a usable one does, and is counted for the notice
        // in finishIfDone.
        if (dropped)
            ++m_droppedNames;
        pending->netBiosName = nameFromNetwork(name);
        pending->nodeStatusOpen = false;
    } else if (sourcePort == MulticastDnsPort && pending->multicastDnsOpen) {
        const ReverseName answer = reverseNameFromReply(datagram, pending->multicastDnsId, source);
        if (answer.name.isEmpty() && !answer.dropped)
            return;
        if (answer.dropped)
            ++m_droppedNames;
        pending->multicastDnsName = nameFromNetwork(answer.name);
        pending->multicastDnsOpen = false;
    } else {
        return;
    }
    // The name has to be shown first: settle gives a known name to rows that have none yet, and
    // erases the entry showName reads.
    showName(source);
    settleIfDone(source);
}

// Closes the query of that port without waiting for its deadline; the other sources stay open.
// heardFrom comes before settleIfDone because an address still being checked is held back there.
void NetworkScan::nameQueryRefused(std::uint32_t address, std::uint16_t port) {
    Pending* pending = pendingAt(address);
    if (pending == nullptr)
        return;
    if (port == NameServicePort)
        pending->nodeStatusOpen = false;
    else if (port == MulticastDnsPort)
        pending->multicastDnsOpen = false;
    else
        return;
    // The host's own stack refused: it is there.
    heardFrom(address);
    settleIfDone(address);
}

// A name that comes after its wait has run out is still used while the address is pending, for
// instance because the sweep is not over.
void NetworkScan::hostNamed(std::uint32_t address, const QString& name) {
    if (Pending* pending = pendingAt(address)) {
        pending->hostNameOpen = false;
        // The hosts file and DNS may hold any octets.
        const bool showable = isShowableName(name);
        if (!showable)
            ++m_droppedNames;
        pending->hostName = showable ? nameFromNetwork(name) : QString();
        showName(address);
        settleIfDone(address);
    }
}

void NetworkScan::heardFrom(std::uint32_t address) {
    const Pending* pending = pendingAt(address);
    if (pending == nullptr)
        return;
    // Has to precede the loop below: forgetProbes looks at the checking flags that the loop
    // clears.
    forgetProbes(*pending, address);
    bool wasChecking = false;
    // The exchange stands left of the || so that it runs for every row. The other way round, the
    // first row that was checking would short-circuit the rest and leave their flags set.
    for (int index : pending->indexes)
        wasChecking = std::exchange(m_computers[index].checking, false) || wasChecking;
    if (!wasChecking)
        return;
    m_services.sweep.answeredElsewhere(address);
    for (int index : pending->indexes)
        emit computerUpdated(index, m_computers[index]);
}

void NetworkScan::forgetProbes(const Pending& pending, std::uint32_t address) {
    const bool checking = std::any_of(pending.indexes.begin(), pending.indexes.end(),
                                      [this](int index) { return m_computers[index].checking; });
    if (checking && m_services.upProbe != nullptr)
        m_services.upProbe->forget(address);
}

// Reached from the sweep's confirmed and lost signals and from checkDeadlines. Rows no longer
// checking are passed over, so a late "lost" cannot mark a host as silent after heardFrom has
// cleared it.
void NetworkScan::checkEnded(std::uint32_t address, bool confirmed) {
    Pending* pending = pendingAt(address);
    if (pending == nullptr)
        return;
    forgetProbes(*pending, address);
    for (int index : std::as_const(pending->indexes)) {
        ScannedComputer& computer = m_computers[index];
        if (!std::exchange(computer.checking, false))
            continue;
        computer.answering = confirmed;
        if (!confirmed) {
            // Gone: nothing will name it any more.
            pending->nodeStatusOpen = false;
            pending->multicastDnsOpen = false;
            pending->hostNameOpen = false;
        }
        emit computerUpdated(index, computer);
    }
    // After a failed check all three queries are closed, so nameDecided holds and the address
    // settles here if the sweep is over.
    settleIfDone(address);
}

// Called after each answer, so a better source replaces a weaker one. If the resolver gives
// "pc.example" first, that is shown; a NetBIOS name "PC" arriving later replaces it, and a
// multicast DNS name after that changes nothing. Rows that already show the name and source raise
// no signal.
void NetworkScan::showName(std::uint32_t address) {
    const Pending* pending = pendingAt(address);
    if (pending == nullptr)
        return;
    using Source = ScannedComputer::NameSource;
    // The first that has come, in the order of precedence.
    const std::pair<const QString*, Source> names[] = {
        {&pending->netBiosName, Source::NetBios},
        {&pending->multicastDnsName, Source::MulticastDns},
        {&pending->hostName, Source::HostName}};
    for (const auto& [name, source] : names) {
        if (name->isEmpty())
            continue;
        for (int index : pending->indexes) {
            ScannedComputer& computer = m_computers[index];
            if (computer.name == *name && computer.nameSource == source)
                continue;
            computer.name = *name;
            computer.nameSource = source;
            emit computerUpdated(index, computer);
        }
        return;
    }
}

// Sorts by first row, so that hosts settle in the order they were listed. first() needs a
// non-empty list, which hostFound ensures by adding an index as soon as it creates an entry.
QList<std::uint32_t> NetworkScan::pendingInFoundOrder() const {
    QList<std::uint32_t> addresses = m_pending.keys();
    std::sort(addresses.begin(), addresses.end(), [this](std::uint32_t a, std::uint32_t b) {
        return m_pending.value(a).indexes.first() < m_pending.value(b).indexes.first();
    });
    return addresses;
}

// The loop over m_pending only closes overdue queries and collects addresses. Ending checks and
// settling can erase entries, which would break the iteration, so they follow it.
void NetworkScan::checkDeadlines() {
    QList<std::uint32_t> unanswered;
    for (auto each = m_pending.begin(); each != m_pending.end(); ++each) {
        const qint64 waited = each->sinceFound.elapsed();
        // Its host was asked as the sweep began, and its names with its
        // entry: a host there has answered something by now. The kernel's
        // own check would take seconds more.
        const bool checking =
            std::any_of(each->indexes.begin(), each->indexes.end(),
                        [this](int index) { return m_computers[index].checking; });
        if (checking && waited >= NodeStatusWaitMs)
            unanswered.append(each.key());
        if (each->nodeStatusOpen && waited >= NodeStatusWaitMs)
            each->nodeStatusOpen = false;
        if (each->multicastDnsOpen && waited >= NodeStatusWaitMs)
            each->multicastDnsOpen = false;
        // With a tick every 50 ms, a wait of 2000 ms ends at the first tick from then on, normally
        // up to 50 ms late. hostNameLate outlasts the flag so that settle can count the host.
        if (each->hostNameOpen && waited >= HostNameWaitMs) {
            each->hostNameOpen = false;
            each->hostNameLate = true;
        }
    }
    for (const std::uint32_t address : std::as_const(unanswered)) {
        // Should the sweep respond to endCheck with its own lost signal, the checkEnded below
        // finds no row still checking and changes none.
        m_services.sweep.endCheck(address);
        checkEnded(address, false);
    }
    for (std::uint32_t address : pendingInFoundOrder())
        settleIfDone(address);
}

// True once no open source could outrank the name at hand. A multicast DNS name does not decide
// while NetBIOS is open; when NetBIOS closes without a name it does, even with the resolver still
// open. With no name at all, every source must be closed.
bool NetworkScan::Pending::nameDecided() const {
    if (!netBiosName.isEmpty())
        return true;
    if (nodeStatusOpen)
        return false;
    if (!multicastDnsName.isEmpty())
        return true;
    if (multicastDnsOpen)
        return false;
    return !hostNameOpen;
}

// The only way to settle. It waits for the sweep because until then a second computer may still
// answer for the address. upProbeAnswered clears the checking flags without calling this; the next
// tick of checkDeadlines does it.
void NetworkScan::settleIfDone(std::uint32_t address) {
    const Pending* pending = pendingAt(address);
    if (pending == nullptr || !m_sweepDone)
        return;
    const bool checking = std::any_of(pending->indexes.begin(), pending->indexes.end(),
                                      [this](int index) { return m_computers[index].checking; });
    if (!checking && pending->nameDecided())
        settle(address);
}

void NetworkScan::settle(std::uint32_t address) {
    const auto pending = m_pending.constFind(address);
    if (pending == m_pending.constEnd())
        return;
    // Copied because the entry is erased before the signals go out.
    const QList<int> indexes = pending->indexes;
    using Source = ScannedComputer::NameSource;
    if (pending->hostNameLate && pending->netBiosName.isEmpty() &&
        pending->multicastDnsName.isEmpty())
        ++m_lateHostNames;
    m_pending.erase(pending);
    for (int index : indexes) {
        ScannedComputer& computer = m_computers[index];
        // Known names are looked up by each row's own MAC address, so two computers in conflict
        // over one address can end up with different names.
        if (computer.nameSource == Source::None) {
            if (const KnownComputer* known = knownByMac(computer.mac)) {
                computer.name = known->name;
                computer.nameSource = known->source == KnownComputer::Source::Remembered
                                          ? Source::Remembered
                                          : Source::Ethers;
                emit computerUpdated(index, computer);
            }
        }
    }
    for (int index : indexes) {
        // A slot of the previous computerSettled may have stopped the scan; the remaining rows are
        // then not reported as settled.
        if (!m_running)
            return;
        emit computerSettled(index, m_computers[index]);
    }
    finishIfDone();
}

void NetworkScan::finishIfDone() {
    if (!m_running || !m_sweepDone || !m_pending.isEmpty())
        return;
    // Integer division turns 2000 ms into "2 s"; a wait that is not a whole number of seconds
    // would be shown too short.
    if (m_lateHostNames > 0)
        emit notice(tr("Hosts whose name the system's resolver had not given within %1 s: %n", "",
                       m_lateHostNames)
                        .arg(HostNameWaitMs / 1000));
    if (m_droppedNames > 0)
        emit notice(tr("Names that held characters that could hide what they say, not used: %n", "",
                       m_droppedNames));
    // Comes before end, so that listeners have the rows of silent computers when finished arrives.
    reportSilentRemembered();
    end(false, {});
}

void NetworkScan::reportSilentRemembered() {
    for (const KnownComputer& known : m_known) {
        if (known.source != KnownComputer::Source::Remembered)
            continue;
        // The search includes rows this loop has appended, so a MAC address remembered under two
        // names is listed once, under the first of them.
        const bool answered =
            std::any_of(m_computers.begin(), m_computers.end(),
                        [&](const ScannedComputer& found) { return found.mac == known.mac; });
        // One whose check failed is listed already, as not answering.
        if (answered)
            continue;
        // Only those last seen on a network scanned, or never seen anywhere.
        const Ipv4Address last = ipFromText(QStringView(known.lastAddress));
        const auto network = std::find_if(m_networks.begin(), m_networks.end(),
                                          [&](const ScanRange& n) { return n.holds(last); });
        // A computer without a last address is listed even though no network matches. One last
        // seen outside all scanned ranges is left out, as it was not asked and its silence says
        // nothing.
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
        // Found and settled in one go: the row never enters m_pending, since there is no host to
        // ask for a name.
        emit computerFound(index, silent);
        emit computerSettled(index, silent);
    }
}

// Every running scan ends here, whether complete, stopped or failed, except when the object is
// destroyed. m_running is cleared first, so a signal raised while the services shut down, or a
// nested call, finds no scan to act on. finished comes last, with the pending state emptied and
// the rows still in place.
void NetworkScan::end(bool stopped, const QString& error) {
    if (!m_running)
        return;
    m_running = false;
    m_deadlines.stop();
    m_services.sweep.stop();
    m_services.hostNames.cancelAll();
    m_services.nameQueries.close();
    // Needs the entries and the checking flags of their rows, so it runs before the map is
    // cleared.
    for (auto each = m_pending.cbegin(); each != m_pending.cend(); ++each)
        forgetProbes(*each, each.key());
    m_pending.clear();
    for (const std::uint32_t address : std::as_const(m_probedEarly))
        m_services.upProbe->forget(address);
    m_probedEarly.clear();
    emit finished(stopped, error);
}

namespace {

// "198.18.0.2 (00-1A-2B-3C-4D-5E)", or the MAC address alone when the
// computer's address is not known.
QString scannedText(const ScannedComputer& computer) {
    const QString mac = macAddressText(computer.mac);
    return computer.address != 0 ? QStringLiteral("%1 (%2)").arg(ipToText(computer.address), mac)
                                 : mac;
}

bool fromNetwork(ScannedComputer::NameSource source) {
    using Source = ScannedComputer::NameSource;
    return source == Source::NetBios || source == Source::MulticastDns ||
           source == Source::HostName;
}

// wanted, when no other computer than mac's has that name; else wanted with
// the first "-2", "-3"... that none has. Empty when none is free.
QString freeName(const KnownComputers& computers, const MacAddress& mac, const QString& wanted) {
    // A name held by the same MAC address counts as free, so a computer is not pushed off its own
    // name.
    const auto isFree = [&](const QString& name) {
        const std::optional<KnownComputer> holder = computers.find(name);
        return !holder || holder->mac == mac;
    };
    if (isFree(wanted))
        return wanted;
    // Each known computer holds one name: one of these is free.
    const qsizetype last = computers.all().size() + 10;
    // With 3 known computers last is 13, so the 12 numbers from 2 to 13 are tried while at most 3
    // can be taken. Candidates that read as an address are passed over too, so the result may
    // still be empty.
    for (qsizetype number = 2; number <= last; ++number) {
        const QString suffix = QLatin1Char('-') + QString::number(number);
        // The name is shortened, never the suffix: a name of exactly MaxNameLength characters
        // loses two for "-2" and three for "-10".
        qsizetype kept = std::min(wanted.size(), ComputerListFile::MaxNameLength - suffix.size());
        // A cut in the middle of a surrogate pair would leave half a character at the end, so that
        // half goes too. When nothing is cut, kept equals the size and the test is skipped.
        if (kept > 0 && kept < wanted.size() && wanted.at(kept - 1).isHighSurrogate())
            --kept;
        const QString candidate = wanted.left(kept) + suffix;
        if (!readsAsAddress(candidate) && isFree(candidate))
            return candidate;
    }
    return {};
}

// The remembered computer of the scanned computer's MAC address: the one of
// its name, else the most recently used.
std::optional<KnownComputer> rememberedOf(const KnownComputers& computers, const MacAddress& mac,
                                          const QString& name) {
    const auto isOwn = [&](const KnownComputer& known) {
        return known.source == KnownComputer::Source::Remembered && known.mac == mac;
    };
    // Several remembered entries may share a MAC address, so one that also bears this name is
    // preferred. A name that belongs to another computer fails isOwn, and the search goes on by
    // MAC address alone.
    if (!name.isEmpty())
        if (const std::optional<KnownComputer> named = computers.find(name); named && isOwn(*named))
            return named;
    const QList<KnownComputer> all = computers.all();
    const auto first = std::find_if(all.begin(), all.end(), isOwn);
    return first == all.end() ? std::nullopt : std::optional<KnownComputer>(*first);
}

} // namespace

// Uses the last three octets: 00-1A-2B-3C-4D-5E gives "host-3c4d5e". Adapters that share those
// octets get the same name, which freeName then tells apart by a number.
QString hostNameOf(const MacAddress& mac) {
    return QString::asprintf("host-%02x%02x%02x", mac[3], mac[4], mac[5]);
}

// Three cases are turned down with a notice and nothing stored: unasked replies, an address
// conflict, and a MAC address no single computer has. They are tested in that order, so a computer
// that is both unasked and in conflict gets the first notice. Otherwise an existing entry is
// refreshed or a new one made.
RememberedScan rememberScanned(KnownComputers& computers, const ScannedComputer& computer) {
    RememberedScan remembered;
    if (computer.unasked()) {
        remembered.notice = unaskedNotRememberedText(computer);
        return remembered;
    }
    if (computer.conflict()) {
        remembered.notice = conflictNotRememberedText(computer);
        return remembered;
    }
    if (!isAdapterMac(computer.mac)) {
        remembered.notice =
            NetworkScan::tr("%1 is not remembered: no one computer has that MAC address")
                .arg(scannedText(computer));
        return remembered;
    }
    const QString address = computer.address != 0 ? ipToText(computer.address) : QString();
    QString name = computer.name;
    // Applies only to names the network supplied; one taken from the known computers is kept as it
    // stands. An emptied name makes the steps below go by the MAC address.
    if (fromNetwork(computer.nameSource) && readsAsAddress(name))
        name.clear();

    // Already remembered: refreshed under the name the user has for it,
    // its relay kept.
    if (const auto own = rememberedOf(computers, computer.mac, name)) {
        remembered.name = own->name;
        const auto named = name.isEmpty() ? std::nullopt : computers.find(name);
        // The name is looked up instead of compared as text, so there is no notice when it leads
        // to this very entry. An entry "office" whose computer calls itself "PC7" is refreshed as
        // "office", and the notice mentions "PC7".
        if (!name.isEmpty() && !(named && named->mac == own->mac && named->name == own->name))
            remembered.notice =
                NetworkScan::tr("%1 is remembered as %2; its name on the network is %3")
                    .arg(scannedText(computer), own->name, name);
        remembered.change = computers.remember(own->name, computer.mac, address);
        return remembered;
    }

    // New: under its name, else one made of its MAC address (never its
    // address, which would read as one), never another computer's name.
    const QString wanted = name.isEmpty() ? hostNameOf(computer.mac) : name;
    const QString free = freeName(computers, computer.mac, wanted);
    remembered.name = free.isEmpty() ? wanted : free;
    // The caller gets the wanted name for its messages, but nothing is stored and change keeps its
    // initial value.
    if (free.isEmpty())
        return remembered;
    // All texts go into a single arg call, which replaces the markers in one pass; in chained
    // calls, a "%2" inside a network name would be taken for a marker.
    if (free != wanted)
        remembered.notice = NetworkScan::tr("%1 is remembered as %2: %3 is another computer's name")
                                .arg(scannedText(computer), free, wanted);
    remembered.change = computers.remember(free, computer.mac, address);
    return remembered;
}

QString conflictNotRememberedText(const ScannedComputer& computer) {
    QStringList others;
    for (const MacAddress& other : computer.otherMacs)
        others << macAddressText(other);
    return NetworkScan::tr("%1 (%2) is not remembered: %3 answered for the same address")
        .arg(ipToText(computer.address), macAddressText(computer.mac),
             others.join(QStringLiteral(", ")));
}

// tr fills %n from unaskedReplies and picks the plural form by it; arg then fills the other two.
QString unaskedNotRememberedText(const ScannedComputer& computer) {
    return NetworkScan::tr(
               "%1 (%2) is not remembered: it sends ARP replies nobody asked for (%n in this scan)",
               "", computer.unaskedReplies)
        .arg(ipToText(computer.address), macAddressText(computer.mac));
}
