// The main window and its action engine, driven by its actions and keys.
// Nothing here sends anything: the window is given fake services, which
// record what they are asked and never answer unless told to.
#include "FakeServices.h"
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
    QString status() const { return form->stbStatusPanel->text(); }
    FakeNetworkServices* fakes = nullptr;
    MainWindow* form = nullptr;
};

void TestMainWindow::init() {
    fakes = new FakeNetworkServices;
    form = new MainWindow(fakes->services());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
}

void TestMainWindow::cleanup() {
    delete form;
    form = nullptr;
    delete fakes;
}

void TestMainWindow::controlsCarryTheirCaptionsAndHints_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::newRow("wake up") << "btnWuWakeUp"
                             << "Wake Up"
                             << "Wake Up Remote Computer";
    QTest::newRow("get mac") << "btnWuGetMAC"
                             << "&Get MAC"
                             << "Get MAC Address of Remote Computer";
    QTest::newRow("ping") << "btnWuPing"
                          << "&Ping"
                          << "Ping Remote Computer";
    QTest::newRow("stop") << "btnWuStop"
                          << "Stop"
                          << "Stops Current Action";
    QTest::newRow("use arp") << "chkWuUseARP"
                             << "Use &ARP"
                             << "Use Address Resolution Protocol (ARP) to get MAC Address";
    QTest::newRow("use nbtstat") << "chkWuUseNBTStat"
                                 << "Use N&BTStat"
                                 << "Use NetBIOS Status Query to get MAC Address";
    QTest::newRow("name") << "txtWuRemoteName"
                          << ""
                          << "Remote Computer Name or IP Address";
    QTest::newRow("ip") << "txtWuRemoteIP"
                        << ""
                        << "Remote Computer IP Address";
    QTest::newRow("mac") << "txtWuRemoteMAC"
                         << ""
                         << "Remote Computer Network Adapter MAC Address";
    QTest::newRow("org") << "txtWuOrganization"
                         << ""
                         << "Organization Owning Remote Computer Network Adapter MAC Address";
    QTest::newRow("org address") << "txtWuOrgAddress"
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
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        QCOMPARE(button->text(), caption);
}

void TestMainWindow::tabOrderFollowsTheDesign() {
    const QList<QWidget*> expected = {
        form->txtWuRemoteName, form->txtWuRemoteIP, form->txtWuRemoteMAC, form->txtWuOrganization,
        form->txtWuOrgAddress, form->btnWuWakeUp,   form->btnWuGetMAC,    form->btnWuPing,
        form->btnWuStop,       form->chkWuUseARP,   form->chkWuUseNBTStat};
    // Stop is disabled while idle and so is skipped; enable everything to walk the chain.
    form->actWuStop->setEnabled(true);
    form->actWuUseARP->setEnabled(true);
    form->activateWindow();
    form->txtWuRemoteName->setFocus();
    for (qsizetype i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), expected[i]);
    }
    // The labels' access keys lead to their edit boxes.
    const auto labels = form->findChildren<QLabel*>();
    int buddies = 0;
    for (QLabel* label : labels)
        buddies += label->buddy() != nullptr;
    QCOMPARE(buddies, 5);
}

void TestMainWindow::windowCanOnlyBeWidened() {
    QVERIFY(form->minimumWidth() >= 367);
    QCOMPARE(form->minimumHeight(), form->maximumHeight());
    QVERIFY(form->minimumHeight() >= 270);
    QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
    // Every caption fits its control.
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
        if (!button->isVisible())
            continue;
        QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->objectName()));
    }
}

void TestMainWindow::getMACNeedsAnOption() {
    QVERIFY(form->actWuGetMAC->isEnabled());
    form->actWuUseARP->setChecked(false);
    form->updateActions();
    QVERIFY(form->actWuGetMAC->isEnabled());
    form->actWuUseNBTStat->trigger();
    QVERIFY(!form->actWuUseARP->isChecked());
    QVERIFY(!form->actWuGetMAC->isEnabled());
    QVERIFY(form->actWuWakeUp->isEnabled());
    QVERIFY(form->actWuPing->isEnabled());
    form->actWuUseNBTStat->trigger();
    QVERIFY(form->actWuGetMAC->isEnabled());
}

void TestMainWindow::optionCheckBoxFollowsItsAction() {
    QTest::mouseClick(form->chkWuUseNBTStat, Qt::LeftButton);
    QVERIFY(!form->actWuUseNBTStat->isChecked());
    QVERIFY(!form->chkWuUseNBTStat->isChecked());
    form->actWuUseNBTStat->setChecked(true);
    QVERIFY(form->chkWuUseNBTStat->isChecked());
    form->actWuUseNBTStat->setEnabled(false);
    QVERIFY(!form->chkWuUseNBTStat->isEnabled());
}

void TestMainWindow::wakeUpRefusesBadInput_data() {
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("focus");
    QTest::newRow("blanks only") << " \t "
                                 << ""
                                 << "MAC Address not Specified"
                                 << "txtWuRemoteMAC";
    QTest::newRow("five octets") << "00-1A-2B-3C-4D"
                                 << ""
                                 << "Incorrect MAC Address"
                                 << "txtWuRemoteMAC";
    QTest::newRow("no separators") << "001A2B3C4D5E"
                                   << ""
                                   << "Incorrect MAC Address"
                                   << "txtWuRemoteMAC";
    QTest::newRow("zero address") << "00-1A-2B-3C-4D-5E"
                                  << "0.0.0.0"
                                  << "Incorrect IP Address"
                                  << "txtWuRemoteIP";
    QTest::newRow("not an address") << "00-1A-2B-3C-4D-5E"
                                    << "1.2.3"
                                    << "Incorrect IP Address"
                                    << "txtWuRemoteIP";
}

void TestMainWindow::wakeUpRefusesBadInput() {
    QFETCH(QString, mac);
    QFETCH(QString, ip);
    QFETCH(QString, status);
    QFETCH(QString, focus);
    form->txtWuRemoteMAC->setText(mac);
    form->txtWuRemoteIP->setText(ip);
    form->activateWindow();
    form->actWuWakeUp->trigger();
    QCOMPARE(status, this->status());
    QCOMPARE(form->controller().status(), status);
    QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
             focus);
    // Nothing started: the field is trimmed and the commands are idle.
    QCOMPARE(form->txtWuRemoteMAC->text(), mac.trimmed());
    QVERIFY(form->actWuWakeUp->isEnabled());
    QVERIFY(!form->actWuStop->isEnabled());
}

void TestMainWindow::enterRunsWakeUpOnlyWhileEnabled() {
    form->activateWindow();
    form->txtWuRemoteName->setFocus();
    QTest::keyClick(form->txtWuRemoteName, Qt::Key_Return);
    QCOMPARE(status(), QStringLiteral("MAC Address not Specified"));

    form->showStatus(QString());
    form->actWuWakeUp->setEnabled(false);
    form->txtWuRemoteName->setFocus();
    QTest::keyClick(form->txtWuRemoteName, Qt::Key_Return);
    QCOMPARE(status(), QString());
}

void TestMainWindow::enterPressesTheFocusedButton_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("command");
    const int enter = Qt::Key_Return;
    const int keypadEnter = Qt::Key_Enter;
    QTest::newRow("name box") << "txtWuRemoteName" << enter << false << "actWuWakeUp";
    QTest::newRow("MAC box, keypad") << "txtWuRemoteMAC" << keypadEnter << false << "actWuWakeUp";
    QTest::newRow("read-only IP box") << "txtWuRemoteIP" << enter << false << "actWuWakeUp";
    QTest::newRow("vendor box") << "txtWuOrgAddress" << enter << false << "actWuWakeUp";
    QTest::newRow("Wake Up") << "btnWuWakeUp" << enter << false << "actWuWakeUp";
    QTest::newRow("Get MAC") << "btnWuGetMAC" << enter << false << "actWuGetMAC";
    QTest::newRow("Ping") << "btnWuPing" << enter << false << "actWuPing";
    QTest::newRow("Ping, keypad") << "btnWuPing" << keypadEnter << false << "actWuPing";
    QTest::newRow("Stop during an action") << "btnWuStop" << enter << true << "actWuStop";
    QTest::newRow("Use ARP") << "chkWuUseARP" << enter << false << "actWuWakeUp";
    QTest::newRow("Use NBTStat") << "chkWuUseNBTStat" << keypadEnter << false << "actWuWakeUp";
    QTest::newRow("name box during an action") << "txtWuRemoteName" << enter << true << "";
}

// Enter presses the push button that has the focus, and runs the default
// command, Wake Up, from anywhere else.
void TestMainWindow::enterPressesTheFocusedButton() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, busy);
    QFETCH(QString, command);
    form->txtWuRemoteName->setText(QStringLiteral("198.18.0.2"));
    form->txtWuRemoteMAC->setText(QStringLiteral("00-1A-2B-3C-4D-5E"));
    if (busy)
        form->actWuPing->trigger(); // the fake never answers
    QStringList ran;
    for (QAction* each : {form->actWuWakeUp, form->actWuGetMAC, form->actWuPing, form->actWuStop})
        connect(each, &QAction::triggered, each, [&ran, each] { ran << each->objectName(); });
    auto* widget = form->findChild<QWidget*>(focus);
    QVERIFY(widget != nullptr);
    form->activateWindow();
    widget->setFocus();
    QCOMPARE(QApplication::focusWidget(), widget);
    const bool arp = form->actWuUseARP->isChecked();
    const bool nbtStat = form->actWuUseNBTStat->isChecked();

    QTest::keyClick(widget, Qt::Key(key),
                    key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(ran, command.isEmpty() ? QStringList() : QStringList{command});
    QCOMPARE(form->actWuUseARP->isChecked(), arp);
    QCOMPARE(form->actWuUseNBTStat->isChecked(), nbtStat);
}

void TestMainWindow::escRunsStopOnlyWhileEnabled() {
    form->activateWindow();
    form->txtWuRemoteName->setFocus();
    const QString idle = status();
    QTest::keyClick(form->txtWuRemoteName, Qt::Key_Escape);
    QCOMPARE(status(), idle);

    form->txtWuRemoteName->setText(QStringLiteral("198.18.0.2"));
    form->actWuGetMAC->trigger();
    QVERIFY(!form->actWuWakeUp->isEnabled());
    QVERIFY(form->actWuStop->isEnabled());
    QTest::keyClick(form->txtWuRemoteName, Qt::Key_Escape);
    QCOMPARE(status(), QStringLiteral("Action Canceled"));
    QVERIFY(form->actWuWakeUp->isEnabled());
    QVERIFY(!form->actWuStop->isEnabled());
    QCOMPARE(fakes->neighbours.cancels, 1);
}

void TestMainWindow::hintNeverCoversTheStatus_data() {
    QTest::addColumn<QString>("control");
    QTest::newRow("button") << "btnWuWakeUp";
    QTest::newRow("check box") << "chkWuUseARP";
}

// A hint shows as a tool-tip; the status bar shows only the status.
void TestMainWindow::hintNeverCoversTheStatus() {
    QFETCH(QString, control);
    auto* widget = form->findChild<QWidget*>(control);
    QVERIFY(widget != nullptr);
    form->txtWuRemoteMAC->setText(QStringLiteral("00-1A-2B"));
    form->activateWindow();
    // The pointer rests on the control, then clicks Wake Up and comes back.
    QTest::mouseMove(form->btnWuWakeUp);
    QTest::mouseClick(form->btnWuWakeUp, Qt::LeftButton);
    QTest::mouseMove(widget);
    QCOMPARE(status(), QStringLiteral("Incorrect MAC Address"));
    QVERIFY(form->stbStatusPanel->isVisible());
    QCOMPARE(form->stbStatus->currentMessage(), QString());
    // Nor does a hint that reaches the window some other way.
    QStatusTipEvent tip(QStringLiteral("Wake Up Remote Computer"));
    QApplication::sendEvent(widget, &tip);
    QVERIFY(form->stbStatusPanel->isVisible());
    QCOMPARE(form->stbStatus->currentMessage(), QString());
}

void TestMainWindow::nodeStatusWaitEndsWithTimeOutUnlessStopped() {
    // NetBIOS alone: the query goes out and nothing answers.
    form->actWuUseARP->setChecked(false);
    form->txtWuRemoteName->setText(QStringLiteral("198.18.0.99"));
    form->actWuGetMAC->trigger();
    QCOMPARE(status(), QStringLiteral("Sending NBTStat Query..."));
    QCOMPARE(fakes->udp.sent.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(status(), QStringLiteral("Time Out"),
                              ActionController::NodeStatusWaitMs + 2000);
    QVERIFY(form->actWuWakeUp->isEnabled());
    QVERIFY(!form->actWuStop->isEnabled());

    // Stopped, the wait's time never comes.
    form->actWuGetMAC->trigger();
    form->actWuStop->trigger();
    QTest::qWait(ActionController::NodeStatusWaitMs + 500);
    QCOMPARE(status(), QStringLiteral("Action Canceled"));
}

void TestMainWindow::stopTwiceEqualsOnce() {
    form->txtWuRemoteName->setText(QStringLiteral("198.18.0.2"));
    form->actWuGetMAC->trigger();
    const auto snapshot = [this] {
        return QVariantList{int(form->controller().current()),
                            form->controller().status(),
                            status(),
                            form->actWuWakeUp->isEnabled(),
                            form->actWuStop->isEnabled(),
                            form->actWuGetMAC->isEnabled(),
                            form->actWuPing->isEnabled(),
                            form->txtWuRemoteMAC->isReadOnly()};
    };
    form->controller().stop();
    const QVariantList once = snapshot();
    QCOMPARE(once.at(0).toInt(), int(ActionController::Action::None));
    QCOMPARE(once.at(2).toString(), QStringLiteral("Action Canceled"));
    form->controller().stop();
    QCOMPARE(snapshot(), once);
}

void TestMainWindow::macFieldReadOnlyOnlyDuringGetMAC() {
    form->txtWuRemoteName->setText(QStringLiteral("198.18.0.2"));
    for (QAction* command : {form->actWuGetMAC, form->actWuPing}) {
        command->trigger();
        QVERIFY(form->controller().busy());
        QCOMPARE(form->txtWuRemoteMAC->isReadOnly(), command == form->actWuGetMAC);
        QVERIFY(!form->actWuGetMAC->isEnabled());
        QVERIFY(!form->actWuPing->isEnabled());
        form->actWuStop->trigger();
        QVERIFY(!form->txtWuRemoteMAC->isReadOnly());
    }
    // Wake Up ends before its command returns.
    form->txtWuRemoteMAC->setText(QStringLiteral("00-1A-2B-3C-4D-5E"));
    form->actWuWakeUp->trigger();
    QCOMPARE(status(), QStringLiteral("OK"));
    QVERIFY(!form->txtWuRemoteMAC->isReadOnly());
}

QTEST_MAIN(TestMainWindow)
#include "tst_MainWindow.moc"
