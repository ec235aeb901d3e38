// The ping component's outcome codes: their texts and the ICMP errors
// that lead to them.
#include "platform/PingStatus.h"

#include <QTest>

class TestPingStatus : public QObject {
    Q_OBJECT
private slots:
    void statusText_data();
    void statusText();
    void icmpError_data();
    void icmpError();
};

void TestPingStatus::statusText_data() {
    QTest::addColumn<quint32>("code");
    QTest::addColumn<QByteArray>("text");
    const struct {
        quint32 code;
        const char* text;
    } rows[] = {
        {0, "No error"},
        {11001, "Buffer too small"},
        {11002, "Destination network unreachable"},
        {11003, "Destination host unreachable"},
        {11004, "Destination protocol unreachable"},
        {11005, "Destination port unreachable"},
        {11006, "No resources"},
        {11007, "Bad option"},
        {11008, "Hardware error"},
        {11009, "Packet too big"},
        {11010, "Request timed out"},
        {11011, "Bad request"},
        {11012, "Bad route"},
        {11013, "TTL expired in transit"},
        {11014, "TTL expired in reassembly"},
        {11015, "Parameter problem"},
        {11016, "Source quench"},
        {11017, "Option too big"},
        {11018, "Bad Destination"},
        {11019, "Address deleted"},
        {11020, "Spec MTU change"},
        {11021, "MTU change"},
        {11050, "General failure"},
        {11255, "Pending"},
        // Codes without a text of their own, at the edges of the table.
        {1, "ICMP error #1"},
        {11000, "ICMP error #11000"},
        {11022, "ICMP error #11022"},
        {11049, "ICMP error #11049"},
        {11051, "ICMP error #11051"},
        {11254, "ICMP error #11254"},
        {11256, "ICMP error #11256"},
        {4294967295u, "ICMP error #4294967295"},
    };
    for (const auto& row : rows)
        QTest::addRow("%u", row.code) << row.code << QByteArray(row.text);
}

void TestPingStatus::statusText() {
    QFETCH(quint32, code);
    QFETCH(QByteArray, text);
    QCOMPARE(QByteArray::fromStdString(PingStatusText(code)), text);
}

void TestPingStatus::icmpError_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<quint32>("status");
    QTest::newRow("net unreachable") << 3 << 0 << quint32(psDestNetUnreachable);
    QTest::newRow("host unreachable") << 3 << 1 << quint32(psDestHostUnreachable);
    QTest::newRow("protocol unreachable") << 3 << 2 << quint32(psDestProtocolUnreachable);
    QTest::newRow("port unreachable") << 3 << 3 << quint32(psDestPortUnreachable);
    QTest::newRow("fragmentation needed") << 3 << 4 << quint32(psPacketTooBig);
    QTest::newRow("source route failed") << 3 << 5 << quint32(psBadRoute);
    QTest::newRow("net unknown") << 3 << 6 << quint32(psDestNetUnreachable);
    QTest::newRow("host unknown") << 3 << 7 << quint32(psDestHostUnreachable);
    QTest::newRow("net prohibited") << 3 << 9 << quint32(psDestNetUnreachable);
    QTest::newRow("host prohibited") << 3 << 10 << quint32(psDestHostUnreachable);
    QTest::newRow("communication prohibited") << 3 << 13 << quint32(psDestHostUnreachable);
    QTest::newRow("unknown unreachable code") << 3 << 200 << quint32(psDestHostUnreachable);
    QTest::newRow("source quench") << 4 << 0 << quint32(psSourceQuench);
    QTest::newRow("ttl exceeded in transit") << 11 << 0 << quint32(psTTLExpiredTransit);
    QTest::newRow("reassembly time exceeded") << 11 << 1 << quint32(psTTLExpiredReassembly);
    QTest::newRow("parameter problem") << 12 << 0 << quint32(psParameterProblem);
    QTest::newRow("parameter problem, option missing") << 12 << 1 << quint32(psParameterProblem);
    QTest::newRow("unexpected type") << 5 << 0 << quint32(psGeneralFailure);
}

void TestPingStatus::icmpError() {
    QFETCH(int, type);
    QFETCH(int, code);
    QFETCH(quint32, status);
    QCOMPARE(PingStatusOfIcmpError(std::uint8_t(type), std::uint8_t(code)), status);
}

QTEST_GUILESS_MAIN(TestPingStatus)
#include "tst_PingStatus.moc"
