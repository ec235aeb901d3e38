// The scan engine on fakes: which networks it asks, how each host found is
// named, when it ends, and that it never changes the remembered computers.
#include "FakeScanServices.h"
#include "core/NetBiosNameService.h"
#include "core/NetworkScan.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>

namespace {

// Goes through the std::string_view overload of ipFromText, where scannedFromText uses the
// QStringView one. The value holds the first octet in its highest bits, which multicastDnsAnswer
// relies on when it shifts the octets out again.
Ipv4Address ip(const char* text) {
    return ipFromText(std::string_view(text));
}

// The result of macFromText is dereferenced unchecked, so text must be a well-formed MAC address;
// a typing mistake in a test row is undefined behaviour here, not a failed compare. Zero and group
// addresses are well formed and pass, as listsNoGroupOrZeroMac needs.
MacAddress mac(const char* text) {
    return *macFromText(QString::fromLatin1(text));
}

BroadcastInterface interface(unsigned index, const char* name, QList<Ipv4Network> networks) {
    BroadcastInterface each;
    each.index = index;
    each.name = QString::fromLatin1(name);
    each.networks = networks;
    return each;
}

// eth0 on 198.18.0.0/24, wlan0 on 198.18.8.0/22 and on a /8 too large to scan.
QList<BroadcastInterface> twoInterfaces() {
    // The three networks do not overlap, so a host address in a test belongs to one interface
    // alone. The two that can be scanned set the address count, and the /8 brings one notice into
    // each plan that considers wlan0.
    return {interface(2, "eth0", {{ip("198.18.0.1"), 24}}),
            interface(3, "wlan0", {{ip("198.18.9.7"), 22}, {ip("10.1.2.3"), 8}})};
}

// An empty requested asks for every network the interfaces offer. Text that parseScanRange refuses
// would also become nullopt and so plan everything, so a row's requested has to be empty or
// readable.
ScanPlan planFor(const QList<BroadcastInterface>& interfaces, const QString& requested,
                 const QString& interfaceName) {
    return planScan(interfaces, requested.isEmpty() ? std::nullopt : parseScanRange(requested),
                    interfaceName);
}

// Each network planned as "network interface".
QStringList plannedNetworks(const ScanPlan& plan) {
    // The order of the plan is kept, so comparing this list also checks the order in which the
    // networks are planned.
    QStringList planned;
    for (const ScanRange& network : plan.networks)
        planned << network.text() + QLatin1Char(' ') + network.interfaceName;
    return planned;
}

// A node-status answer naming the computer, as tests/fixtures/netbios holds
// one: name (up to 15 octets) in its workstation and server entries.
QByteArray nodeStatusAnswer(std::uint16_t transactionId, const QByteArray& name) {
    // The fixture is read afresh at each call, so one answer's changes never reach the next. The
    // name is padded to the 15 octets it replaces, which keeps the length and all later offsets of
    // the message; leftJustified does not cut, so a longer name would shift them.
    QFile file(QStringLiteral(LANROUSE_FIXTURES "/netbios/names3_ok.bin"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    QByteArray answer = file.readAll();
    // The transaction id goes into the first two octets, high octet first: 0x1234 becomes 0x12,
    // 0x34. The scan takes an answer just for an id it sent, so callers derive it from the fakes'
    // nextTransactionId.
    answer[0] = static_cast<char>(transactionId >> 8);
    answer[1] = static_cast<char>(transactionId & 0xFF);
    // Both entries' 15 octets of name ("TARGET" in the fixture).
    answer.replace(QByteArray("TARGET").leftJustified(15, ' '), name.leftJustified(15, ' '));
    return answer;
}

// A multicast DNS answer to a reverse-name query for address, built here
// octet by octet: the question, then one PTR record pointing back to it.
QByteArray multicastDnsAnswer(std::uint16_t id, Ipv4Address address, const QByteArray& host) {
    QByteArray answer;
    // Writes 16 bits high octet first, the order of the network: 0x8400 gives 0x84, 0x00. The
    // header, the types, the classes and the lengths below all go through it.
    const auto word = [&answer](int value) {
        answer.append(char(value >> 8)).append(char(value & 0xFF));
    };
    word(id);
    word(0x8400); // a response, authoritative
    word(1);      // one question
    word(1);      // one answer
    // The last two counts of the header, authority and additional records, are zero. With them the
    // header is six words, 12 octets, an offset the answer record uses further down.
    word(0);
    word(0);
    for (int shift = 0; shift < 32; shift += 8) {
        const QByteArray label = QByteArray::number((address >> shift) & 0xFF);
        answer.append(char(label.size())).append(label);
    }
    // The literal is split because a hex escape takes every hex digit after it: written in one
    // piece, the "a" of "arpa" would join \x04. The 13 octets are 1 + 7 for "in-addr" and 1 + 4
    // for "arpa"; the zero octet after them ends the name.
    answer
        .append("\x07"
                "in-addr\x04"
                "arpa",
                13)
        .append('\0');
    word(12);                     // PTR
    word(1);                      // IN
    // A compressed name: the two high bits mark a pointer and the rest is the offset 12, just past
    // the 12-octet header, where the question's name starts.
    answer.append("\xC0\x0C", 2); // the question's name
    word(12);
    word(0x8001); // IN, cache flush
    // The time to live has 32 bits, so it takes two words, the high one zero.
    word(0);
    word(120); // TTL
    // The length of the record's data: one length octet and the host label, then 7 octets for the
    // length of "local", its 5 letters and the closing zero. "studio" gives 1 + 6 + 7 = 14. A
    // wrong sum would make the record end in the wrong place.
    word(1 + host.size() + 7);
    // The label's length is a single octet and DNS allows a label 63 octets at most, so host must
    // not be longer. It may hold octets that are not ASCII, as the rows with odd names do.
    answer.append(char(host.size()))
        .append(host)
        .append("\x05"
                "local",
                6)
        .append('\0');
    return answer;
}

// The relay stays empty; fromListedText and ListedComputers::remember set it afterwards. An empty
// address stands for a computer whose address was never learnt.
KnownComputer known(const char* name, const char* macText, const char* address,
                    KnownComputer::Source source = KnownComputer::Source::Remembered) {
    KnownComputer computer;
    computer.name = QString::fromLatin1(name);
    computer.mac = mac(macText);
    computer.lastAddress = QString::fromLatin1(address);
    computer.source = source;
    return computer;
}

// A list of computers as the program's own holds them: one entry a name
// (without regard to case), the most recently changed first, a refresh
// without a relay keeping the one it had and without an address the address.
class ListedComputers : public FakeComputers {
public:
    using KnownComputers::remember;
    // Declaring this override would hide the other overloads named remember in KnownComputers,
    // hence the using-declaration above. relay has three states: nullopt leaves the relay as it
    // was, an empty text clears it, any other text sets it.
    std::optional<quint64> remember(const QString& name, const MacAddress& mac,
                                    const QString& address,
                                    const std::optional<QString>& relay) override {
        // An /etc/ethers entry is never the same entry as a remembered one, even under the same
        // name. It is therefore neither replaced nor removed, and both can stand in the list, as
        // the row "named by /etc/ethers" expects.
        const auto sameName = [&](const KnownComputer& other) {
            return other.source == KnownComputer::Source::Remembered &&
                   other.name.compare(name, Qt::CaseInsensitive) == 0;
        };
        // The texts pass through qPrintable and back through Latin-1 in known(), which keeps ASCII
        // as it is; the names in these tests are ASCII.
        KnownComputer entry =
            known(qPrintable(name), qPrintable(macAddressText(mac)), qPrintable(address));
        entry.relay = relay.value_or(QString());
        for (const KnownComputer& old : std::as_const(computers)) {
            if (!sameName(old))
                continue;
            if (entry.lastAddress.isEmpty())
                entry.lastAddress = old.lastAddress;
            if (!relay)
                entry.relay = old.relay;
        }
        // The old entry has to go before the new one comes in: both bear the same name, so
        // removing afterwards would take out the new one too. Prepending puts a refreshed computer
        // first, an order the expected lists rely on.
        computers.removeIf(sameName);
        computers.prepend(entry);
        // The list is already changed here; the base's call adds its own record of the request and
        // supplies the result that rememberScanned gets.
        return FakeComputers::remember(name, mac, address, relay);
    }
};

// "name MAC address relay", "-" for what is empty, then "ethers" for an
// /etc/ethers entry.
QString listedText(const KnownComputer& computer) {
    // The "-" keeps each field in its place: fromListedText splits at blanks and reads by
    // position, and an empty field would be hard to see in a failed compare.
    const auto field = [](const QString& text) {
        return text.isEmpty() ? QStringLiteral("-") : text;
    };
    QString text = QStringList{computer.name, macAddressText(computer.mac),
                               field(computer.lastAddress), field(computer.relay)}
                       .join(QLatin1Char(' '));
    if (computer.source == KnownComputer::Source::Ethers)
        text += QStringLiteral(" ethers");
    return text;
}

// The inverse of listedText, so a row can write the list before and after in one notation.
// QStringList::value gives an empty text past the end, so the fifth word may be left out: "desk
// 00-1A-2B-3C-4D-60 - - ethers" has no address and no relay and is an /etc/ethers entry, while
// without "ethers" it would be a remembered one.
KnownComputer fromListedText(const QString& text) {
    const QStringList fields = text.split(QLatin1Char(' '));
    const auto field = [&](int index) {
        return fields.value(index) == QLatin1String("-") ? QString() : fields.value(index);
    };
    KnownComputer computer =
        known(qPrintable(fields.value(0)), qPrintable(fields.value(1)), qPrintable(field(2)),
              fields.value(4) == QLatin1String("ethers") ? KnownComputer::Source::Ethers
                                                         : KnownComputer::Source::Remembered);
    computer.relay = field(3);
    return computer;
}

// "address MAC name source", the name "-" for none, the source netbios,
// mdns, host, remembered, ethers or none; then "conflict" for a computer
// of an address conflict.
ScannedComputer scannedFromText(const QString& text) {
    using Source = ScannedComputer::NameSource;
    // The fields are parted by single blanks, so a name in a row cannot hold one. The MAC address
    // must be readable, since mac() does not check it.
    const QStringList fields = text.split(QLatin1Char(' '));
    ScannedComputer computer;
    computer.address = ipFromText(QStringView(fields.value(0)));
    computer.mac = mac(qPrintable(fields.value(1)));
    computer.name = fields.value(2) == QLatin1String("-") ? QString() : fields.value(2);
    // A source word that is not in the map becomes None without a failure, so a misspelt word in a
    // row changes what that row tests.
    const QMap<QString, Source> sources{
        {"netbios", Source::NetBios}, {"mdns", Source::MulticastDns},
        {"host", Source::HostName},   {"remembered", Source::Remembered},
        {"ethers", Source::Ethers},   {"none", Source::None}};
    computer.nameSource = sources.value(fields.value(3), Source::None);
    // One other MAC address is enough to make a computer part of a conflict. It is the same in
    // each such row, so the expected notice can name 02-00-5E-00-00-99.
    if (fields.value(4) == QLatin1String("conflict"))
        computer.otherMacs = {mac("02-00-5E-00-00-99")};
    return computer;
}

} // namespace

// The class has no fields: a test that scans builds its own FakeScanServices, then the NetworkScan
// on it, then the spies, and calls start() last. The order matters twice. The scan is destroyed
// before the fakes it uses, and signals sent from within start() are already recorded. Each _data
// slot supplies the rows of the test with the same name.
class TestNetworkScan : public QObject {
    Q_OBJECT
private slots:
    void parsesNetworks_data();
    void parsesNetworks();
    void plansNetworks_data();
    void plansNetworks();
    void plansOddNetworks_data();
    void plansOddNetworks();
    void namesEachHost_data();
    void namesEachHost();
    void endsWhenEveryHostIsSettled();
    void noNetBiosAnswerWaitsItsTimeOnly();
    void listsEveryAnswerOfAConflict();
    void listsNoGroupOrZeroMac_data();
    void listsNoGroupOrZeroMac();
    void marksUnaskedReplies();
    void checksEntriesFromBefore_data();
    void checksEntriesFromBefore();
    void asksHostsOfEntriesFromBeforeAtOnce_data();
    void asksHostsOfEntriesFromBeforeAtOnce();
    void settlesAnEntryNothingAnswersAtItsDeadline_data();
    void settlesAnEntryNothingAnswersAtItsDeadline();
    void noticesWhatItIgnored();
    void dropsNamesThatCouldHideWhatTheySay_data();
    void dropsNamesThatCouldHideWhatTheySay();
    void stopEndsAtOnce();
    void sweepFailureEndsTheScan();
    void unsentRequestsAreNoticed();
    void netBiosThatCannotOpenIsNoticed_data();
    void netBiosThatCannotOpenIsNoticed();
    void silentRememberedAreListed();
    void remembersOnlyWhenAsked();
    void rememberKeepsTheUsersComputers_data();
    void rememberKeepsTheUsersComputers();
};

void TestNetworkScan::parsesNetworks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("network"); // empty: refused
    QTest::newRow("a /24") << "198.18.0.0/24"
                           << "198.18.0.0/24";
    QTest::newRow("host bits cleared") << "198.18.9.7/22"
                                       << "198.18.8.0/22";
    QTest::newRow("a /8 is read; the plan refuses it") << "10.0.0.0/8"
                                                       << "10.0.0.0/8";
    QTest::newRow("no prefix") << "198.18.0.0"
                               << "";
    QTest::newRow("prefix 33") << "198.18.0.0/33"
                               << "";
    // Lenient number readers accept a sign, and blanks around a number, as in the next row. A
    // prefix must be digits and nothing else.
    QTest::newRow("signed prefix") << "198.18.0.0/+24"
                                   << "";
    QTest::newRow("blank after") << "198.18.0.0/24 "
                                 << "";
    QTest::newRow("bad address") << "198.18.0/24"
                                 << "";
    QTest::newRow("empty prefix") << "198.18.0.0/"
                                  << "";
}

// A refused text gives nullopt, which is compared as an empty text; a range that was read is
// compared by its own text(), so the clearing of host bits shows too.
void TestNetworkScan::parsesNetworks() {
    QFETCH(QString, text);
    QFETCH(QString, network);
    const std::optional<ScanRange> parsed = parseScanRange(text);
    QCOMPARE(parsed ? parsed->text() : QString(), network);
}

void TestNetworkScan::plansNetworks_data() {
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("interfaceName");
    QTest::addColumn<QStringList>("networks"); // "network on interface"
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("notices");
    // The one notice is for the /8 on wlan0, which is skipped. The scan of the other two networks
    // goes ahead, so error stays empty.
    QTest::newRow("every network that can be scanned")
        << ""
        << "" << QStringList{"198.18.0.0/24 eth0", "198.18.8.0/22 wlan0"} << "" << 1;
    // With eth0 named, wlan0 is not considered at all, so its /8 raises no notice either.
    QTest::newRow("one interface's") << ""
                                     << "eth0" << QStringList{"198.18.0.0/24 eth0"} << "" << 0;
    QTest::newRow("part of a network") << "198.18.9.0/24"
                                       << "" << QStringList{"198.18.9.0/24 wlan0"} << "" << 0;
    QTest::newRow("behind a router")
        << "198.18.1.0/24"
        << "" << QStringList{}
        << "198.18.1.0/24 is not on a network of this computer: a network behind a router "
           "cannot be scanned by ARP"
        << 0;
    QTest::newRow("larger than the computer's network")
        << "198.18.0.0/23"
        << "" << QStringList{}
        << "198.18.0.0/23 is not on a network of this computer: a network behind a router "
           "cannot be scanned by ARP"
        << 0;
    // The same range is planned on wlan0 in a row above. Naming eth0 takes wlan0's networks out of
    // the search, so here it is refused.
    QTest::newRow("on another interface than the one named")
        << "198.18.9.0/24"
        << "eth0" << QStringList{}
        << "198.18.9.0/24 is not on a network of this computer: a network behind a router "
           "cannot be scanned by ARP"
        << 0;
    // wlan0 is on this /8, so its size is the reason given, not a router. What is skipped with a
    // notice when everything is scanned is an error when asked for by itself.
    QTest::newRow("too large") << "10.0.0.0/8"
                               << "" << QStringList{}
                               << "10.0.0.0/8 is too large to scan: a network of /16 or smaller "
                                  "can be scanned"
                               << 0;
    QTest::newRow("no such interface")
        << ""
        << "eth9" << QStringList{} << "No interface eth9 that can broadcast" << 0;
}

// The same interfaces serve each row; the row varies the range asked for and the interface. Only
// the number of notices is compared here, their texts in plansOddNetworks.
void TestNetworkScan::plansNetworks() {
    QFETCH(QString, requested);
    QFETCH(QString, interfaceName);
    QFETCH(QStringList, networks);
    QFETCH(QString, error);
    QFETCH(int, notices);
    const ScanPlan plan = planFor(twoInterfaces(), requested, interfaceName);
    QCOMPARE(plannedNetworks(plan), networks);
    QCOMPARE(plan.error, error);
    QCOMPARE(plan.notices.size(), notices);
    // Independent of the row: with no interface at all the plan is an error too, not an empty plan
    // that would start and end without asking anyone.
    QVERIFY(planScan({}, std::nullopt, {}).error.startsWith(QStringLiteral("No network to scan")));
}

// eth0 on a /24 and a /25 of it, eth1 on a /16, eth2 on a /32 alone, wlan0
// on a /15.
QList<BroadcastInterface> oddInterfaces() {
    return {interface(2, "eth0", {{ip("198.18.0.1"), 24}, {ip("198.18.0.129"), 25}}),
            interface(3, "eth1", {{ip("198.19.5.5"), 16}}),
            interface(4, "eth2", {{ip("198.18.7.7"), 32}}),
            interface(5, "wlan0", {{ip("10.1.2.3"), 15}})};
}

void TestNetworkScan::plansOddNetworks_data() {
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("interfaceName");
    QTest::addColumn<QStringList>("networks");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("notices");
    // The /25 is left out without a notice, since the /24 already asks its addresses. The /32 and
    // the /15 are each explained, in the order of their interfaces.
    QTest::newRow("each address asked once, a /16 scanned, the rest said")
        << ""
        << "" << QStringList{"198.18.0.0/24 eth0", "198.19.0.0/16 eth1"} << ""
        << QStringList{"198.18.7.7/32 on eth2 holds this computer's address alone: nothing to ask",
                       "10.0.0.0/15 on wlan0 is too large to scan (shorter than /16): skipped"};
    QTest::newRow("an interface's exact network")
        << "198.18.0.0/24"
        << "" << QStringList{"198.18.0.0/24 eth0"} << "" << QStringList{};
    // A /16 is the largest network that is scanned; the row after it is one bit shorter and is
    // refused. The two rows hold the limit from both sides.
    QTest::newRow("a /16 asked for")
        << "198.19.0.0/16"
        << "" << QStringList{"198.19.0.0/16 eth1"} << "" << QStringList{};
    QTest::newRow("a /15 asked for")
        << "10.0.0.0/15"
        << "" << QStringList{}
        << "10.0.0.0/15 is too large to scan: a network of /16 or smaller can be scanned"
        << QStringList{};
    // The plan carries both: the error says that there is nothing to scan, and the notice why this
    // interface gave nothing.
    QTest::newRow("a /32 alone")
        << ""
        << "eth2" << QStringList{} << "No network to scan"
        << QStringList{"198.18.7.7/32 on eth2 holds this computer's address alone: nothing to ask"};
}

void TestNetworkScan::plansOddNetworks() {
    QFETCH(QString, requested);
    QFETCH(QString, interfaceName);
    QFETCH(QStringList, networks);
    QFETCH(QString, error);
    QFETCH(QStringList, notices);
    const ScanPlan plan = planFor(oddInterfaces(), requested, interfaceName);
    QCOMPARE(plannedNetworks(plan), networks);
    QCOMPARE(plan.error, error);
    QCOMPARE(plan.notices, notices);
}

// The rows go down the order of preference: NetBIOS, multicast DNS, the resolver, then the list of
// known computers. The less preferred sources are filled in as well, with different names, so a
// row fails if one of them wins by mistake.
void TestNetworkScan::namesEachHost_data() {
    QTest::addColumn<QString>("netBios");  // the host's NetBIOS name; empty: refused
    QTest::addColumn<QString>("mdns");     // its multicast DNS name; empty: refused
    QTest::addColumn<QString>("hostName"); // what the resolver gives, before the others
    QTest::addColumn<QString>("listed");   // "remembered" or "ethers"
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("source");
    using Source = ScannedComputer::NameSource;
    QTest::newRow("NetBIOS first") << "DESK"
                                   << "studio"
                                   << "desk.lan"
                                   << "remembered"
                                   << "DESK" << int(Source::NetBios);
    QTest::newRow("then multicast DNS, without .local") << ""
                                                        << "studio"
                                                        << "desk.lan"
                                                        << "remembered"
                                                        << "studio" << int(Source::MulticastDns);
    QTest::newRow("then the resolver's") << ""
                                         << ""
                                         << "desk.lan"
                                         << "remembered"
                                         << "desk.lan" << int(Source::HostName);
    QTest::newRow("then the remembered name") << ""
                                              << ""
                                              << ""
                                              << "remembered"
                                              << "office" << int(Source::Remembered);
    QTest::newRow("or the /etc/ethers name") << ""
                                             << ""
                                             << ""
                                             << "ethers"
                                             << "office" << int(Source::Ethers);
    // A name that reads as an address is no name.
    QTest::newRow("not a NetBIOS name that reads as an address")
        << "198.18.0.11"
        << "studio"
        << "desk.lan"
        << "remembered"
        << "studio" << int(Source::MulticastDns);
    QTest::newRow("nor a multicast DNS name that reads as a MAC address")
        << ""
        << "00-1A-2B-3C-4D-60"
        << "desk.lan"
        << "remembered"
        << "desk.lan" << int(Source::HostName);
    QTest::newRow("nor the resolver's") << ""
                                        << ""
                                        << "198.18.0.11"
                                        << "remembered"
                                        << "office" << int(Source::Remembered);
    // With listed empty, no computer is put in the list, so nothing is left to name the host by;
    // it settles all the same, with an empty name.
    QTest::newRow("or none") << ""
                             << ""
                             << ""
                             << ""
                             << "" << int(Source::None);
}

// One host is found and each question about its name is answered, with answers that must be
// ignored mixed in. The right answers come in the reverse of their preference, the resolver first
// and NetBIOS last, so the name cannot depend on which arrives first.
void TestNetworkScan::namesEachHost() {
    QFETCH(QString, netBios);
    QFETCH(QString, mdns);
    QFETCH(QString, hostName);
    QFETCH(QString, listed);
    QFETCH(QString, name);
    QFETCH(int, source);
    FakeScanServices fakes;
    fakes.interfaces = twoInterfaces();
    // The entry has the MAC address the sweep reports below, which is what links a host found to a
    // known computer.
    if (!listed.isEmpty())
        fakes.computers.computers << known("office", "00-1A-2B-3C-4D-5E", "198.18.0.2",
                                           listed == QLatin1String("ethers")
                                               ? KnownComputer::Source::Ethers
                                               : KnownComputer::Source::Remembered);
    NetworkScan scan(fakes.services());
    QSignalSpy found(&scan, &NetworkScan::computerFound);
    QSignalSpy settled(&scan, &NetworkScan::computerSettled);
    QCOMPARE(scan.start(), QString());
    // Two networks are planned, yet the sweep is started once and takes them together.
    QCOMPARE(fakes.sweep.starts.size(), 1);

    const Ipv4Address host = ip("198.18.0.2");
    fakes.sweep.answer(host, mac("00-1A-2B-3C-4D-5E"));
    QCOMPARE(found.size(), 1);
    // The first argument of the signal is the computer's index in computers(), the second the
    // computer as it was at that moment.
    const auto first = found.at(0).at(1).value<ScannedComputer>();
    QCOMPARE(first.address, host);
    QCOMPARE(first.interfaceName, QStringLiteral("eth0"));
    QCOMPARE(first.vendor->organization, QStringLiteral("Example Maker"));
    // An /etc/ethers entry may name a host but does not make it a remembered computer, so the flag
    // is false in that row.
    QCOMPARE(first.remembered, listed == QLatin1String("remembered"));
    QVERIFY(!first.thisComputer);
    // Every name is asked for at once: NetBIOS, multicast DNS and the resolver.
    QCOMPARE(fakes.nameQueries.sent.size(), 2);
    QCOMPARE(fakes.nameQueries.sent.at(0).first, host);
    // The NetBIOS query goes out first, then the multicast DNS one. The transaction ids below are
    // worked out from this order.
    QCOMPARE(fakes.nameQueries.ports, (QList<std::uint16_t>{137, 5353}));
    QCOMPARE(fakes.nameQueries.sent.at(0).second.size(), qsizetype(NodeStatusRequestSize));
    QCOMPARE(fakes.hostNames.asked, QList<std::uint32_t>{host});
    // A computer is not settled while the sweep runs, as another MAC address could still answer
    // for its address. Ending the sweep here leaves the names as the one thing the host waits for.
    fakes.sweep.end();

    // Each query takes one id, and nextTransactionId is the next one free. If the two queries took
    // 100 and 101 it is now 102, so the node status has 102 - 2 and multicast DNS 102 - 1. This
    // holds as long as no other query has been sent since.
    const std::uint16_t nodeStatusId = fakes.nextTransactionId - 2;
    const std::uint16_t multicastDnsId = fakes.nextTransactionId - 1;
    // The resolver's name comes first, yet does not win over the others.
    fakes.hostNames.answer(host, hostName);
    // Answers from another host, to another query, or from another port name nobody.
    fakes.nameQueries.answer(nodeStatusAnswer(nodeStatusId, "INTRUDER"), ip("198.18.0.3"));
    // An id 7 higher belongs to neither query. The five answers around here each have one thing
    // wrong, the host, the id or the port, so each check is tested by itself.
    fakes.nameQueries.answer(nodeStatusAnswer(nodeStatusId + 7, "INTRUDER"), host);
    fakes.nameQueries.answer(nodeStatusAnswer(nodeStatusId, "INTRUDER"), host, 138);
    fakes.nameQueries.answer(multicastDnsAnswer(multicastDnsId, host, "intruder"), host, 5354);
    fakes.nameQueries.answer(multicastDnsAnswer(multicastDnsId + 7, host, "intruder"), host, 5353);
    // Two things are shown at once: none of the wrong answers closed a query, and the resolver's
    // name does not settle the host while the queries are open.
    QVERIFY(settled.isEmpty());
    // Refusing counts as an end just as an answer does, so each row closes this query. The port
    // tells the fake which of the host's two queries is meant.
    if (!mdns.isEmpty())
        fakes.nameQueries.answer(multicastDnsAnswer(multicastDnsId, host, mdns.toLatin1()), host,
                                 5353);
    else
        fakes.nameQueries.refuse(host, 5353);
    if (!netBios.isEmpty())
        fakes.nameQueries.answer(nodeStatusAnswer(nodeStatusId, netBios.toLatin1()), host);
    else
        fakes.nameQueries.refuse(host, 137);
    // Exactly one settling, and it comes with the last query closed, directly from the call above
    // without a wait.
    QCOMPARE(settled.size(), 1);
    const auto computer = settled.at(0).at(1).value<ScannedComputer>();
    QCOMPARE(computer.name, name);
    QCOMPARE(int(computer.nameSource), source);
    QCOMPARE(scan.computers().at(0).name, name);
}

void TestNetworkScan::endsWhenEveryHostIsSettled() {
    FakeScanServices fakes;
    fakes.interfaces = twoInterfaces();
    NetworkScan scan(fakes.services());
    QSignalSpy progress(&scan, &NetworkScan::progress);
    QSignalSpy finished(&scan, &NetworkScan::finished);
    QCOMPARE(scan.start(), QString());
    // The first and last address of a network are not asked: 256 - 2 = 254 for the /24 and 1024 -
    // 2 = 1022 for the /22, 1276 together. The /8 that was skipped does not count.
    QCOMPARE(scan.addressCount(), 254 + 1022);
    fakes.sweep.progress(100);
    QCOMPARE(progress.last(), (QList<QVariant>{100, 254 + 1022}));
    fakes.sweep.answer(ip("198.18.0.2"), mac("00-1A-2B-3C-4D-5E"));
    fakes.sweep.answer(ip("198.18.0.2"), mac("00-1A-2B-3C-4D-5E")); // told once
    QCOMPARE(scan.computers().size(), 1);
    fakes.sweep.answer(ip("198.18.9.7"), mac("02-00-00-00-00-07"));
    QVERIFY(scan.computers().at(1).thisComputer);
    QCOMPARE(scan.computers().at(1).interfaceName, QStringLiteral("wlan0"));
    // Without a port both queries to the host are refused. With the resolver's answer below, this
    // host has nothing left to wait for, so that the other one alone holds up the end.
    fakes.nameQueries.refuse(ip("198.18.9.7"));
    fakes.hostNames.answer(ip("198.18.9.7"), QStringLiteral("client.lan"));
    fakes.sweep.end();
    QVERIFY(finished.isEmpty()); // its name is still asked for
    fakes.nameQueries.refuse(ip("198.18.0.2"));
    fakes.hostNames.answer(ip("198.18.0.2"), QString());
    QCOMPARE(finished.size(), 1);
    // The arguments are whether the scan was stopped and the error text: false and empty mean that
    // it ran to its end.
    QCOMPARE(finished.at(0), (QList<QVariant>{false, QString()}));
    QVERIFY(!scan.running());
    QVERIFY(!fakes.nameQueries.isOpen);
}

void TestNetworkScan::noNetBiosAnswerWaitsItsTimeOnly() {
    FakeScanServices fakes;
    fakes.interfaces = twoInterfaces();
    NetworkScan scan(fakes.services());
    QSignalSpy finished(&scan, &NetworkScan::finished);
    QCOMPARE(scan.start(), QString());
    fakes.sweep.answer(ip("198.18.0.2"), mac("00-1A-2B-3C-4D-5E"));
    // The resolver answers at once, so what is measured is the wait for the two silent queries
    // alone.
    fakes.hostNames.answer(ip("198.18.0.2"), QStringLiteral("target.lan"));
    fakes.sweep.end();
    // A host that drops both queries silently is named once their wait is
    // over: not before it, and not long after.
    QElapsedTimer waited;
    waited.start();
    // qWait runs the event loop, so the scan's timers really run; a timer firing too early would
    // show in the next line. At 8/10 of the wait a margin is left for timers that are not exact.
    QTest::qWait(NetworkScan::NodeStatusWaitMs * 8 / 10);
    QVERIFY(finished.isEmpty());
    // The spy waits longer than the bound checked next, so a scan that ends late fails with the
    // time it took and not just with a missing signal.
    QVERIFY(finished.wait(NetworkScan::NodeStatusWaitMs * 3));
    QVERIFY2(waited.elapsed() < NetworkScan::NodeStatusWaitMs * 2,
             qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(scan.computers().at(0).name, QStringLiteral("target.lan"));
}

// Two MAC addresses answering for one address are two computers, each
// naming the other, and neither is settled before the sweep is over.
void TestNetworkScan::listsEveryAnswerOfAConflict() {
    FakeScanServices fakes;
    fakes.interfaces = twoInterfaces();
    NetworkScan scan(fakes.services());
    QSignalSpy settled(&scan, &NetworkScan::computerSettled);
    QCOMPARE(scan.start(), QString());
    const Ipv4Address shared = ip("198.18.0.30");
    fakes.sweep.answer(shared, mac("02-00-00-00-00-01"));
    // With the resolver's answer below this closes each question about the address, so that only
    // the sweep keeps the computer from being settled.
    fakes.nameQueries.refuse(shared);
    fakes.hostNames.answer(shared, QStringLiteral("shared.lan"));
    QVERIFY(settled.isEmpty()); // the sweep may still hear another answer
    fakes.sweep.answer(shared, mac("02-00-00-00-00-02"));
    fakes.sweep.answer(shared, mac("02-00-00-00-00-01")); // again: once
    QCOMPARE(fakes.nameQueries.sent.size(), 2);           // one address, asked once
    fakes.sweep.end();
    // The end of the sweep settles both at once, since nothing can join the conflict any more.
    QCOMPARE(settled.size(), 2);
    QStringList listed;
    for (const ScannedComputer& computer : scan.computers()) {
        QStringList others;
        for (const MacAddress& other : computer.otherMacs)
            others << macAddressText(other);
        listed << QStringLiteral("%1 %2 %3 %4")
                      .arg(ipToText(computer.address), macAddressText(computer.mac), computer.name,
                           others.join(QLatin1Char(',')));
    }
    // In the order in which they answered. Both bear the name of the shared address, and each
    // lists the other's MAC address but not its own; the third answer, a repeat, adds nothing.
    QCOMPARE(listed, (QStringList{"198.18.0.30 02-00-00-00-00-01 shared.lan 02-00-00-00-00-02",
                                  "198.18.0.30 02-00-00-00-00-02 shared.lan 02-00-00-00-00-01"}));
    QVERIFY(scan.computers().at(0).conflict());
    QCOMPARE(conflictNotRememberedText(scan.computers().at(1)),
             QStringLiteral("198.18.0.30 (02-00-00-00-00-02) is not remembered: "
                            "02-00-00-00-00-01 answered for the same address"));
}

void TestNetworkScan::listsNoGroupOrZeroMac_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("listed");
    // The lowest bit of the first octet marks a group address: FF, 01, 33 and 03 have it, 02 does
    // not. 02 has just the bit for a locally administered address, which a single adapter may
    // bear.
    QTest::newRow("broadcast") << "FF-FF-FF-FF-FF-FF" << false;
    QTest::newRow("zero") << "00-00-00-00-00-00" << false;
    QTest::newRow("IPv4 multicast") << "01-00-5E-00-00-FB" << false;
    QTest::newRow("IPv6 multicast") << "33-33-00-00-00-01" << false;
    QTest::newRow("locally administered, group") << "03-00-5E-00-00-01" << false;
    QTest::newRow("locally administered") << "02-00-5E-00-00-01" << true;
    // The zero check looks at all six octets, so a first octet of 00 is no reason to refuse.
    QTest::newRow("one bit set") << "00-00-00-00-00-01" << true;
}

// No adapter holds a group or zero MAC address, whichever way the sweep
// came by it (the kernel's neighbour entry holds what the reply said): the
// answer is counted as ignored, and nothing is asked or listed for it.
void TestNetworkScan::listsNoGroupOrZeroMac() {
    QFETCH(QString, answer);
    QFETCH(bool, listed);
    FakeScanServices fakes;
    // A single network that can be scanned gives no notice from the plan, so the notices are those
    // of the sweep alone.
    fakes.interfaces = {interface(2, "eth0", {{ip("198.18.0.1"), 24}})};
    NetworkScan scan(fakes.services());
    QSignalSpy found(&scan, &NetworkScan::computerFound);
    QSignalSpy notices(&scan, &NetworkScan::notice);
    QSignalSpy finished(&scan, &NetworkScan::finished);
    QCOMPARE(scan.start(), QString());
    const Ipv4Address odd = ip("198.18.0.91");
    fakes.sweep.answer(odd, mac(answer.toLatin1().constData()));
    fakes.sweep.answer(ip("198.18.0.2"), mac("00-1A-2B-3C-4D-5E"));
    // The same steps serve both kinds of row. Where the odd address is ignored, nothing was asked
    // about it, and the refusal and the resolver's answer for it must change nothing.
    for (const Ipv4Address host : {odd, ip("198.18.0.2")}) {
        fakes.nameQueries.refuse(host);
        fakes.hostNames.answer(host, QString());
    }
    fakes.sweep.ignore(2);
    fakes.sweep.end();
    QCOMPARE(finished.size(), 1);
    QStringList computers;
    for (const ScannedComputer& computer : scan.computers())
        computers << ipToText(computer.address) + u' ' + macAddressText(computer.mac);
    QStringList expected;
    if (listed)
        expected << QStringLiteral("198.18.0.91 ") + answer;
    expected << QStringLiteral("198.18.0.2 00-1A-2B-3C-4D-5E");
    QCOMPARE(computers, expected);
    // One signal and one question to the resolver for each computer listed, and two queries each.
    // A group or zero address that was dropped only from the list, but still asked about, would
    // show in these counts.
    QCOMPARE(found.size(), expected.size());
    QCOMPARE(fakes.hostNames.asked.size(), expected.size());
    QCOMPARE(fakes.nameQueries.sent.size(), 2 * expected.size());
    // The sweep reports 2 ignored replies. An answer the scan itself refuses is added to them,
    // which makes 3; in the rows that are listed it stays 2.
    QCOMPARE(scan.ignoredReplies(), listed ? 2 : 3);
    QCOMPARE(notices.last().first().toString(),
             QStringLiteral("ARP replies that answered no request of this scan, ignored: %1")
                 .arg(scan.ignoredReplies()));
}

// A MAC address that sent this computer ARP replies nobody asked for is
// marked, with their count, as the sweep tells it; the other computers,
// the other computer of its address among them, are not.
void TestNetworkScan::marksUnaskedReplies() {
    FakeScanServices fakes;
    fakes.interfaces = {interface(2, "eth0", {{ip("198.18.0.1"), 24}})};
    NetworkScan scan(fakes.services());
    QSignalSpy updated(&scan, &NetworkScan::computerUpdated);
    QSignalSpy settled(&scan, &NetworkScan::computerSettled);
    QCOMPARE(scan.start(), QString());
    const Ipv4Address poisoned = ip("198.18.0.76");
    const MacAddress forger = mac("02-00-5E-00-EE-01");
    fakes.sweep.answer(poisoned, mac("00-1A-2B-3C-4D-76"));
    fakes.sweep.answer(poisoned, forger);
    fakes.sweep.answer(ip("198.18.0.2"), mac("00-1A-2B-3C-4D-5E"));
    // The answers above may have caused updates of their own, such as the first computer learning
    // of the conflict. They are dropped so that the counts below start at zero.
    updated.clear();
    fakes.sweep.tellUnasked(poisoned, forger, 1);
    QCOMPARE(updated.size(), 1);
    // Index 1 is the second MAC address that answered for the address: the mark goes to the
    // computer with that MAC address, not to the first one found at 198.18.0.76.
    QCOMPARE(updated.at(0).at(0).toInt(), 1);
    QCOMPARE(updated.at(0).at(1).value<ScannedComputer>().unaskedReplies, 1);
    // More at the sweep's end; none for a MAC address or an address not found.
    fakes.sweep.tellUnasked(poisoned, forger, 57);
    // The address and the MAC address must both match a computer. This call has an unknown MAC
    // address at a known address, the next one a known MAC address at an unknown address; neither
    // updates anything, so the count stays at 2.
    fakes.sweep.tellUnasked(poisoned, mac("02-00-5E-00-EE-02"), 4);
    fakes.sweep.tellUnasked(ip("198.18.0.77"), forger, 4);
    QCOMPARE(updated.size(), 2);
    // The names of both addresses are closed, so that the end of the sweep can settle all three
    // computers.
    for (const Ipv4Address host : {poisoned, ip("198.18.0.2")}) {
        fakes.nameQueries.refuse(host);
        fakes.hostNames.answer(host, QString());
    }
    fakes.sweep.end();
    QCOMPARE(settled.size(), 3);
    QStringList marks;
    for (const ScannedComputer& computer : scan.computers())
        marks << QStringLiteral("%1 %2 %3 %4")
                     .arg(ipToText(computer.address), macAddressText(computer.mac))
                     .arg(int(computer.unasked()))
                     .arg(computer.unaskedReplies);
    // The count told is a total that replaces the one before: after 1 and then 57 the mark says
    // 57, not 58. The fields are the address, the MAC address, whether it is marked, and the
    // count.
    QCOMPARE(marks,
             (QStringList{"198.18.0.76 00-1A-2B-3C-4D-76 0 0", "198.18.0.76 02-00-5E-00-EE-01 1 57",
                          "198.18.0.2 00-1A-2B-3C-4D-5E 0 0"}));
    QCOMPARE(unaskedNotRememberedText(scan.computers().at(1)),
             QStringLiteral("198.18.0.76 (02-00-5E-00-EE-01) is not remembered: it sends ARP "
                            "replies nobody asked for (57 in this scan)"));
}

// toldTheSweep says whether the scan has to tell the sweep that the host answered by other means.
// It does so for proof the sweep cannot see, a NetBIOS answer, a refused query or a TCP
// connection; "confirmed" and "lost" come from the sweep itself.
void TestNetworkScan::checksEntriesFromBefore_data() {
    QTest::addColumn<QString>("outcome"); // what ends the check
    QTest::addColumn<bool>("remembered");
    QTest::addColumn<QString>("listed"); // "answering", "not answering" or "" (not listed)
    QTest::addColumn<bool>("toldTheSweep");
    QTest::newRow("confirmed by the kernel") << "confirmed" << false << "answering" << false;
    QTest::newRow("a NetBIOS answer") << "netbios" << false << "answering" << true;
    QTest::newRow("a refused query") << "refused" << false << "answering" << true;
    QTest::newRow("a TCP connection refused") << "tcp" << false << "answering" << true;
    QTest::newRow("lost") << "lost" << false << "" << false;
    // The same failed check as the row before. Being remembered is what keeps the computer in the
    // list, shown as not answering.
    QTest::newRow("lost, remembered") << "lost" << true << "not answering" << false;
}

// Without privilege an entry the kernel held before the scan is no answer
// until something confirms it; one that fails is not listed as answering.
void TestNetworkScan::checksEntriesFromBefore() {
    QFETCH(QString, outcome);
    QFETCH(bool, remembered);
    QFETCH(QString, listed);
    QFETCH(bool, toldTheSweep);
    FakeScanServices fakes;
    fakes.interfaces = twoInterfaces();
    if (remembered)
        fakes.computers.computers << known("gone", "00-1A-2B-3C-4D-5E", "198.18.0.2");
    NetworkScan scan(fakes.services());
    QSignalSpy found(&scan, &NetworkScan::computerFound);
    QSignalSpy settled(&scan, &NetworkScan::computerSettled);
    QSignalSpy finished(&scan, &NetworkScan::finished);
    QCOMPARE(scan.start(), QString());
    const Ipv4Address host = ip("198.18.0.2");
    // The third argument says that the kernel held the entry before the scan. The host is reported
    // at once, but with checking set.
    fakes.sweep.answer(host, mac("00-1A-2B-3C-4D-5E"), true);
    QVERIFY(found.at(0).at(1).value<ScannedComputer>().checking);
    // The resolver is not the host: its answer closes that question but confirms nothing, so in
    // the "lost" rows the host still ends as not answering.
    fakes.hostNames.answer(host, QString());
    // In the "netbios" row the multicast DNS query is never closed, yet the scan must be finished
    // below: the most preferred name is known, so there is nothing to wait for. The id is the node
    // status's, two before the next free one.
    if (outcome == QLatin1String("netbios"))
        fakes.nameQueries.answer(nodeStatusAnswer(fakes.nextTransactionId - 2, "DESK"), host);
    else if (outcome == QLatin1String("refused"))
        fakes.nameQueries.refuse(host);
    else if (outcome == QLatin1String("tcp"))
        fakes.upProbe.answer(host, UpAnswer::Kind::Tcp, 445);
    fakes.sweep.end();
    // Checked for "confirmed" alone: there the sweep has ended but its check has not, and the host
    // must not be settled yet. The other rows pass here whatever has been settled.
    QVERIFY(settled.isEmpty() || outcome != QLatin1String("confirmed"));
    // The sweep's verdict on an entry can come after its end(), and the scan has to stay alive for
    // it.
    if (outcome == QLatin1String("confirmed"))
        fakes.sweep.confirm(host);
    else if (outcome == QLatin1String("lost"))
        fakes.sweep.lose(host);
    // These outcomes leave both queries open, so they are closed here; until then the scan waits
    // for the names even if the check is over.
    if (outcome == QLatin1String("confirmed") || outcome == QLatin1String("tcp") ||
        outcome == QLatin1String("lost"))
        fakes.nameQueries.refuse(host);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(settled.size(), 1);
    const auto computer = settled.at(0).at(1).value<ScannedComputer>();
    QVERIFY(!computer.checking);
    // listed() is asked first, because a computer that is left out may also have answering set to
    // false and would otherwise look like a remembered one.
    const QString said = !computer.listed()   ? QString()
                         : computer.answering ? QStringLiteral("answering")
                                              : QStringLiteral("not answering");
    QCOMPARE(said, listed);
    // One call at most, even where more than one thing speaks for the host: in the "refused" row
    // both queries are refused, and the sweep is told once.
    QCOMPARE(fakes.sweep.answeredElsewhereCalls.size(), toldTheSweep ? 1 : 0);
    // The entry's host was asked at once (an echo, TCP connections), and the
    // probes end with its check.
    QCOMPARE(fakes.upProbe.probed, QList<Ipv4Address>{host});
    QCOMPARE(fakes.upProbe.forgotten, QList<Ipv4Address>{host});
    // A remembered computer that failed its check is not listed twice.
    QCOMPARE(scan.computers().size(), 1);
}

// The kind is kept as an int and turned back into UpAnswer::Kind in the test, which spares
// registering the enumeration with Qt's type system.
void TestNetworkScan::asksHostsOfEntriesFromBeforeAtOnce_data() {
    QTest::addColumn<bool>("answersBeforeFound"); // before the sweep reaches it
    QTest::addColumn<int>("kind");                // UpAnswer::Kind
    QTest::newRow("an echo, before it is found") << true << int(UpAnswer::Kind::Echo);
    QTest::newRow("a TCP connection, before it is found") << true << int(UpAnswer::Kind::Tcp);
    QTest::newRow("an echo, once found unconfirmed") << false << int(UpAnswer::Kind::Echo);
    QTest::newRow("NetBIOS, once found unconfirmed") << false << int(UpAnswer::Kind::NetBios);
}

// The host of an entry the kernel held before the scan is asked as soon as
// the sweep tells of the entry, once; whatever of it answers, before or
// after the sweep reaches it, lists it as answering.
void TestNetworkScan::asksHostsOfEntriesFromBeforeAtOnce() {
    QFETCH(bool, answersBeforeFound);
    QFETCH(int, kind);
    FakeScanServices fakes;
    fakes.interfaces = twoInterfaces();
    NetworkScan scan(fakes.services());
    QSignalSpy settled(&scan, &NetworkScan::computerSettled);
    QSignalSpy finished(&scan, &NetworkScan::finished);
    QCOMPARE(scan.start(), QString());
    const Ipv4Address host = ip("198.18.0.2");
    // The sweep tells of the entry before it reaches the address, so at this point no computer has
    // been found; the probe goes out all the same.
    fakes.sweep.hold(host);
    QCOMPARE(fakes.upProbe.probed, QList<Ipv4Address>{host});
    if (answersBeforeFound) {
        fakes.upProbe.answer(host, UpAnswer::Kind(kind), 445);
        // The sweep then finds it as any answer.
        QCOMPARE(fakes.sweep.answeredElsewhereCalls, QList<std::uint32_t>{host});
        // The probe has done its work with the first answer and is given up before the computer is
        // even found.
        QCOMPARE(fakes.upProbe.forgotten, QList<Ipv4Address>{host});
        // Without the third argument: the sweep was told that the host is up and now reports it as
        // a plain answer, so there is no check to go through.
        fakes.sweep.answer(host, mac("00-1A-2B-3C-4D-5E"));
    } else {
        // The other order: the computer is found first, unconfirmed, and the probe's answer then
        // ends its check.
        fakes.sweep.answer(host, mac("00-1A-2B-3C-4D-5E"), true);
        QVERIFY(scan.computers().at(0).checking);
        fakes.upProbe.answer(host, UpAnswer::Kind(kind), 445);
        QVERIFY(!scan.computers().at(0).checking);
        QCOMPARE(fakes.sweep.answeredElsewhereCalls, QList<std::uint32_t>{host});
    }
    // Asked once, not again when found.
    QCOMPARE(fakes.upProbe.probed, QList<Ipv4Address>{host});
    fakes.nameQueries.refuse(host);
    fakes.hostNames.answer(host, QString());
    fakes.sweep.end();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(settled.size(), 1);
    const auto computer = settled.at(0).at(1).value<ScannedComputer>();
    QVERIFY(computer.answering && computer.listed());
    // No check was given up: endCheck is for hosts that answered nothing, as the next test shows.
    QVERIFY(fakes.sweep.endCheckCalls.isEmpty());
}

void TestNetworkScan::settlesAnEntryNothingAnswersAtItsDeadline_data() {
    QTest::addColumn<bool>("remembered");
    QTest::newRow("not remembered: left out") << false;
    QTest::newRow("remembered: not answering") << true;
}

// An entry held before the scan whose host answers nothing (it has left) is
// settled as not answering once its names' wait is over, without the
// kernel's check: the scan tells the sweep, which sends no lost().
void TestNetworkScan::settlesAnEntryNothingAnswersAtItsDeadline() {
    QFETCH(bool, remembered);
    FakeScanServices fakes;
    fakes.interfaces = twoInterfaces();
    if (remembered)
        fakes.computers.computers << known("gone", "00-1A-2B-3C-4D-5E", "198.18.0.2");
    NetworkScan scan(fakes.services());
    QSignalSpy updated(&scan, &NetworkScan::computerUpdated);
    QSignalSpy settled(&scan, &NetworkScan::computerSettled);
    QSignalSpy finished(&scan, &NetworkScan::finished);
    QCOMPARE(scan.start(), QString());
    const Ipv4Address host = ip("198.18.0.2");
    fakes.sweep.hold(host);
    QElapsedTimer waited;
    waited.start();
    fakes.sweep.answer(host, mac("00-1A-2B-3C-4D-5E"), true);
    // The resolver is done, which leaves the two silent queries, whose wait sets the moment at
    // which the check is given up.
    fakes.hostNames.answer(host, QString());
    // Shortly before the deadline the entry must still be open: a host that is slow to answer
    // would otherwise be given up too soon.
    QTest::qWait(NetworkScan::NodeStatusWaitMs * 8 / 10);
    QVERIFY(scan.computers().at(0).checking);
    QVERIFY(fakes.sweep.endCheckCalls.isEmpty());
    // The polling goes on past the limit checked below, so an entry settled too late fails with
    // the time it took.
    QTRY_VERIFY_WITH_TIMEOUT(!scan.computers().at(0).checking, NetworkScan::NodeStatusWaitMs * 5);
    qInfo("settled as not answering after %lld ms", static_cast<long long>(waited.elapsed()));
    QVERIFY2(waited.elapsed() < NetworkScan::NodeStatusWaitMs * 4,
             qPrintable(QString::number(waited.elapsed())));
    // The scan tells the sweep once to give up its check and does not claim an answer from
    // elsewhere. Had it not told the sweep, the sweep's own check would still be open.
    QCOMPARE(fakes.sweep.endCheckCalls, QList<std::uint32_t>{host});
    QVERIFY(fakes.sweep.answeredElsewhereCalls.isEmpty());
    QVERIFY(!updated.isEmpty());
    QVERIFY(!updated.last().at(1).value<ScannedComputer>().answering);
    QCOMPARE(fakes.upProbe.forgotten, QList<Ipv4Address>{host});
    // No lost(): the sweep ends without a check of its.
    fakes.sweep.end();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(settled.size(), 1);
    const auto computer = settled.at(0).at(1).value<ScannedComputer>();
    // heldBefore stays set after the check has ended, so it remains visible where the entry came
    // from.
    QVERIFY(!computer.answering && !computer.checking && computer.heldBefore);
    QCOMPARE(computer.listed(), remembered);
    // Listed once, not again as a silent remembered computer.
    QCOMPARE(scan.computers().size(), 1);
}

// What the scan ignored or could not wait for is said, not dropped.
void TestNetworkScan::noticesWhatItIgnored() {
    FakeScanServices fakes;
    fakes.interfaces = {interface(2, "eth0", {{ip("198.18.0.1"), 24}})};
    NetworkScan scan(fakes.services());
    QSignalSpy notices(&scan, &NetworkScan::notice);
    QSignalSpy finished(&scan, &NetworkScan::finished);
    QCOMPARE(scan.start(), QString());
    fakes.sweep.answer(ip("198.18.0.2"), mac("00-1A-2B-3C-4D-5E"));
    fakes.nameQueries.refuse(ip("198.18.0.2"));
    // The number stands for replies the sweep itself ignored; the scan refused none here, so it
    // reports 240 as it is.
    fakes.sweep.ignore(240);
    fakes.sweep.end();
    // The resolver never answers: the host settles nameless after its wait.
    QVERIFY(finished.wait(5000));
    QStringList said;
    for (const QList<QVariant>& notice : std::as_const(notices))
        said << notice.first().toString();
    // Two notices in this order, each with a count and not one for each reply or host. The refused
    // queries are not mentioned, since a refusal is an ordinary answer.
    QCOMPARE(said,
             (QStringList{"ARP replies that answered no request of this scan, ignored: 240",
                          "Hosts whose name the system's resolver had not given within 2 s: 1"}));
    QCOMPARE(scan.ignoredReplies(), 240);
}

// netBios and mdns are octets and not text, since the odd characters have to arrive as the network
// would send them. dropped counts the names refused for the host, over its three sources.
void TestNetworkScan::dropsNamesThatCouldHideWhatTheySay_data() {
    QTest::addColumn<QByteArray>("netBios"); // its octets; empty: refused
    QTest::addColumn<QByteArray>("mdns");    // the first label's octets; empty: refused
    QTest::addColumn<QString>("hostName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("dropped");
    QTest::newRow("none dropped") << QByteArray("DESK") << QByteArray("studio") << "desk.lan"
                                  << "DESK" << 0;
    // The literal is split before "EXE" because E is a hex digit and would be read as part of the
    // escape in front of it.
    QTest::newRow("NetBIOS with RLO: the multicast DNS name") << QByteArray("PC\xe2\x80\xae"
                                                                            "EXE")
                                                              << QByteArray("studio") << "desk.lan"
                                                              << "studio" << 1;
    QTest::newRow("multicast DNS with a zero-width space: the resolver's")
        << QByteArray() << QByteArray("studio\xe2\x80\x8b") << "desk.lan"
        << "desk.lan" << 1;
    // There is no known computer in this row, so once the resolver's name is dropped the host has
    // no name at all.
    QTest::newRow("the resolver's with a line separator: none")
        << QByteArray() << QByteArray() << QStringLiteral("desk\u2028lan") << "" << 1;
    // One odd name from each of the three sources makes 3, and the name falls through to the list
    // of known computers.
    QTest::newRow("each dropped: the remembered name")
        << QByteArray("\xef\xbb\xbfPC") << QByteArray("e\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81")
        << QStringLiteral("desk\u009B") << "office" << 3;
}

void TestNetworkScan::dropsNamesThatCouldHideWhatTheySay() {
    QFETCH(QByteArray, netBios);
    QFETCH(QByteArray, mdns);
    QFETCH(QString, hostName);
    QFETCH(QString, name);
    QFETCH(int, dropped);
    FakeScanServices fakes;
    fakes.interfaces = {interface(2, "eth0", {{ip("198.18.0.1"), 24}})};
    // The list is filled just for the row that expects "office". In the others it stays empty, so
    // a name cannot come from there unnoticed.
    if (name == QLatin1String("office"))
        fakes.computers.computers << known("office", "00-1A-2B-3C-4D-5E", "198.18.0.2");
    NetworkScan scan(fakes.services());
    QSignalSpy notices(&scan, &NetworkScan::notice);
    QSignalSpy finished(&scan, &NetworkScan::finished);
    QCOMPARE(scan.start(), QString());
    const Ipv4Address host = ip("198.18.0.2");
    fakes.sweep.answer(host, mac("00-1A-2B-3C-4D-5E"));
    // The sweep ends before any name has arrived, so the last answer about the name is what ends
    // the scan.
    fakes.sweep.end();
    const std::uint16_t nodeStatusId = fakes.nextTransactionId - 2;
    const std::uint16_t multicastDnsId = fakes.nextTransactionId - 1;
    fakes.hostNames.answer(host, hostName);
    if (netBios.isEmpty())
        fakes.nameQueries.refuse(host, 137);
    else
        fakes.nameQueries.answer(nodeStatusAnswer(nodeStatusId, netBios), host);
    if (mdns.isEmpty())
        fakes.nameQueries.refuse(host, 5353);
    else
        fakes.nameQueries.answer(multicastDnsAnswer(multicastDnsId, host, mdns), host, 5353);
    // A dropped name is an answer: nothing waits for another.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(scan.computers().at(0).name, name);
    QStringList said;
    for (const QList<QVariant>& notice : std::as_const(notices))
        said << notice.first().toString();
    // One notice for the whole scan with the total, and none when nothing was dropped. An empty
    // list is compared as well, so an unexpected notice fails the row.
    QCOMPARE(said, dropped == 0
                       ? QStringList()
                       : QStringList{QStringLiteral("Names that held characters that could "
                                                    "hide what they say, not used: %1")
                                         .arg(dropped)});
}

void TestNetworkScan::stopEndsAtOnce() {
    FakeScanServices fakes;
    fakes.interfaces = twoInterfaces();
    NetworkScan scan(fakes.services());
    QSignalSpy settled(&scan, &NetworkScan::computerSettled);
    QSignalSpy finished(&scan, &NetworkScan::finished);
    QCOMPARE(scan.start(), QString());
    fakes.sweep.answer(ip("198.18.0.2"), mac("00-1A-2B-3C-4D-5E"));
    // stop() ends the scan before it returns: the checks below follow without running the event
    // loop.
    scan.stop();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    // The sweep, the resolver and the socket are each let go, once, so that none of them goes on
    // working for a scan that is over.
    QCOMPARE(fakes.sweep.stops, 1);
    QCOMPARE(fakes.hostNames.cancels, 1);
    QVERIFY(!fakes.nameQueries.isOpen);
    // What comes after the stop is not reported.
    fakes.sweep.answer(ip("198.18.0.3"), mac("02-00-5E-00-00-03"));
    fakes.hostNames.answer(ip("198.18.0.2"), QStringLiteral("target.lan"));
    fakes.sweep.end();
    // What was found before the stop stays, though its name was never settled; the late host is
    // not added, and the late end of the sweep does not bring a second finished().
    QCOMPARE(scan.computers().size(), 1);
    QVERIFY(settled.isEmpty());
    QCOMPARE(finished.size(), 1);
}

void TestNetworkScan::sweepFailureEndsTheScan() {
    FakeScanServices fakes;
    fakes.interfaces = twoInterfaces();
    NetworkScan scan(fakes.services());
    QSignalSpy finished(&scan, &NetworkScan::finished);
    QCOMPARE(scan.start(), QString());
    // A failure is an end by itself, without stop() and without end() from the sweep.
    fakes.sweep.fail(ENETDOWN);
    QCOMPARE(finished.size(), 1);
    // The first argument is false as in a scan that ran to its end, since nobody stopped it; the
    // error text alone tells the two apart.
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!finished.at(0).at(1).toString().isEmpty());
}

// A request that could not leave is said, with the system's reason, and the
// scan goes on to its end.
void TestNetworkScan::unsentRequestsAreNoticed() {
    FakeScanServices fakes;
    fakes.interfaces = twoInterfaces();
    NetworkScan scan(fakes.services());
    QSignalSpy notices(&scan, &NetworkScan::notice);
    QSignalSpy finished(&scan, &NetworkScan::finished);
    QCOMPARE(scan.start(), QString());
    notices.clear(); // the plan's: a network too large
    // Unlike fail(), this does not end the sweep: the notice carries the system's text for the
    // error number, and the scan still waits for end().
    fakes.sweep.cannotSend(EINVAL);
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first().first().toString(),
             QStringLiteral("Some addresses could not be asked: Invalid argument"));
    QVERIFY(scan.running());
    fakes.sweep.end();
    QCOMPARE(finished.size(), 1);
    // A request that could not be sent does not turn into the scan's error: the end is reported as
    // that of a complete scan.
    QCOMPARE(finished.first(), (QList<QVariant>{false, QString()}));
}

void TestNetworkScan::netBiosThatCannotOpenIsNoticed_data() {
    QTest::addColumn<QString>("openFailure");
    QTest::addColumn<QStringList>("notices");
    QTest::newRow("opened") << QString() << QStringList();
    QTest::newRow("cannot open")
        << QStringLiteral("socket failed: Too many open files")
        << QStringList{"NetBIOS and multicast DNS names cannot be asked: socket failed: Too many "
                       "open files"};
}

// A node-status socket that cannot be opened is said once, with its reason,
// before start() returns; the hosts found are then named by the system alone.
void TestNetworkScan::netBiosThatCannotOpenIsNoticed() {
    QFETCH(QString, openFailure);
    QFETCH(QStringList, notices);
    FakeScanServices fakes;
    fakes.interfaces = {interface(2, "eth0", {{ip("198.18.0.1"), 24}})};
    // Set before start(), which is where the socket is opened.
    fakes.nameQueries.openFailure = openFailure;
    NetworkScan scan(fakes.services());
    QSignalSpy noticeSpy(&scan, &NetworkScan::notice);
    QSignalSpy finished(&scan, &NetworkScan::finished);
    // An empty result although the socket may not open: that costs the names from the hosts but
    // does not keep the scan from running.
    QCOMPARE(scan.start(), QString());
    QStringList said;
    for (const QList<QVariant>& notice : std::as_const(noticeSpy))
        said << notice.first().toString();
    QCOMPARE(said, notices);
    fakes.sweep.answer(ip("198.18.0.2"), mac("00-1A-2B-3C-4D-5E"));
    // With a socket the host gets its NetBIOS and its multicast DNS query, without one none is
    // sent. The refusal below then has nothing to refuse, and the host must settle on the
    // resolver's answer alone.
    QCOMPARE(fakes.nameQueries.sent.size(), openFailure.isEmpty() ? 2 : 0);
    fakes.nameQueries.refuse(ip("198.18.0.2"));
    fakes.hostNames.answer(ip("198.18.0.2"), QStringLiteral("target.lan"));
    fakes.sweep.end();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(scan.computers().at(0).name, QStringLiteral("target.lan"));
    // No more notices came with the host or with the end, so the failure is not repeated for each
    // host.
    QCOMPARE(noticeSpy.size(), notices.size());
}

void TestNetworkScan::silentRememberedAreListed() {
    FakeScanServices fakes;
    fakes.interfaces = twoInterfaces();
    fakes.computers.computers << known("awake", "00-1A-2B-3C-4D-5E", "198.18.0.2")
                              << known("asleep", "00-1A-2B-3C-4D-60", "198.18.0.7")
                              << known("never-seen", "00-1A-2B-3C-4D-61", "")
                              << known("elsewhere", "00-1A-2B-3C-4D-62", "192.0.2.5")
                              << known("in-ethers", "00-1A-2B-3C-4D-63", "",
                                       KnownComputer::Source::Ethers);
    NetworkScan scan(fakes.services());
    QSignalSpy finished(&scan, &NetworkScan::finished);
    QCOMPARE(scan.start(), QString());
    fakes.sweep.answer(ip("198.18.0.2"), mac("00-1A-2B-3C-4D-5E"));
    fakes.nameQueries.refuse(ip("198.18.0.2"));
    fakes.hostNames.answer(ip("198.18.0.2"), QString());
    fakes.sweep.end();
    QCOMPARE(finished.size(), 1);
    QStringList listed;
    for (const ScannedComputer& computer : scan.computers())
        listed << QStringLiteral("%1 %2 %3")
                      .arg(computer.name, ipToText(computer.address),
                           computer.answering ? QStringLiteral("answering")
                                              : QStringLiteral("silent"));
    QCOMPARE(listed, (QStringList{"awake 198.18.0.2 answering", "asleep 198.18.0.7 silent",
                                  "never-seen 0.0.0.0 silent"}));
    // A scan by itself never calls remember, not even for the known computer that answered.
    QVERIFY(fakes.computers.remembered.isEmpty());
}

void TestNetworkScan::remembersOnlyWhenAsked() {
    FakeScanServices fakes;
    ScannedComputer named;
    named.address = ip("198.18.0.2");
    named.mac = mac("00-1A-2B-3C-4D-5E");
    named.name = QStringLiteral("DESK");
    ScannedComputer nameless = named;
    // The same host without a name. Its entry is then named from the last three octets of its MAC
    // address in lower case: 3C-4D-5E gives host-3c4d5e.
    nameless.name.clear();
    QVERIFY(rememberScanned(fakes.computers, named).change);
    // The plain fake notes the calls but does not list the computers, so this call finds no entry
    // with the MAC address and does not fall back on DESK. ListedComputers is there for the tests
    // that need such a list.
    QVERIFY(rememberScanned(fakes.computers, nameless).change);
    QCOMPARE(fakes.computers.remembered, (QStringList{"DESK 00-1A-2B-3C-4D-5E 198.18.0.2",
                                                      "host-3c4d5e 00-1A-2B-3C-4D-5E 198.18.0.2"}));
}

// The expected lists are in the order of ListedComputers, with the computer remembered last in
// front, so a row also shows which entry was touched. Entries that must stay as they are are
// written out in full.
void TestNetworkScan::rememberKeepsTheUsersComputers_data() {
    QTest::addColumn<QStringList>("before");  // the list, as listedText
    QTest::addColumn<QStringList>("scanned"); // remembered in turn, as scannedFromText
    QTest::addColumn<QStringList>("after");   // the list then
    QTest::addColumn<QStringList>("notices");

    QTest::newRow("a free name") << QStringList{}
                                 << QStringList{"198.18.0.7 02-00-5E-00-00-07 desk netbios"}
                                 << QStringList{"desk 02-00-5E-00-00-07 198.18.0.7 -"}
                                 << QStringList{};
    // Never its address, which would read as one.
    QTest::newRow("no name: one of its MAC address")
        << QStringList{} << QStringList{"198.18.0.7 02-00-5E-00-00-07 - none"}
        << QStringList{"host-000007 02-00-5E-00-00-07 198.18.0.7 -"} << QStringList{};
    // Neither renamed, readdressed nor given away: its relay stays its own.
    QTest::newRow("a name another computer has, in other case")
        << QStringList{"nas 00-1A-2B-3C-4D-40 198.18.0.40 root@relay1"}
        << QStringList{"198.18.0.7 02-00-5E-00-00-07 NAS netbios"}
        << QStringList{"NAS-2 02-00-5E-00-00-07 198.18.0.7 -",
                       "nas 00-1A-2B-3C-4D-40 198.18.0.40 root@relay1"}
        << QStringList{"198.18.0.7 (02-00-5E-00-00-07) is remembered as NAS-2: NAS is another "
                       "computer's name"};
    // Numbers start at 2 and are compared without regard to case: nas and nas-2 are taken, so
    // NAS-3 is the first free one, and NAS-4 further on does not matter. The new name keeps the
    // spelling heard on the network.
    QTest::newRow("the first free number")
        << QStringList{"nas 00-1A-2B-3C-4D-40 198.18.0.40 -", "nas-2 00-1A-2B-3C-4D-41 - -",
                       "NAS-4 00-1A-2B-3C-4D-42 - -"}
        << QStringList{"198.18.0.7 02-00-5E-00-00-07 NAS netbios"}
        << QStringList{"NAS-3 02-00-5E-00-00-07 198.18.0.7 -",
                       "nas 00-1A-2B-3C-4D-40 198.18.0.40 -", "nas-2 00-1A-2B-3C-4D-41 - -",
                       "NAS-4 00-1A-2B-3C-4D-42 - -"}
        << QStringList{"198.18.0.7 (02-00-5E-00-00-07) is remembered as NAS-3: NAS is another "
                       "computer's name"};
    // The first host takes the name while the second is still to come, so the second one finds it
    // taken by another MAC address. This needs the list to be read anew for each host.
    QTest::newRow("two hosts of one name")
        << QStringList{}
        << QStringList{"198.18.0.7 B8-27-EB-00-00-07 raspberrypi mdns",
                       "198.18.0.8 B8-27-EB-00-00-08 raspberrypi mdns"}
        << QStringList{"raspberrypi-2 B8-27-EB-00-00-08 198.18.0.8 -",
                       "raspberrypi B8-27-EB-00-00-07 198.18.0.7 -"}
        << QStringList{"198.18.0.8 (B8-27-EB-00-00-08) is remembered as raspberrypi-2: "
                       "raspberrypi is another computer's name"};
    // A computer is its MAC address: refreshed where it is, under its name.
    QTest::newRow("its MAC address remembered under another name")
        << QStringList{"target 00-1A-2B-3C-4D-5E 198.18.0.2 root@relay1"}
        << QStringList{"198.18.0.9 00-1A-2B-3C-4D-5E target.lan host"}
        << QStringList{"target 00-1A-2B-3C-4D-5E 198.18.0.9 root@relay1"}
        << QStringList{"198.18.0.9 (00-1A-2B-3C-4D-5E) is remembered as target; its name on the "
                       "network is target.lan"};
    // Names that differ only in case are the same name: the user's spelling stays, and there is
    // nothing to tell.
    QTest::newRow("its name in other case")
        << QStringList{"target 00-1A-2B-3C-4D-5E 198.18.0.2 -"}
        << QStringList{"198.18.0.2 00-1A-2B-3C-4D-5E TARGET netbios"}
        << QStringList{"target 00-1A-2B-3C-4D-5E 198.18.0.2 -"} << QStringList{};
    QTest::newRow("remembered twice before: the entry of its name")
        << QStringList{"target 00-1A-2B-3C-4D-5E 198.18.0.2 -",
                       "target.lan 00-1A-2B-3C-4D-5E 198.18.0.2 -"}
        << QStringList{"198.18.0.3 00-1A-2B-3C-4D-5E target.lan host"}
        << QStringList{"target.lan 00-1A-2B-3C-4D-5E 198.18.0.3 -",
                       "target 00-1A-2B-3C-4D-5E 198.18.0.2 -"}
        << QStringList{};
    QTest::newRow("remembered twice in one scan")
        << QStringList{}
        << QStringList{"198.18.0.7 02-00-5E-00-00-07 desk netbios",
                       "198.18.0.7 02-00-5E-00-00-07 desk netbios"}
        << QStringList{"desk 02-00-5E-00-00-07 198.18.0.7 -"} << QStringList{};
    QTest::newRow("remembered by its address before")
        << QStringList{"198.18.0.2 00-1A-2B-3C-4D-5E 198.18.0.2 -"}
        << QStringList{"198.18.0.5 00-1A-2B-3C-4D-5E - none"}
        << QStringList{"198.18.0.2 00-1A-2B-3C-4D-5E 198.18.0.5 -"} << QStringList{};
    QTest::newRow("no name, and its address another computer's name")
        << QStringList{"198.18.0.2 00-1A-2B-3C-4D-60 198.18.0.9 -"}
        << QStringList{"198.18.0.2 00-1A-2B-3C-4D-5E - none"}
        << QStringList{"host-3c4d5e 00-1A-2B-3C-4D-5E 198.18.0.2 -",
                       "198.18.0.2 00-1A-2B-3C-4D-60 198.18.0.9 -"}
        << QStringList{};
    // The name made from a MAC address uses its last three octets, and two computers can share
    // them: both end in 4D-5E here and the name was taken by hand. It then gets a number, as any
    // other name would.
    QTest::newRow("no name, and the one of its MAC address another computer's")
        << QStringList{"host-3c4d5e 02-00-5E-00-4D-5E 198.18.0.9 -"}
        << QStringList{"198.18.0.2 00-1A-2B-3C-4D-5E - none"}
        << QStringList{"host-3c4d5e-2 00-1A-2B-3C-4D-5E 198.18.0.2 -",
                       "host-3c4d5e 02-00-5E-00-4D-5E 198.18.0.9 -"}
        << QStringList{"198.18.0.2 (00-1A-2B-3C-4D-5E) is remembered as host-3c4d5e-2: "
                       "host-3c4d5e is another computer's name"};
    // A name from the network that reads as an address is none.
    QTest::newRow("a NetBIOS name that reads as an IPv4 address")
        << QStringList{"198.18.0.11 02-00-5E-10-00-02 198.18.0.11 -"}
        << QStringList{"198.18.0.2 00-1A-2B-3C-4D-5E 198.18.0.11 netbios"}
        << QStringList{"host-3c4d5e 00-1A-2B-3C-4D-5E 198.18.0.2 -",
                       "198.18.0.11 02-00-5E-10-00-02 198.18.0.11 -"}
        << QStringList{};
    QTest::newRow("a multicast DNS name that reads as a MAC address")
        << QStringList{"00-1A-2B-3C-4D-60 00-1A-2B-3C-4D-60 198.18.0.9 -"}
        << QStringList{"198.18.0.2 00-1A-2B-3C-4D-5E 00-1A-2B-3C-4D-60 mdns"}
        << QStringList{"host-3c4d5e 00-1A-2B-3C-4D-5E 198.18.0.2 -",
                       "00-1A-2B-3C-4D-60 00-1A-2B-3C-4D-60 198.18.0.9 -"}
        << QStringList{};
    // The MAC address is the same, so the name is its own and not another computer's. A remembered
    // entry is added, and the /etc/ethers entry stays beside it.
    QTest::newRow("named by /etc/ethers")
        << QStringList{"desk 00-1A-2B-3C-4D-5E - - ethers"}
        << QStringList{"198.18.0.2 00-1A-2B-3C-4D-5E desk ethers"}
        << QStringList{"desk 00-1A-2B-3C-4D-5E 198.18.0.2 -", "desk 00-1A-2B-3C-4D-5E - - ethers"}
        << QStringList{};
    // Names in /etc/ethers count as taken too when they belong to another MAC address, again
    // without regard to case.
    QTest::newRow("another computer's /etc/ethers name")
        << QStringList{"desk 00-1A-2B-3C-4D-60 - - ethers"}
        << QStringList{"198.18.0.2 00-1A-2B-3C-4D-5E DESK netbios"}
        << QStringList{"DESK-2 00-1A-2B-3C-4D-5E 198.18.0.2 -", "desk 00-1A-2B-3C-4D-60 - - ethers"}
        << QStringList{"198.18.0.2 (00-1A-2B-3C-4D-5E) is remembered as DESK-2: DESK is another "
                       "computer's name"};
    // Refused whatever name the host has: the list stays empty and the notice gives the reason.
    // The next row does the same for the zero address.
    QTest::newRow("a group MAC address")
        << QStringList{} << QStringList{"198.18.0.2 01-00-5E-00-00-FB printer mdns"}
        << QStringList{}
        << QStringList{"198.18.0.2 (01-00-5E-00-00-FB) is not remembered: no one computer has "
                       "that MAC address"};
    QTest::newRow("an all-zero MAC address")
        << QStringList{} << QStringList{"198.18.0.2 00-00-00-00-00-00 - none"} << QStringList{}
        << QStringList{"198.18.0.2 (00-00-00-00-00-00) is not remembered: no one computer has "
                       "that MAC address"};
    // Even a computer already remembered under this MAC address is not refreshed, since it is
    // uncertain which of the two that answered is the right one.
    QTest::newRow("a computer of an address conflict")
        << QStringList{"desk 00-1A-2B-3C-4D-5E 198.18.0.2 -"}
        << QStringList{"198.18.0.2 00-1A-2B-3C-4D-5E desk remembered conflict"}
        << QStringList{"desk 00-1A-2B-3C-4D-5E 198.18.0.2 -"}
        << QStringList{"198.18.0.2 (00-1A-2B-3C-4D-5E) is not remembered: 02-00-5E-00-00-99 "
                       "answered for the same address"};
}

// The window's Remember and scan --remember: whatever the network calls a
// computer, the user's computers stay as the user has them.
void TestNetworkScan::rememberKeepsTheUsersComputers() {
    QFETCH(QStringList, before);
    QFETCH(QStringList, scanned);
    QFETCH(QStringList, after);
    QFETCH(QStringList, notices);
    ListedComputers computers;
    for (const QString& text : std::as_const(before))
        computers.computers << fromListedText(text);
    QStringList told;
    // One after the other on the same list, so each host meets what the ones before it left there;
    // the rows with two hosts depend on it.
    for (const QString& text : std::as_const(scanned)) {
        const RememberedScan remembered = rememberScanned(computers, scannedFromText(text));
        // Remembered, or said why not: never refused by the list.
        QCOMPARE(remembered.change.has_value(), !remembered.name.isEmpty());
        // Most rows expect no notice at all, so an empty one is not collected, and told lines up
        // with the row's list.
        if (!remembered.notice.isEmpty())
            told << remembered.notice;
    }
    QStringList listed;
    for (const KnownComputer& computer : std::as_const(computers.computers))
        listed << listedText(computer);
    // The whole list is compared, order included: a user's entry that was renamed, moved to
    // another address, lost its relay or disappeared fails the row.
    QCOMPARE(listed, after);
    QCOMPARE(told, notices);
}

// Supplies main() with a QCoreApplication: no display is needed, but there is an event loop, which
// the tests that wait for real timers depend on. The .moc file is included below because the class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestNetworkScan)
#include "tst_NetworkScan.moc"
