// The window's remembered computers, with fake services and a store on
// files of the test's own: what a command that ends in "OK" remembers, how a
// known name fills the MAC, a wake through a remembered relay, the open list
// and its mark of a relay, Forget, a save that fails and a damaged file.
#include "FakeServices.h"
#include "WindowParts.h"
#include "app/MainWindow.h"
#include "app/NameComboBox.h"
#include "core/ComputerListFile.h"
#include "core/OctetText.h"
#include "platform/ComputerStore.h"
#include "platform/FileDescriptor.h"

#include <QAbstractItemView>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>

namespace {

// Drives a real MainWindow and ComputerStore through widgets and actions, while fakes play the
// network, the ping and the relay. A test may first seed the list file through a short-lived
// store; startWindow() then opens the window's own store on that file, so seeding has to come
// first. The test next triggers an action and plays the far side by calling answer(), fail() or
// end() on a fake. Outcomes are read from the widgets, from the window's store, and in some tests
// from a fresh store on the same path, which shows what reached the disk.
const QByteArray TargetMac = QByteArray::fromHex("001a2b3c4d5e");

// What the relay's lanrouse prints for a wake whose datagram left.
const QByteArray RelayWoken =
    R"j({"command":"wake","name":null,"mac":"00-1A-2B-3C-4D-5F","address":"198.18.1.255",)j"
    R"j("port":9,"destinations":[{"address":"198.18.1.255","port":9,"interface":"eth0"}],)j"
    R"j("count":1,"ok":true,"status":"OK","exitStatus":0})j"
    "\n";

// The window's parts as a user finds them: an action by its caption, a
// field by the label it is the buddy of.
QAction* actionCaptioned(const QWidget& window, const QString& caption) {
    // The search covers all descendants, and the caption must match exactly, mnemonic included:
    // "&Ping" finds the action, "Ping" does not.
    for (QAction* action : window.findChildren<QAction*>())
        if (action->text() == caption)
            return action;
    return nullptr;
}

// Goes from the label's text to its buddy, so it needs no object names. The result is null both
// when no label has the text and when the buddy is of another type than Field, so callers check it
// before use.
template <typename Field> Field* fieldLabelled(const QWidget& window, const QString& label) {
    for (const QLabel* candidate : window.findChildren<QLabel*>())
        if (candidate->text() == label)
            return qobject_cast<Field*>(candidate->buddy());
    return nullptr;
}

// The address comes back through the last argument of parseMacAddress, and a caller is not told
// whether the text parsed, so pass complete addresses.
MacAddress macOf(const char* text) {
    MacAddress mac{};
    std::size_t cursor = 0;
    parseMacAddress(text, cursor, mac);
    return mac;
}

} // namespace

// QTest pairs each slot with the "_data" slot of the same name and runs init(), the slot and
// cleanup() once per data row, so rows share no files, fakes or window. Opening the window is left
// to startWindow(), which the tests call themselves, because many of them must write the list file
// before it is read.
class TestMainWindowComputers : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void getMacRemembers_data();
    void getMacRemembers();
    void wakeUpRemembers_data();
    void wakeUpRemembers();
    void knownNameFillsTheMac_data();
    void knownNameFillsTheMac();
    void rememberedNameIsReachedAtItsLastAddress_data();
    void rememberedNameIsReachedAtItsLastAddress();
    void wakeUpThroughTheRelay_data();
    void wakeUpThroughTheRelay();
    void wakeUpThroughTheRelayFailsOrStops_data();
    void wakeUpThroughTheRelayFailsOrStops();
    void listMarksComputersWithARelay();
    void getMacDoesNotFillFromTheList();
    void completionTakenBackTakesBackTheMac();
    void listShowsMostRecentFirstWithMacs();
    void shiftDelForgetsTheHighlightedEntry();
    void forgetCommand();
    void failedSaveIsShown();
    void damagedFileIsReportedOnce();

private:
    void startWindow();
    QString status() const { return ui.statusLabel->text(); }
    // The list file. Tests open it directly or through a second store to seed it or to see what
    // was saved.
    QString path() const { return dir->filePath(QStringLiteral("computers.conf")); }
    QString ethersPath() const { return dir->filePath(QStringLiteral("ethers")); }

    // Members are destroyed in reverse order, which matches cleanup(): the window goes before the
    // store and fakes it was given pointers to, and the directory goes last.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FakeNetworkServices> fakes;
    std::unique_ptr<ComputerStore> store;
    std::unique_ptr<MainWindow> form;
    // Refers to the parts of the current form, so it is of use only between startWindow() and
    // cleanup().
    WindowParts ui;
};

// Every test starts with one /etc/ethers entry, "printer", and no list file. That entry is why an
// otherwise empty list has a count of 1 in the checks below.
void TestMainWindowComputers::init() {
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    QFile ethers(ethersPath());
    QVERIFY(ethers.open(QIODevice::WriteOnly));
    ethers.write("00:1a:2b:00:00:99 printer\n");
    ethers.close();
    fakes = std::make_unique<FakeNetworkServices>();
}

// Builds the store first, since the window is handed a raw pointer to it, and returns once the
// window is on screen and its lists are filled. Tests that count entries or look up vendors rely
// on that wait.
void TestMainWindowComputers::startWindow() {
    store = std::make_unique<ComputerStore>(path(), ethersPath());
    form = std::make_unique<MainWindow>(fakes->services(), nullptr, store.get(), &fakes->relay);
    ui = WindowParts(*form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QTRY_VERIFY(form->vendorsLoaded());
    // Even a wait of zero lets Qt handle pending events, which gives the filling of the list its
    // turn.
    QTest::qWait(0); // the list is filled after the vendor list
}

// The window goes first because it was given raw pointers to the store and to the relay fake. The
// parts are emptied right after it, as their widgets are gone by then, and the directory is
// removed once nothing uses its files.
void TestMainWindowComputers::cleanup() {
    form.reset();
    ui = WindowParts();
    store.reset();
    fakes.reset();
    dir.reset();
}

void TestMainWindowComputers::getMacRemembers_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("remembered"); // empty: nothing

    // The rows cover which text becomes the remembered name: a name as typed, a dotted quad
    // without the spaces around it, and nothing for the empty field, although that command also
    // ends in "OK".
    QTest::newRow("name") << "target" << true << "target";
    QTest::newRow("dotted quad") << " 198.18.0.2 " << true << "198.18.0.2";
    QTest::newRow("this computer") << "" << true << "";
    QTest::newRow("no answer") << "target" << false << "";
}

void TestMainWindowComputers::getMacRemembers() {
    QFETCH(QString, typed);
    QFETCH(bool, found);
    QFETCH(QString, remembered);
    startWindow();
    ui.nameEdit->setText(typed);
    ui.useNetBiosAction->setChecked(false);
    ui.getMacAction->trigger();
    // One body serves all rows: a lookup is answered only if the typed text started one.
    if (!fakes->names.lookups.isEmpty())
        fakes->names.answer(QStringLiteral("198.18.0.2"));
    if (found)
        fakes->neighbours.answer({NeighbourAnswer::Outcome::Found, TargetMac, 0});
    else
        ui.stopAction->trigger();
    // In the "no answer" row the command is still waiting for a neighbour when Stop ends it, so
    // this is the path of a command that did not succeed.
    QCOMPARE(status(), found ? QStringLiteral("OK") : QStringLiteral("Action Canceled"));

    // A fresh store reads the file, so this checks what was saved and not what the window's store
    // holds in memory. Its empty ethers path keeps "printer" out of the result.
    const auto computers = ComputerStore(path(), QString()).all();
    if (remembered.isEmpty()) {
        QVERIFY(computers.isEmpty());
        QCOMPARE(ui.nameEdit->count(), 1); // /etc/ethers only
        return;
    }
    QCOMPARE(computers.size(), 1);
    QCOMPARE(computers[0].name, remembered);
    QCOMPARE(macAddressText(computers[0].mac), QStringLiteral("00-1A-2B-3C-4D-5E"));
    // The name was typed, but the address is the one the lookup gave or, for the dotted quad, the
    // typed text itself.
    QCOMPARE(computers[0].lastAddress, QStringLiteral("198.18.0.2"));
    QCOMPARE(ui.nameEdit->itemText(0), remembered);
}

void TestMainWindowComputers::wakeUpRemembers_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<bool>("remembered");

    // Sending and remembering are separate: without a name the datagram still leaves but there is
    // nothing to remember it under, while a MAC of three octets stops both.
    QTest::newRow("named") << "nas"
                           << "00-1A-2B-3C-4D-5F" << true;
    QTest::newRow("no name") << ""
                             << "00-1A-2B-3C-4D-5F" << false;
    QTest::newRow("bad MAC") << "nas"
                             << "00-1A-2B" << false;
}

void TestMainWindowComputers::wakeUpRemembers() {
    QFETCH(QString, name);
    QFETCH(QString, mac);
    QFETCH(bool, remembered);
    startWindow();
    ui.nameEdit->setText(name);
    ui.macEdit->setText(mac);
    ui.wakeUpAction->trigger();
    // One datagram for "named" and "no name", none for "bad MAC".
    QCOMPARE(fakes->udp.sent.size(), remembered || name.isEmpty() ? 1 : 0);
    const auto nas = store->find(QStringLiteral("nas"));
    QCOMPARE(bool(nas), remembered);
    if (remembered) {
        QCOMPARE(macAddressText(nas->mac), mac);
        QCOMPARE(nas->lastAddress, QString()); // the IP field was empty
    }
    if (name.isEmpty())
        QVERIFY(store->all().size() == 1); // /etc/ethers only
}

// Get MAC and Ping of a name the system cannot resolve: a remembered
// computer's (a NetBIOS name a scan found) is asked at its last address;
// an /etc/ethers entry holds none.
void TestMainWindowComputers::rememberedNameIsReachedAtItsLastAddress_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ping");
    QTest::addColumn<QString>("ip"); // the IP field afterwards; empty: the lookup failed

    // The stored name is in capitals, so the "lrhost009" row also shows that the fallback ignores
    // case.
    QTest::newRow("Get MAC, remembered") << "LRHOST009" << false << "198.18.0.18";
    QTest::newRow("Ping, remembered") << "lrhost009" << true << "198.18.0.18";
    QTest::newRow("Ping, /etc/ethers") << "printer" << true << "";
}

void TestMainWindowComputers::rememberedNameIsReachedAtItsLastAddress() {
    QFETCH(QString, typed);
    QFETCH(bool, ping);
    QFETCH(QString, ip);
    {
        // The braces end this store before startWindow() opens another on the same path, so the
        // window can know the entry only from the file.
        ComputerStore before(path(), QString());
        QVERIFY(before.remember(QStringLiteral("LRHOST009"), macOf("02-00-5E-10-00-09"),
                                QStringLiteral("198.18.0.18")));
    }
    startWindow();
    auto* nameField = fieldLabelled<NameComboBox>(*form, QStringLiteral("&Name:"));
    QVERIFY(nameField != nullptr);
    nameField->setText(typed);
    QAction* action =
        actionCaptioned(*form, ping ? QStringLiteral("&Ping") : QStringLiteral("&Get MAC"));
    QLineEdit* addressField = fieldLabelled<QLineEdit>(*form, QStringLiteral("&IP:"));
    QVERIFY(action != nullptr && addressField != nullptr);
    action->trigger();
    // The system's lookup is tried first, with the name as typed. The remembered address comes
    // into play only after fail() below.
    QCOMPARE(fakes->names.lookups, QStringList{typed});
    fakes->names.fail();
    QCOMPARE(addressField->text(), ip);
    const QList<std::uint32_t> asked = ping ? fakes->pinger.pinged : fakes->neighbours.asked;
    if (ip.isEmpty()) {
        QCOMPARE(status(), QStringLiteral("DNS Lookup Failed"));
        QVERIFY(asked.isEmpty());
        return;
    }
    QCOMPARE(asked, QList<std::uint32_t>{0xC6120012});
    // Neither the pinger nor the neighbour fake has answered, so the command must still be running
    // and open to Stop.
    QVERIFY(actionCaptioned(*form, QStringLiteral("Stop"))->isEnabled());
}

// A remembered computer with a relay is woken by the relay, at the IP typed
// or else its remembered address; nothing is sent from here. Another MAC in
// the MAC field, or no relay, is a wake from here as ever.
void TestMainWindowComputers::wakeUpThroughTheRelay_data() {
    QTest::addColumn<QString>("relay");      // remembered; empty: none
    QTest::addColumn<QString>("mac");        // in the MAC field
    QTest::addColumn<QString>("ip");         // in the IP field
    QTest::addColumn<QString>("relayAsked"); // the relay's --ip; empty: woken from here

    // The remembered MAC is 00-1A-2B-3C-4D-5F in each row. The second row types it in small
    // letters, so MACs have to be compared by value; the third ends in 60 and so counts as another
    // computer, which the relay is not asked to wake.
    QTest::newRow("remembered address") << "office-gw"
                                        << "00-1A-2B-3C-4D-5F"
                                        << ""
                                        << "198.18.1.20";
    QTest::newRow("IP typed") << "office-gw"
                              << "00-1a-2b-3c-4d-5f"
                              << "198.18.1.30"
                              << "198.18.1.30";
    QTest::newRow("another MAC: from here") << "office-gw"
                                            << "00-1A-2B-3C-4D-60"
                                            << ""
                                            << "";
    QTest::newRow("no relay: from here") << ""
                                         << "00-1A-2B-3C-4D-5F"
                                         << ""
                                         << "";
}

void TestMainWindowComputers::wakeUpThroughTheRelay() {
    QFETCH(QString, relay);
    QFETCH(QString, mac);
    QFETCH(QString, ip);
    QFETCH(QString, relayAsked);
    {
        ComputerStore before(path(), QString());
        QVERIFY(before.remember(QStringLiteral("far"), macOf("00-1A-2B-3C-4D-5F"),
                                QStringLiteral("198.18.1.20"), relay));
    }
    startWindow();
    ui.nameEdit->setText(QStringLiteral("far"));
    ui.macEdit->setText(mac);
    ui.addressEdit->setText(ip);
    ui.wakeUpAction->trigger();
    if (relayAsked.isEmpty()) {
        QVERIFY(fakes->relay.started.isEmpty());
        QCOMPARE(fakes->udp.sent.size(), 1);
        QCOMPARE(status(), QStringLiteral("OK"));
        return;
    }
    QCOMPARE(fakes->relay.started.size(), 1);
    const RelayWake& wake = fakes->relay.started[0];
    QCOMPARE(wake.destination, QStringLiteral("office-gw"));
    QCOMPARE(macAddressText(wake.mac), QStringLiteral("00-1A-2B-3C-4D-5F"));
    // A wake that carries no address reads as 0 here and fails the comparison, since both relay
    // rows expect a real address.
    QCOMPARE(wake.address.value_or(0), ipFromText(QStringView(relayAsked)));
    QCOMPARE(wake.waitSeconds, 0);
    // Checked before the relay ends and again after it, so neither the start nor the success of a
    // relayed wake may also send a datagram from here.
    QVERIFY(fakes->udp.sent.isEmpty());
    QCOMPARE(status(), QStringLiteral("Waking Up through office-gw..."));
    QVERIFY(ui.stopAction->isEnabled());
    QVERIFY(!ui.wakeUpAction->isEnabled());

    fakes->relay.end(0, RelayWoken);
    QCOMPARE(status(), QStringLiteral("OK (through office-gw)"));
    QVERIFY(ui.wakeUpAction->isEnabled());
    QVERIFY(fakes->udp.sent.isEmpty());
    // Remembered as used now, with its relay.
    const auto far = store->find(QStringLiteral("far"));
    QVERIFY(far);
    QCOMPARE(far->relay, QStringLiteral("office-gw"));
    QCOMPARE(far->lastAddress, relayAsked);
}

void TestMainWindowComputers::wakeUpThroughTheRelayFailsOrStops_data() {
    QTest::addColumn<bool>("stop");
    QTest::addColumn<QString>("status");

    QTest::newRow("ssh failed")
        << false
        << "relay office-gw: ssh: Could not resolve hostname office-gw: Name or service "
           "not known";
    QTest::newRow("Stop") << true << "Action Canceled";
}

void TestMainWindowComputers::wakeUpThroughTheRelayFailsOrStops() {
    QFETCH(bool, stop);
    QFETCH(QString, status);
    {
        ComputerStore before(path(), QString());
        QVERIFY(before.remember(QStringLiteral("far"), macOf("00-1A-2B-3C-4D-5F"),
                                QStringLiteral("198.18.1.20"), QStringLiteral("office-gw")));
    }
    startWindow();
    ui.nameEdit->setText(QStringLiteral("far"));
    // The MAC field was not set by the test: putting the known name in its field filled it, and
    // that MAC matches the entry with the relay.
    ui.wakeUpAction->trigger();
    QCOMPARE(fakes->relay.started.size(), 1);
    if (stop)
        ui.stopAction->trigger();
    else
        fakes->relay.end(255, {},
                         QStringLiteral("ssh: Could not resolve hostname office-gw: Name or "
                                        "service not known"));
    // The column's local variable hides the member function, hence the "this->".
    QCOMPARE(this->status(), status);
    QCOMPARE(fakes->relay.stops, stop ? 1 : 0);
    QVERIFY(!ui.stopAction->isEnabled());
    // A failed or stopped relay does not fall back to a wake from here.
    QVERIFY(fakes->udp.sent.isEmpty());
}

// The computers woken through a relay are marked in the open list; the
// entry's text is the name alone, which fills the field.
void TestMainWindowComputers::listMarksComputersWithARelay() {
    {
        ComputerStore before(path(), QString());
        QVERIFY(before.remember(QStringLiteral("near"), macOf("00-1A-2B-3C-4D-5E"), QString()));
        QVERIFY(before.remember(QStringLiteral("far"), macOf("00-1A-2B-3C-4D-5F"), QString(),
                                QStringLiteral("admin@office-gw:2222")));
    }
    startWindow();
    NameComboBox* box = ui.nameEdit;
    // "far" was remembered after "near" and comes first; the /etc/ethers entry is last.
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->itemText(0), QStringLiteral("far"));
    QVERIFY(!box->itemIcon(0).isNull());
    QCOMPARE(box->itemData(0, Qt::ToolTipRole).toString(),
             QStringLiteral("Woken through admin@office-gw:2222"));
    QCOMPARE(box->itemData(0, Qt::AccessibleDescriptionRole).toString(),
             QStringLiteral("Woken through admin@office-gw:2222"));
    for (const int row : {1, 2}) { // "near" and /etc/ethers' "printer"
        QVERIFY(box->itemIcon(row).isNull());
        QVERIFY(box->itemData(row, Qt::ToolTipRole).isNull());
    }
    // Choosing an entry fills the name and its MAC just as typing does, and the text of the relay
    // mark must not get into the name.
    box->setCurrentIndex(0);
    QCOMPARE(box->text(), QStringLiteral("far"));
    QCOMPARE(ui.macEdit->text(), QStringLiteral("00-1A-2B-3C-4D-5F"));
}

void TestMainWindowComputers::knownNameFillsTheMac_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("mac");

    QTest::newRow("remembered") << "nas"
                                << "00-1A-2B-3C-4D-5F";
    QTest::newRow("other case") << "NAS"
                                << "00-1A-2B-3C-4D-5F";
    QTest::newRow("/etc/ethers") << "printer"
                                 << "00-1A-2B-00-00-99";
    // "box" is in both files, with a MAC ending in 01 in /etc/ethers and in 02 in the list; the
    // list's one is expected.
    QTest::newRow("remembered wins over /etc/ethers") << "box"
                                                      << "00-00-00-00-00-02";
    QTest::newRow("unknown: unchanged") << "other"
                                        << "11-22-33-44-55-66";
}

void TestMainWindowComputers::knownNameFillsTheMac() {
    QFETCH(QString, typed);
    QFETCH(QString, mac);
    QFile ethers(ethersPath());
    QVERIFY(ethers.open(QIODevice::Append));
    ethers.write("00:00:00:00:00:01 box\n");
    ethers.close();
    {
        ComputerStore before(path(), QString());
        QVERIFY(before.remember(QStringLiteral("nas"), macOf("00-1A-2B-3C-4D-5F"),
                                QStringLiteral("198.18.0.5")));
        QVERIFY(before.remember(QStringLiteral("box"), macOf("00-00-00-00-00-02"), QString()));
    }
    startWindow();
    // A MAC already in the field shows both outcomes: a known name replaces it, an unknown one
    // leaves it alone.
    ui.macEdit->setText(QStringLiteral("11-22-33-44-55-66"));
    ui.nameEdit->setFocus();
    QTest::keyClicks(ui.nameEdit->lineEdit(), typed);
    QCOMPARE(ui.macEdit->text(), mac);
    // The vendor fields follow the MAC, from the window's own vendor list.
    const MacAddress filled = macOf(mac.toLatin1().constData());
    // MacAddress holds the last octet first, so elements 5, 4 and 3 are the vendor part:
    // 00-1A-2B-3C-4D-5F gives 0x001A2B.
    const OuiRecord* vendor = form->findVendor(filled[5] << 16 | filled[4] << 8 | filled[3]);
    const bool known = typed != QStringLiteral("other");
    // For "other" the field must be empty whatever the vendor list holds, because no name filled
    // the MAC. A known name whose vendor is not listed also gives an empty field.
    QCOMPARE(ui.vendorEdit->text(),
             known && vendor ? octetsToText(vendor->organization) : QString());
    QCOMPARE(ui.addressEdit->text(), QString()); // only resolution fills it
    QCOMPARE(fakes->udp.sent.size(), 0);
    // Alt+N, the name, Enter: the wake-up datagram for that MAC.
    QTest::keyClick(ui.nameEdit->lineEdit(), Qt::Key_Return);
    QCOMPARE(fakes->udp.sent.size(), 1);
    // A wake-up datagram repeats the MAC 16 times. The fake keeps it as hex text, so for "nas" the
    // check looks for "001a2b3c4d5f" 16 times in a row, 192 digits.
    QVERIFY(fakes->udp.sent[0].contains(QString(mac).remove('-').toLower().repeated(16)));
}

// What Get MAC shows is only what it learns, also for a known name.
void TestMainWindowComputers::getMacDoesNotFillFromTheList() {
    {
        ComputerStore before(path(), QString());
        QVERIFY(before.remember(QStringLiteral("nas"), macOf("00-1A-2B-3C-4D-5F"), QString()));
    }
    startWindow();
    ui.nameEdit->setText(QStringLiteral(" nas "));
    QCOMPARE(ui.macEdit->text(), QStringLiteral("00-1A-2B-3C-4D-5F"));
    // The lookup is left unanswered, so the checks below see the fields as the command sets them
    // at its start: the name trimmed, the MAC and vendor emptied.
    ui.getMacAction->trigger();
    QCOMPARE(ui.nameEdit->text(), QStringLiteral("nas"));
    QCOMPARE(ui.macEdit->text(), QString());
    QCOMPARE(ui.vendorEdit->text(), QString());
    ui.stopAction->trigger();
    // Emptying the field and stopping the command must leave the remembered MAC as it was.
    QCOMPARE(store->find(QStringLiteral("nas"))->mac, macOf("00-1A-2B-3C-4D-5F"));
}

// Typing completes a known name and fills its MAC; taking the completion back
// (or typing on) takes that MAC back, and a MAC typed by hand stays.
void TestMainWindowComputers::completionTakenBackTakesBackTheMac() {
    {
        ComputerStore before(path(), QString());
        QVERIFY(before.remember(QStringLiteral("target"), macOf("00-1A-2B-3C-4D-5E"), QString()));
    }
    startWindow();
    QLineEdit* edit = ui.nameEdit->lineEdit();
    ui.nameEdit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("tar"));
    QCOMPARE(edit->text(), QStringLiteral("target"));
    // The added part is selected, so typing on replaces it and a single Delete removes it, leaving
    // "tar", which is no known name.
    QCOMPARE(edit->selectedText(), QStringLiteral("get"));
    QCOMPARE(ui.macEdit->text(), QStringLiteral("00-1A-2B-3C-4D-5E"));
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(edit->text(), QStringLiteral("tar"));
    QCOMPARE(ui.macEdit->text(), QString());
    QCOMPARE(ui.vendorEdit->text(), QString());

    // This MAC did not come from the list, so when "x" makes the name "tarx", still unknown, there
    // is nothing to take back.
    ui.macEdit->setText(QStringLiteral("00-00-00-00-00-07"));
    QTest::keyClicks(edit, QStringLiteral("x"));
    QCOMPARE(ui.macEdit->text(), QStringLiteral("00-00-00-00-00-07"));
}

void TestMainWindowComputers::listShowsMostRecentFirstWithMacs() {
    {
        ComputerStore before(path(), QString());
        QVERIFY(before.remember(QStringLiteral("old"), macOf("00-00-00-00-00-01"), QString()));
    }
    QFile file(path());
    QVERIFY(file.open(QIODevice::Append));
    // These lines are written directly because remember() takes no time to record. Dates far in
    // the past and future put "old", remembered just now, between them, and file order differs
    // from list order, so the list must sort.
    file.write("00-00-00-00-00-02 - 2000-01-01T00:00:00Z oldest\n"
               "00-00-00-00-00-03 - 2999-01-01T00:00:00Z newest\n");
    file.close();
    startWindow();
    NameComboBox* box = ui.nameEdit;
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i) + ' ' + box->itemData(i, NameComboBox::MacRole).toString();
    QCOMPARE(items, (QStringList{"newest 00-00-00-00-00-03", "old 00-00-00-00-00-01",
                                 "oldest 00-00-00-00-00-02", "printer 00-1A-2B-00-00-99"}));
    QCOMPARE(box->text(), QString()); // nothing chosen
    QCOMPARE(ui.macEdit->text(), QString());
}

void TestMainWindowComputers::shiftDelForgetsTheHighlightedEntry() {
    {
        ComputerStore before(path(), QString());
        QVERIFY(before.remember(QStringLiteral("b"), macOf("00-00-00-00-00-02"), QString()));
        QVERIFY(before.remember(QStringLiteral("a"), macOf("00-00-00-00-00-01"), QString()));
    }
    startWindow();
    NameComboBox* box = ui.nameEdit;
    box->setText(QStringLiteral("typed"));
    box->showPopup();
    QTRY_VERIFY(box->view()->isVisible());
    // Row 0 is "a", which was remembered last. Setting the view's current index only highlights
    // it; the name field keeps "typed".
    box->view()->setCurrentIndex(box->model()->index(0, 0));
    QTest::keyClick(box->view(), Qt::Key_Delete, Qt::ShiftModifier);
    QVERIFY(!store->find(QStringLiteral("a")));
    QCOMPARE(box->count(), 2);
    // The highlight stays on the row and not on the entry, so pressing the keys again would forget
    // the next computer.
    QCOMPARE(box->view()->currentIndex().row(), 0); // "b" now
    QVERIFY(box->view()->isVisible());
    // /etc/ethers entries stay.
    box->view()->setCurrentIndex(box->model()->index(1, 0));
    QTest::keyClick(box->view(), Qt::Key_Delete, Qt::ShiftModifier);
    QCOMPARE(box->count(), 2);
    box->hidePopup();
    // Neither highlighting nor forgetting entries may change what the user typed.
    QCOMPARE(box->text(), QStringLiteral("typed"));
    QVERIFY(!ComputerStore(path(), QString()).find(QStringLiteral("a")));
}

void TestMainWindowComputers::forgetCommand() {
    {
        ComputerStore before(path(), QString());
        QVERIFY(before.remember(QStringLiteral("nas"), macOf("00-00-00-00-00-02"), QString()));
    }
    startWindow();
    QVERIFY(!ui.forgetAction->isEnabled());
    ui.nameEdit->setText(QStringLiteral("printer"));
    QVERIFY(!ui.forgetAction->isEnabled()); // /etc/ethers is never written
    // The entry was stored as "nas", so finding it here, and forgetting it below, ignores case.
    ui.nameEdit->setText(QStringLiteral("NAS"));
    QVERIFY(ui.forgetAction->isEnabled());
    ui.forgetAction->trigger();
    // The name is still in the field but no longer remembered, so the command has to switch itself
    // off without any edit.
    QVERIFY(!ui.forgetAction->isEnabled());
    QVERIFY(!store->find(QStringLiteral("nas")));
    QCOMPARE(ui.nameEdit->text(), QStringLiteral("NAS"));
    QCOMPARE(ui.nameEdit->count(), 1);
}

// Another program holds the list's lock and never lets go: the window goes
// on at once, and says so when the save gives up.
void TestMainWindowComputers::failedSaveIsShown() {
    // The lock is on a file beside the list, not on the list itself. flock() locks belong to the
    // open file, so this descriptor shuts out the store's own even within one process; it must
    // stay open until the test ends.
    const FileDescriptor lock(::open(QFile::encodeName(path() + ".lock").constData(),
                                     O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    QVERIFY(lock);
    // LOCK_NB makes a lock that is already taken fail the test at once instead of hanging it.
    QCOMPARE(::flock(lock.get(), LOCK_EX | LOCK_NB), 0);
    startWindow();
    ui.nameEdit->setText(QStringLiteral("nas"));
    ui.macEdit->setText(QStringLiteral("00-1A-2B-3C-4D-5F"));
    ui.wakeUpAction->trigger();
    QCOMPARE(status(), QStringLiteral("OK"));
    // The window's store knows the computer at once, before and regardless of the save.
    QVERIFY(store->find(QStringLiteral("nas")));
    // The store takes its time before it gives up, so the wait is set to 10 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(
        status(), QStringLiteral("Could not save %1: another program keeps it locked").arg(path()),
        10000);
    // Nothing was written without the lock, not even a partial list.
    QVERIFY(!QFile::exists(path()));
}

void TestMainWindowComputers::damagedFileIsReportedOnce() {
    // The length is given because the text has a NUL inside the name, where a plain C string would
    // end: 17 for the MAC, 3 for " - ", 20 for the time, a space, and 5 for the name and newline
    // make 46.
    const QByteArray damaged("00-1A-2B-3C-4D-5E - 2026-12-16T09:55:00Z n\0as\n", 46);
    QFile file(path());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();
    startWindow();
    QTRY_VERIFY(status().contains(path() + QStringLiteral(".damaged-")));
    // The message ends with the new file's path, so everything from the list's path onwards is
    // that name.
    const QString moved = status().mid(status().indexOf(path()));
    QFile copy(moved);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    // The damaged file is kept byte for byte under its new name, so its contents can still be
    // recovered by hand.
    QCOMPARE(copy.readAll(), damaged);
    QCOMPARE(ui.nameEdit->count(), 1); // /etc/ethers only
}

// Defines main(), which creates the application object before the tests build widgets. The class
// is declared in a source file and uses Q_OBJECT, so the moc output has to be included after it.
QTEST_MAIN(TestMainWindowComputers)
#include "tst_MainWindowComputers.moc"
