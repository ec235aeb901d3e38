// Fakes of the services an action uses: each records what it was asked and
// answers only when the test says so, through the interface's own signals.
#pragma once

#include "core/ComputerListFile.h"
#include "core/DatagramSocket.h"
#include "core/EchoPinger.h"
#include "core/KnownComputers.h"
#include "core/NameResolver.h"
#include "core/NeighbourResolver.h"
#include "core/NetworkServices.h"
#include "core/UpProbe.h"
#include "core/VendorLookup.h"
#include "core/WakeRelay.h"

#include <QList>
#include <QMap>
#include <QStringList>
#include <QTimer>

#include <optional>

class FakeNames : public NameResolver {
public:
    QString localName = QStringLiteral("client.lan");
    QStringList lookups;
    int cancels = 0;
    // When set, each lookup is answered before lookUp returns: with the
    // name's address here, else failed.
    std::optional<QMap<QString, QString>> hosts;
    void lookUp(const QString& name) override {
        lookups << name;
        if (!hosts)
            return;
        if (const QString address = hosts->value(name); !address.isEmpty())
            answer(address);
        else
            emit failed();
    }
    void cancel() override { ++cancels; }
    QString localHostName() override { return localName; }
    void answer(const QString& address) { emit found(ipFromText(QStringView(address))); }
    void fail() { emit failed(); }
};

class FakeNeighbours : public NeighbourResolver {
public:
    QList<std::uint32_t> asked;
    int cancels = 0;
    NeighbourAnswer cached;
    // The addresses whose table entry was read.
    QList<std::uint32_t> cachedAsked;
    void resolve(std::uint32_t address) override { asked << address; }
    void cancel() override { ++cancels; }
    NeighbourAnswer cachedEntry(std::uint32_t address) override {
        cachedAsked << address;
        return cached;
    }
    // Nonzero: every address is on one of this computer's networks, with
    // this broadcast address.
    std::uint32_t broadcast = 0;
    std::uint32_t linkBroadcast(std::uint32_t) override { return broadcast; }
    void answer(const NeighbourAnswer& answer) { emit answered(answer); }
};

class FakePinger : public EchoPinger {
public:
    QList<std::uint32_t> pinged;
    int cancels = 0;
    void ping(std::uint32_t address, std::uint16_t, std::uint8_t, int) override {
        pinged << address;
    }
    void cancel() override { ++cancels; }
    void answer(const EchoOutcome& outcome) { emit finished(outcome); }
};

// Records "host:port hex" for each datagram sent.
class FakeUdp : public DatagramSocket {
public:
    QStringList sent;
    QString openFailure;
    bool isOpen = false;
    bool broadcastAllowed = false;
    QString destination;
    Broadcast broadcast = Broadcast::Limited;
    QString open(const QString& host, std::uint16_t port, Broadcast permission) override {
        if (!openFailure.isEmpty())
            return openFailure;
        isOpen = true;
        broadcast = permission;
        broadcastAllowed = permission == Broadcast::AlsoDirected;
        destination = QStringLiteral("%1:%2").arg(host).arg(port);
        return {};
    }
    QString send(const QByteArray& datagram) override {
        sent << destination + QLatin1Char(' ') + QString::fromLatin1(datagram.toHex());
        return {};
    }
    // The interfaces a broadcast can leave by: one, as on most computers.
    QList<BroadcastInterface> interfaces{{2, QStringLiteral("eth0"), {{0xC6120001, 24}}}};
    // The index of the interface of each datagram sent by sendVia, in order.
    QList<unsigned> sentVia;
    // Interfaces whose datagrams fail with this text.
    QList<unsigned> failingInterfaces;
    QString sendVia(const QByteArray& datagram, unsigned interfaceIndex) override {
        if (failingInterfaces.contains(interfaceIndex))
            return QStringLiteral("Send failed: Network is down");
        sentVia << interfaceIndex;
        return send(datagram);
    }
    QList<BroadcastInterface> broadcastInterfaces() override { return interfaces; }
    QString route = QStringLiteral("eth0");
    QString routeInterface(std::uint32_t) override { return route; }
    void close() override { isOpen = false; }
    void answer(const QByteArray& datagram, std::uint32_t from, std::uint16_t port) {
        emit received(datagram, from, port);
    }
};

// Records the addresses probed and forgotten; answers as the test says.
class FakeUpProbe : public UpProbe {
public:
    QList<Ipv4Address> probed;
    QList<Ipv4Address> forgotten;
    void probe(Ipv4Address address) override { probed << address; }
    void forget(Ipv4Address address) override { forgotten << address; }
    void answer(Ipv4Address address, UpAnswer::Kind kind, std::uint16_t port = 0) {
        emit answered(address, UpAnswer{kind, port});
    }
    void unavailable(const QString& reason) { emit probeUnavailable(reason); }
};

class FakeVendors : public VendorLookup {
public:
    std::optional<Vendor> find(const MacAddress& mac) const override {
        if (mac[0] == 0x00 && mac[1] == 0x1A && mac[2] == 0x2B)
            return Vendor{QStringLiteral("Example Maker"), QStringLiteral("1 Main St"),
                          Vendor::Kind::Registered};
        return std::nullopt;
    }
};

// Remembered computers held in memory; each save ends as the test says.
class FakeComputers : public KnownComputers {
public:
    // When the save of each change ends, and how.
    enum class Save { AtOnce, Later, Fails };

    QList<KnownComputer> computers;
    QStringList remembered; // "name mac address", then " via=relay" when one was given
    QStringList forgotten;
    Save save = Save::AtOnce;
    QList<KnownComputer> all() const override { return computers; }
    std::optional<KnownComputer> find(const QString& name) const override {
        for (const KnownComputer& computer : computers)
            if (ComputerListFile::sameName(computer.name, name))
                return computer;
        return std::nullopt;
    }
    using KnownComputers::remember;
    std::optional<quint64> remember(const QString& name, const MacAddress& mac,
                                    const QString& address,
                                    const std::optional<QString>& relay) override {
        QString change = QStringLiteral("%1 %2 %3").arg(name, macAddressText(mac), address);
        if (relay)
            change += QStringLiteral(" via=") + *relay;
        remembered << change;
        return startSave();
    }
    // Forgets a remembered computer of the list: its name as asked.
    std::optional<quint64> forget(const QString& name) override {
        const auto known = find(name);
        if (!known || known->source != KnownComputer::Source::Remembered)
            return std::nullopt;
        forgotten << name;
        return startSave();
    }
    // The changes made whose saves have not ended.
    int pendingSaves() const { return m_pending; }
    SaveFailure lastSaveFailure() const override { return m_failure; }
    void clear() {
        computers.clear();
        remembered.clear();
        forgotten.clear();
        save = Save::AtOnce;
        m_pending = 0;
        m_failure = {};
    }

private:
    quint64 startSave() {
        const quint64 change = ++m_lastChange;
        ++m_pending;
        if (save == Save::Later)
            QTimer::singleShot(50, this, [this, change] { endSave(change, true); });
        else
            endSave(change, save == Save::AtOnce);
        return change;
    }
    void endSave(quint64 change, bool saved) {
        --m_pending;
        if (!saved)
            m_failure = {QStringLiteral("/home/user/.config/computers.conf"),
                         QStringLiteral("Permission denied")};
        emit saveFinished(change, saved);
    }
    quint64 m_lastChange = 0;
    int m_pending = 0;
    SaveFailure m_failure;
};

// Records each wake asked of a relay; it ends when the test says, as ssh
// would have ended.
class FakeWakeRelay : public WakeRelay {
public:
    QList<RelayWake> started;
    int stops = 0; // of a wake under way
    bool running = false;
    void start(const RelayWake& wake) override {
        started << wake;
        running = true;
    }
    void stop() override {
        if (running)
            ++stops;
        running = false;
    }
    void end(int exitCode, const QByteArray& output, const QString& lastErrorLine = {}) {
        running = false;
        emit finished(RelayExit{RelayExit::State::Exited, exitCode, {}, output, lastErrorLine});
    }
    // Ends it as the relay service ends one past its time limit.
    void timeOut(int limitSeconds) {
        running = false;
        RelayExit exit;
        exit.state = RelayExit::State::TimedOut;
        exit.limitSeconds = limitSeconds;
        emit finished(exit);
    }
};

// One of each, as a window or an engine takes them.
struct FakeNetworkServices {
    FakeNames names;
    FakeNeighbours neighbours;
    FakePinger pinger;
    FakeUdp udp;
    FakeUpProbe upProbe;
    FakeWakeRelay relay; // given to the engine apart
    NetworkServices services() { return {names, neighbours, pinger, udp, upProbe}; }
};
