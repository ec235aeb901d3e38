// Fakes of the services a network scan uses: each records what it was asked
// and answers only when the test says so, through the interface's own signals.
#pragma once

#include "FakeServices.h"
#include "core/HostNameLookup.h"
#include "core/NameQuerySocket.h"
#include "core/NeighbourSweep.h"
#include "core/NetworkScan.h"

#include <QList>
#include <QPair>

// These fakes let a test drive a scan step by step with no network. Calls from the scan land in
// public lists and counters, while the test's own calls emit the signals a real service would.
// Stopping, closing or cancelling does not block later signals, so a test can also play an answer
// that comes too late. FakeScanServices holds one of each and hands them to the engine, so it must
// outlive that engine.
class FakeSweep : public NeighbourSweep {
public:
    QList<QList<ScanRange>> starts;
    int stops = 0;
    void start(const QList<ScanRange>& networks) override { starts << networks; }
    void stop() override { ++stops; }
    void answer(std::uint32_t address, const MacAddress& mac, bool unconfirmed = false) {
        emit found(address, mac, unconfirmed);
    }
    void confirm(std::uint32_t address) { emit confirmed(address); }
    void lose(std::uint32_t address) { emit lost(address); }
    void ignore(int count) { emit ignored(count); }
    void tellUnasked(std::uint32_t address, const MacAddress& mac, int count) {
        emit unasked(address, mac, count);
    }
    QList<std::uint32_t> answeredElsewhereCalls;
    void answeredElsewhere(std::uint32_t address) override { answeredElsewhereCalls << address; }
    QList<std::uint32_t> endCheckCalls;
    void endCheck(std::uint32_t address) override { endCheckCalls << address; }
    void hold(std::uint32_t address) { emit heldBefore(address); }
    void progress(int count) { emit probed(count); }
    void end() { emit finished(); }
    void fail(int error) { emit failed(error); }
    void cannotSend(int error) { emit unsent(error); }
};

class FakeNameQuerySocket : public NameQuerySocket {
public:
    bool isOpen = false;
    QString openFailure; // what open() answers
    QList<QPair<std::uint32_t, QByteArray>> sent;
    // An empty text means success. With openFailure set, the text is returned and the socket
    // counts as closed.
    QString open() override {
        isOpen = openFailure.isEmpty();
        return openFailure;
    }
    QList<std::uint16_t> ports; // of each datagram sent
    // Each call adds one entry to both lists, so ports[i] belongs to sent[i]. The 0 returned is
    // fixed: sending does not depend on isOpen.
    int send(std::uint32_t address, std::uint16_t port, const QByteArray& datagram) override {
        sent.append({address, datagram});
        ports.append(port);
        return 0;
    }
    void close() override { isOpen = false; }
    void answer(const QByteArray& datagram, std::uint32_t from, std::uint16_t port = 137) {
        emit received(datagram, from, port);
    }
    // Refused on one port, or on both (a host with neither name service).
    void refuse(std::uint32_t address, std::uint16_t port = 0) {
        // Port 0 matches both name services, 137 (NetBIOS) and 5353 (mDNS), and gives two signals.
        // 5353 gives one, and any other number none.
        for (const std::uint16_t each : {std::uint16_t(137), std::uint16_t(5353)})
            if (port == 0 || port == each)
                emit refused(address, each);
    }
};

class FakeHostNames : public HostNameLookup {
public:
    QList<std::uint32_t> asked;
    int cancels = 0;
    void lookUp(std::uint32_t address) override { asked << address; }
    void cancelAll() override { ++cancels; }
    void answer(std::uint32_t address, const QString& name) { emit named(address, name); }
};

// One of each, and an engine on them. The interfaces are those a test sets.
struct FakeScanServices {
    FakeSweep sweep;
    FakeNameQuerySocket nameQueries;
    FakeHostNames hostNames;
    FakeVendors vendors;
    FakeComputers computers;
    FakeUpProbe upProbe;
    QList<BroadcastInterface> interfaces;
    std::uint16_t nextTransactionId = 0x100;

    // The lambdas capture this object and read it at each call: interfaces changed later are seen
    // by the next call, and the transaction ids run predictably, 0x100, then 0x101.
    NetworkScan::Services services() {
        return {sweep,
                nameQueries,
                hostNames,
                vendors,
                &computers,
                [this] { return interfaces; },
                [this] { return nextTransactionId++; },
                &upProbe};
    }
};
