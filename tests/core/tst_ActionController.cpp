// The action engine alone, with fake services: the statuses of each command
// in their order, what it asks of the services, and the ends of an action
// (answer, failure, Stop) that leave nothing running.
#include "FakeServices.h"
#include "core/ActionController.h"
#include "core/ComputerMemory.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>

namespace {

constexpr std::uint32_t Target = 0xC6120002; // 198.18.0.2

// The octets are passed on unchecked, so a test can also hand the engine a "found" entry of the
// wrong length, as the eight-octet row of arpAnswers does.
NeighbourAnswer found(QByteArray octets) {
    return {NeighbourAnswer::Outcome::Found, std::move(octets), 0};
}
// An answer without octets. The error is an errno value and matters for Failed, where the engine
// shows the system's text for it: EACCES becomes "Permission denied".
NeighbourAnswer outcome(NeighbourAnswer::Outcome kind, int error = 0) {
    return {kind, {}, error};
}
// The same MAC address that the tests type as "00-1A-2B-3C-4D-5E" or with colons, here as the six
// raw octets a neighbour entry holds.
const QByteArray TargetMac = QByteArray::fromHex("001a2b3c4d5e");

// The first datagram leaves within the call and two more are due 20 ms apart, so the action is
// still waiting when stopEndsEveryWait stops it. Keep the interval well under that test's 50 ms
// pause, or a repeat that survived Stop would go unnoticed.
ActionController::WakeUpOptions threeDatagrams() {
    ActionController::WakeUpOptions options;
    options.count = 3;
    options.intervalMs = 20;
    return options;
}

} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot of the same name with
// _data, and calls init() and cleanup() around every row. A test gives the engine a command, then
// plays the network by calling answer() or fail() on a fake, and reads the result from the signal
// spies and from the requests the fakes recorded. Most steps complete inside these calls; only the
// timed ones need the event loop, through the QTRY macros or qWait.
class TestActionController : public QObject {
    Q_OBJECT
private slots:
    // Called by Qt Test through its name before every test row, as cleanup() is after it; renaming
    // either would make it an ordinary test and leave the pointers below unset.
    void init();
    void cleanup();

    void wakeUpRefusesBadInput_data();
    void wakeUpRefusesBadInput();
    void wakeUpSendsOneDatagram_data();
    void wakeUpSendsOneDatagram();
    void wakeUpLeavesByEveryNetwork_data();
    void wakeUpLeavesByEveryNetwork();
    void arpAnswers_data();
    void arpAnswers();
    void unsupportedRequestReadsTheTable();
    void nodeStatusAfterArp();
    void nameLookup();
    void rememberedNameIsReachedAtItsLastAddress_data();
    void rememberedNameIsReachedAtItsLastAddress();
    void getMacRemembersOnlyAnAdaptersMac_data();
    void getMacRemembersOnlyAnAdaptersMac();
    void getMacSendsNothingToABroadcast_data();
    void getMacSendsNothingToABroadcast();
    void emptyNameIsThisComputer();
    void ping_data();
    void ping();
    void stopEndsEveryWait_data();
    void stopEndsEveryWait();
    void wakeUpRepeats();
    void upChecksARoundASecondUntilAnAnswer();
    void upChecksGiveUp();
    void wakeUpThenWaits_data();
    void wakeUpThenWaits();
    void upCountsOnlyTheComputersOwnAnswer_data();
    void upCountsOnlyTheComputersOwnAnswer();
    void upChecksGoOnWithoutEcho();
    void nodeStatusWaitsFourSeconds();

private:
    void start(const QString& command, const QString& name);
    QStringList statuses() const;
    QString finalStatus() const;
    ActionController::Result lastResult() const;

    // Owned by the fixture and made anew for each row. The five pointers after it, save the
    // vendors and computers held by value, point into this object and are valid only from init()
    // to cleanup().
    FakeNetworkServices* fakes = nullptr;
    FakeNames* names = nullptr;
    FakeNeighbours* neighbours = nullptr;
    FakePinger* pinger = nullptr;
    FakeUdp* udp = nullptr;
    FakeVendors vendors;
    // Unlike the fakes, this lives as long as the test object, so init() has to empty it;
    // otherwise computers remembered in one row would count in the next.
    FakeComputers computers;
    ActionController* engine = nullptr;
    QSignalSpy* statusSpy = nullptr;
    QSignalSpy* finishedSpy = nullptr;
    QSignalSpy* macSpy = nullptr;
};

// The order matters: the engine takes its services from the fakes, so they come first, and the
// spies need the engine. They are attached before a command is given because the engine can emit
// its first status, or even finish, inside the call.
void TestActionController::init() {
    fakes = new FakeNetworkServices;
    names = &fakes->names;
    neighbours = &fakes->neighbours;
    pinger = &fakes->pinger;
    udp = &fakes->udp;
    computers.clear();
    // The third argument is the source of NetBIOS transaction numbers. A fixed 0x1234 lets
    // nodeStatusAfterArp recognize the query by its first two octets.
    engine = new ActionController(
        {fakes->services(), vendors, [] { return std::uint16_t(0x1234); }, &computers});
    statusSpy = new QSignalSpy(engine, &ActionController::statusChanged);
    finishedSpy = new QSignalSpy(engine, &ActionController::finished);
    macSpy = new QSignalSpy(engine, &ActionController::macFound);
}

// The reverse of init(). The engine goes before the fakes because it still holds their services
// while it is being destroyed.
void TestActionController::cleanup() {
    delete macSpy;
    delete finishedSpy;
    delete statusSpy;
    delete engine;
    delete fakes;
}

// Turns the command column of a data table into a call. For getMac the first flag asks by ARP and
// the second by NetBIOS. Text that matches none of the branches runs a ping, so a misspelled
// command in a new row is not reported here.
void TestActionController::start(const QString& command, const QString& name) {
    if (command == QLatin1String("getmac"))
        engine->getMac(name, true, false);
    else if (command == QLatin1String("getmac+nbt"))
        engine->getMac(name, true, true);
    else if (command == QLatin1String("wake x3"))
        engine->wakeUp(name, QString(), threeDatagrams());
    else if (command == QLatin1String("wait"))
        engine->waitUntilUp(name, 10);
    else
        engine->ping(name);
}

// Joins two spies: first the texts of statusChanged, then the status in each finished result. For
// one action that is the order shown, since finished comes last. After two actions the first one's
// final status would stand behind the second one's progress, so a test that runs several must
// clear both spies between them or use finalStatus().
QStringList TestActionController::statuses() const {
    QStringList shown;
    for (const QList<QVariant>& signal : *statusSpy)
        shown << signal.at(0).toString();
    for (const QList<QVariant>& signal : *finishedSpy)
        shown << signal.at(0).value<ActionController::Result>().status;
    return shown;
}

// Empty until an action has finished, so a QTRY macro can poll it while the engine is still at
// work.
QString TestActionController::finalStatus() const {
    return lastResult().status;
}

// The result of the latest finished action, or a default one when none has finished; last() on an
// empty spy would be out of bounds.
ActionController::Result TestActionController::lastResult() const {
    return finishedSpy->isEmpty() ? ActionController::Result{}
                                  : finishedSpy->last().at(0).value<ActionController::Result>();
}

// Each row gets one check further: a MAC address of blanks counts as missing, three octets are a
// malformed one, and the last row's MAC address is good so that the three-part IP address is what
// fails.
void TestActionController::wakeUpRefusesBadInput_data() {
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("status");
    QTest::addColumn<ActionController::Field>("field");
    QTest::newRow("no MAC") << " "
                            << ""
                            << "MAC Address not Specified" << ActionController::Field::MAC;
    QTest::newRow("bad MAC") << "00-1A-2B"
                             << ""
                             << "Incorrect MAC Address" << ActionController::Field::MAC;
    QTest::newRow("bad IP") << "00-1A-2B-3C-4D-5E"
                            << "198.18.0"
                            << "Incorrect IP Address" << ActionController::Field::IP;
}

// The input is judged before anything starts: the refusal is the only status, the signal names the
// field to correct, no datagram is sent and the engine is ready for the next command.
void TestActionController::wakeUpRefusesBadInput() {
    QFETCH(QString, mac);
    QFETCH(QString, ip);
    QFETCH(QString, status);
    QFETCH(ActionController::Field, field);
    QSignalSpy rejected(engine, &ActionController::inputRejected);
    engine->wakeUp(mac, ip);
    QCOMPARE(statuses(), QStringList{status});
    QCOMPARE(rejected.size(), 1);
    QCOMPARE(rejected.at(0).at(0).value<ActionController::Field>(), field);
    QVERIFY(udp->sent.isEmpty());
    QVERIFY(!engine->busy());
}

void TestActionController::wakeUpSendsOneDatagram_data() {
    QTest::addColumn<QString>("ip");
    // The broadcast address of the address's network on a link of ours, or 0.
    QTest::addColumn<uint>("linkBroadcast");
    // What the neighbour table holds for the address. It matters only in the rows with a link
    // broadcast, where the computer would be reached directly.
    QTest::addColumn<NeighbourAnswer>("entry");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("broadcastPermission");
    const uint subnet = 0xC61200FF; // 198.18.0.255
    const NeighbourAnswer none = outcome(NeighbourAnswer::Outcome::NoAnswer);
    QTest::newRow("broadcast") << "" << 0u << none << "255.255.255.255:9" << false;
    QTest::newRow("behind a router") << " 198.18.0.2 " << 0u << none << "198.18.0.2:9" << false;
    QTest::newRow("on a link of ours, known")
        << "198.18.0.2" << subnet << found(TargetMac) << "198.18.0.2:9" << false;
    // A sleeping computer answers no ARP: a unicast to it would be dropped.
    QTest::newRow("on a link of ours, forgotten")
        << "198.18.0.2" << subnet << none << "198.18.0.255:9" << true;
    // Only a table that was read and has no entry turns the unicast into a broadcast. When reading
    // fails nothing is known about the entry, so the datagram keeps the address that was typed.
    QTest::newRow("on a link of ours, table unreadable")
        << "198.18.0.2" << subnet << outcome(NeighbourAnswer::Outcome::Failed, EACCES)
        << "198.18.0.2:9" << false;
}

// The whole action runs inside wakeUp(), so the fake neighbour table must be filled before the
// call and the result can be compared right after it. The MAC address is given with blanks and
// colons to show that both are accepted.
void TestActionController::wakeUpSendsOneDatagram() {
    QFETCH(QString, ip);
    QFETCH(uint, linkBroadcast);
    QFETCH(NeighbourAnswer, entry);
    QFETCH(QString, destination);
    QFETCH(bool, broadcastPermission);
    neighbours->broadcast = linkBroadcast;
    neighbours->cached = entry;
    engine->wakeUp(QStringLiteral(" 00:1a:2b:3c:4d:5e "), ip);
    QCOMPARE(statuses(), QStringList{QStringLiteral("OK")});
    QCOMPARE(udp->sent.size(), 1);
    // The fake records a datagram as "address:port", a space, and the payload in hexadecimal.
    const QStringList parts = udp->sent.first().split(QLatin1Char(' '));
    QCOMPARE(parts.at(0), destination);
    // Six octets of ff, then the MAC address 32 times: 6 + 32 * 6 = 198 octets, or 396 hexadecimal
    // digits. repeated() applies to the second literal only.
    QCOMPARE(parts.at(1),
             QStringLiteral("ffffffffffff") + QStringLiteral("001a2b3c4d5e").repeated(32));
    QCOMPARE(udp->broadcastAllowed, broadcastPermission);
    QVERIFY(!udp->isOpen);
    QVERIFY(neighbours->asked.isEmpty()); // nothing is sent to find the address

    // The second wake starts on the same engine, which shows that the first one left it usable.
    // The socket's own error text must arrive as the final status unchanged.
    udp->openFailure = QStringLiteral("socket failed: Permission denied (#13)");
    engine->wakeUp(QStringLiteral("00-1A-2B-3C-4D-5E"), ip);
    QCOMPARE(finalStatus(), udp->openFailure);
}

// The numbers are interface indexes as set up in the test: 2 is eth0 and 3 is wlan0. One network
// that takes the datagram is enough for "OK"; the send error becomes the status only when both
// fail.
void TestActionController::wakeUpLeavesByEveryNetwork_data() {
    QTest::addColumn<QList<unsigned>>("failing");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QList<unsigned>>("sentVia");
    QTest::newRow("both") << QList<unsigned>{} << "OK" << QList<unsigned>{2, 3};
    QTest::newRow("one network down") << QList<unsigned>{2} << "OK" << QList<unsigned>{3};
    QTest::newRow("every network down")
        << QList<unsigned>{2, 3} << "Send failed: Network is down" << QList<unsigned>{};
}

// A computer with a wired and a wireless card: the broadcast leaves by each,
// the routes notwithstanding.
void TestActionController::wakeUpLeavesByEveryNetwork() {
    QFETCH(QList<unsigned>, failing);
    QFETCH(QString, status);
    QFETCH(QList<unsigned>, sentVia);
    udp->interfaces = {{2, QStringLiteral("eth0"), {{0xC6120001, 24}}},
                       {3, QStringLiteral("wlan0"), {{0xC6120201, 24}}}};
    udp->failingInterfaces = failing;
    engine->wakeUp(QStringLiteral("00-1A-2B-3C-4D-5E"), QString());
    QCOMPARE(finalStatus(), status);
    QCOMPARE(engine->succeeded(), !sentVia.isEmpty());
    QCOMPARE(udp->sentVia, sentVia);
    // The destination is the limited broadcast on both cards, not each network's own broadcast
    // address such as 198.18.0.255.
    for (const QString& datagram : std::as_const(udp->sent))
        QCOMPARE(datagram, QStringLiteral("255.255.255.255:9 ffffffffffff") +
                               QStringLiteral("001a2b3c4d5e").repeated(32));
    // The result names each interface tried, with its own outcome.
    const ActionController::Result result = lastResult();
    // A failed interface is listed too, so there are two destinations in each row, even when
    // nothing was sent.
    QCOMPARE(result.destinations.size(), 2);
    for (const ActionController::WakeUpDestination& destination : result.destinations) {
        QCOMPARE(destination.address, Ipv4Address(0xFFFFFFFF));
        QCOMPARE(destination.port, ActionController::WakeUpPort);
        // The result gives a name where the fake records an index. Mapping one to the other lets
        // the next line check that the failure text is empty exactly for the interfaces the
        // datagram left by.
        const unsigned index = destination.interfaceName == QLatin1String("eth0") ? 2 : 3;
        QCOMPARE(destination.failure.isEmpty(), sentVia.contains(index));
    }

    // With no interface that can broadcast, nothing leaves and the status says so.
    udp->interfaces.clear();
    // The datagrams of the first wake must go, or the check for an empty list would see them.
    udp->sent.clear();
    engine->wakeUp(QStringLiteral("00-1A-2B-3C-4D-5E"), QString());
    QCOMPARE(finalStatus(), QStringLiteral("No Network Interface can Broadcast"));
    QVERIFY(!engine->succeeded());
    QVERIFY(udp->sent.isEmpty());
}

// An empty mac column means that macFound must not be emitted. The eight-octet row is a "found"
// answer all the same: the engine has to check the length itself before it takes the octets for a
// MAC address.
void TestActionController::arpAnswers_data() {
    QTest::addColumn<NeighbourAnswer>("answer");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("mac");
    QTest::newRow("found") << found(TargetMac) << "OK"
                           << "00-1A-2B-3C-4D-5E";
    QTest::newRow("no answer") << outcome(NeighbourAnswer::Outcome::NoAnswer)
                               << "MAC Address not Available"
                               << "";
    QTest::newRow("eight octets") << found(QByteArray::fromHex("001a2b3c4d5e0102"))
                                  << "Incorrect MAC Address Length"
                                  << "";
    QTest::newRow("system failure")
        << outcome(NeighbourAnswer::Outcome::Failed, EACCES) << "Permission denied"
        << "";
}

// A group or zero MAC address in an answer is shown, but no computer's: a
// wake of the address must not then go to every adapter.
void TestActionController::getMacRemembersOnlyAnAdaptersMac_data() {
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<bool>("remembered");
    QTest::newRow("an adapter's") << TargetMac << true;
    QTest::newRow("broadcast") << QByteArray::fromHex("ffffffffffff") << false;
    // A group address has the lowest bit of its first octet set: 01 has it and so does the ff of
    // the broadcast row, while the 00 of the adapter's address does not. The zero address lacks
    // the bit as well and needs its own rule.
    QTest::newRow("multicast") << QByteArray::fromHex("01005e000001") << false;
    QTest::newRow("zero") << QByteArray::fromHex("000000000000") << false;
}

void TestActionController::getMacRemembersOnlyAnAdaptersMac() {
    QFETCH(QByteArray, mac);
    QFETCH(bool, remembered);
    // Listens to the engine for as long as it lives, so it must exist before the command. As a
    // local it is destroyed before cleanup() deletes the engine.
    ComputerMemory memory(*engine, computers);
    engine->getMac(QStringLiteral("198.18.0.2"), true, false);
    neighbours->answer(found(mac));
    QCOMPARE(finishedSpy->size(), 1);
    // The action succeeds in all four rows; what differs is only whether the computer is
    // remembered.
    QVERIFY(lastResult().succeeded());
    QCOMPARE(computers.remembered.size(), remembered ? 1 : 0);
}

// getMac() returns while the request is pending: the engine is busy until the fake answers. The
// answer then finishes the action within the same call.
void TestActionController::arpAnswers() {
    QFETCH(NeighbourAnswer, answer);
    QFETCH(QString, status);
    QFETCH(QString, mac);
    engine->getMac(QStringLiteral("198.18.0.2"), true, false);
    QCOMPARE(neighbours->asked, QList<std::uint32_t>{Target});
    QVERIFY(engine->busy());
    neighbours->answer(answer);
    QCOMPARE(statuses(), (QStringList{QStringLiteral("Sending ARP Request..."), status}));
    // macFound comes once with a usable address and not at all otherwise, so a listener never gets
    // an address from a failed action.
    QCOMPARE(macSpy->size(), mac.isEmpty() ? 0 : 1);
    if (!mac.isEmpty()) {
        QCOMPARE(macAddressText(macSpy->first().at(0).value<MacAddress>()), mac);
        QCOMPARE(macSpy->first().at(1).value<std::optional<Vendor>>()->organization,
                 QStringLiteral("Example Maker"));
    }
    QVERIFY(!engine->busy());
    // A late answer for the ended action changes nothing.
    neighbours->answer(found(TargetMac));
    QCOMPARE(finishedSpy->size(), 1);
}

// When the system offers no ARP request, the engine falls back to the neighbour table: it sends a
// small datagram to the address and then reads the entry. The table's answer is set before the
// command so that it is there when the engine looks.
void TestActionController::unsupportedRequestReadsTheTable() {
    neighbours->cached = found(TargetMac);
    engine->getMac(QStringLiteral("198.18.0.2"), true, false);
    neighbours->answer(outcome(NeighbourAnswer::Outcome::Unsupported));
    QCOMPARE(statuses(),
             (QStringList{QStringLiteral("Sending ARP Request..."),
                          QStringLiteral("Checking ARP Table..."), QStringLiteral("OK")}));
    // The datagram that makes the kernel resolve the address.
    QCOMPARE(udp->sent, QStringList{QStringLiteral("198.18.0.2:9 32000000")});

    // The request service is not asked again; the table may fail too.
    neighbours->cached = outcome(NeighbourAnswer::Outcome::Unsupported);
    // The engine keeps the "unsupported" finding between actions: the list of requests still has
    // its one entry from the first command, and arpAvailable() reports it. The second command goes
    // straight to the datagram and the table.
    engine->getMac(QStringLiteral("198.18.0.2"), true, false);
    QCOMPARE(neighbours->asked.size(), 1);
    QCOMPARE(udp->sent.last(), QStringLiteral("198.18.0.2:9 00000000"));
    // The fake's answer carries error 0 here, so this text stands for the Unsupported outcome and
    // not for an errno value.
    QCOMPARE(finalStatus(), QStringLiteral("Operation not supported"));
    QVERIFY(!engine->arpAvailable());
}

// With both flags set NetBIOS is the second choice: its query leaves only after ARP has ended
// without an address. It goes to port 137 and begins with the transaction number 1234 from init().
void TestActionController::nodeStatusAfterArp() {
    engine->getMac(QStringLiteral("198.18.0.2"), true, true);
    neighbours->answer(outcome(NeighbourAnswer::Outcome::NoAnswer));
    QCOMPARE(udp->sent.size(), 1);
    QVERIFY(udp->sent.first().startsWith(QStringLiteral("198.18.0.2:137 1234")));
    QVERIFY(udp->isOpen);
    QCOMPARE(engine->transactionId(), std::uint16_t(0x1234));
    // A datagram from anyone but the target ends the action with its check's text.
    udp->answer(QByteArray(10, '\0'), 0xC6120003, 137);
    QVERIFY(!engine->busy());
    QVERIFY(!udp->isOpen);
    const QStringList shown = statuses();
    QCOMPARE(shown.mid(0, 2), (QStringList{QStringLiteral("Sending ARP Request..."),
                                           QStringLiteral("Sending NBTStat Query...")}));
    QVERIFY(shown.last() != QLatin1String("OK"));

    // No answer at all: the wait ends after its time, and never before it.
    QElapsedTimer wait;
    qint64 endedAfterMs = -1;
    connect(engine, &ActionController::finished, this, [&] { endedAfterMs = wait.elapsed(); });
    wait.start();
    // With ARP switched off the query leaves at once, so the measured time is the NetBIOS wait
    // alone.
    engine->getMac(QStringLiteral("198.18.0.2"), false, true);
    QTRY_COMPARE_WITH_TIMEOUT(finalStatus(), QStringLiteral("Time Out"),
                              ActionController::NodeStatusWaitMs + 2000);
    QVERIFY2(endedAfterMs >= ActionController::NodeStatusWaitMs,
             qPrintable(QString::number(endedAfterMs)));
}

// The blanks around the name are removed before the lookup. The ping waits for the system's answer
// and goes to the address in it; when the lookup fails the action ends there and no ARP request is
// made.
void TestActionController::nameLookup() {
    QSignalSpy resolved(engine, &ActionController::addressResolved);
    engine->ping(QStringLiteral(" target.lan "));
    QCOMPARE(names->lookups, QStringList{QStringLiteral("target.lan")});
    QCOMPARE(statuses(), QStringList{QStringLiteral("Resolving...")});
    names->answer(QStringLiteral("198.18.0.2"));
    QCOMPARE(resolved.size(), 1);
    QCOMPARE(pinger->pinged, QList<std::uint32_t>{Target});

    // Stop adds a finished signal of its own, so both spies are cleared after it. Otherwise
    // statuses() would mix the canceled ping with the next action.
    engine->stop();
    statusSpy->clear();
    finishedSpy->clear();
    engine->getMac(QStringLiteral("nowhere.lan"), true, true);
    names->fail();
    QCOMPARE(statuses(),
             (QStringList{QStringLiteral("Resolving..."), QStringLiteral("DNS Lookup Failed")}));
    QVERIFY(neighbours->asked.isEmpty());
}

// The system's resolution comes first; a name it does not know that a
// remembered computer has (a NetBIOS name a scan found) is reached at that
// computer's last address. /etc/ethers holds no address.
void TestActionController::rememberedNameIsReachedAtItsLastAddress_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("resolved"); // the system's answer; empty: it fails
    QTest::addColumn<QString>("reached");  // the address asked; empty: none
    // The stored name is "LRHOST009", so this row also covers the blanks around a name and the
    // difference in case.
    QTest::newRow("ping, remembered") << "ping"
                                      << " lrhost009 "
                                      << ""
                                      << "198.18.0.18";
    QTest::newRow("getmac, remembered") << "getmac"
                                        << "LRHOST009"
                                        << ""
                                        << "198.18.0.18";
    QTest::newRow("the system's answer first") << "ping"
                                               << "LRHOST009"
                                               << "198.18.0.2"
                                               << "198.18.0.2";
    QTest::newRow("remembered without an address") << "getmac"
                                                   << "quiet"
                                                   << ""
                                                   << "";
    QTest::newRow("an /etc/ethers entry") << "ping"
                                          << "printer"
                                          << ""
                                          << "";
    QTest::newRow("nobody's name") << "getmac"
                                   << "nowhere"
                                   << ""
                                   << "";
}

void TestActionController::rememberedNameIsReachedAtItsLastAddress() {
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(QString, resolved);
    QFETCH(QString, reached);
    // The three computers share one MAC address on purpose or not at all to the test's harm: they
    // are told apart by name, address and source only.
    const auto known = [](const char* computer, const char* address, KnownComputer::Source source) {
        return KnownComputer{QString::fromLatin1(computer),
                             *macFromText(QStringLiteral("02:00:5e:10:00:09")),
                             QString::fromLatin1(address),
                             {},
                             source};
    };
    computers.computers = {known("LRHOST009", "198.18.0.18", KnownComputer::Source::Remembered),
                           known("quiet", "", KnownComputer::Source::Remembered),
                           known("printer", "", KnownComputer::Source::Ethers)};
    QSignalSpy addresses(engine, &ActionController::addressResolved);
    start(command, name);
    // The system is asked in every row, also for a name that is remembered; the remembered address
    // is used only after that lookup has failed.
    QCOMPARE(names->lookups, QStringList{name.trimmed()});
    if (resolved.isEmpty())
        names->fail();
    else
        names->answer(resolved);
    // Looks at the service that belongs to the command: a ping shows up in the pinger's list, a
    // Get MAC in the neighbour requests.
    const QList<std::uint32_t>& asked =
        command == QLatin1String("ping") ? pinger->pinged : neighbours->asked;
    if (reached.isEmpty()) {
        QCOMPARE(statuses(), (QStringList{QStringLiteral("Resolving..."),
                                          QStringLiteral("DNS Lookup Failed")}));
        QVERIFY(asked.isEmpty());
        QVERIFY(addresses.isEmpty());
        return;
    }
    QCOMPARE(asked, QList<std::uint32_t>{ipFromText(QStringView(reached))});
    QCOMPARE(addresses.size(), 1);
    QCOMPARE(ipToText(addresses.first().at(0).value<Ipv4Address>()), reached);
}

// The network's broadcast address names no one computer: Get MAC ends as a
// ping of it does, and sends nothing.
void TestActionController::getMacSendsNothingToABroadcast_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("resolved"); // the system's answer; empty: none asked
    QTest::newRow("this computer's network's broadcast") << "198.18.0.255"
                                                         << "";
    QTest::newRow("its network address") << "198.18.0.0"
                                         << "";
    QTest::newRow("limited broadcast") << "255.255.255.255"
                                       << "";
    QTest::newRow("a name of the broadcast") << "subnet-broadcast.lan"
                                             << "198.18.0.255";
    QTest::newRow("0.0.0.0, read by the system") << "0.0.0.0"
                                                 << "0.0.0.0";
}

void TestActionController::getMacSendsNothingToABroadcast() {
    QFETCH(QString, name);
    QFETCH(QString, resolved);
    // The fakes' computer is 198.18.0.1/24 on eth0.
    engine->getMac(name, true, true);
    // Answered only where the row expects a lookup; the other names are addresses the engine reads
    // itself.
    if (!resolved.isEmpty())
        names->answer(resolved);
    QCOMPARE(finalStatus(), QStringLiteral("Bad Destination"));
    QVERIFY(!engine->busy());
    // Both ways of asking were allowed by the command, so both the neighbour requests and the
    // datagrams have to be empty.
    QVERIFY(neighbours->asked.isEmpty());
    QVERIFY(udp->sent.isEmpty());
}

// A blank name is replaced by this computer's own, and fieldNormalized carries the new text as its
// second argument so that the field can show it. The lookup then runs on that name. Without a
// local name nothing is left to ask for, and the input is refused.
void TestActionController::emptyNameIsThisComputer() {
    QSignalSpy normalized(engine, &ActionController::fieldNormalized);
    engine->ping(QStringLiteral("  "));
    QCOMPARE(normalized.last().at(1).toString(), QStringLiteral("client.lan"));
    QCOMPARE(names->lookups, QStringList{QStringLiteral("client.lan")});
    // Ends the pending lookup so that the second ping starts from an idle engine.
    engine->stop();

    names->localName.clear();
    QSignalSpy rejected(engine, &ActionController::inputRejected);
    engine->ping(QString());
    QCOMPARE(engine->status(), QStringLiteral("Remote Name not Specified"));
    QCOMPARE(rejected.size(), 1);
    QVERIFY(!engine->busy());
}

void TestActionController::ping_data() {
    QTest::addColumn<EchoOutcome>("answer");
    QTest::addColumn<QString>("status");
    // The reply's fields supply the numbers of the status line: 64 octets of data, 3 ms and a TTL
    // of 64. A failure text is shown as it is.
    EchoOutcome reply;
    reply.replied = true;
    reply.from = Target;
    reply.roundTripMs = 3;
    reply.dataSize = 64;
    reply.ttl = 64;
    QTest::newRow("reply") << reply << "Reply from 198.18.0.2: bytes=64 time=3ms TTL=64";
    EchoOutcome silence;
    silence.failure = QStringLiteral("Request timed out");
    QTest::newRow("time-out") << silence << "Request timed out";
}

void TestActionController::ping() {
    QFETCH(EchoOutcome, answer);
    QFETCH(QString, status);
    engine->ping(QStringLiteral("198.18.0.2"));
    pinger->answer(answer);
    QCOMPARE(statuses(), (QStringList{QStringLiteral("Pinging..."), status}));
}

// One row for each thing an action can wait for: a lookup, an ARP answer, a datagram, an echo, the
// repeat timer and the up checks. A new kind of wait needs its row here.
void TestActionController::stopEndsEveryWait_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::newRow("name lookup") << "ping"
                                 << "target.lan";
    QTest::newRow("ARP") << "getmac"
                         << "198.18.0.2";
    QTest::newRow("NetBIOS") << "getmac+nbt"
                             << "198.18.0.99";
    QTest::newRow("ping") << "ping"
                          << "198.18.0.2";
    QTest::newRow("wake-up repeats") << "wake x3"
                                     << "00-1A-2B-3C-4D-5E";
    QTest::newRow("up checks") << "wait"
                               << "198.18.0.2";
}

void TestActionController::stopEndsEveryWait() {
    QFETCH(QString, command);
    QFETCH(QString, name);
    start(command, name);
    // ARP comes first in this command too. Its wait has to end without an answer before the engine
    // is waiting for NetBIOS.
    if (command == QLatin1String("getmac+nbt"))
        neighbours->answer(outcome(NeighbourAnswer::Outcome::NoAnswer));
    QVERIFY(engine->busy());
    const qsizetype sentBefore = udp->sent.size();
    engine->stop();
    QCOMPARE(finalStatus(), QStringLiteral("Action Canceled"));
    // Stop cancels these three services in every row, not only the one that was waiting.
    QVERIFY(names->cancels > 0 && neighbours->cancels > 0 && pinger->cancels > 0);
    QVERIFY(!udp->isOpen);
    // Answers that arrive afterwards are the ended action's: ignored.
    names->answer(QStringLiteral("198.18.0.2"));
    neighbours->answer(found(TargetMac));
    pinger->answer(EchoOutcome{true, Target, 1, 64, 64, {}});
    udp->answer(QByteArray(60, '\0'), Target, 137);
    fakes->upProbe.answer(Target, UpAnswer::Kind::Echo);
    // Longer than the 20 ms between repeats, so a timer that was still running in the "wake x3"
    // row would send another datagram and change the count.
    QTest::qWait(50);
    QCOMPARE(finishedSpy->size(), 1);
    QCOMPARE(udp->sent.size(), sentBefore);
    QVERIFY(macSpy->isEmpty());
}

// The first datagram leaves within the call; the timer sends the other two, and the action
// finishes after the third. The port and the kind of broadcast from the options must reach the
// socket.
void TestActionController::wakeUpRepeats() {
    ActionController::WakeUpOptions options;
    options.port = 7;
    options.count = 3;
    options.intervalMs = 20;
    options.broadcast = DatagramSocket::Broadcast::AlsoDirected;
    engine->wakeUp(QStringLiteral("00-1A-2B-3C-4D-5E"), QStringLiteral("198.18.0.255"), options);
    QCOMPARE(udp->sent.size(), 1);
    QVERIFY(engine->busy());
    QVERIFY(udp->broadcast == DatagramSocket::Broadcast::AlsoDirected);
    QTRY_COMPARE(finishedSpy->size(), 1);
    QCOMPARE(finalStatus(), QStringLiteral("OK"));
    QVERIFY(engine->succeeded());
    QCOMPARE(udp->sent.size(), 3);
    for (const QString& sent : udp->sent)
        QVERIFY(sent.startsWith(QStringLiteral("198.18.0.255:7 ffffffffffff001a2b3c4d5e")));
    QVERIFY(!udp->isOpen);
    // The window's Wake Up keeps its one datagram and limited broadcast.
    engine->wakeUp(QStringLiteral("00-1A-2B-3C-4D-5E"), QString());
    // Three datagrams from the first action and one from this: the default options send once, and
    // the options of the earlier call do not carry over.
    QCOMPARE(udp->sent.size(), 4);
    QVERIFY(udp->broadcast == DatagramSocket::Broadcast::Limited);
}

void TestActionController::upChecksARoundASecondUntilAnAnswer() {
    FakeUpProbe& probe = fakes->upProbe;
    engine->waitUntilUp(QStringLiteral("target.lan"), 10);
    names->answer(QStringLiteral("198.18.0.2"));
    // The first round leaves from the event loop, the next a second later.
    QTRY_COMPARE(probe.probed, QList<std::uint32_t>{Target});
    QVERIFY(engine->busy());
    // The engine is left without an answer after the first round, so a second one follows on its
    // timer. The answer given next falls just after one second, hence "1 s" in the status.
    QTRY_COMPARE_WITH_TIMEOUT(probe.probed.size(), 2, 2000);
    probe.answer(Target, UpAnswer::Kind::Echo);
    QCOMPARE(finalStatus(), QStringLiteral("Up after 1 s (echo)"));
    QVERIFY(engine->succeeded());
    // When the wait ends the probe is told to forget the address, so that it does not go on
    // watching for answers from it.
    QVERIFY(probe.forgotten.contains(Target));
}

// With a limit of 2 s the rounds leave at about 0 s and 1 s, and the action ends at 2 s without a
// third. TimedOut is an outcome of its own, so a caller can tell silence from an error.
void TestActionController::upChecksGiveUp() {
    engine->waitUntilUp(QStringLiteral("198.18.0.2"), 2);
    QTRY_COMPARE_WITH_TIMEOUT(finishedSpy->size(), 1, 4000);
    QCOMPARE(finalStatus(), QStringLiteral("No Reply after 2 s"));
    QCOMPARE(engine->outcome(), ActionController::Outcome::TimedOut);
    QCOMPARE(fakes->upProbe.probed.size(), 2); // a round a second, and no more
}

// A wake that waits: every datagram leaves ("OK", and the computer is
// remembered then, not again), then a round of probes a second on its
// address until it answers or the time runs out.
void TestActionController::wakeUpThenWaits_data() {
    QTest::addColumn<bool>("answers");
    QTest::addColumn<QString>("status");
    QTest::addColumn<ActionController::Outcome>("outcome");
    QTest::newRow("it answers") << true << "Up after 0 s (echo)"
                                << ActionController::Outcome::Succeeded;
    QTest::newRow("it sleeps on") << false << "No Reply after 1 s"
                                  << ActionController::Outcome::TimedOut;
}

void TestActionController::wakeUpThenWaits() {
    QFETCH(bool, answers);
    QFETCH(QString, status);
    QFETCH(ActionController::Outcome, outcome);
    ComputerMemory memory(*engine, computers);
    QSignalSpy sent(engine, &ActionController::wakeUpSent);
    ActionController::WakeUpOptions options;
    // The blanks are there to be removed: the result and the remembered entry both say "desk".
    options.rememberAs = QStringLiteral(" desk ");
    options.waitSeconds = 1;
    engine->wakeUp(QStringLiteral("00-1A-2B-3C-4D-5E"), QStringLiteral("198.18.0.2"), options);
    QCOMPARE(sent.size(), 1);
    // wakeUpSent reports the sending alone, while the action goes on: the datagram is out and
    // counted as a success, but there is no up result yet.
    const auto wake = sent.first().at(0).value<ActionController::Result>();
    QCOMPARE(wake.status, QStringLiteral("OK"));
    QVERIFY(wake.sent && wake.succeeded() && !wake.up);
    // Nothing has finished at this point, so both texts, "OK" included, come from statusChanged.
    QCOMPARE(statuses(),
             (QStringList{QStringLiteral("OK"), QStringLiteral("Waiting for an Answer...")}));
    QCOMPARE(computers.remembered,
             QStringList{QStringLiteral("desk 00-1A-2B-3C-4D-5E 198.18.0.2")});
    QVERIFY(engine->busy());
    QTRY_COMPARE(fakes->upProbe.probed, QList<std::uint32_t>{Target});
    if (answers)
        fakes->upProbe.answer(Target, UpAnswer::Kind::Echo);
    QTRY_COMPARE_WITH_TIMEOUT(finishedSpy->size(), 1, 3000);
    // The final result covers both halves: it is still a WakeUp with its destination and sent
    // flag, and it also holds the up result, even when the time ran out.
    const ActionController::Result result = lastResult();
    QCOMPARE(result.action, ActionController::Action::WakeUp);
    QCOMPARE(result.status, status);
    QCOMPARE(result.outcome, outcome);
    QVERIFY(result.sent);
    QVERIFY(result.up);
    QCOMPARE(result.name, QStringLiteral("desk"));
    QCOMPARE(result.address, Target);
    QCOMPARE(result.destinations.size(), 1);
    // The finished signal must not store the computer a second time after wakeUpSent did.
    QCOMPARE(computers.remembered.size(), 1);
}

// On this computer's network an answer counts only when the neighbour
// entry then holds the MAC address woken; behind a router it cannot be told.
void TestActionController::upCountsOnlyTheComputersOwnAnswer_data() {
    QTest::addColumn<QByteArray>("entry"); // the neighbour entry's MAC address; empty: none
    QTest::addColumn<bool>("onLink");
    QTest::addColumn<QString>("status");
    // Differs from the woken MAC address in the last octet only, 99 in place of 5e.
    const QByteArray other = QByteArray::fromHex("001a2b3c4d99");
    QTest::newRow("its own MAC") << TargetMac << true << "Up after 0 s (TCP 3389)";
    QTest::newRow("another device")
        << other << true
        << "No Reply after 1 s: another device (00-1A-2B-3C-4D-99, Example Maker) answers at "
           "198.18.0.2";
    QTest::newRow("behind a router") << other << false << "Up after 0 s (TCP 3389)";
    // On the own network an answer that no neighbour entry confirms does not count. Since no other
    // MAC address was seen either, the status names no other device.
    QTest::newRow("no entry") << QByteArray() << true << "No Reply after 1 s";
}

void TestActionController::upCountsOnlyTheComputersOwnAnswer() {
    QFETCH(QByteArray, entry);
    QFETCH(bool, onLink);
    QFETCH(QString, status);
    // A broadcast address puts the target on this computer's own network, where the neighbour
    // entry can be compared; 0 puts it behind a router.
    neighbours->broadcast = onLink ? 0xC61200FF : 0;
    neighbours->cached = entry.isEmpty()
                             ? outcome(NeighbourAnswer::Outcome::NoAnswer)
                             : NeighbourAnswer{NeighbourAnswer::Outcome::Found, entry, 0};
    engine->waitUntilUp(QStringLiteral("198.18.0.2"), 1,
                        macFromText(QStringLiteral("00:1a:2b:3c:4d:5e")));
    // The answer has to wait until the first round has left from the event loop; before that the
    // engine has asked for nothing.
    QTRY_COMPARE(fakes->upProbe.probed.size(), 1);
    fakes->upProbe.answer(Target, UpAnswer::Kind::Tcp, 3389);
    QTRY_COMPARE_WITH_TIMEOUT(finishedSpy->size(), 1, 3000);
    QCOMPARE(finalStatus(), status);
    // Checked before the optional is read in the next line. It is filled in every row, also when
    // the time ran out.
    QVERIFY(lastResult().up);
    const UpResult result = *lastResult().up;
    QCOMPARE(engine->succeeded(), result.state == UpResult::State::Up);
    // True for the "its own MAC" row alone: behind a router the computer counts as up, but without
    // the MAC address having been compared.
    QCOMPARE(result.macChecked, engine->succeeded() && onLink);
    // The MAC address that answered, or the other device's; none behind a router.
    QCOMPARE(result.mac.has_value(), onLink && !entry.isEmpty());
    if (result.mac)
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(result.mac->data()), 6), entry);
}

// A probe this computer may not send (no ping permission) is told once;
// the others go on and still find the computer up.
void TestActionController::upChecksGoOnWithoutEcho() {
    QSignalSpy notices(engine, &ActionController::notice);
    engine->waitUntilUp(QStringLiteral("198.18.0.2"), 10);
    QTRY_COMPARE(fakes->upProbe.probed.size(), 1);
    fakes->upProbe.unavailable(QStringLiteral("Ping not Permitted"));
    QCOMPARE(notices.size(), 1);
    QVERIFY(engine->busy());
    fakes->upProbe.answer(Target, UpAnswer::Kind::NetBios);
    QCOMPARE(finalStatus(), QStringLiteral("Up after 0 s (NetBIOS)"));
}

// "waits up to 4 seconds for the answer": the real timer, measured. Not
// before 4 s, and not much after (the end only waits for the event loop).
void TestActionController::nodeStatusWaitsFourSeconds() {
    QElapsedTimer wait;
    qint64 endedAfterMs = -1;
    // The lambda holds the two variables above by reference. The connection is tied to this
    // object, which is declared after them and so destroyed first; the lambda cannot run once they
    // are gone.
    const QObject context;
    connect(engine, &ActionController::finished, &context, [&] { endedAfterMs = wait.elapsed(); });
    wait.start();
    engine->getMac(QStringLiteral("198.18.0.2"), false, true);
    QCOMPARE(udp->sent.size(), 1);
    // The -1 stands for "not finished yet". This limit lies above the 8 s checked below, so a wait
    // that is too long still gets measured and printed instead of ending here.
    QTRY_VERIFY_WITH_TIMEOUT(endedAfterMs >= 0, 10000);
    QCOMPARE(finalStatus(), QStringLiteral("Time Out"));
    qInfo("\"Time Out\" after %lld ms", static_cast<long long>(endedAfterMs));
    // Never early; the upper bound catches a doubled wait, and leaves a busy
    // machine's event loop its time.
    QVERIFY2(endedAfterMs >= 4000 && endedAfterMs < 8000,
             qPrintable(QString::number(endedAfterMs)));
}

// Runs the tests with a QCoreApplication: the timers get their event loop and no display is
// needed. The .moc file is included below because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_GUILESS_MAIN(TestActionController)
#include "tst_ActionController.moc"
