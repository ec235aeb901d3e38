// The outcomes of an echo request: their texts and the ICMP errors that
// lead to them.
#include "platform/PingStatus.h"

#include <QTest>

// Checks PingStatusText and PingStatusOfIcmpError with one table of rows each. Qt Test finds the
// private slots by name, runs a _data slot to build the table, then calls the slot of the same
// name once per row, where QFETCH reads the columns back. The two tests share no state, so their
// order does not matter, and a new case needs only a new row.
class TestPingStatus : public QObject {
    Q_OBJECT
private slots:
    void statusText_data();
    void statusText();
    void icmpError_data();
    void icmpError();
};

void TestPingStatus::statusText_data() {
    QTest::addColumn<PingStatus>("status");
    QTest::addColumn<QByteArray>("text");
    // The expected text doubles as the row's name, so a failure report shows which status went
    // wrong. The row for Pending + 1 expects number 24 and so fixes Pending at 23: an enumerator
    // inserted before it shifts the numbering and fails here.
    const struct {
        PingStatus status;
        const char* text;
    } rows[] = {
        {PingStatus::Success, "No error"},
        {PingStatus::BufferTooSmall, "Buffer too small"},
        {PingStatus::DestNetUnreachable, "Destination network unreachable"},
        {PingStatus::DestHostUnreachable, "Destination host unreachable"},
        {PingStatus::DestProtocolUnreachable, "Destination protocol unreachable"},
        {PingStatus::DestPortUnreachable, "Destination port unreachable"},
        {PingStatus::NoResources, "No resources"},
        {PingStatus::BadOption, "Bad option"},
        {PingStatus::HardwareError, "Hardware error"},
        {PingStatus::PacketTooBig, "Packet too big"},
        {PingStatus::RequestTimedOut, "Request timed out"},
        {PingStatus::BadRequest, "Bad request"},
        {PingStatus::BadRoute, "Bad route"},
        {PingStatus::TTLExpiredTransit, "TTL expired in transit"},
        {PingStatus::TTLExpiredReassembly, "TTL expired in reassembly"},
        {PingStatus::ParameterProblem, "Parameter problem"},
        {PingStatus::SourceQuench, "Source quench"},
        {PingStatus::OptionTooBig, "Option too big"},
        {PingStatus::BadDestination, "Bad Destination"},
        {PingStatus::AddressDeleted, "Address deleted"},
        {PingStatus::SpecMTUChange, "Spec MTU change"},
        {PingStatus::MTUChange, "MTU change"},
        {PingStatus::GeneralFailure, "General failure"},
        {PingStatus::Pending, "Pending"},
        // Values outside the list, should one ever be made by a cast.
        {PingStatus(unsigned(PingStatus::Pending) + 1), "ICMP error #24"},
        {PingStatus(255), "ICMP error #255"},
    };
    // The text is passed through "%s" because addRow takes a printf-style format; a percent sign
    // in a status text would otherwise be read as a conversion.
    for (const auto& row : rows)
        QTest::addRow("%s", row.text) << row.status << QByteArray(row.text);
}

void TestPingStatus::statusText() {
    QFETCH(PingStatus, status);
    QFETCH(QByteArray, text);
    // The comparison is exact, including case: "Bad Destination" keeps its capital D, unlike the
    // other texts.
    QCOMPARE(QByteArray::fromStdString(PingStatusText(status)), text);
}

void TestPingStatus::icmpError_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<PingStatus>("status");
    QTest::newRow("net unreachable") << 3 << 0 << PingStatus::DestNetUnreachable;
    QTest::newRow("host unreachable") << 3 << 1 << PingStatus::DestHostUnreachable;
    QTest::newRow("protocol unreachable") << 3 << 2 << PingStatus::DestProtocolUnreachable;
    QTest::newRow("port unreachable") << 3 << 3 << PingStatus::DestPortUnreachable;
    QTest::newRow("fragmentation needed") << 3 << 4 << PingStatus::PacketTooBig;
    QTest::newRow("source route failed") << 3 << 5 << PingStatus::BadRoute;
    // Several codes share one status: 6 and 9 join code 0 as network unreachable, while 7, 10 and
    // 13 join code 1 as host unreachable.
    QTest::newRow("net unknown") << 3 << 6 << PingStatus::DestNetUnreachable;
    QTest::newRow("host unknown") << 3 << 7 << PingStatus::DestHostUnreachable;
    QTest::newRow("net prohibited") << 3 << 9 << PingStatus::DestNetUnreachable;
    QTest::newRow("host prohibited") << 3 << 10 << PingStatus::DestHostUnreachable;
    QTest::newRow("communication prohibited") << 3 << 13 << PingStatus::DestHostUnreachable;
    // An unlisted code of type 3 still counts as host unreachable, whereas an unexpected type,
    // such as 5 below, becomes a general failure.
    QTest::newRow("unknown unreachable code") << 3 << 200 << PingStatus::DestHostUnreachable;
    QTest::newRow("source quench") << 4 << 0 << PingStatus::SourceQuench;
    QTest::newRow("ttl exceeded in transit") << 11 << 0 << PingStatus::TTLExpiredTransit;
    QTest::newRow("reassembly time exceeded") << 11 << 1 << PingStatus::TTLExpiredReassembly;
    QTest::newRow("parameter problem") << 12 << 0 << PingStatus::ParameterProblem;
    QTest::newRow("parameter problem, option missing") << 12 << 1 << PingStatus::ParameterProblem;
    QTest::newRow("unexpected type") << 5 << 0 << PingStatus::GeneralFailure;
}

void TestPingStatus::icmpError() {
    QFETCH(int, type);
    QFETCH(int, code);
    QFETCH(PingStatus, status);
    // The columns are int so that plain literals can fill them; each value must fit in eight bits,
    // or this cast would silently test another number.
    QCOMPARE(PingStatusOfIcmpError(std::uint8_t(type), std::uint8_t(code)), status);
}

QTEST_GUILESS_MAIN(TestPingStatus)
#include "tst_PingStatus.moc"
