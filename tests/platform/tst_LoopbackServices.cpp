// The system's datagram socket and name resolver on this computer's own
// loopback: no datagram leaves it, and names come from the hosts file.
#include "platform/LinuxDatagramSocket.h"
#include "platform/LinuxNameResolver.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

#include <clocale>

#include <net/if.h>

namespace {

constexpr std::uint32_t Loopback = 0x7F000001;
// How long the tests let a lookup nobody waits for run out, so that a late signal would still be
// caught.
constexpr int SettleMs = 1000;

} // namespace

class TestLoopbackServices : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void datagramsBothWays();
    void emptyDatagramFailsTheRead();
    void failuresSayWhatFailed_data();
    void failuresSayWhatFailed();
    void dottedQuadAnsweredAtOnce_data();
    void dottedQuadAnsweredAtOnce();
    void abandonedLookupsReportNothing();
    void resolverGoesWhileLookingUp();

private:
    // One socket serves all the tests, so a test should take out the datagrams it causes to arrive
    // here; datagramsBothWays counts exactly two.
    QUdpSocket peer;
};

// This runs once before the tests, and after the application object has set the locale from the
// environment, so the setting made here holds. The expected texts, such as "Permission denied",
// depend on it.
void TestLoopbackServices::initTestCase() {
    // The system's error texts in their own words, whatever the user's language.
    std::setlocale(LC_MESSAGES, "C");
    // Port 0 lets the system pick a free port; the tests ask localPort for it.
    QVERIFY(peer.bind(QHostAddress(QHostAddress::LocalHost), 0));
}

void TestLoopbackServices::datagramsBothWays() {
    LinuxDatagramSocket udp;
    // An empty string means success for open, send and sendVia; otherwise the string is the
    // failure text.
    QCOMPARE(
        udp.open(QStringLiteral("127.0.0.1"), peer.localPort(), DatagramSocket::Broadcast::Limited),
        QString());
    QVERIFY(udp.isOpen());
    QCOMPARE(udp.send("plain"), QString());
    // if_nametoindex returns 0 when there is no such interface, so 0 must not be passed on as an
    // index.
    const unsigned lo = if_nametoindex("lo");
    QVERIFY(lo != 0);
    QCOMPARE(udp.sendVia("by lo", lo), QString());

    QByteArrayList arrived;
    QNetworkDatagram first;
    // The condition runs again and again until it holds or the wait times out, so the datagrams
    // are gathered outside it and may arrive in separate rounds.
    QVERIFY(QTest::qWaitFor([&] {
        while (peer.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = peer.receiveDatagram();
            // Only the first datagram is kept whole: its sender address and port are where the
            // answer must go.
            first = arrived.isEmpty() ? datagram : first;
            arrived << datagram.data();
        }
        return arrived.size() == 2;
    }));
    QCOMPARE(arrived, (QByteArrayList{"plain", "by lo"}));

    // The spy is attached before the answer is written, so the signal cannot be missed.
    QSignalSpy received(&udp, &DatagramSocket::received);
    QCOMPARE(peer.writeDatagram("answer", first.senderAddress(), first.senderPort()), 6);
    QVERIFY(received.wait());
    QCOMPARE(received.first().at(0).toByteArray(), QByteArray("answer"));
    QCOMPARE(received.first().at(1).value<std::uint32_t>(), Loopback);
    QCOMPARE(received.first().at(2).value<std::uint16_t>(), peer.localPort());

    udp.close();
    QVERIFY(!udp.isOpen());
    QCOMPARE(udp.send("late"), QStringLiteral("Send failed: the socket is not open"));
    QCOMPARE(udp.sendVia("late", lo), QStringLiteral("Send failed: the socket is not open"));
}

void TestLoopbackServices::emptyDatagramFailsTheRead() {
    LinuxDatagramSocket udp;
    QCOMPARE(
        udp.open(QStringLiteral("127.0.0.1"), peer.localPort(), DatagramSocket::Broadcast::Limited),
        QString());
    QCOMPARE(udp.send("hello"), QString());
    QVERIFY(QTest::qWaitFor([&] { return peer.hasPendingDatagrams(); }));
    // The greeting is sent only to learn the port the socket under test sends from.
    const QNetworkDatagram hello = peer.receiveDatagram();
    QSignalSpy failed(&udp, &DatagramSocket::receiveFailed);
    // A result of 0 is success here, as no octets were to be written; a failed write returns -1.
    // The empty datagram must surface through receiveFailed.
    QCOMPARE(peer.writeDatagram(QByteArray(), hello.senderAddress(), hello.senderPort()), 0);
    QVERIFY(failed.wait());
    QCOMPARE(failed.first().at(0).toString(), QStringLiteral("No Error"));
}

void TestLoopbackServices::failuresSayWhatFailed_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<DatagramSocket::Broadcast>("broadcast");
    QTest::addColumn<QString>("openFailure");
    QTest::addColumn<QString>("sendFailure");
    // The loopback network's broadcast address is one of this computer's.
    QTest::newRow("local broadcast without permission")
        << "127.255.255.255" << DatagramSocket::Broadcast::Limited << QString()
        << "Send failed: Permission denied (#13)";
    QTest::newRow("local broadcast with permission")
        << "127.255.255.255" << DatagramSocket::Broadcast::AlsoDirected << QString() << QString();
    // A leading 0 marks an octal part and 8 is no octal digit, so the text is no address and is
    // looked up as a name. The last column goes unused because the socket never opens.
    QTest::newRow("not the system's dotted quad")
        << "08.0.0.1" << DatagramSocket::Broadcast::Limited
        << "Cannot resolve address '08.0.0.1': Name or service not known" << QString();
}

void TestLoopbackServices::failuresSayWhatFailed() {
    QFETCH(QString, host);
    QFETCH(DatagramSocket::Broadcast, broadcast);
    QFETCH(QString, openFailure);
    QFETCH(QString, sendFailure);
    LinuxDatagramSocket udp;
    QCOMPARE(udp.open(host, peer.localPort(), broadcast), openFailure);
    QCOMPARE(udp.isOpen(), openFailure.isEmpty());
    if (udp.isOpen())
        QCOMPARE(udp.send("x"), sendFailure);
}

void TestLoopbackServices::dottedQuadAnsweredAtOnce_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    // The last part fills all remaining octets, so 1 becomes 0.0.1.
    QTest::newRow("short form") << "127.1"
                                << "127.0.0.1";
    // Octal 0177 is 127, 0x0 is 0 and octal 02 is 2.
    QTest::newRow("octal and hexadecimal parts") << "0177.0x0.0.02"
                                                 << "127.0.0.2";
    // 2130706435 is 0x7F000003, whose octets are 127, 0, 0 and 3.
    QTest::newRow("one number") << "2130706435"
                                << "127.0.0.3";
}

void TestLoopbackServices::dottedQuadAnsweredAtOnce() {
    QFETCH(QString, name);
    QFETCH(QString, address);
    LinuxNameResolver names;
    QSignalSpy found(&names, &NameResolver::found);
    QSignalSpy failed(&names, &NameResolver::failed);
    names.lookUp(name);
    // No event loop has run since lookUp, so the signal must have been emitted inside the call;
    // the spies therefore have to exist before it. The wait below shows that no second answer
    // follows.
    QCOMPARE(found.size(), 1);
    QCOMPARE(ipToText(found.first().at(0).value<Ipv4Address>()), address);
    QTest::qWait(100);
    QCOMPARE(found.size(), 1);
    QCOMPARE(failed.size(), 0);
}

// A cancelled lookup, or one followed by another, says nothing when its
// resolver is done with it.
void TestLoopbackServices::abandonedLookupsReportNothing() {
    LinuxNameResolver names;
    QSignalSpy found(&names, &NameResolver::found);
    QSignalSpy failed(&names, &NameResolver::failed);
    names.lookUp(QStringLiteral("localhost"));
    // The first lookup is ended by cancel, the second by the lookUp after it, so both ways of
    // abandoning one are covered.
    names.cancel();
    names.lookUp(QStringLiteral("localhost"));
    names.lookUp(QStringLiteral("127.4"));
    QCOMPARE(found.size(), 1);
    QTest::qWait(SettleMs);
    QCOMPARE(found.size(), 1);
    QCOMPARE(ipToText(found.first().at(0).value<Ipv4Address>()), QStringLiteral("127.0.0.4"));
    QCOMPARE(failed.size(), 0);
}

// A resolver destroyed while its lookup runs: the lookup's thread finishes
// with nobody to tell. That it touches nothing freed is for the sanitizers
// to see; a resolver made afterwards still answers.
void TestLoopbackServices::resolverGoesWhileLookingUp() {
    {
        // The inner block ends the resolver's life right after the lookup starts.
        LinuxNameResolver names;
        names.lookUp(QStringLiteral("localhost"));
    }
    QTest::qWait(SettleMs);
    LinuxNameResolver again;
    QSignalSpy found(&again, &NameResolver::found);
    again.lookUp(QStringLiteral("localhost"));
    QTRY_COMPARE(found.size(), 1);
    // Only the 127. prefix is checked, since the hosts file may give localhost any loopback
    // address.
    QVERIFY(ipToText(found.first().at(0).value<Ipv4Address>()).startsWith(QLatin1String("127.")));
}

QTEST_GUILESS_MAIN(TestLoopbackServices)
#include "tst_LoopbackServices.moc"
