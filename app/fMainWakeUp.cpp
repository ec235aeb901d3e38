// Wake Up: one Wake-on-LAN datagram to UDP port 9.
#include "app/MainWindow.h"

#include "app/ActionEnd.h"
#include "core/Exception.h"
#include "core/WakeUpDatagram.h"
#include "platform/TWSocket.h"

#include <QAction>
#include <QLineEdit>

void MainWindow::actWuWakeUpExecute() {
    // Both fields are checked before any state changes, so each early return leaves the commands
    // enabled and needs no clean-up.
    const QString macText = TrimBlanks(txtWuRemoteMAC->text());
    txtWuRemoteMAC->setText(macText);
    if (macText.isEmpty()) {
        WuShowStatus(QStringLiteral("MAC Address not Specified"));
        txtWuRemoteMAC->setFocus();
        return;
    }
    const std::string narrowMAC = macText.toStdString();
    TMACAddress mac{};
    std::size_t cursor = 0;
    if (!ParseMAC(narrowMAC, cursor, mac)) {
        WuShowStatus(QStringLiteral("Incorrect MAC Address"));
        txtWuRemoteMAC->setFocus();
        return;
    }
    const QString ipText = TrimBlanks(txtWuRemoteIP->text());
    txtWuRemoteIP->setText(ipText);
    // An empty address is accepted here and means a broadcast below.
    if (!ipText.isEmpty() && !IsIPText(ipText.toStdString())) {
        WuShowStatus(QStringLiteral("Incorrect IP Address"));
        txtWuRemoteIP->setFocus();
        return;
    }

    // Marks the window as busy for WuTestActions(), which reads this flag.
    actWuWakeUp->setEnabled(false);
    CurrentAction = waWakeUp;
    // Created only after the checks and before the try block, so its destructor runs when
    // StatusText already holds the result, whether sending worked or failed.
    const TActionEnd end(*this);

    const auto datagram = WakeUpDatagram(mac);
    try {
        socWuUDP->SetProto("udp");
        // The limited broadcast address reaches the local network without the target's IP address
        // being known.
        socWuUDP->SetAddr(ipText.isEmpty() ? "255.255.255.255" : ipText.toStdString());
        socWuUDP->SetPort("9");
        socWuUDP->SetLocalAddr("0.0.0.0");
        socWuUDP->SetLocalPort("0");
        socWuUDP->Connect();
        socWuUDP->Send(datagram.data(), datagram.size());
        socWuUDP->Close();
        // Says only that the datagram was sent; no reply is awaited, so it does not show that the
        // computer woke up.
        StatusText = QStringLiteral("OK");
    } catch (const Exception& error) {
        StatusText = error.Message();
    }
}
