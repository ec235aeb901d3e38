// The status texts of a ping without a reply: each ICMP error by its type and
// code, and each send the system refused by its errno.
#include "core/EchoStatusText.h"

#include <QTest>

#include <cerrno>

// Pins the exact wording shown for a ping that got no reply. Two tables drive icmpStatusText, by
// ICMP type and code, and sendErrorStatusText, by errno; each table's function fills the rows that
// the test function of the same name then runs through one by one. The two texts that take no
// argument are compared directly in noRequest.
class TestEchoStatusText : public QObject {
    Q_OBJECT
private slots:
    void icmpError_data();
    void icmpError();
    void refusedSend_data();
    void refusedSend();
    void noRequest();
};

void TestEchoStatusText::icmpError_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // The columns are filled in the order they were added, and the text becomes a QString here
    // because QFETCH needs the very type the column was declared with.
    const auto row = [](const char* name, int type, int code, const char* text) {
        QTest::newRow(name) << type << code << QString::fromLatin1(text);
    };
    row("net unreachable", 3, 0, "Destination network unreachable");
    row("host unreachable", 3, 1, "Destination host unreachable");
    row("protocol unreachable", 3, 2, "Destination protocol unreachable");
    row("port unreachable", 3, 3, "Destination port unreachable");
    row("fragmentation needed", 3, 4, "Packet too big");
    row("source route failed", 3, 5, "Bad route");
    // Codes 6 and 7 share the texts of codes 0 and 1: what matters is whether the network or the
    // host can't be reached, not why.
    row("net unknown", 3, 6, "Destination network unreachable");
    row("host unknown", 3, 7, "Destination host unreachable");
    row("net prohibited", 3, 9, "Destination network unreachable");
    row("host prohibited", 3, 10, "Destination host unreachable");
    row("net unreachable for the type of service", 3, 11, "Destination network unreachable");
    row("communication prohibited", 3, 13, "Destination host unreachable");
    // A code without a text of its own falls back to the host text within type 3, while an
    // unexpected type gets the general failure below.
    row("unknown unreachable code", 3, 200, "Destination host unreachable");
    row("source quench", 4, 0, "Source quench");
    row("ttl exceeded in transit", 11, 0, "TTL expired in transit");
    row("reassembly time exceeded", 11, 1, "TTL expired in reassembly");
    row("parameter problem", 12, 0, "Parameter problem");
    row("parameter problem, option missing", 12, 1, "Parameter problem");
    row("unexpected type", 5, 0, "General failure");
}

void TestEchoStatusText::icmpError() {
    QFETCH(int, type);
    QFETCH(int, code);
    QFETCH(QString, text);
    // The casts keep only the low eight bits, so rows must stay within 0 to 255; a type of 259
    // would be tested as 3.
    QCOMPARE(icmpStatusText(std::uint8_t(type), std::uint8_t(code)), text);
}

void TestEchoStatusText::refusedSend_data() {
    QTest::addColumn<int>("errnoValue");
    QTest::addColumn<QString>("text");
    const auto row = [](const char* name, int errnoValue, const char* text) {
        QTest::newRow(name) << errnoValue << QString::fromLatin1(text);
    };
    // The rows use the errno names because their numbers differ between platforms.
    row("broadcast address", EACCES, "Bad Destination");
    row("no route", ENETUNREACH, "Destination network unreachable");
    row("unreachable route or no neighbour", EHOSTUNREACH, "Destination host unreachable");
    row("beyond the MTU", EMSGSIZE, "Packet too big");
    row("no buffers", ENOBUFS, "No resources");
    row("no memory", ENOMEM, "No resources");
    row("send queue full", EAGAIN, "No resources");
    row("firewall", EPERM, "General failure");
    // EINVAL stands for the values without a text of their own, which must still yield a text.
    row("anything else", EINVAL, "General failure");
}

void TestEchoStatusText::refusedSend() {
    QFETCH(int, errnoValue);
    QFETCH(QString, text);
    QCOMPARE(sendErrorStatusText(errnoValue), text);
}

void TestEchoStatusText::noRequest() {
    QCOMPARE(badDestinationStatusText(), QStringLiteral("Bad Destination"));
    QCOMPARE(timedOutStatusText(), QStringLiteral("Request timed out"));
}

QTEST_GUILESS_MAIN(TestEchoStatusText)
#include "tst_EchoStatusText.moc"
