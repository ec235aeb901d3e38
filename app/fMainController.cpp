// The action controller: one action at a time, one end for every action.
#include "app/MainWindow.h"

#include "platform/Definitions.h"
#include "platform/TWSocket.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>

// Set by the command handlers before the target is resolved, read by WuActionRun() to choose the
// step, and put back to waNone by WuEnumEnd().
TWuAction CurrentAction = waNone;
// Both the message to show and the outcome of a step: WuActionRun() compares it with "OK" to see
// whether the ARP step succeeded.
QString StatusText;
QString TargetName;
TIPAddr TargetIP = 0;
std::uint16_t NBTTransactionID = 0;
bool ApplicationTerminated = false;

QString TrimBlanks(const QString& text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    // Everything up to code 32 is cut, tabs and line breaks included. A text of blanks alone ends
    // with first equal to last and gives an empty string.
    while (first < last && text[first].unicode() <= 32)
        ++first;
    while (last > first && text[last - 1].unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

void MainWindow::FormCreate() {
    WuLoadSettings();
    PostLoadOUI();
    WuShowStatus(QString());
    WuTestActions();
}

void MainWindow::FormDestroy() {
    KillTimer(1);
    WuClearOUI();
    WuSaveSettings();
}

void MainWindow::WuShowStatus(const QString& text) {
    // An empty text means "show what StatusText already holds"; WuEnumEnd() uses this to show an
    // action's result.
    if (!text.isEmpty())
        StatusText = text;
    stbStatusPanel->setText(StatusText);
    // A long message may not fit the bar; its hint shows it whole.
    stbStatusPanel->setToolTip(StatusText);
}

void MainWindow::WuTestActions() {
    // The enabled state of actWuWakeUp doubles as the idle flag, so it must be set before this
    // method is called.
    actWuGetMAC->setEnabled(actWuWakeUp->isEnabled() &&
                            (actWuUseARP->isChecked() || actWuUseNBTStat->isChecked()));
    actWuPing->setEnabled(actWuWakeUp->isEnabled());
    actWuUseARP->setEnabled(ARPAvailable());
    txtWuRemoteMAC->setReadOnly(!actWuWakeUp->isEnabled() && CurrentAction == waGetMAC);
}

void MainWindow::WuActionRun() {
    switch (CurrentAction) {
    case waGetMAC: {
        StatusText.clear();
        // WuEnumEnd() raises the serial, so a changed value means this action has ended.
        // CurrentAction could not tell that, since another Get MAC may have begun meanwhile.
        const unsigned serial = FActionSerial;
        if (actWuUseARP->isChecked())
            WuGetMACbyARP();
        // Stopped or closed during the ARP step's event-loop passes: nothing follows.
        if (serial != FActionSerial || ApplicationTerminated)
            break;
        // With ARP unchecked, StatusText is still empty from the clear above, so the NetBIOS query
        // runs if it is checked.
        if (StatusText != QLatin1String("OK") && actWuUseNBTStat->isChecked())
            WuSendNBTStat();
        else
            WuEnumEnd();
        break;
    }
    case waPing:
        WuSendPing();
        break;
    default:
        break;
    }
}

void MainWindow::WuEnumEnd() {
    ++FActionSerial;
    CurrentAction = waNone;
    // A timer left running would end the next action with "Time Out".
    KillTimer(1);
    socWuUDP->CancelDnsLookup();
    socWuUDP->Close();
    // Must come before WuTestActions(), which derives the other commands from it.
    actWuWakeUp->setEnabled(true);
    actWuStop->setEnabled(false);
    WuShowStatus(QString());
    WuTestActions();
}

void MainWindow::WuTimer(int timerId) {
    if (timerId != 1)
        return;
    StatusText = QStringLiteral("Time Out");
    WuEnumEnd();
}

void MainWindow::actWuStopExecute() {
    StatusText = QStringLiteral("Action Canceled");
    WuEnumEnd();
}

void MainWindow::actWuGetMACExecute() {
    // Set first, because WuResolveIP() runs the action within the same call when the name is
    // already an address.
    CurrentAction = waGetMAC;
    txtWuRemoteIP->clear();
    txtWuRemoteMAC->clear();
    txtWuOrganization->clear();
    txtWuOrgAddress->clear();
    WuResolveIP();
}

void MainWindow::actWuPingExecute() {
    CurrentAction = waPing;
    txtWuRemoteIP->clear();
    WuResolveIP();
}
