// The main window and its action engine, driven by its actions and keys.
// Nothing here sends anything: the window is given fake services, which
// record what they are asked and never answer unless told to.
#include "FakeServices.h"
#include "WindowParts.h"
#include "app/MainWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>

// Drives a real main window through its actions, check boxes, keys and mouse, and reads the
// results back from the widgets, the controller and the fakes. Qt Test runs init() and cleanup()
// around every data row, so fakes, window and widget pointers are built afresh and no row sees
// what another left. The functions ending in _data fill the table that the function of the same
// name fetches by column name. An action that needs an answer stays busy until it is stopped or
// its wait runs out, which lets the tests look at the window in mid-action.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void controlsCarryTheirCaptionsAndHints_data();
    void controlsCarryTheirCaptionsAndHints();
    void tabOrderFollowsTheDesign();
    void windowCanOnlyBeWidened();
    void getMACNeedsAnOption();
    void optionCheckBoxFollowsItsAction();
    void wakeUpRefusesBadInput_data();
    void wakeUpRefusesBadInput();
    void enterRunsWakeUpOnlyWhileEnabled();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void escRunsStopOnlyWhileEnabled();
    void hintNeverCoversTheStatus_data();
    void hintNeverCoversTheStatus();
    void nodeStatusWaitEndsWithTimeOutUnlessStopped();
    void stopTwiceEqualsOnce();
    void macFieldReadOnlyOnlyDuringGetMAC();

private:
    // The text the user sees on the status bar. The controller keeps its own status text, and
    // wakeUpRefusesBadInput() checks that the two agree.
    QString status() const { return ui.statusLabel->text(); }
    // Owned here through a plain pointer. It has to outlive the window, which is built on its
    // services.
    FakeNetworkServices* fakes = nullptr;
    MainWindow* form = nullptr;
    // Pointers into the current window, valid only between init() and cleanup().
    WindowParts ui;
};

// The order matters: the fakes supply the services the window is constructed with, and the widgets
// can be looked up only once the window exists. Waiting for exposure matters to the tests that
// depend on focus, visibility or mouse events.
void TestMainWindow::init() {
    fakes = new FakeNetworkServices;
    form = new MainWindow(fakes->services());
    ui = WindowParts(*form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
}

// The window goes first, while the services it was given still exist. Resetting ui drops the
// pointers to widgets that have just been deleted with the window.
void TestMainWindow::cleanup() {
    delete form;
    form = nullptr;
    ui = WindowParts();
    delete fakes;
}

// The captions include the ampersand that marks the access key, because text() returns it too.
// Edit boxes have an empty caption here, which the test never compares, as they are not buttons.
void TestMainWindow::controlsCarryTheirCaptionsAndHints_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::newRow("wake up") << "wakeUpButton"
                             << "Wake Up"
                             << "Wake Up Remote Computer";
    QTest::newRow("get mac") << "getMacButton"
                             << "&Get MAC"
                             << "Get MAC Address of Remote Computer";
    QTest::newRow("ping") << "pingButton"
                          << "&Ping"
                          << "Ping Remote Computer";
    QTest::newRow("stop") << "stopButton"
                          << "Stop"
                          << "Stops Current Action";
    QTest::newRow("use arp") << "useArpCheck"
                             << "Use &ARP"
                             << "Use Address Resolution Protocol (ARP) to get MAC Address";
    QTest::newRow("use nbtstat") << "useNetBiosCheck"
                                 << "Use N&BTStat"
                                 << "Use NetBIOS Status Query to get MAC Address";
    QTest::newRow("name") << "nameEdit"
                          << ""
                          << "Remote Computer Name or IP Address";
    QTest::newRow("ip") << "addressEdit"
                        << ""
                        << "Remote Computer IP Address";
    QTest::newRow("mac") << "macEdit"
                         << ""
                         << "Remote Computer Network Adapter MAC Address";
    QTest::newRow("org") << "vendorEdit"
                         << ""
                         << "Organization Owning Remote Computer Network Adapter MAC Address";
    QTest::newRow("org address") << "vendorAddressEdit"
                                 << ""
                                 << "Organization Address";
}

void TestMainWindow::controlsCarryTheirCaptionsAndHints() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    auto* widget = form->findChild<QWidget*>(name);
    QVERIFY2(widget != nullptr, qPrintable(name));
    QCOMPARE(widget->toolTip(), hint);
    // Check boxes and push buttons both derive from QAbstractButton, so one cast covers them and
    // leaves the edit boxes out.
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        QCOMPARE(button->text(), caption);
}

void TestMainWindow::tabOrderFollowsTheDesign() {
    const QList<QWidget*> expected = {ui.nameEdit,     ui.addressEdit,       ui.macEdit,
                                      ui.vendorEdit,   ui.vendorAddressEdit, ui.wakeUpButton,
                                      ui.getMacButton, ui.pingButton,        ui.stopButton,
                                      ui.useArpCheck,  ui.useNetBiosCheck};
    // Stop is disabled while idle and so is skipped; enable everything to walk the chain.
    ui.stopAction->setEnabled(true);
    // Makes sure that the Use ARP check box, which follows its action, can take the focus as well.
    ui.useArpAction->setEnabled(true);
    form->activateWindow();
    ui.nameEdit->setFocus();
    for (qsizetype i = 1; i < expected.size(); ++i) {
        // The key goes to whichever widget has the focus now, so the walk follows the window's
        // real chain. The first wrong step fails with the widget it reached.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), expected[i]);
    }
    // The labels' access keys lead to their edit boxes.
    const auto labels = form->findChildren<QLabel*>();
    int buddies = 0;
    // A label with a buddy counts as 1 and one without as 0, so labels that name no edit box do
    // not disturb the sum.
    for (QLabel* label : labels)
        buddies += label->buddy() != nullptr;
    QCOMPARE(buddies, 5);
}

void TestMainWindow::windowCanOnlyBeWidened() {
    QVERIFY(form->minimumWidth() >= 367);
    // Equal minimum and maximum heights fix the height, which leaves the width as the only size
    // the user can change.
    QCOMPARE(form->minimumHeight(), form->maximumHeight());
    QVERIFY(form->minimumHeight() >= 270);
    QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
    // Every caption fits its control.
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
        // Only buttons on show are measured; a hidden one may never have been laid out.
        if (!button->isVisible())
            continue;
        QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->objectName()));
    }
}

void TestMainWindow::getMACNeedsAnOption() {
    QVERIFY(ui.getMacAction->isEnabled());
    ui.useArpAction->setChecked(false);
    // setChecked() emits toggled() but not triggered(), so the update is asked for explicitly. The
    // trigger() calls below must bring Get MAC to the right state without such help.
    form->updateActions();
    QVERIFY(ui.getMacAction->isEnabled());
    // Triggering a checkable action flips it. NetBIOS starts checked, so this clears the last
    // option: Get MAC is disabled, while Wake Up and Ping, which need neither option, stay
    // enabled.
    ui.useNetBiosAction->trigger();
    QVERIFY(!ui.useArpAction->isChecked());
    QVERIFY(!ui.getMacAction->isEnabled());
    QVERIFY(ui.wakeUpAction->isEnabled());
    QVERIFY(ui.pingAction->isEnabled());
    // NetBIOS comes back with ARP still off, so one option of the two is enough.
    ui.useNetBiosAction->trigger();
    QVERIFY(ui.getMacAction->isEnabled());
}

void TestMainWindow::optionCheckBoxFollowsItsAction() {
    // First the check box changes the action, then below the action changes the check box, both
    // its mark and its enabled state.
    QTest::mouseClick(ui.useNetBiosCheck, Qt::LeftButton);
    QVERIFY(!ui.useNetBiosAction->isChecked());
    QVERIFY(!ui.useNetBiosCheck->isChecked());
    ui.useNetBiosAction->setChecked(true);
    QVERIFY(ui.useNetBiosCheck->isChecked());
    ui.useNetBiosAction->setEnabled(false);
    QVERIFY(!ui.useNetBiosCheck->isEnabled());
}

// The first three rows fail on the MAC address. The last two have a sound one, so that the check
// gets as far as the IP address. Blanks count as no address at all and get a different message
// from a malformed one.
void TestMainWindow::wakeUpRefusesBadInput_data() {
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("focus");
    QTest::newRow("blanks only") << " \t "
                                 << ""
                                 << "MAC Address not Specified"
                                 << "macEdit";
    QTest::newRow("five octets") << "00-1A-2B-3C-4D"
                                 << ""
                                 << "Incorrect MAC Address"
                                 << "macEdit";
    QTest::newRow("no separators") << "001A2B3C4D5E"
                                   << ""
                                   << "Incorrect MAC Address"
                                   << "macEdit";
    QTest::newRow("zero address") << "00-1A-2B-3C-4D-5E"
                                  << "0.0.0.0"
                                  << "Incorrect IP Address"
                                  << "addressEdit";
    QTest::newRow("not an address") << "00-1A-2B-3C-4D-5E"
                                    << "1.2.3"
                                    << "Incorrect IP Address"
                                    << "addressEdit";
}

void TestMainWindow::wakeUpRefusesBadInput() {
    QFETCH(QString, mac);
    QFETCH(QString, ip);
    // This local hides the status() method, hence the this-> in the comparison below.
    QFETCH(QString, status);
    QFETCH(QString, focus);
    ui.macEdit->setText(mac);
    ui.addressEdit->setText(ip);
    form->activateWindow();
    ui.wakeUpAction->trigger();
    QCOMPARE(status, this->status());
    QCOMPARE(form->controller().status(), status);
    // The refusal must put the focus on the field to correct. The null check turns a lost focus
    // into a failed comparison instead of a crash.
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
             focus);
    // Nothing started: the field is trimmed and the commands are idle.
    QCOMPARE(ui.macEdit->text(), mac.trimmed());
    // Idle means Wake Up is enabled and Stop is not; a started action would show the reverse.
    QVERIFY(ui.wakeUpAction->isEnabled());
    QVERIFY(!ui.stopAction->isEnabled());
}

void TestMainWindow::enterRunsWakeUpOnlyWhileEnabled() {
    form->activateWindow();
    ui.nameEdit->setFocus();
    // The MAC box is empty, so the refusal message is the proof that Enter reached Wake Up.
    QTest::keyClick(ui.nameEdit, Qt::Key_Return);
    QCOMPARE(status(), QStringLiteral("MAC Address not Specified"));

    // Clears the earlier message; otherwise a second refusal would look the same as no run at all.
    form->showStatus(QString());
    ui.wakeUpAction->setEnabled(false);
    // The refusal moved the focus to the MAC box, so it is set back to the name box.
    ui.nameEdit->setFocus();
    QTest::keyClick(ui.nameEdit, Qt::Key_Return);
    QCOMPARE(status(), QString());
}

// The command column holds the object name of the one action that must run, or is empty when none
// may. The Stop row has to be busy, because a disabled button cannot take the focus.
void TestMainWindow::enterPressesTheFocusedButton_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("command");
    // Qt has separate codes for the main Return key and the keypad's Enter, and both must behave
    // alike.
    const int enter = Qt::Key_Return;
    const int keypadEnter = Qt::Key_Enter;
    QTest::newRow("name box") << "nameEdit" << enter << false << "wakeUpAction";
    QTest::newRow("MAC box, keypad") << "macEdit" << keypadEnter << false << "wakeUpAction";
    QTest::newRow("read-only IP box") << "addressEdit" << enter << false << "wakeUpAction";
    QTest::newRow("vendor box") << "vendorAddressEdit" << enter << false << "wakeUpAction";
    QTest::newRow("Wake Up") << "wakeUpButton" << enter << false << "wakeUpAction";
    QTest::newRow("Get MAC") << "getMacButton" << enter << false << "getMacAction";
    QTest::newRow("Ping") << "pingButton" << enter << false << "pingAction";
    QTest::newRow("Ping, keypad") << "pingButton" << keypadEnter << false << "pingAction";
    QTest::newRow("Stop during an action") << "stopButton" << enter << true << "stopAction";
    QTest::newRow("Use ARP") << "useArpCheck" << enter << false << "wakeUpAction";
    QTest::newRow("Use NBTStat") << "useNetBiosCheck" << keypadEnter << false << "wakeUpAction";
    QTest::newRow("name box during an action") << "nameEdit" << enter << true << "";
}

// Enter presses the push button that has the focus, and runs the default
// command, Wake Up, from anywhere else.
void TestMainWindow::enterPressesTheFocusedButton() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, busy);
    QFETCH(QString, command);
    // A usable name and MAC address, so that the commands have valid input to work with.
    ui.nameEdit->setText(QStringLiteral("198.18.0.2"));
    ui.macEdit->setText(QStringLiteral("00-1A-2B-3C-4D-5E"));
    // Started before the signals are connected below, so this Ping does not appear among the
    // commands that ran.
    if (busy)
        ui.pingAction->trigger(); // the fake never answers
    QStringList ran;
    // triggered() is not emitted for a disabled action, so the list holds only commands that
    // really ran, in their order.
    for (QAction* each : {ui.wakeUpAction, ui.getMacAction, ui.pingAction, ui.stopAction})
        connect(each, &QAction::triggered, each, [&ran, each] { ran << each->objectName(); });
    auto* widget = form->findChild<QWidget*>(focus);
    QVERIFY(widget != nullptr);
    form->activateWindow();
    widget->setFocus();
    // Setting the focus can fail without notice, for instance on a disabled widget, and the key
    // would then test the wrong case.
    QCOMPARE(QApplication::focusWidget(), widget);
    // Remembered because Enter on a check box must run Wake Up and not flip the option.
    const bool arp = ui.useArpAction->isChecked();
    const bool netBios = ui.useNetBiosAction->isChecked();

    QTest::keyClick(widget, Qt::Key(key),
                    key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    // Comparing the whole list also catches a command that runs twice or a second one that runs
    // beside it.
    QCOMPARE(ran, command.isEmpty() ? QStringList() : QStringList{command});
    QCOMPARE(ui.useArpAction->isChecked(), arp);
    QCOMPARE(ui.useNetBiosAction->isChecked(), netBios);
}

void TestMainWindow::escRunsStopOnlyWhileEnabled() {
    form->activateWindow();
    ui.nameEdit->setFocus();
    const QString idle = status();
    QTest::keyClick(ui.nameEdit, Qt::Key_Escape);
    QCOMPARE(status(), idle);

    ui.nameEdit->setText(QStringLiteral("198.18.0.2"));
    // The fake gives no answer, so the action is still under way when Esc arrives.
    ui.getMacAction->trigger();
    QVERIFY(!ui.wakeUpAction->isEnabled());
    QVERIFY(ui.stopAction->isEnabled());
    QTest::keyClick(ui.nameEdit, Qt::Key_Escape);
    QCOMPARE(status(), QStringLiteral("Action Canceled"));
    QVERIFY(ui.wakeUpAction->isEnabled());
    QVERIFY(!ui.stopAction->isEnabled());
    // Exactly one cancel: Stop reached the service, and the Esc pressed while idle added none.
    QCOMPARE(fakes->neighbours.cancels, 1);
}

void TestMainWindow::hintNeverCoversTheStatus_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("button") << "wakeUpButton";
    QTest::newRow("check box") << "useArpCheck";
}

// A hint shows as a tool-tip; the status bar shows only the status.
void TestMainWindow::hintNeverCoversTheStatus() {
    QFETCH(QString, control);
    auto* widget = form->findChild<QWidget*>(control);
    QVERIFY(widget != nullptr);
    // Three octets are refused, which gives a known status text that a hint could cover.
    ui.macEdit->setText(QStringLiteral("00-1A-2B"));
    form->activateWindow();
    // The pointer rests on the control, then clicks Wake Up and comes back.
    QTest::mouseMove(ui.wakeUpButton);
    QTest::mouseClick(ui.wakeUpButton, Qt::LeftButton);
    QTest::mouseMove(widget);
    QCOMPARE(status(), QStringLiteral("Incorrect MAC Address"));
    QVERIFY(ui.statusLabel->isVisible());
    // A temporary message on a QStatusBar hides its normal widgets, the status label among them.
    // So both are checked: the label is visible and no message is set.
    QCOMPARE(ui.statusBar->currentMessage(), QString());
    // Nor does a hint that reaches the window some other way.
    QStatusTipEvent tip(QStringLiteral("Wake Up Remote Computer"));
    // By default a QMainWindow shows the text of a status tip event in its status bar. The event
    // is sent directly, so its effect is there when the call returns.
    QApplication::sendEvent(widget, &tip);
    QVERIFY(ui.statusLabel->isVisible());
    QCOMPARE(ui.statusBar->currentMessage(), QString());
}

void TestMainWindow::nodeStatusWaitEndsWithTimeOutUnlessStopped() {
    // NetBIOS alone: the query goes out and nothing answers.
    ui.useArpAction->setChecked(false);
    ui.nameEdit->setText(QStringLiteral("198.18.0.99"));
    ui.getMacAction->trigger();
    QCOMPARE(status(), QStringLiteral("Sending NBTStat Query..."));
    // One datagram was handed to the fake, so the wait that follows is for an answer to a query
    // that did go out.
    QCOMPARE(fakes->udp.sent.size(), 1);
    // The extra two seconds allow for a slow machine; the test goes on as soon as the text
    // appears.
    QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Time Out"),
                              ActionController::NodeStatusWaitMs + 2000);
    QVERIFY(ui.wakeUpAction->isEnabled());
    QVERIFY(!ui.stopAction->isEnabled());

    // Stopped, the wait's time never comes.
    ui.getMacAction->trigger();
    ui.stopAction->trigger();
    // Waits longer than the time-out itself, so a timer left running would have replaced the
    // status by now.
    QTest::qWait(ActionController::NodeStatusWaitMs + 500);
    QCOMPARE(status(), QStringLiteral("Action Canceled"));
}

void TestMainWindow::stopTwiceEqualsOnce() {
    ui.nameEdit->setText(QStringLiteral("198.18.0.2"));
    ui.getMacAction->trigger();
    // Gathers the controller's state and the visible state in one list, so that a single
    // comparison covers them all.
    const auto snapshot = [this] {
        return QVariantList{int(form->controller().current()),
                            form->controller().status(),
                            status(),
                            ui.wakeUpAction->isEnabled(),
                            ui.stopAction->isEnabled(),
                            ui.getMacAction->isEnabled(),
                            ui.pingAction->isEnabled(),
                            ui.macEdit->isReadOnly()};
    };
    // Called on the controller and not through the Stop action: that action is disabled after the
    // first stop, so triggering it again would do nothing and prove nothing.
    form->controller().stop();
    const QVariantList once = snapshot();
    // Without these two checks the test would also pass if stop() had no effect. Index 0 is the
    // current action and index 2 the text on the status bar.
    QCOMPARE(once.at(0).toInt(), int(ActionController::Action::None));
    QCOMPARE(once.at(2).toString(), QStringLiteral("Action Canceled"));
    form->controller().stop();
    QCOMPARE(snapshot(), once);
}

void TestMainWindow::macFieldReadOnlyOnlyDuringGetMAC() {
    ui.nameEdit->setText(QStringLiteral("198.18.0.2"));
    for (QAction* command : {ui.getMacAction, ui.pingAction}) {
        command->trigger();
        QVERIFY(form->controller().busy());
        // True in the round for Get MAC and false in the round for Ping.
        QCOMPARE(ui.macEdit->isReadOnly(), command == ui.getMacAction);
        QVERIFY(!ui.getMacAction->isEnabled());
        QVERIFY(!ui.pingAction->isEnabled());
        // Stop ends the action, which unlocks the MAC box and lets the next round start its own
        // command.
        ui.stopAction->trigger();
        QVERIFY(!ui.macEdit->isReadOnly());
    }
    // Wake Up ends before its command returns.
    ui.macEdit->setText(QStringLiteral("00-1A-2B-3C-4D-5E"));
    // No waiting here: the status must read OK as soon as trigger() returns.
    ui.wakeUpAction->trigger();
    QCOMPARE(status(), QStringLiteral("OK"));
    QVERIFY(!ui.macEdit->isReadOnly());
}

// Supplies main(), which creates the application object and runs the private slots. The .moc file
// is included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
