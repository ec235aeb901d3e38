// The action engine: runs one command at a time, Wake Up, Get MAC or Ping,
// from the texts a user typed to its final status, with no widget and no
// wait on the caller's thread. The window (or a command line) turns input
// into these calls and the signals into what it shows.
#pragma once

#include "core/Addresses.h"
#include "core/DatagramSocket.h"
#include "core/NetBiosNameService.h"
#include "core/NetworkServices.h"
#include "core/UpCheck.h"
#include "core/VendorLookup.h"
#include "core/WakeRelay.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

class EchoPinger;
class KnownComputers;
class NameResolver;
class NeighbourResolver;
struct EchoOutcome;
struct NeighbourAnswer;

class ActionController : public QObject {
    Q_OBJECT
public:
    enum class Action : std::uint8_t { None, WakeUp, GetMac, Ping, WaitUntilUp };
    Q_ENUM(Action)
    // The input fields a command reads, for the signals that speak of one.
    enum class Field : std::uint8_t { Name, IP, MAC };
    Q_ENUM(Field)
    // How the last action ended.
    enum class Outcome : std::uint8_t {
        Succeeded, // OK, a reply, up
        Failed,
        TimedOut, // nothing answered in the time allowed
        Canceled, // Stop
    };
    Q_ENUM(Outcome)

    struct Services : NetworkServices {
        const VendorLookup& vendors;
        // The id of each NetBIOS query.
        std::function<std::uint16_t()> transactionIds;
        // The remembered computers: a name the system cannot resolve (a
        // NetBIOS name a scan found) is reached at the last address it was
        // remembered with. None: such a name is not found.
        const KnownComputers* computers = nullptr;
        // Wakes through another computer (WakeUpOptions::via); none: such a
        // wake fails.
        WakeRelay* relay = nullptr;
    };

    static constexpr int NodeStatusWaitMs = 4000;
    static constexpr int EchoWaitMs = 4000;
    static constexpr std::uint16_t EchoDataSize = 64;
    static constexpr std::uint8_t EchoTTL = 64;
    static constexpr std::uint16_t WakeUpPort = 9;
    static constexpr std::uint16_t NetBiosNamePort = NameServicePort;

    // How Wake Up sends; the defaults are the window's one datagram.
    struct WakeUpOptions {
        std::uint16_t port = WakeUpPort;
        int count = 1;
        int intervalMs = 0; // between two datagrams
        DatagramSocket::Broadcast broadcast = DatagramSocket::Broadcast::Limited;
        // Empty: a broadcast leaves by every interface that can broadcast;
        // otherwise every datagram leaves by this interface alone.
        QString interfaceName;
        // The computer's name, remembered with its MAC and IP address when
        // every datagram has left; empty: nothing is remembered.
        QString rememberAs;
        // Then, for up to this many seconds, a wait until the computer
        // answers, as waitUntilUp() waits: on waitFor (a name or address;
        // empty: the IP typed), where only the adapter woken counts. 0: none.
        int waitSeconds = 0;
        QString waitFor;
        // The relay (an ssh destination) whose lanrouse sends the datagrams
        // and waits, beside the computer: nothing is sent from here, and
        // the IP address is the relay's --ip. Empty: sent from here.
        QString via;
    };

    // Where a wake-up datagram went: the destination's address and port,
    // the interface it left by (empty when the system's routes chose and
    // cannot tell), and the send's failure (empty when it left).
    struct WakeUpDestination {
        Ipv4Address address = 0;
        std::uint16_t port = 0;
        QString interfaceName;
        QString failure;
    };

    // What one action came to, told once by finished().
    struct Result {
        Action action = Action::None;
        Outcome outcome = Outcome::Failed;
        QString status;
        // Get MAC, Ping, a wait: the name as typed, trimmed (empty for this
        // computer); Wake Up: the name to remember.
        QString name;
        // The computer's own address: resolved, or typed for a wake (never a
        // broadcast address); 0 when not known.
        Ipv4Address address = 0;
        // The MAC address learnt (Get MAC) or woken (Wake Up), and the vendor
        // of one learnt (a wake reads no vendor list: a script's wake stays quick).
        std::optional<MacAddress> mac;
        std::optional<Vendor> vendor;
        // Wake Up: its first round, one entry per interface tried, and
        // whether every round left ("OK"), whatever a wait after it found.
        QList<WakeUpDestination> destinations;
        bool sent = false;
        // A wait until up, or the one after a wake: how the check ended.
        std::optional<UpResult> up;
        // A wake through a relay: the relay, and its lanrouse's exit status
        // (none when the relay was not reached, or the wake was stopped).
        QString via;
        std::optional<int> relayExitStatus;

        bool succeeded() const { return outcome == Outcome::Succeeded; }
    };

    explicit ActionController(const Services& services, QObject* parent = nullptr);
    ~ActionController() override;

    // The commands, given the fields' texts as typed. Input that cannot be
    // used ends in a status and inputRejected() before anything starts.
    void wakeUp(const QString& macText, const QString& ipText);
    void wakeUp(const QString& macText, const QString& ipText, const WakeUpOptions& options);
    void getMac(const QString& name, bool useArp, bool useNetBios);
    void ping(const QString& name);
    // A round of probes a second (UpCheck) until the computer answers ("Up
    // after N s (TCP 3389)", seconds since the start, rounded) or seconds
    // have passed ("No Reply after N s"). With mac, on one of this
    // computer's networks, only that adapter's answers count.
    void waitUntilUp(const QString& name, int seconds,
                     const std::optional<MacAddress>& mac = std::nullopt);
    // Ends the action under way with "Action Canceled"; nothing more is sent for it.
    void stop();

    Action current() const { return m_action; }
    bool busy() const { return m_action != Action::None; }
    // False once the system has shown that it has no ARP service at all.
    bool arpAvailable() const { return !m_arpRequestUnsupported || !m_arpTableUnsupported; }
    // The status last shown.
    const QString& status() const { return m_status; }
    // Whether the last action ended with its success (OK, a reply, up),
    // rather than a failure or a cancel.
    bool succeeded() const { return m_result.succeeded(); }
    Outcome outcome() const { return m_result.outcome; }
    // Whether text is a dotted quad of one computer: neither 255.255.255.255
    // nor 0.0.0.0, nor the network or broadcast address of one of this
    // computer's networks.
    bool namesOneComputer(const QString& text);
    // The id of the last NetBIOS query.
    std::uint16_t transactionId() const { return m_transactionId; }

signals:
    void statusChanged(const QString& text);
    // A field's text as the command read it (trimmed, or filled in).
    void fieldNormalized(ActionController::Field field, const QString& text);
    // The field whose text stopped the command; the user should fix it.
    void inputRejected(ActionController::Field field);
    // A command begins: Get MAC clears the IP, MAC and vendor it will find,
    // Ping the IP.
    void resultsCleared(ActionController::Action action);
    // The action runs from here until finished().
    void started(ActionController::Action action);
    // What an action has learnt so far, for a window that shows it at once;
    // finished() carries it again.
    void addressResolved(Ipv4Address address);
    void macFound(const MacAddress& mac, const std::optional<Vendor>& vendor);
    // A kind of probe this computer cannot send; the wait goes on without it.
    void notice(const QString& text);
    // The datagrams of a wake that waits have all left: the result so far.
    // The wait follows.
    void wakeUpSent(const ActionController::Result& result);
    // The end of every action that started.
    void finished(const ActionController::Result& result);

private:
    // Where the action under way waits; an answer for another step is stale.
    enum class Step : std::uint8_t {
        None,
        Resolving,
        Arp,
        NodeStatus,
        Echo,
        Repeat,
        UpCheck,
        Relay
    };

    void showStatus(const QString& text);
    bool isOneComputer(Ipv4Address address);
    void reject(Field field, const QString& status);
    QString openWakeUpSocket(const QString& ip, const WakeUpOptions& options);
    QString chooseWakeUpInterfaces(bool broadcast, const QString& interfaceName);
    // One datagram out of each chosen interface: the failure when none
    // left. Each interface tried is added to destinations, where given.
    QString sendWakeUpRound(QList<WakeUpDestination>* destinations = nullptr);
    void begin(Action action);
    void cancelServices();
    void finishWith(const QString& status, Outcome outcome = Outcome::Failed);
    void sendWakeUpAgain();
    // Every datagram has left: "OK", or the wait that follows.
    void wakeUpDone();
    void wakeThroughRelay(const MacAddress& mac, const QString& ip, const WakeUpOptions& options);
    void relayFinished(const RelayExit& exit);

    void resolveTarget(Action action, const QString& typed);
    // Turns name into the target's address, then run()s.
    void lookUp(const QString& name);
    void nameFound(Ipv4Address address);
    // The system does not know the name: a remembered computer's last
    // address, else "DNS Lookup Failed".
    void nameNotFound();
    void run();

    void askNeighbours();
    void neighboursAnswered(const NeighbourAnswer& answer);
    void readNeighbourTable(char nudgeCode);
    // The status of an answer that ends the ARP step.
    void takeNeighbourAnswer(const NeighbourAnswer& answer);
    void learntLinkAddress(const QByteArray& linkAddress);
    void learnt(const MacAddress& mac);
    void macStepDone();

    void sendNodeStatusQuery();
    void nodeStatusReceived(const QByteArray& datagram, std::uint32_t source,
                            std::uint16_t sourcePort);

    void sendEcho();
    void echoFinished(const EchoOutcome& outcome);
    void startUpChecks();
    void upCheckSettled(const UpResult& result);

    Services m_services;
    QTimer m_nodeStatusTimer;
    QTimer m_repeatTimer;
    UpCheck m_upCheck;
    QByteArray m_wakeUpDatagram;
    QString m_wakeUpDestination;
    std::uint16_t m_wakeUpPort = WakeUpPort;
    // Empty: the system's routes choose the interface.
    QList<BroadcastInterface> m_wakeUpInterfaces;
    int m_wakeUpsLeft = 0;
    int m_upWaitSeconds = 0;
    QString m_upWaitFor; // after a wake
    std::optional<MacAddress> m_upMac;
    // The wake asked of the relay, which its answer is read against.
    RelayWake m_relayWake;
    Action m_action = Action::None;
    Step m_step = Step::None;
    QString m_status;
    QString m_targetName;
    Ipv4Address m_targetIp = 0;
    bool m_useArp = true;
    bool m_useNetBios = true;
    // The action under way's result so far, or the last one's.
    Result m_result;
    std::uint16_t m_transactionId = 0;
    // Learnt from the system's answers, for the rest of the program's run.
    bool m_arpRequestUnsupported = false;
    bool m_arpTableUnsupported = false;
};
Q_DECLARE_METATYPE(ActionController::Result)
