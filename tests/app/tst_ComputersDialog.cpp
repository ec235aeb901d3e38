// File > Computers, with fake network services and a store on files of the
// test's own: what Save remembers and what it refuses (nothing changed), a
// relay given, changed and taken away, Forget, and the Name list following.
#include "FakeServices.h"
#include "WindowParts.h"
#include "app/ComputersDialog.h"
#include "app/MainWindow.h"
#include "app/NameComboBox.h"
#include "platform/ComputerStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The outcome of the parsing is not looked at, so text has to be a complete MAC address, as the
// literals passed here are.
MacAddress macOf(const char* text) {
    MacAddress mac{};
    std::size_t cursor = 0;
    parseMacAddress(text, cursor, mac);
    return mac;
}

} // namespace

// Each test, and each row of save, runs between init and cleanup with files, fakes and window of
// its own. A test that needs more remembered computers writes them to path() before it calls
// openDialog, which builds the store and window on those files.
class TestComputersDialog : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void controlsAreNamed();
    void save_data();
    void save();
    void relayChangedAndTakenAway();
    void forget();

private:
    void openDialog();
    // The list's rows as "name mac address relay".
    QStringList rows() const;
    // Reads the file afresh instead of asking store, so it proves what was written to disk and not
    // just what is held in memory.
    QString storedText(const QString& name) const;
    QString path() const { return dir->filePath(QStringLiteral("computers.conf")); }
    QString ethersPath() const { return dir->filePath(QStringLiteral("ethers")); }

    // The order matters: members are destroyed from the last to the first, so the window goes
    // before the store and fakes it was given as plain pointers, and those go before the folder.
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<FakeNetworkServices> fakes;
    std::unique_ptr<ComputerStore> store;
    std::unique_ptr<MainWindow> form;
    // Both part structures refer to controls inside form. They are filled by openDialog and hold
    // nothing usable before it.
    WindowParts ui;
    ComputersDialogParts dialog;
};

void TestComputersDialog::init() {
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    QFile ethers(ethersPath());
    QVERIFY(ethers.open(QIODevice::WriteOnly));
    // The system's side of the Name list: a computer that the window offers but the dialog must
    // not list. The file is closed before a store reads it, so that the line is on disk.
    ethers.write("00:1a:2b:00:00:99 printer\n");
    ethers.close();
    {
        // The block ends this store before openDialog builds another on the same file. Its ethers
        // path is empty, so only the remembered computers are involved, and nas is given no relay.
        ComputerStore before(path(), QString());
        QVERIFY(before.remember(QStringLiteral("nas"), macOf("00-1A-2B-3C-4D-5E"),
                                QStringLiteral("198.18.0.5")));
    }
    fakes = std::make_unique<FakeNetworkServices>();
}

void TestComputersDialog::cleanup() {
    // The window goes first, as it works with the store and the fakes. The part structures are
    // emptied next, so that no pointer to a destroyed control is carried into the next test.
    form.reset();
    ui = WindowParts();
    dialog = ComputersDialogParts();
    store.reset();
    fakes.reset();
    dir.reset();
}

void TestComputersDialog::openDialog() {
    store = std::make_unique<ComputerStore>(path(), ethersPath());
    form = std::make_unique<MainWindow>(fakes->services(), nullptr, store.get(), &fakes->relay);
    ui = WindowParts(*form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Polls while the event loop runs, because the vendor lists are loaded after the window is
    // shown. Going on earlier would let the tests look at a Name list that is not filled yet.
    QTRY_VERIFY(form->vendorsLoaded());
    QTest::qWait(0); // the list is filled after the vendor list
    QVERIFY(ui.computersAction->isEnabled());
    // Unlike Help, About, this returns with the dialog still open, so the tests can work the
    // dialog and the main window side by side without timers. A failed check in here leaves
    // openDialog only; the calling test goes on.
    ui.computersAction->trigger();
    QVERIFY(form->computersDialog() != nullptr);
    QVERIFY(form->computersDialog()->isVisible());
    dialog = ComputersDialogParts(*form->computersDialog());
}

QStringList TestComputersDialog::rows() const {
    QStringList texts;
    for (int row = 0; row < dialog.computerList->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = dialog.computerList->topLevelItem(row);
        QStringList columns;
        for (int column = 0; column < ComputersDialog::ColumnCount; ++column)
            columns << item->text(column);
        texts << columns.join(' ');
    }
    return texts;
}

// The computer as the file holds it: "mac address relay", empty when none.
QString TestComputersDialog::storedText(const QString& name) const {
    // The ethers path is left empty so that an entry of the system's file cannot pass for a
    // remembered computer.
    const auto computer = ComputerStore(path(), QString()).find(name);
    if (!computer)
        return {};
    return QStringList{macAddressText(computer->mac), computer->lastAddress, computer->relay}.join(
        ' ');
}

void TestComputersDialog::controlsAreNamed() {
    openDialog();
    const QList<QWidget*> controls{dialog.computerList, dialog.nameEdit,     dialog.macEdit,
                                   dialog.addressEdit,  dialog.relayEdit,    dialog.messageLabel,
                                   dialog.saveButton,   dialog.forgetButton, dialog.closeButton};
    for (const QWidget* control : controls)
        QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    QCOMPARE(dialog.saveButton->text(), QStringLiteral("&Save"));
    QCOMPARE(dialog.forgetButton->text(), QStringLiteral("&Forget"));
    QCOMPARE(dialog.closeButton->text(), QStringLiteral("Close"));
    // Each field by the label it is the buddy of, with its access key.
    const QStringList captions{"&Name:", "&MAC:", "&IP Address:", "&Relay:"};
    // In the order of captions: the loop pairs the two lists by index.
    const QList<QLineEdit*> fields{dialog.nameEdit, dialog.macEdit, dialog.addressEdit,
                                   dialog.relayEdit};
    for (qsizetype i = 0; i < captions.size(); ++i) {
        const QLabel* label = nullptr;
        for (const QLabel* candidate : form->computersDialog()->findChildren<QLabel*>())
            if (candidate->text() == captions[i])
                label = candidate;
        QVERIFY2(label != nullptr, qPrintable(captions[i]));
        // The buddy is the field that the label's access key moves to, so a wrong one would send
        // Alt+M, for instance, to another field than MAC.
        QCOMPARE(label->buddy(), fields[i]);
    }
    // /etc/ethers entries are the system's: not listed.
    QCOMPARE(rows(), QStringList{"nas 00-1A-2B-3C-4D-5E 198.18.0.5 "});
    // No row is selected yet, so there is nothing to forget.
    QVERIFY(!dialog.forgetButton->isEnabled());
    QTest::mouseClick(dialog.closeButton, Qt::LeftButton);
    // Closing hides the dialog; the window still hands out the same kind of pointer, which is why
    // it can be asked here.
    QVERIFY(!form->computersDialog()->isVisible());
}

// The command line's checks, and their words in the dialog; a computer
// refused changes nothing.
void TestComputersDialog::save_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("relay");
    QTest::addColumn<QString>("message"); // empty: remembered

    // Shows the tidying as well: the blanks around the name are dropped and the colons become
    // dashes, so save() finds far with 00-1A-2B-3C-4D-5F here just as in the next row.
    QTest::newRow("with a relay") << " far "
                                  << "00:1a:2b:3c:4d:5f"
                                  << "198.18.1.20"
                                  << "admin@office-gw:2222"
                                  << "";
    QTest::newRow("without a relay") << "far"
                                     << "00-1A-2B-3C-4D-5F"
                                     << ""
                                     << ""
                                     << "";
    // ssh would take a destination that starts with a dash as an option, and this option names a
    // command to run, so such text must not be remembered as a relay.
    QTest::newRow("bad relay")
        << "far"
        << "00-1A-2B-3C-4D-5F"
        << ""
        << "-oProxyCommand=x"
        << "'-oProxyCommand=x' is no relay: give an ssh destination, for example user@host or "
           "host:port.";
    QTest::newRow("relay with a blank") << "far"
                                        << "00-1A-2B-3C-4D-5F"
                                        << ""
                                        << "office gw"
                                        << "'office gw' is no relay: give an ssh destination, for "
                                           "example user@host or host:port.";
    // Three of the six bytes. The relay is a good one, so the message can only come from the MAC.
    QTest::newRow("bad MAC") << "far"
                             << "00-1A-2B"
                             << ""
                             << "office-gw"
                             << "Incorrect MAC Address";
    // Three parts where four are needed. Unlike the empty address of other rows, which is allowed,
    // a partly given one is refused.
    QTest::newRow("bad address") << "far"
                                 << "00-1A-2B-3C-4D-5F"
                                 << "198.18.1"
                                 << "office-gw"
                                 << "Incorrect IP Address";
    // Quoted escaped, and as plain text: markup is no markup there.
    QTest::newRow("a zero-width space") << QStringLiteral("<b>far</b>\u200B") << "00-1A-2B-3C-4D-5F"
                                        << ""
                                        << ""
                                        << "'<b>far</b>\\u200B' cannot be remembered: it holds "
                                           "characters that could hide what it says.";
    QTest::newRow("an address for a name")
        << "198.18.0.11"
        << "00-1A-2B-3C-4D-5F"
        << ""
        << ""
        << "'198.18.0.11' reads as an address, not a name: give the computer a name of its own.";
    // Nothing is left of the name once its blanks are dropped, yet the message quotes it as it was
    // typed.
    QTest::newRow("no name") << " "
                             << "00-1A-2B-3C-4D-5F"
                             << ""
                             << ""
                             << "' ' cannot be remembered: a name is 1 to 255 characters, "
                                "without control characters.";
}

void TestComputersDialog::save() {
    QFETCH(QString, name);
    QFETCH(QString, mac);
    QFETCH(QString, ip);
    QFETCH(QString, relay);
    QFETCH(QString, message);
    openDialog();
    // Read after the dialog is open and before Save is pressed, so a difference found later can
    // only come from Save.
    const QByteArray before = [&] {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    dialog.nameEdit->setText(name);
    dialog.macEdit->setText(mac);
    dialog.addressEdit->setText(ip);
    dialog.relayEdit->setText(relay);
    QTest::mouseClick(dialog.saveButton, Qt::LeftButton);
    QCOMPARE(dialog.messageLabel->text(), message);
    QCOMPARE(dialog.messageLabel->textFormat(), Qt::PlainText);
    // A refusal is checked in four places: the store in memory, the bytes of the file, the
    // dialog's list with nas alone, and the window's Name list with nas and the printer from the
    // ethers file.
    if (!message.isEmpty()) {
        QVERIFY(!store->find(QStringLiteral("far")));
        QFile file(path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QCOMPARE(rows().size(), 1);
        QCOMPARE(ui.nameEdit->count(), 2);
        return;
    }
    // With address and relay both empty this is the MAC followed by two blanks, the same text that
    // storedText and rows build from empty parts.
    const QString saved = QStringLiteral("00-1A-2B-3C-4D-5F %1 %2").arg(ip, relay);
    QCOMPARE(storedText(QStringLiteral("far")), saved);
    // The list is sorted by name: far comes before nas, although it was added later.
    QCOMPARE(rows().first(), QStringLiteral("far ") + saved);
    // Selected, and the fields as the list holds it.
    QCOMPARE(dialog.computerList->selectedItems().size(), 1);
    QCOMPARE(dialog.nameEdit->text(), QStringLiteral("far"));
    QCOMPARE(dialog.macEdit->text(), QStringLiteral("00-1A-2B-3C-4D-5F"));
    // The window's Name list follows, marked when woken through a relay.
    QCOMPARE(ui.nameEdit->count(), 3);
    QCOMPARE(ui.nameEdit->itemText(0), QStringLiteral("far"));
    QCOMPARE(ui.nameEdit->itemIcon(0).isNull(), relay.isEmpty());
}

void TestComputersDialog::relayChangedAndTakenAway() {
    {
        // Written before openDialog, so the dialog meets far as a computer remembered earlier, not
        // as one it has just saved.
        ComputerStore before(path(), QString());
        QVERIFY(before.remember(QStringLiteral("far"), macOf("00-1A-2B-3C-4D-5F"),
                                QStringLiteral("198.18.1.20"), QStringLiteral("office-gw")));
    }
    openDialog();
    // The brackets around the list are needed: the macro would otherwise split its arguments at
    // the commas between the braces.
    QCOMPARE(rows(), (QStringList{"far 00-1A-2B-3C-4D-5F 198.18.1.20 office-gw",
                                  "nas 00-1A-2B-3C-4D-5E 198.18.0.5 "}));
    // Making a row current both fills the four fields and enables Forget, which the checks below
    // rely on.
    dialog.computerList->setCurrentItem(dialog.computerList->topLevelItem(0));
    QCOMPARE(dialog.nameEdit->text(), QStringLiteral("far"));
    QCOMPARE(dialog.macEdit->text(), QStringLiteral("00-1A-2B-3C-4D-5F"));
    QCOMPARE(dialog.addressEdit->text(), QStringLiteral("198.18.1.20"));
    QCOMPARE(dialog.relayEdit->text(), QStringLiteral("office-gw"));
    QVERIFY(dialog.forgetButton->isEnabled());

    dialog.relayEdit->setText(QStringLiteral("root@gw2:2222"));
    QTest::mouseClick(dialog.saveButton, Qt::LeftButton);
    QCOMPARE(storedText(QStringLiteral("far")),
             QStringLiteral("00-1A-2B-3C-4D-5F 198.18.1.20 root@gw2:2222"));
    QCOMPARE(ui.nameEdit->itemData(0, Qt::ToolTipRole).toString(),
             QStringLiteral("Woken through root@gw2:2222"));

    // A bad relay changes nothing; an empty address keeps the one remembered.
    dialog.relayEdit->setText(QStringLiteral("gw;reboot"));
    QTest::mouseClick(dialog.saveButton, Qt::LeftButton);
    QVERIFY(dialog.messageLabel->text().startsWith(QStringLiteral("'gw;reboot' is no relay")));
    // The cursor is put in the field that was refused, ready for correction.
    QCOMPARE(form->computersDialog()->focusWidget(), dialog.relayEdit);
    QCOMPARE(storedText(QStringLiteral("far")),
             QStringLiteral("00-1A-2B-3C-4D-5F 198.18.1.20 root@gw2:2222"));

    dialog.relayEdit->clear();
    dialog.addressEdit->clear();
    QTest::mouseClick(dialog.saveButton, Qt::LeftButton);
    QCOMPARE(dialog.messageLabel->text(), QString());
    QCOMPARE(storedText(QStringLiteral("far")), QStringLiteral("00-1A-2B-3C-4D-5F 198.18.1.20 "));
    QCOMPARE(dialog.addressEdit->text(), QStringLiteral("198.18.1.20"));
    QVERIFY(ui.nameEdit->itemIcon(0).isNull());

    // The window now wakes it from here.
    ui.nameEdit->setText(QStringLiteral("far"));
    ui.wakeUpAction->trigger();
    // With the relay gone, the fake relay is not started and exactly one packet leaves through the
    // fake UDP service.
    QVERIFY(fakes->relay.started.isEmpty());
    QCOMPARE(fakes->udp.sent.size(), 1);
}

void TestComputersDialog::forget() {
    openDialog();
    // The name makes the window fill in the MAC, and only a MAC that came this way can show below
    // that forgetting also clears it.
    ui.nameEdit->setText(QStringLiteral("nas"));
    QCOMPARE(ui.macEdit->text(), QStringLiteral("00-1A-2B-3C-4D-5E"));
    dialog.computerList->setCurrentItem(dialog.computerList->topLevelItem(0));
    QTest::mouseClick(dialog.forgetButton, Qt::LeftButton);
    QVERIFY(rows().isEmpty());
    QVERIFY(!dialog.forgetButton->isEnabled());
    // Looked up in the file, so the computer is gone for the next start too and not just from the
    // lists on screen.
    QVERIFY(!ComputerStore(path(), QString()).find(QStringLiteral("nas")));
    // The window follows: its list, its Forget and the MAC the name filled.
    QCOMPARE(ui.nameEdit->count(), 1); // /etc/ethers only
    QVERIFY(!ui.forgetAction->isEnabled());
    QCOMPARE(ui.macEdit->text(), QString());
    // The fields keep what they held: Save brings it back.
    QCOMPARE(dialog.nameEdit->text(), QStringLiteral("nas"));
    QTest::mouseClick(dialog.saveButton, Qt::LeftButton);
    QCOMPARE(storedText(QStringLiteral("nas")), QStringLiteral("00-1A-2B-3C-4D-5E 198.18.0.5 "));
    // Forget comes back in the window without the test touching the window's own fields, so saving
    // in the dialog has to refresh the window as forgetting did.
    QVERIFY(ui.forgetAction->isEnabled());
}

QTEST_MAIN(TestComputersDialog)
#include "tst_ComputersDialog.moc"
