// The scan's name services in the scan LAN (tests/lan/testlan --hosts N):
// node-status queries to a host where Samba's nmbd answers and to one where
// nothing listens on port 137, and the system's names of the hosts.
#include "TestLan.h"
#include "core/NetBiosNameService.h"
#include "platform/LinuxHostNameLookup.h"
#include "platform/LinuxNameQuerySocket.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

namespace {

// nmbd may take a few seconds to start: the query is sent again meanwhile.
constexpr int AnswerLimitMs = 15000;
constexpr int ResendMs = 500;

struct ManifestHost {
    Ipv4Address address = 0;
    QString hostName; // empty: none
    QString netbiosName;
};

QList<ManifestHost> manifest() {
    QFile file(QString::fromLocal8Bit(qgetenv("LANROUSE_SCAN_HOSTS")));
    QList<ManifestHost> hosts;
    if (!file.open(QIODevice::ReadOnly))
        return hosts;
    const auto field = [](const QByteArray& text) {
        return text == "-" ? QString() : QString::fromLatin1(text);
    };
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() >= 4)
            hosts.append({ipFromText(QString::fromLatin1(fields.at(0))), field(fields.at(2)),
                          field(fields.at(3))});
    }
    return hosts;
}

// The first host of the manifest that passes test, after the client.
template <class Test> std::optional<ManifestHost> hostWhere(Test test) {
    const QList<ManifestHost> hosts = manifest();
    for (qsizetype i = 1; i < hosts.size(); ++i)
        if (test(hosts.at(i)))
            return hosts.at(i);
    return std::nullopt;
}

QByteArray query() {
    const std::string request = nodeStatusRequest(0x5a17);
    return QByteArray(request.data(), static_cast<qsizetype>(request.size()));
}

} // namespace

class TestLanScanServices : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void nodeStatusFromNmbd();
    void nodeStatusRefused();
    void queryAfterARefusalLeaves();
    void hostNames();
    void cancelledLookupsSayNothing();
};

void TestLanScanServices::initTestCase() {
    TestLan::requireInside();
    if (qEnvironmentVariableIsEmpty("LANROUSE_SCAN_HOSTS"))
        QSKIP("needs the scan LAN: tests/lan/testlan --hosts N -- TEST");
}

void TestLanScanServices::nodeStatusFromNmbd() {
    const auto host =
        hostWhere([](const ManifestHost& each) { return !each.netbiosName.isEmpty(); });
    QVERIFY(host);
    LinuxNameQuerySocket socket;
    QCOMPARE(socket.open(), QString());
    QSignalSpy received(&socket, &NameQuerySocket::received);
    for (int waited = 0; received.isEmpty() && waited < AnswerLimitMs; waited += ResendMs) {
        QCOMPARE(socket.send(host->address, NameServicePort, query()), 0);
        received.wait(ResendMs);
    }
    QVERIFY(!received.isEmpty());
    const QList<QVariant> reply = received.first();
    QVERIFY(reply.at(0).toByteArray().contains(host->netbiosName.toLatin1()));
    QCOMPARE(reply.at(1).value<std::uint32_t>(), host->address);
    QCOMPARE(reply.at(2).value<std::uint16_t>(), std::uint16_t(137));
    socket.close();
    QVERIFY(!socket.isOpen());
}

void TestLanScanServices::nodeStatusRefused() {
    const auto host =
        hostWhere([](const ManifestHost& each) { return each.netbiosName.isEmpty(); });
    QVERIFY(host);
    LinuxNameQuerySocket socket;
    QCOMPARE(socket.open(), QString());
    QSignalSpy refused(&socket, &NameQuerySocket::refused);
    QSignalSpy received(&socket, &NameQuerySocket::received);
    QCOMPARE(socket.send(host->address, NameServicePort, query()), 0);
    QVERIFY(refused.wait(AnswerLimitMs));
    QCOMPARE(refused.first().at(0).value<std::uint32_t>(), host->address);
    QVERIFY(received.isEmpty());
}

// A refusal not read yet is the socket's pending error, which the next send
// reports: that query must still leave, as in a scan, where hosts are found
// and asked many to one pass of the event loop.
void TestLanScanServices::queryAfterARefusalLeaves() {
    const auto silent =
        hostWhere([](const ManifestHost& each) { return each.netbiosName.isEmpty(); });
    const auto named =
        hostWhere([](const ManifestHost& each) { return !each.netbiosName.isEmpty(); });
    QVERIFY(silent && named);
    LinuxNameQuerySocket socket;
    QCOMPARE(socket.open(), QString());
    QSignalSpy refused(&socket, &NameQuerySocket::refused);
    QSignalSpy received(&socket, &NameQuerySocket::received);
    QCOMPARE(socket.send(silent->address, NameServicePort, query()), 0);
    QThread::msleep(200); // the port unreachable comes back meanwhile, unread
    QCOMPARE(socket.send(named->address, NameServicePort, query()), 0);
    QVERIFY(received.wait(AnswerLimitMs));
    QCOMPARE(received.first().at(1).value<std::uint32_t>(), named->address);
    QTRY_COMPARE(refused.size(), 1);
    QCOMPARE(refused.first().at(0).value<std::uint32_t>(), silent->address);
}

void TestLanScanServices::hostNames() {
    const auto named = hostWhere([](const ManifestHost& each) { return !each.hostName.isEmpty(); });
    const auto unnamed =
        hostWhere([](const ManifestHost& each) { return each.hostName.isEmpty(); });
    QVERIFY(named && unnamed);
    LinuxHostNameLookup lookup;
    QSignalSpy answers(&lookup, &HostNameLookup::named);
    lookup.lookUp(named->address);
    lookup.lookUp(unnamed->address);
    QVERIFY(answers.isEmpty()); // never from inside the call
    QVERIFY(QTest::qWaitFor([&answers] { return answers.size() == 2; }, AnswerLimitMs));
    QHash<std::uint32_t, QString> names;
    for (const QList<QVariant>& answer : std::as_const(answers))
        names.insert(answer.at(0).value<std::uint32_t>(), answer.at(1).toString());
    QCOMPARE(names.value(named->address, QStringLiteral("?")), named->hostName);
    QCOMPARE(names.value(unnamed->address, QStringLiteral("?")), QString());
}

void TestLanScanServices::cancelledLookupsSayNothing() {
    const QList<ManifestHost> hosts = manifest();
    LinuxHostNameLookup lookup;
    QSignalSpy answers(&lookup, &HostNameLookup::named);
    // More than run at once: some wait in the queue, some on their threads.
    for (const ManifestHost& host : hosts)
        lookup.lookUp(host.address);
    lookup.cancelAll();
    lookup.lookUp(hosts.first().address);
    QVERIFY(answers.wait(AnswerLimitMs));
    QTest::qWait(500);
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.first().at(0).value<std::uint32_t>(), hosts.first().address);
}

QTEST_GUILESS_MAIN(TestLanScanServices)
#include "tst_lan_ScanServices.moc"
