// IPv4 network arithmetic: the mask, network and broadcast addresses, the
// hosts of each prefix length (RFC 3021 for /31), and the text.
#include "core/Ipv4Network.h"

#include <QTest>

namespace {

// Lets the tables keep addresses as QString, while the parser under test takes a std::string.
Ipv4Address ip(const QString& text) {
    return ipFromText(text.toStdString());
}

// "198.18.0.77/24" with its host bits kept.
Ipv4Network networkOf(const QString& text) {
    // section() splits at the slash: part 0 is the address and part 1 the prefix length. toInt()
    // returns 0 for missing or malformed digits, so a row without "/24" would quietly be tested as
    // /0.
    return {ip(text.section(u'/', 0, 0)), text.section(u'/', 1, 1).toInt()};
}

} // namespace

// Both tests build their subject with networkOf(), which does no masking. The class under test
// therefore has to clear the host bits itself whenever it derives an address or a range.
class TestIpv4Network : public QObject {
    Q_OBJECT
private slots:
    void addresses_data();
    void addresses();
    // contains() asks whether an address lies in the network's range, holds() whether a host may
    // use it. They differ at the network and broadcast addresses, but not for /31 and /32, which
    // reserve neither.
    void containsAndHolds_data();
    void containsAndHolds();
};

void TestIpv4Network::addresses_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("network");
    QTest::addColumn<QString>("broadcast"); // empty for none
    QTest::addColumn<QString>("firstHost");
    QTest::addColumn<QString>("lastHost");
    // The count needs 64 bits: /0 has 4294967294 hosts, more than a 32-bit int can hold.
    QTest::addColumn<qint64>("hostCount");
    QTest::addColumn<QString>("text");
    // The mask clears the last octet, so 77 becomes 0 for the network, and setting the same bits
    // gives 255 for the broadcast address. Of the 256 addresses those two are not hosts, which
    // leaves 254.
    QTest::newRow("/24, host bits kept") << "198.18.0.77/24"
                                         << "255.255.255.0"
                                         << "198.18.0.0"
                                         << "198.18.0.255"
                                         << "198.18.0.1"
                                         << "198.18.0.254" << qint64(254) << "198.18.0.0/24";
    // Apart from the address given, the expected values equal those of the row above: host bits
    // must not influence a derived value.
    QTest::newRow("/24, host bits cleared") << "198.18.0.0/24"
                                            << "255.255.255.0"
                                            << "198.18.0.0"
                                            << "198.18.0.255"
                                            << "198.18.0.1"
                                            << "198.18.0.254" << qint64(254) << "198.18.0.0/24";
    // 6 & 252 is 4, so the block runs from 4 to 7. Taking off both ends leaves 5 and 6, and the
    // address given is itself the last host.
    QTest::newRow("/30") << "198.18.0.6/30"
                         << "255.255.255.252"
                         << "198.18.0.4"
                         << "198.18.0.7"
                         << "198.18.0.5"
                         << "198.18.0.6" << qint64(2) << "198.18.0.4/30";
    // 7 & 254 is 6, so the pair is 6 and 7. The usual subtraction of two would leave no host at
    // all; here both addresses count, and the broadcast is absent rather than equal to 7.
    QTest::newRow("/31: two hosts, no broadcast") << "198.18.0.7/31"
                                                  << "255.255.255.254"
                                                  << "198.18.0.6"
                                                  << ""
                                                  << "198.18.0.6"
                                                  << "198.18.0.7" << qint64(2) << "198.18.0.6/31";
    // No host bits remain, so network, first host and last host are the same address and the count
    // is 1, where the general formula would give 1 - 2.
    QTest::newRow("/32: one host") << "198.18.0.7/32"
                                   << "255.255.255.255"
                                   << "198.18.0.7"
                                   << ""
                                   << "198.18.0.7"
                                   << "198.18.0.7" << qint64(1) << "198.18.0.7/32";
    // Two whole octets are host bits: 65536 addresses less 2 is 65534.
    QTest::newRow("/16") << "198.19.200.1/16"
                         << "255.255.0.0"
                         << "198.19.0.0"
                         << "198.19.255.255"
                         << "198.19.0.1"
                         << "198.19.255.254" << qint64(65534) << "198.19.0.0/16";
    // 200 & 128 is 128, so the range is the upper half of the address space, 2^31 addresses less
    // 2. These addresses have the top bit set, so signed 32-bit arithmetic would put them in the
    // wrong order.
    QTest::newRow("/1") << "200.1.2.3/1"
                        << "128.0.0.0"
                        << "128.0.0.0"
                        << "255.255.255.255"
                        << "128.0.0.1"
                        << "255.255.255.254" << qint64(2147483646) << "128.0.0.0/1";
    // Shifting a 32-bit value by 32 places is undefined in C++, so a mask made by shifting needs a
    // case of its own for prefix 0. The expected mask is 0.0.0.0.
    QTest::newRow("/0: every address") << "198.18.0.1/0"
                                       << "0.0.0.0"
                                       << "0.0.0.0"
                                       << "255.255.255.255"
                                       << "0.0.0.1"
                                       << "255.255.255.254" << qint64(4294967294) << "0.0.0.0/0";
}

void TestIpv4Network::addresses() {
    QFETCH(QString, given);
    QFETCH(QString, mask);
    QFETCH(QString, network);
    QFETCH(QString, broadcast);
    QFETCH(QString, firstHost);
    QFETCH(QString, lastHost);
    QFETCH(qint64, hostCount);
    QFETCH(QString, text);
    const Ipv4Network subject = networkOf(given);
    // Addresses are compared as text, so a failure shows dotted numbers.
    QCOMPARE(ipToText(subject.mask()), mask);
    QCOMPARE(ipToText(subject.network()), network);
    // Presence is compared first: a broadcast address reported for /31 or /32 fails here, and so
    // does one missing from a shorter prefix. The check below then guards the dereference.
    QCOMPARE(subject.broadcast().has_value(), !broadcast.isEmpty());
    if (subject.broadcast())
        QCOMPARE(ipToText(*subject.broadcast()), broadcast);
    // First and last host are read without a presence check, because each prefix length in the
    // table has at least one host.
    QCOMPARE(ipToText(subject.firstHost()), firstHost);
    QCOMPARE(ipToText(subject.lastHost()), lastHost);
    QCOMPARE(subject.hostCount(), hostCount);
    QCOMPARE(subject.text(), text);
    QCOMPARE(subject.address, ip(given.section(u'/', 0, 0))); // kept as given
}

// The rows sit on the edges of each range and one step beyond them, where an off-by-one error
// shows. Wherever holds is true, contains is true as well.
void TestIpv4Network::containsAndHolds_data() {
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("contains");
    QTest::addColumn<bool>("holds");
    QTest::newRow("/24, below") << "198.18.0.77/24"
                                << "198.17.255.255" << false << false;
    QTest::newRow("/24, network") << "198.18.0.77/24"
                                  << "198.18.0.0" << true << false;
    QTest::newRow("/24, first host") << "198.18.0.77/24"
                                     << "198.18.0.1" << true << true;
    QTest::newRow("/24, last host") << "198.18.0.77/24"
                                    << "198.18.0.254" << true << true;
    // The last octet is all ones, so the address is in the range but is no host.
    QTest::newRow("/24, broadcast") << "198.18.0.77/24"
                                    << "198.18.0.255" << true << false;
    QTest::newRow("/24, above") << "198.18.0.77/24"
                                << "198.18.1.0" << false << false;
    QTest::newRow("/30, network") << "198.18.0.6/30"
                                  << "198.18.0.4" << true << false;
    QTest::newRow("/30, broadcast") << "198.18.0.6/30"
                                    << "198.18.0.7" << true << false;
    // The block is 4 to 7, so 8 already begins the next /30.
    QTest::newRow("/30, next network") << "198.18.0.6/30"
                                       << "198.18.0.8" << false << false;
    QTest::newRow("/31, below") << "198.18.0.7/31"
                                << "198.18.0.5" << false << false;
    // The lower address of a /31 has its host bit clear, which in a /30 would make it the network
    // address. Here it is a host.
    QTest::newRow("/31, first") << "198.18.0.7/31"
                                << "198.18.0.6" << true << true;
    QTest::newRow("/31, second") << "198.18.0.7/31"
                                 << "198.18.0.7" << true << true;
    QTest::newRow("/31, above") << "198.18.0.7/31"
                                << "198.18.0.8" << false << false;
    // The single address of a /32 is network address and host at once, so a plain test against the
    // network address must not exclude it.
    QTest::newRow("/32, itself") << "198.18.0.7/32"
                                 << "198.18.0.7" << true << true;
    QTest::newRow("/32, below") << "198.18.0.7/32"
                                << "198.18.0.6" << false << false;
    QTest::newRow("/32, above") << "198.18.0.7/32"
                                << "198.18.0.8" << false << false;
    QTest::newRow("/0, 0.0.0.0") << "198.18.0.1/0"
                                 << "0.0.0.0" << true << false;
    QTest::newRow("/0, any") << "198.18.0.1/0"
                             << "203.0.113.9" << true << true;
    // This is the largest 32-bit value; an upper bound computed as one past the end would wrap
    // round to 0.
    QTest::newRow("/0, 255.255.255.255") << "198.18.0.1/0"
                                         << "255.255.255.255" << true << false;
}

void TestIpv4Network::containsAndHolds() {
    QFETCH(QString, given);
    QFETCH(QString, address);
    QFETCH(bool, contains);
    QFETCH(bool, holds);
    const Ipv4Network subject = networkOf(given);
    QCOMPARE(subject.contains(ip(address)), contains);
    QCOMPARE(subject.holds(ip(address)), holds);
}

// This main creates a QCoreApplication but needs no display.
QTEST_GUILESS_MAIN(TestIpv4Network)
#include "tst_Ipv4Network.moc"
