// The checks of one datagram received for a node-status query, on golden
// datagrams from tests/fixtures/netbios (see its README.md).
#include "core/NodeStatusReply.h"

#include <QFile>
#include <QTest>

namespace {

constexpr std::uint16_t FixtureId = 0x1234;
const Ipv4Address Target = ipFromText("198.18.0.2");
const Ipv4Address Other = ipFromText("198.18.0.3");

QByteArray fixture(const QString& name) {
    QFile file(QStringLiteral(LANROUSE_FIXTURES "/netbios/") + name + QStringLiteral(".bin"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(file.fileName()));
    return file.readAll();
}

NodeStatusResult check(const QByteArray& datagram, Ipv4Address source = Target,
                       std::uint16_t port = 137) {
    return checkNodeStatusReply(std::string_view(datagram.constData(), datagram.size()), source,
                                port, FixtureId, Target);
}

QString status(const NodeStatusResult& reply) {
    return reply.ok ? QStringLiteral("OK") : reply.failure;
}

} // namespace

class TestNodeStatusReply : public QObject {
    Q_OBJECT
private slots:
    void fixtures_data();
    void fixtures();
    void truncatedAnswer_data();
    void truncatedAnswer();
    void numNamesNeverReadsPastTheEnd();
    void computerName_data();
    void computerName();
};

void TestNodeStatusReply::fixtures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<Ipv4Address>("source");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("mac");
    const QString ok = QStringLiteral("OK");
    const QString mac = QStringLiteral("00-1A-2B-3C-4D-5E");
    const QString invalid = QStringLiteral("Invalid NSP Header");
    const struct {
        const char* row;
        const char* file;
        Ipv4Address source;
        int port;
        QString expected;
    } rows[] = {
        {"real UNIT_ID, 3 names", "names3_ok", Target, 137, ok},
        {"from port 138", "names3_ok", Target, 138,
         QStringLiteral("Incorrect Replaying Port: 138")},
        {"from another host", "names3_ok", Other, 137,
         QStringLiteral("Incorrect Replaying Address: 198.18.0.3")},
        {"port checked before address", "names3_ok", Other, 53,
         QStringLiteral("Incorrect Replaying Port: 53")},
        {"103 octets", "names0_103_ok", Target, 137, ok},
        {"102 octets", "names0_102_short", Target, 137,
         QStringLiteral("Error decoding STATISTICS")},
        {"RCODE, TTL, RDLENGTH, trailer ignored", "lenient_ok", Target, 137, ok},
        {"wrong id", "wrong_id", Target, 137, invalid},
        {"AA clear", "aa_clear", Target, 137, invalid},
        {"ANCOUNT 2", "ancount2", Target, 137, invalid},
        {"query reflected", "request_reflected", Target, 137, invalid},
        {"RR_NAME length 0x1F", "rr_name_bad_length", Target, 137,
         QStringLiteral("Error Decoding RR_NAME")},
        {"scope in RR_NAME", "rr_name_scope", Target, 137, QStringLiteral("Incorrect RR_NAME")},
        {"RR_TYPE 0x0020", "rr_type_0020", Target, 137, QStringLiteral("Incorrect Question Type")},
        {"RR_CLASS 3", "rr_class_0003", Target, 137, QStringLiteral("Incorrect Question Class")},
        {"zero UNIT_ID", "zero_unit_id", Target, 137, QStringLiteral("MAC Address not Available")},
        {"NUM_NAMES 255, 103 octets", "names255_short", Target, 137,
         QStringLiteral("Error decoding STATISTICS")},
    };
    for (const auto& row : rows)
        QTest::newRow(row.row) << QString::fromLatin1(row.file) << row.source << row.port
                               << row.expected << (row.expected == ok ? mac : QString());
}

void TestNodeStatusReply::fixtures() {
    QFETCH(QString, file);
    QFETCH(Ipv4Address, source);
    QFETCH(int, port);
    QFETCH(QString, expected);
    QFETCH(QString, mac);
    const NodeStatusResult reply = check(fixture(file), source, static_cast<std::uint16_t>(port));
    QCOMPARE(status(reply), expected);
    if (reply.ok)
        QCOMPARE(QString::fromStdString(macToText(reply.mac)), mac);
}

void TestNodeStatusReply::truncatedAnswer_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("expected");
    // Where each field of names3_ok.bin ends, and the message when the
    // datagram stops before that end.
    const struct {
        int end;
        const char* message;
    } fields[] = {
        {12, "Error Decoding NSP Header"},    {46, "Error Decoding RR_NAME"},
        {48, "Error Decoding Question Type"}, {50, "Error Decoding Question Class"},
        {54, "Error decoding $00000000"},     {56, "Error decoding RDLENGTH"},
        {57, "Error decoding NUM_NAMES"},     {157, "Error decoding STATISTICS"},
    };
    int length = 0;
    for (const auto& field : fields)
        for (; length < field.end; ++length)
            QTest::addRow("%d octets", length) << length << QString::fromLatin1(field.message);
    QTest::addRow("%d octets", length) << length << QStringLiteral("OK");
}

void TestNodeStatusReply::truncatedAnswer() {
    QFETCH(int, length);
    QFETCH(QString, expected);
    const QByteArray whole = fixture(QStringLiteral("names3_ok"));
    QCOMPARE(whole.size(), 157);
    // A copy of exactly that length, so a read past it is caught by ASan.
    const QByteArray cut(whole.constData(), length);
    QCOMPARE(status(check(cut)), expected);
}

void TestNodeStatusReply::numNamesNeverReadsPastTheEnd() {
    // Every NUM_NAMES in a 157-octet answer: STATISTICS fits only while
    // 57 + 18 * n + 46 <= 157.
    const QByteArray whole = fixture(QStringLiteral("names3_ok"));
    for (int numNames = 0; numNames <= 255; ++numNames) {
        QByteArray datagram = whole;
        datagram[56] = static_cast<char>(numNames);
        const bool fits = 57 + 18 * numNames + 46 <= datagram.size();
        const QString result = status(check(datagram));
        QVERIFY2((result == QLatin1String("Error decoding STATISTICS")) != fits,
                 qPrintable(QStringLiteral("NUM_NAMES %1: %2").arg(numNames).arg(result)));
    }
}

QTEST_APPLESS_MAIN(TestNodeStatusReply)
void TestNodeStatusReply::computerName_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::newRow("workstation name before the group's") << "names3_ok"
                                                         << "TARGET";
    QTest::newRow("Samba's answer, no UNIT_ID") << "zero_unit_id"
                                                << "LRTARGET";
    QTest::newRow("no names") << "names0_103_ok"
                              << "";
    QTest::newRow("another query's answer") << "wrong_id"
                                            << "";
    QTest::newRow("names past the end") << "names255_short"
                                        << "";
    QTest::newRow("the query sent back") << "request_reflected"
                                         << "";
}

void TestNodeStatusReply::computerName() {
    QFETCH(QString, file);
    QFETCH(QString, name);
    const QByteArray datagram = fixture(file);
    QCOMPARE(QString::fromStdString(nodeStatusName(
                 std::string_view(datagram.constData(), datagram.size()), FixtureId)),
             name);
    // Cut anywhere, an answer names nobody rather than reading on.
    for (qsizetype length = 0; length < datagram.size(); ++length) {
        const std::string cut(datagram.constData(), static_cast<std::size_t>(length));
        const std::string found = nodeStatusName(cut, FixtureId);
        QVERIFY(found.empty() || QString::fromStdString(found) == name);
    }
}

#include "tst_NodeStatusReply.moc"
