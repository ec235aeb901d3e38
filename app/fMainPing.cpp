// Ping: one ICMP echo request to the target and its one-line report.
#include "app/MainWindow.h"

#include "app/ActionEnd.h"
#include "core/Exception.h"
#include "platform/TPing.h"

void MainWindow::createPing() {
    socWuPing = new TPing(this);
    socWuPing->setObjectName(QStringLiteral("socWuPing"));
    socWuPing->SetSize(32);
    socWuPing->SetTimeout(4000);
    socWuPing->SetTTL(64);
    socWuPing->SetFlags(0);
    connect(socWuPing, &TPing::OnEchoReply, this, &MainWindow::socWuPingEchoReply);
    try {
        socWuPing->Open();
    } catch (const Exception&) {
        // Without permission to ping the other commands still work. Ping
        // tries to open again and shows why it cannot run.
    }
}

void MainWindow::WuSendPing() {
    try {
        WuShowStatus(QStringLiteral("Pinging..."));
        // Let the status line show before the wait blocks. A Stop or Exit
        // handled now ends the step before anything is sent.
        if (!WuPumpMessages())
            return;
        socWuPing->SetAddress(IPToText(TargetIP));
        socWuPing->SetSize(64);
        socWuPing->SetTimeout(4000);
        socWuPing->SetTTL(64);
        if (!socWuPing->Ping()) {
            // A destination no request can go to: no reply event comes.
            StatusText = QString::fromStdString(socWuPing->ErrorString());
            WuEnumEnd();
        }
    } catch (const Exception& error) {
        StatusText = error.Message();
        WuEnumEnd();
    }
}

void MainWindow::socWuPingEchoReply(TPing* sender, int status) {
    const TActionEnd end(*this);
    try {
        if (status != 0) {
            const TPingReply& reply = sender->Reply();
            StatusText = QString::asprintf(
                "Reply from %s: bytes=%u time=%ums TTL=%u", IPToText(SwapIP(reply.Address)).c_str(),
                unsigned(reply.DataSize), unsigned(reply.RTT), unsigned(reply.TTL));
        } else {
            StatusText = QString::fromStdString(sender->ErrorString());
        }
    } catch (const Exception& error) {
        StatusText = error.Message();
    }
}
