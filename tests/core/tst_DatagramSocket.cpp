// Which addresses name no single computer on this computer's networks.
#include "core/Addresses.h"
#include "core/DatagramSocket.h"

#include <QTest>

namespace {

// Runs isBroadcastOrNetworkAddress against a fixed set of interfaces, so the results don't depend
// on the networks of the computer running the test. Each data row gives an address as text and the
// expected answer; the test function parses the address, passes it on with the interfaces and
// compares.
Ipv4Address ip(const char* text) {
    return ipFromText(std::string_view(text));
}

// eth0 on a /24 and a /31, wlan0 on a /32.
QList<BroadcastInterface> interfaces() {
    return {{2, QStringLiteral("eth0"), {{ip("198.18.0.7"), 24}, {ip("198.18.4.1"), 31}}},
            {3, QStringLiteral("wlan0"), {{ip("198.18.9.7"), 32}}}};
}

} // namespace

class TestDatagramSocket : public QObject {
    Q_OBJECT
private slots:
    void broadcastOrNetworkAddress_data();
    void broadcastOrNetworkAddress();
};

void TestDatagramSocket::broadcastOrNetworkAddress_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("noSingleComputer");
    QTest::newRow("0.0.0.0") << "0.0.0.0" << true;
    QTest::newRow("limited broadcast") << "255.255.255.255" << true;
    QTest::newRow("/24's network address") << "198.18.0.0" << true;
    QTest::newRow("/24's broadcast address") << "198.18.0.255" << true;
    QTest::newRow("/24's first host") << "198.18.0.1" << false;
    QTest::newRow("/24's last host") << "198.18.0.254" << false;
    QTest::newRow("/31's first") << "198.18.4.0" << false;
    QTest::newRow("/31's second") << "198.18.4.1" << false;
    QTest::newRow("/32's") << "198.18.9.7" << false;
    QTest::newRow("off these networks, all host bits set") << "198.18.1.255" << false;
}

void TestDatagramSocket::broadcastOrNetworkAddress() {
    QFETCH(QString, address);
    QFETCH(bool, noSingleComputer);
    QCOMPARE(isBroadcastOrNetworkAddress(ipFromText(address.toStdString()), interfaces()),
             noSingleComputer);
}

QTEST_GUILESS_MAIN(TestDatagramSocket)
#include "tst_DatagramSocket.moc"
