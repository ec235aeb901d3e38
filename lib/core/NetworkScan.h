// A scan of the networks this computer is on: every address asked by ARP,
// each host that answers reported with its address, MAC address, vendor and
// name as soon as they are known. The name is the host's NetBIOS name (a
// node-status query to each host as it is found), else its multicast DNS
// name (a reverse-name query to its own port 5353 at the same moment), else
// the system's name for the address (hosts file, DNS), else the name under
// which the computer is remembered or listed in /etc/ethers. A name that
// is not isShowableName() is not used (core/ForeignText.h). No widget, no
// wait on the caller's thread; the window and the command line show what it
// reports.
#pragma once

#include "core/Addresses.h"
#include "core/KnownComputers.h"
#include "core/ScanRange.h"
#include "core/VendorLookup.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>

class HostNameLookup;
class NeighbourSweep;
class NameQuerySocket;
class UpProbe;

struct ScannedComputer {
    enum class NameSource : std::uint8_t {
        None,
        NetBios,
        MulticastDns,
        HostName,
        Remembered,
        Ethers
    };
    Ipv4Address address = 0; // host order; for a silent remembered computer its last one, or 0
    MacAddress mac{};
    std::optional<Vendor> vendor;
    QString name; // empty while (or when) none is known
    NameSource nameSource = NameSource::None;
    QString interfaceName;
    bool remembered = false; // a remembered computer has this MAC address
    // false: remembered but it did not answer this scan, or an entry the
    // kernel held from before that failed its check (not listed, unless
    // remembered).
    bool answering = true;
    // The kernel held the address's entry before the scan began and has not
    // confirmed it since: the host may have gone. Settled once something of
    // the host answers (answering), or as not answering once it has failed
    // or its name queries' wait is over with no answer.
    bool checking = false;
    // Found unconfirmed: from an entry the kernel held before the scan
    // began. Settled as not answering, it may have left, or it may answer
    // nothing but ARP.
    bool heldBefore = false;
    bool thisComputer = false; // the address is this computer's own
    // The other MAC addresses that answered for this address: an address
    // conflict, each of them a computer of its own, when not empty.
    QList<MacAddress> otherMacs;
    // How many ARP replies this MAC address sent this computer for the
    // address that no request asked for (NeighbourSweep::unasked): the mark
    // of ARP poisoning. Never remembered from a scan when not 0.
    int unaskedReplies = 0;

    bool conflict() const { return !otherMacs.isEmpty(); }
    bool unasked() const { return unaskedReplies > 0; }
    // Whether the window and the command line list it.
    bool listed() const { return answering || checking || remembered; }
};
Q_DECLARE_METATYPE(ScannedComputer)

class NetworkScan : public QObject {
    Q_OBJECT
public:
    struct Services {
        NeighbourSweep& sweep;
        NameQuerySocket& nameQueries; // NetBIOS and multicast DNS
        HostNameLookup& hostNames;
        const VendorLookup& vendors;
        // May be null: then no name comes from remembered computers or
        // /etc/ethers, and none is marked remembered.
        const KnownComputers* computers;
        // The interfaces a scan may use, as the system has them now.
        std::function<QList<BroadcastInterface>()> interfaces;
        // The id of each NetBIOS and multicast DNS query.
        std::function<std::uint16_t()> transactionIds;
        // May be null. Asks the host of each entry the kernel held from
        // before the scan, as the sweep begins, whether it is there (an
        // echo, TCP connections, a node-status query): its answer confirms
        // the entry at once, rather than after the kernel's check.
        UpProbe* upProbe = nullptr;
    };

    // How long a found host's NetBIOS and multicast DNS names are waited
    // for; an entry from before the scan that nothing of its host answered
    // in this time is settled as not answering.
    static constexpr int NodeStatusWaitMs = 1000;

    explicit NetworkScan(const Services& services, QObject* parent = nullptr);
    ~NetworkScan() override;

    // Starts a scan of what planScan() makes of the arguments: its error
    // text (nothing starts, no signal follows), or empty once the scan runs.
    // The plan's notices, and one when NetBIOS names cannot be asked, come
    // by notice() before this returns.
    QString start(const std::optional<ScanRange>& requested = std::nullopt,
                  const QString& interfaceName = QString());
    // Ends the scan at once: nothing more is sent, the hosts found so far
    // stay as they were reported, and finished(true) follows from here.
    void stop();
    bool running() const { return m_running; }

    // What the scan has found, in the order found, then the silent
    // remembered computers once it has finished.
    QList<ScannedComputer> computers() const;
    int addressCount() const { return m_addressCount; }
    // ARP replies the sweep ignored (none answered a request of this scan),
    // and the answers from a MAC address no adapter holds.
    int ignoredReplies() const { return m_ignoredReplies; }

signals:
    // Something the user should know that does not end the scan: a network
    // skipped, NetBIOS names that cannot be asked, requests that could not
    // be sent, names not used for characters that could hide what they say.
    void notice(const QString& text);
    // Addresses asked so far, of total.
    void progress(int probed, int total);
    // A host answered: address, MAC address, vendor, and the name when one
    // is known at once. Then computerUpdated() when a name, a conflict or the
    // end of its check comes later, and computerSettled() once nothing will
    // change: the sweep is over and whatever the scan learns of it is known.
    // A computer settled as not listed() answered nothing: it is not shown.
    // The index is the computer's place in computers().
    void computerFound(int index, const ScannedComputer& computer);
    void computerUpdated(int index, const ScannedComputer& computer);
    void computerSettled(int index, const ScannedComputer& computer);
    // The end: stopped by stop(), failed with an error's text, or done. The
    // silent remembered computers are reported by computerFound() just
    // before, when the scan was not stopped.
    void finished(bool stopped, const QString& error);

private:
    // What the computers found at one address still wait for before they
    // are settled, and the names come so far.
    struct Pending {
        QList<int> indexes; // their places in computers(): more than one in a conflict
        std::uint16_t nodeStatusId = 0;
        std::uint16_t multicastDnsId = 0;
        bool nodeStatusOpen = true;   // the query may still be answered
        bool multicastDnsOpen = true; // the same
        bool hostNameOpen = true;     // the system's lookup has not answered
        bool hostNameLate = false;    // nor did it in its time
        QString netBiosName;
        QString multicastDnsName;
        QString hostName;
        QElapsedTimer sinceFound;

        // Once nothing that comes before the best name so far can come.
        bool nameDecided() const;
    };

    void hostFound(std::uint32_t address, const MacAddress& mac, bool unconfirmed);
    // Asks the host of an entry held from before the scan at once.
    void probeHeld(std::uint32_t address);
    void upProbeAnswered(std::uint32_t address);
    void unaskedFrom(std::uint32_t address, const MacAddress& mac, int count);
    void askNames(std::uint32_t address, Pending& pending);
    // The waits of the computers found at address, until they are settled.
    Pending* pendingAt(std::uint32_t address);
    void nameQueryAnswered(const QByteArray& datagram, std::uint32_t source,
                           std::uint16_t sourcePort);
    void nameQueryRefused(std::uint32_t address, std::uint16_t port);
    void hostNamed(std::uint32_t address, const QString& name);
    // The host at address answered something: its check, if any, is over.
    void heardFrom(std::uint32_t address);
    void checkEnded(std::uint32_t address, bool confirmed);
    // Ends the probes of an address whose check is under way.
    void forgetProbes(const Pending& pending, std::uint32_t address);
    // The best name come so far, shown at once.
    void showName(std::uint32_t address);
    QList<std::uint32_t> pendingInFoundOrder() const;
    void checkDeadlines();
    // Settles the computers of address when nothing more can change them.
    void settleIfDone(std::uint32_t address);
    void settle(std::uint32_t address);
    void finishIfDone();
    void reportSilentRemembered();
    void end(bool stopped, const QString& error);
    // The remembered or /etc/ethers name of mac, and whether it is remembered.
    const KnownComputer* knownByMac(const MacAddress& mac) const;

    Services m_services;
    bool m_running = false;
    bool m_sweepDone = false;
    bool m_nameQueriesOpen = false;
    QList<ScanRange> m_networks;
    int m_addressCount = 0;
    int m_ignoredReplies = 0;
    int m_lateHostNames = 0; // lookups that were needed but ran out of time
    // Names given for hosts that were not isShowableName(), and so not used.
    int m_droppedNames = 0;
    QList<ScannedComputer> m_computers;
    QHash<std::uint32_t, Pending> m_pending; // by address, until settled
    // Hosts of entries held from before the scan, asked before the sweep
    // found them and not answered yet.
    QSet<std::uint32_t> m_probedEarly;
    QList<KnownComputer> m_known;
    QTimer m_deadlines;
};

// What remembering one computer a scan found came to.
struct RememberedScan {
    // The change's id; nullopt when nothing was remembered.
    std::optional<quint64> change;
    // The name it is remembered under, or was to be when the list refused
    // it; empty when it is not to be remembered at all (notice says why).
    QString name;
    // One line for the user, or empty: why it is not remembered, or that the
    // name it is remembered under is not its name on the network.
    QString notice;
};

// Remembers a computer a scan found, as the window's Remember and `scan
// --remember` do. A computer is its MAC address, and the user's computers
// stay as they are:
// - one whose MAC address is remembered is refreshed under the name it has
//   (its address; its relay kept), never added a second time;
// - any other is added without a relay, under its name or, when it has
//   none, hostNameOf its MAC address; a name another computer has (as
//   KnownComputers::find compares names) gets the first free "-2", "-3"...;
// - a name from the network that reads as an address is none;
// - either computer of an address conflict, one that sent ARP replies nobody
//   asked for, and a group or all-zero MAC address, is not remembered.
RememberedScan rememberScanned(KnownComputers& computers, const ScannedComputer& computer);
// The name a computer the scan found nameless is remembered under: "host-"
// and the last three octets of its MAC address ("host-3c4d5e"), which no
// one reads as an address and which stays its own when its address changes.
QString hostNameOf(const MacAddress& mac);
// Why a computer of an address conflict is not remembered: which of the MAC
// addresses is the computer's cannot be told.
QString conflictNotRememberedText(const ScannedComputer& computer);
// Why a computer that sent unasked ARP replies is not remembered.
QString unaskedNotRememberedText(const ScannedComputer& computer);
