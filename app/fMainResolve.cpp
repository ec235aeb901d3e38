// Target resolution: the remote name to an IPv4 address.
#include "app/MainWindow.h"

#include "core/Exception.h"
#include "platform/TWSocket.h"

#include <QAction>
#include <QLineEdit>

void MainWindow::WuResolveIP() {
    // The trimmed text is written back, so the field, TargetName and the address parser all work
    // on the same string.
    txtWuRemoteName->setText(TrimBlanks(txtWuRemoteName->text()));
    if (txtWuRemoteName->text().isEmpty()) {
        // An empty field stands for this computer. A failure here is not
        // caught: it reaches the application's error report.
        txtWuRemoteName->setText(QString::fromStdString(TWSocket::LocalHostName()));
    }
    if (txtWuRemoteName->text().isEmpty()) {
        WuShowStatus(QStringLiteral("Remote Name not Specified"));
        txtWuRemoteName->setFocus();
        return;
    }
    TargetName = txtWuRemoteName->text();
    try {
        // The commands switch to busy before anything runs, because WuActionRun() may finish the
        // action within this call. Switched later, they would undo what WuEnumEnd() had just
        // restored.
        actWuStop->setEnabled(true);
        actWuWakeUp->setEnabled(false);
        WuTestActions();
        TargetIP = TextToIPW(txtWuRemoteName->text());
        // 0 means the text did not give an address, so it is looked up as a host name.
        if (TargetIP != 0) {
            txtWuRemoteIP->setText(QString::fromStdString(IPToText(TargetIP)));
            WuActionRun();
        } else {
            WuShowStatus(QStringLiteral("Resolving..."));
            // The bar keeps showing "Resolving..."; "Error" is only the result in reserve.
            StatusText = QStringLiteral("Error");
            // The action goes on in socWuUDPDnsLookupDone(), which stores the address and calls
            // WuActionRun() as the branch above does.
            socWuUDP->DnsLookup(TargetName.toStdString());
        }
    } catch (const Exception& error) {
        StatusText = error.Message();
        WuEnumEnd();
    }
}

void MainWindow::socWuUDPDnsLookupDone(std::uint16_t error) {
    try {
        if (error != 0) {
            StatusText = QStringLiteral("DNS Lookup Failed");
            // Without this call the commands would stay in their busy state, since no step follows
            // a failed lookup.
            WuEnumEnd();
            return;
        }
        txtWuRemoteIP->setText(QString::fromStdString(socWuUDP->DnsResult()));
        TargetIP = TextToIP(socWuUDP->DnsResult());
        WuActionRun();
    } catch (const Exception& failure) {
        StatusText = failure.Message();
        WuEnumEnd();
    }
}
