/*
 * Runs one network action at a time: waking a computer, finding its MAC address, pinging it or
 * waiting until it answers. An entry method checks its input and calls begin; then a service is
 * started and m_step names the answer awaited, so that handlers ignore answers meant for another
 * step. Actions with a target pass through lookUp and run. A begun action ends in finishWith,
 * which stops the services and emits finished, while refused input ends in reject before anything
 * has begun.
 */
#include "core/ActionController.h"

#include "core/DatagramSocket.h"
#include "core/EchoPinger.h"
#include "core/EchoStatusText.h"
#include "core/ErrorText.h"
#include "core/KnownComputers.h"
#include "core/NameResolver.h"
#include "core/NeighbourResolver.h"
#include "core/NetBiosNameService.h"
#include "core/NodeStatusReply.h"
#include "core/RelayReply.h"
#include "core/WakeUpDatagram.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <string_view>

namespace {

// The status texts are translated when shown, so the user's language is
// the one installed by then.
QString okText() {
    return ActionController::tr("OK");
}

// The datagram that makes the kernel resolve the target before its table
// is read carries four octets: 0x32 first when this action has just found
// the ARP request service unsupported, zeros when that was known before.
constexpr char NudgeJustUnsupported = 0x32;
constexpr char NudgeKnownUnsupported = 0x00;

// Removes leading and trailing characters whose code is 32 or less.
QString trimBlanks(const QString& text) {
    // A text of blanks alone comes out empty, which the callers test for.
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text[first].unicode() <= 32)
        ++first;
    while (last > first && text[last - 1].unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

} // namespace

ActionController::ActionController(const Services& services, QObject* parent)
    : QObject(parent), m_services(services), m_upCheck(services.upProbe, services.neighbours) {
    m_nodeStatusTimer.setSingleShot(true);
    // A coarse timer may fire up to 5 % early: "Time Out" never comes before its time.
    m_nodeStatusTimer.setTimerType(Qt::PreciseTimer);
    // No check of the step is needed: once the query waits, its ways out lead through finishWith,
    // and cancelServices stops this timer.
    connect(&m_nodeStatusTimer, &QTimer::timeout, this,
            [this] { finishWith(tr("Time Out"), Outcome::TimedOut); });
    // The spacing of datagrams and checks is the user's, not the timer's ±5 %.
    m_repeatTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_repeatTimer, &QTimer::timeout, this, &ActionController::sendWakeUpAgain);
    // startUpChecks hands over a single target, so the index says nothing and is dropped.
    connect(&m_upCheck, &UpCheck::settled, this,
            [this](int, const UpResult& result) { upCheckSettled(result); });
    connect(&m_upCheck, &UpCheck::probeUnavailable, this, &ActionController::notice);
    connect(&m_services.names, &NameResolver::found, this, &ActionController::nameFound);
    connect(&m_services.names, &NameResolver::failed, this, &ActionController::nameNotFound);
    connect(&m_services.neighbours, &NeighbourResolver::answered, this,
            &ActionController::neighboursAnswered);
    connect(&m_services.udp, &DatagramSocket::received, this,
            &ActionController::nodeStatusReceived);
    // The socket also serves wake-ups and the datagram before a table read. A receive error during
    // those is ignored; only a node status query depends on what comes in.
    connect(&m_services.udp, &DatagramSocket::receiveFailed, this, [this](const QString& message) {
        if (m_step == Step::NodeStatus)
            finishWith(message);
    });
    connect(&m_services.pinger, &EchoPinger::finished, this, &ActionController::echoFinished);
    if (m_services.relay != nullptr)
        connect(m_services.relay, &WakeRelay::finished, this, &ActionController::relayFinished);
}

// Ends the services of a running action, but emits no finished.
ActionController::~ActionController() {
    if (busy())
        cancelServices();
}

// An empty text keeps the stored status and announces it again.
void ActionController::showStatus(const QString& text) {
    if (!text.isEmpty())
        m_status = text;
    emit statusChanged(m_status);
}

void ActionController::cancelServices() {
    m_nodeStatusTimer.stop();
    m_repeatTimer.stop();
    m_upCheck.stop();
    m_services.names.cancel();
    m_services.neighbours.cancel();
    m_services.pinger.cancel();
    m_services.udp.close();
    if (m_services.relay != nullptr)
        m_services.relay->stop();
}

// The action and step are cleared before the services are cancelled, so an answer delivered during
// a cancel matches no step. The signal comes last, when receivers already find the controller
// without an action. The final status travels in the result; statusChanged is not emitted for it.
void ActionController::finishWith(const QString& status, Outcome outcome) {
    m_status = status;
    m_result.status = status;
    m_result.outcome = outcome;
    m_action = Action::None;
    m_step = Step::None;
    cancelServices();
    emit finished(m_result);
}

// --- Wake Up -----------------------------------------------------------

void ActionController::wakeUp(const QString& macText, const QString& ipText) {
    wakeUp(macText, ipText, WakeUpOptions{});
}

// The first round leaves within this call, so wakeUpSent or finished may be emitted before it
// returns; repeats, the wait for an answer and a relay's work go on afterwards. The MAC address is
// checked before the IP address, and a call while another action runs does nothing.
void ActionController::wakeUp(const QString& macText, const QString& ipText,
                              const WakeUpOptions& options) {
    if (busy())
        return;
    const QString mac = trimBlanks(macText);
    emit fieldNormalized(Field::MAC, mac);
    if (mac.isEmpty()) {
        reject(Field::MAC, tr("MAC Address not Specified"));
        return;
    }
    MacAddress address{};
    std::size_t cursor = 0;
    if (!parseMacAddress(mac.toStdString(), cursor, address)) {
        reject(Field::MAC, tr("Incorrect MAC Address"));
        return;
    }
    const QString ip = trimBlanks(ipText);
    emit fieldNormalized(Field::IP, ip);
    // An empty IP address is allowed and means the limited broadcast.
    if (!ip.isEmpty() && !isIpText(ip.toStdString())) {
        reject(Field::IP, tr("Incorrect IP Address"));
        return;
    }
    if (!options.via.isEmpty()) {
        wakeThroughRelay(address, ip, options);
        return;
    }

    begin(Action::WakeUp);
    m_result.name = trimBlanks(options.rememberAs);
    m_result.mac = address;
    // Only the address of a single computer is recorded. For a broadcast or network address the
    // result keeps what begin gave it.
    if (const Ipv4Address target = ipFromText(QStringView(ip));
        target != 0 && isOneComputer(target))
        m_result.address = target;
    const auto datagram = wakeUpDatagram(address);
    m_wakeUpDatagram = QByteArray(reinterpret_cast<const char*>(datagram.data()),
                                  static_cast<qsizetype>(datagram.size()));
    // Each of these steps returns an empty text on success and runs only if the one before it
    // succeeded. The socket must be open before the sends, and the interfaces chosen before the
    // round that goes out of them.
    QString failure = openWakeUpSocket(ip, options);
    if (failure.isEmpty())
        failure = chooseWakeUpInterfaces(ip.isEmpty(), options.interfaceName);
    // Only the first round fills the destinations; the repeats go to the same ones and would list
    // them again.
    if (failure.isEmpty())
        failure = sendWakeUpRound(&m_result.destinations);
    if (!failure.isEmpty()) {
        finishWith(failure);
        return;
    }
    m_upWaitSeconds = std::max(options.waitSeconds, 0);
    // Without a waitFor the address woken is the one waited for. After a limited broadcast with no
    // waitFor this is empty, and wakeUpDone skips the wait.
    m_upWaitFor = options.waitFor.isEmpty() ? ip : trimBlanks(options.waitFor);
    // The first round has already left: a count of 3 leaves 2 rounds for the timer, and a count of
    // 1, 0 or less leaves none.
    m_wakeUpsLeft = std::max(options.count, 1) - 1;
    if (m_wakeUpsLeft == 0) {
        wakeUpDone();
        return;
    }
    // The socket stays open for the repeats; Stop ends them.
    m_step = Step::Repeat;
    // The timer is not single-shot, so it fires until it is stopped. With a count of 3 and an
    // interval of 500 ms the rounds leave at about 0, 500 and 1000 ms.
    m_repeatTimer.start(std::max(options.intervalMs, 0));
}

void ActionController::sendWakeUpAgain() {
    if (m_step != Step::Repeat)
        return;
    // A repeat that fails ends the whole action, although earlier rounds have left; sent is set
    // only after the last round.
    const QString failure = sendWakeUpRound();
    if (!failure.isEmpty()) {
        finishWith(failure);
        return;
    }
    if (--m_wakeUpsLeft == 0)
        wakeUpDone();
}

void ActionController::wakeUpDone() {
    m_result.sent = true;
    if (m_upWaitSeconds == 0 || m_upWaitFor.isEmpty()) {
        finishWith(okText(), Outcome::Succeeded);
        return;
    }
    // finishWith would stop these, but with a wait to follow it comes only at the wait's end.
    m_repeatTimer.stop();
    m_services.udp.close();
    showStatus(okText());
    m_result.status = m_status;
    m_result.outcome = Outcome::Succeeded;
    emit wakeUpSent(m_result);
    // The success just reported was the wake's alone. The wait goes on without it, and finishWith
    // sets the outcome of the whole.
    m_result.outcome = Outcome::Failed;
    // Only the adapter woken counts as its computer's answer.
    m_upMac = m_result.mac;
    // The action is still WakeUp, which run takes to the up checks. The result's address becomes
    // the one waited for.
    lookUp(m_upWaitFor);
}

// The relay's lanrouse sends and waits; its result is this wake's. The
// computer it names is the relay's to check: a name is never sent.
void ActionController::wakeThroughRelay(const MacAddress& mac, const QString& ip,
                                        const WakeUpOptions& options) {
    const QString via = trimBlanks(options.via);
    // Checked before begin, so a malformed relay is refused input and not a failed action.
    if (!isRelay(via)) {
        reject(Field::Name, tr("Incorrect Relay"));
        return;
    }
    begin(Action::WakeUp);
    m_result.name = trimBlanks(options.rememberAs);
    m_result.mac = mac;
    m_result.via = via;
    if (const Ipv4Address target = ipFromText(QStringView(ip));
        target != 0 && isOneComputer(target))
        m_result.address = target;
    // The input was right here, so the missing service is reported through finished, not as a
    // rejected field.
    if (m_services.relay == nullptr) {
        finishWith(tr("No Relay can be Used Here"));
        return;
    }
    RelayWake& wake = m_relayWake;
    // Kept as a member because relayFinished reads the reply against it. The reset matters: the
    // address is set only when one was given, and an earlier wake's would otherwise remain.
    wake = RelayWake{};
    wake.destination = via;
    wake.mac = mac;
    if (!ip.isEmpty())
        wake.address = ipFromText(QStringView(ip));
    wake.port = options.port;
    wake.count = std::max(options.count, 1);
    wake.intervalMs = std::max(options.intervalMs, 0);
    wake.waitSeconds = std::max(options.waitSeconds, 0);
    showStatus(tr("Waking Up through %1...").arg(via));
    // Set before the start, so that an exit reported from within it would be accepted.
    m_step = Step::Relay;
    m_services.relay->start(wake);
}

void ActionController::relayFinished(const RelayExit& exit) {
    if (m_step != Step::Relay)
        return;
    // Checked against what was asked (the wait's length among it).
    const RelayReply reply = readRelayReply(m_relayWake, exit);
    m_result.destinations = reply.destinations;
    m_result.sent = reply.sent;
    m_result.relayExitStatus = reply.exitStatus;
    if (reply.waited && reply.sent) {
        // As a wake from here tells it: the datagrams have left, then the
        // wait's end.
        m_status = reply.wakeStatus;
        m_result.status = m_status;
        m_result.outcome = Outcome::Succeeded;
        emit wakeUpSent(m_result);
        // The wait's result is added only after wakeUpSent, which tells of the datagrams alone.
        m_result.up = reply.up;
    }
    constexpr int GaveUp = 3; // the relay's wait ran out
    // Status 3 means a timeout only if the relay waited. From a relay that did not wait it is a
    // plain failure.
    const Outcome outcome = reply.ok                                     ? Outcome::Succeeded
                            : reply.waited && reply.exitStatus == GaveUp ? Outcome::TimedOut
                                                                         : Outcome::Failed;
    finishWith(reply.status, outcome);
}

// A limited broadcast leaves by the interface of the default route alone:
// with a second network card, or a VPN that takes the default route, it
// would never reach the other networks. So it goes out of each interface
// that can broadcast, one datagram each.
QString ActionController::chooseWakeUpInterfaces(bool broadcast, const QString& interfaceName) {
    m_wakeUpInterfaces.clear();
    // An address without a named interface leaves the list empty, which tells sendWakeUpRound to
    // send once, by the system's route.
    if (!broadcast && interfaceName.isEmpty())
        return {};
    const QList<BroadcastInterface> interfaces = m_services.udp.broadcastInterfaces();
    for (const BroadcastInterface& interface : interfaces)
        if (interfaceName.isEmpty() || interface.name == interfaceName)
            m_wakeUpInterfaces << interface;
    // From here on an empty list is a failure. Passed on, it would turn the broadcast or the named
    // interface into a plain send by the route.
    if (!m_wakeUpInterfaces.isEmpty())
        return {};
    if (interfaceName.isEmpty())
        return tr("No Network Interface can Broadcast");
    return tr("No Network Interface %1 that can Broadcast").arg(interfaceName);
}

// Sends one datagram by the route or one out of each chosen interface, and records each attempt
// with its failure if a list is given. One success makes the round succeed: if the second of three
// interfaces fails, the return is empty and the failure is found only in the list. If all fail,
// the first failure is returned.
QString ActionController::sendWakeUpRound(QList<WakeUpDestination>* destinations) {
    const Ipv4Address address = ipFromText(QStringView(m_wakeUpDestination));
    if (m_wakeUpInterfaces.isEmpty()) {
        const QString failure = m_services.udp.send(m_wakeUpDatagram);
        if (destinations != nullptr)
            destinations->append(
                {address, m_wakeUpPort, m_services.udp.routeInterface(address), failure});
        return failure;
    }
    QString firstFailure;
    bool anySent = false;
    for (const BroadcastInterface& interface : std::as_const(m_wakeUpInterfaces)) {
        const QString failure = m_services.udp.sendVia(m_wakeUpDatagram, interface.index);
        if (destinations != nullptr)
            destinations->append({address, m_wakeUpPort, interface.name, failure});
        if (failure.isEmpty())
            anySent = true;
        else if (firstFailure.isEmpty())
            firstFailure = failure;
    }
    return anySent ? QString() : firstFailure;
}

// A sleeping computer answers no ARP: once this computer has forgotten its
// MAC address, a datagram to its IP address never leaves here. On one of
// this computer's own networks, that network's broadcast reaches it instead.
QString ActionController::openWakeUpSocket(const QString& ip, const WakeUpOptions& options) {
    // sendWakeUpRound reports this as the destination, so it must follow the address really
    // opened, including the change to a network's broadcast below.
    m_wakeUpDestination = ip.isEmpty() ? QStringLiteral("255.255.255.255") : ip;
    m_wakeUpPort = options.port;
    if (ip.isEmpty())
        return m_services.udp.open(m_wakeUpDestination, options.port, options.broadcast);
    const Ipv4Address target = ipFromText(ip.toStdString());
    const Ipv4Address broadcast = m_services.neighbours.linkBroadcast(target);
    // A table that cannot be read leaves the unicast as it is.
    if (broadcast != 0 &&
        m_services.neighbours.cachedEntry(target).outcome == NeighbourAnswer::Outcome::NoAnswer) {
        // chooseWakeUpInterfaces still sees a given IP address, so unless an interface is named
        // this broadcast goes out once, by the route.
        m_wakeUpDestination = ipToText(broadcast);
        return m_services.udp.open(m_wakeUpDestination, options.port,
                                   DatagramSocket::Broadcast::AlsoDirected);
    }
    return m_services.udp.open(ip, options.port, options.broadcast);
}

// A name to be looked up gives false as well: only a text that is itself an address counts.
bool ActionController::namesOneComputer(const QString& text) {
    const Ipv4Address address = ipFromText(trimBlanks(text).toStdString());
    return address != 0 && isOneComputer(address);
}

bool ActionController::isOneComputer(Ipv4Address address) {
    return !isBroadcastOrNetworkAddress(address, m_services.udp.broadcastInterfaces());
}

void ActionController::reject(Field field, const QString& status) {
    showStatus(status);
    emit inputRejected(field);
}

void ActionController::begin(Action action) {
    m_action = action;
    // The whole result is replaced, so callers fill in their fields after begin, not before.
    m_result = Result{};
    m_result.action = action;
    emit started(action);
}

// --- Get MAC and Ping: the target first ---------------------------------

void ActionController::getMac(const QString& name, bool useArp, bool useNetBios) {
    if (busy())
        return;
    // ARP goes first; NetBIOS is asked only if no MAC address came of it.
    m_useArp = useArp;
    m_useNetBios = useNetBios;
    // Emitted before the name is checked, so earlier results are cleared even if the name is then
    // rejected.
    emit resultsCleared(Action::GetMac);
    resolveTarget(Action::GetMac, name);
}

void ActionController::ping(const QString& name) {
    if (busy())
        return;
    emit resultsCleared(Action::Ping);
    resolveTarget(Action::Ping, name);
}

// A wait shorter than one second becomes one second here, whereas wakeUp takes 0 as no wait at
// all. A MAC address, if given, is passed on to the up check with the target.
void ActionController::waitUntilUp(const QString& name, int seconds,
                                   const std::optional<MacAddress>& mac) {
    if (busy())
        return;
    m_upWaitSeconds = std::max(seconds, 1);
    m_upMac = mac;
    resolveTarget(Action::WaitUntilUp, name);
}

void ActionController::resolveTarget(Action action, const QString& typed) {
    const QString typedName = trimBlanks(typed);
    QString name = typedName;
    emit fieldNormalized(Field::Name, name);
    if (name.isEmpty()) {
        // An empty field stands for this computer.
        name = m_services.names.localHostName();
        emit fieldNormalized(Field::Name, name);
    }
    if (name.isEmpty()) {
        reject(Field::Name, tr("Remote Name not Specified"));
        return;
    }
    begin(action);
    // The result keeps what was typed. It stays empty for this computer, although its host name is
    // what gets looked up.
    m_result.name = typedName;
    lookUp(name);
}

// A text that is an address skips the resolver and runs the action within this call; a name
// continues in nameFound or nameNotFound.
void ActionController::lookUp(const QString& name) {
    m_targetName = name;
    m_targetIp = ipFromText(name);
    if (m_targetIp != 0) {
        m_result.address = m_targetIp;
        emit addressResolved(m_targetIp);
        run();
        return;
    }
    showStatus(tr("Resolving..."));
    // Stored after showStatus and not announced, so the display keeps "Resolving...".
    m_status = tr("Error");
    m_step = Step::Resolving;
    // A dotted quad the system reads its own way is answered at once.
    m_services.names.lookUp(m_targetName);
}

void ActionController::nameFound(Ipv4Address address) {
    if (m_step != Step::Resolving)
        return;
    // Cleared before run, which sets the step of whatever comes next.
    m_step = Step::None;
    m_targetIp = address;
    m_result.address = m_targetIp;
    emit addressResolved(m_targetIp);
    run();
}

void ActionController::nameNotFound() {
    if (m_step != Step::Resolving)
        return;
    // The system's answer comes first; a name only this program knows
    // (a NetBIOS name a scan remembered) stands for its last address.
    // An /etc/ethers entry holds no address.
    const std::optional<KnownComputer> known =
        m_services.computers != nullptr ? m_services.computers->find(m_targetName) : std::nullopt;
    const Ipv4Address lastAddress =
        known ? ipFromText(QStringView(known->lastAddress)) : Ipv4Address{0};
    if (lastAddress == 0) {
        finishWith(tr("DNS Lookup Failed"));
        return;
    }
    // The step is still Resolving, so nameFound accepts the remembered address as if the system
    // had given it.
    nameFound(lastAddress);
}

void ActionController::run() {
    if (m_action == Action::Ping) {
        sendEcho();
        return;
    }
    // A wake comes here only for the wait after its datagrams have left.
    if (m_action == Action::WaitUntilUp || m_action == Action::WakeUp) {
        startUpChecks();
        return;
    }
    // A broadcast address names no one computer: nothing is sent to it, as
    // a ping sends nothing.
    if (!isOneComputer(m_targetIp)) {
        finishWith(badDestinationStatusText());
        return;
    }
    // Drops the "Error" that lookUp stored, so it cannot become the status of the MAC address
    // steps.
    m_status.clear();
    if (m_useArp)
        askNeighbours();
    else
        macStepDone();
}

// --- Get MAC: ARP, then NetBIOS ------------------------------------------

void ActionController::askNeighbours() {
    showStatus(tr("Sending ARP Request..."));
    // The flag outlives the action, since begin does not reset it: after one unsupported answer
    // later actions go straight to the table.
    if (!m_arpRequestUnsupported) {
        m_step = Step::Arp;
        m_services.neighbours.resolve(m_targetIp);
        return;
    }
    readNeighbourTable(NudgeKnownUnsupported);
}

void ActionController::neighboursAnswered(const NeighbourAnswer& answer) {
    if (m_step != Step::Arp)
        return;
    m_step = Step::None;
    // Only an unsupported request falls back to the table. A failure or a missing answer is taken
    // as it is, and macStepDone decides about NetBIOS.
    if (answer.outcome == NeighbourAnswer::Outcome::Unsupported) {
        m_arpRequestUnsupported = true;
        readNeighbourTable(NudgeJustUnsupported);
        return;
    }
    takeNeighbourAnswer(answer);
    macStepDone();
}

// Records the MAC address or the status but does not end the step: the caller must go on to
// macStepDone.
void ActionController::takeNeighbourAnswer(const NeighbourAnswer& answer) {
    switch (answer.outcome) {
    case NeighbourAnswer::Outcome::Found:
        learntLinkAddress(answer.linkAddress);
        break;
    case NeighbourAnswer::Outcome::NoAnswer:
        m_status = tr("MAC Address not Available");
        break;
    // Only a table read brings this case here; neighboursAnswered turns to the table before it
    // would pass one on.
    case NeighbourAnswer::Outcome::Unsupported:
        m_status = systemErrorText(EOPNOTSUPP);
        break;
    case NeighbourAnswer::Outcome::Failed:
        m_status = systemErrorText(answer.error);
        break;
    }
}

// Without an ARP request service the kernel resolves the address for a
// datagram to the target, and its neighbour table has the answer.
void ActionController::readNeighbourTable(char nudgeCode) {
    // With no table to read, the datagram would serve nothing, so none is sent.
    if (m_arpTableUnsupported) {
        macStepDone();
        return;
    }
    QString failure =
        m_services.udp.open(ipToText(m_targetIp), WakeUpPort, DatagramSocket::Broadcast::Limited);
    if (failure.isEmpty())
        failure = m_services.udp.send(QByteArray(1, nudgeCode) + QByteArray(3, '\0'));
    // Closed whether or not the send worked: nothing is awaited on it, and a NetBIOS query opens
    // the same socket for another port.
    m_services.udp.close();
    if (!failure.isEmpty()) {
        m_status = failure;
        macStepDone();
        return;
    }

    showStatus(tr("Checking ARP Table..."));
    const NeighbourAnswer entry = m_services.neighbours.cachedEntry(m_targetIp);
    if (entry.outcome == NeighbourAnswer::Outcome::Unsupported)
        m_arpTableUnsupported = true;
    takeNeighbourAnswer(entry);
    macStepDone();
}

void ActionController::learntLinkAddress(const QByteArray& linkAddress) {
    // The copy below is meant for exactly six octets. Another length, such as InfiniBand's 20,
    // leaves the result without a MAC address, so NetBIOS can still be asked.
    if (linkAddress.size() != 6) {
        m_status = tr("Incorrect MAC Address Length");
        return;
    }
    MacAddress mac{};
    std::copy(linkAddress.begin(), linkAddress.end(), mac.begin());
    learnt(mac);
    m_status = okText();
}

// Shared by ARP and NetBIOS. macFound is emitted here, before the finished that carries the same
// MAC address and vendor.
void ActionController::learnt(const MacAddress& mac) {
    m_result.mac = mac;
    m_result.vendor = m_services.vendors.find(mac);
    emit macFound(mac, m_result.vendor);
}

// The MAC address decides, not the status. After "MAC Address not Available" a permitted NetBIOS
// query still runs and its status replaces that one; otherwise the ARP status becomes the final
// one.
void ActionController::macStepDone() {
    if (!m_result.mac && m_useNetBios)
        sendNodeStatusQuery();
    else
        finishWith(m_status, m_result.mac ? Outcome::Succeeded : Outcome::Failed);
}

void ActionController::sendNodeStatusQuery() {
    showStatus(tr("Sending NBTStat Query..."));
    m_status = tr("Error");
    // Each query takes a new ID, and the reply is checked against it and the target's address.
    m_transactionId = m_services.transactionIds();
    const std::string request = nodeStatusRequest(m_transactionId);
    QString failure = m_services.udp.open(ipToText(m_targetIp), NetBiosNamePort,
                                          DatagramSocket::Broadcast::Limited);
    if (failure.isEmpty())
        failure =
            m_services.udp.send(QByteArray(request.data(), static_cast<qsizetype>(request.size())));
    if (!failure.isEmpty()) {
        finishWith(failure);
        return;
    }
    m_step = Step::NodeStatus;
    // The wait is counted from the sent request; a request that could not leave has ended the
    // action above.
    m_nodeStatusTimer.start(NodeStatusWaitMs);
}

void ActionController::nodeStatusReceived(const QByteArray& datagram, std::uint32_t source,
                                          std::uint16_t sourcePort) {
    if (m_step != Step::NodeStatus)
        return;
    // One datagram is examined per query; the action ends with it.
    const NodeStatusResult reply = checkNodeStatusReply(
        std::string_view(datagram.constData(), static_cast<std::size_t>(datagram.size())), source,
        sourcePort, m_transactionId, m_targetIp);
    if (!reply.ok) {
        finishWith(reply.failure);
        return;
    }
    learnt(reply.mac);
    finishWith(okText(), Outcome::Succeeded);
}

// --- Ping ----------------------------------------------------------------

void ActionController::sendEcho() {
    showStatus(tr("Pinging..."));
    // Set before the ping, so that an outcome reported from within the call is not ignored.
    m_step = Step::Echo;
    m_services.pinger.ping(m_targetIp, EchoDataSize, EchoTTL, EchoWaitMs);
}

void ActionController::echoFinished(const EchoOutcome& outcome) {
    if (m_step != Step::Echo)
        return;
    if (!outcome.replied) {
        finishWith(outcome.failure);
        return;
    }
    finishWith(tr("Reply from %1: bytes=%2 time=%3ms TTL=%4")
                   .arg(ipToText(outcome.from))
                   .arg(unsigned(outcome.dataSize))
                   .arg(unsigned(outcome.roundTripMs))
                   .arg(unsigned(outcome.ttl)),
               Outcome::Succeeded);
}

// --- Waiting until a computer answers ------------------------------------

void ActionController::startUpChecks() {
    showStatus(tr("Waiting for an Answer..."));
    m_step = Step::UpCheck;
    m_upCheck.start({UpTarget{m_targetIp, m_upMac}}, m_upWaitSeconds);
}

void ActionController::upCheckSettled(const UpResult& result) {
    if (m_step != Step::UpCheck)
        return;
    // Stored before finishWith, which hands the whole result out.
    m_result.up = result;
    switch (result.state) {
    case UpResult::State::Up:
        finishWith(tr("Up after %1 s (%2)").arg(result.seconds).arg(result.answer.text()),
                   Outcome::Succeeded);
        return;
    // Still a timeout, because the computer asked for did not answer. Without a MAC address to
    // name the other device, it ends with the plain text for no reply.
    case UpResult::State::AnotherDevice:
        if (result.mac) {
            const std::optional<Vendor> vendor = m_services.vendors.find(*result.mac);
            const QString device = vendor ? QStringLiteral("%1, %2").arg(
                                                macAddressText(*result.mac), vendor->organization)
                                          : macAddressText(*result.mac);
            // The two-text form of arg fills %2 and %3 in one pass, so a percent sign and digit in
            // a vendor's name are not taken for a place to fill.
            finishWith(tr("No Reply after %1 s: another device (%2) answers at %3")
                           .arg(result.seconds)
                           .arg(device, ipToText(m_targetIp)),
                       Outcome::TimedOut);
            return;
        }
        break;
    case UpResult::State::NoReply:
        break;
    }
    finishWith(tr("No Reply after %1 s").arg(result.seconds), Outcome::TimedOut);
}

// Works at any step and does nothing without an action. Stopped during the wait after a wake, the
// result is Canceled while sent stays true, as the datagrams have left.
void ActionController::stop() {
    if (busy())
        finishWith(tr("Action Canceled"), Outcome::Canceled);
}
