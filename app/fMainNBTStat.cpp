// Get MAC by NetBIOS: one node-status query to UDP port 137 of the target,
// answered by the first datagram that arrives or ended by timer 1 or Stop.
#include "app/MainWindow.h"
#include "platform/QvDefSystem.h"

#include "app/ActionEnd.h"
#include "core/Exception.h"
#include "core/NetBT.h"
#include "core/NodeStatusReply.h"
#include "platform/ESocketException.h"
#include "platform/TWSocket.h"

#include <QLineEdit>

#include <string_view>
#include <vector>

#include <arpa/inet.h>

namespace {

// When this time is up, WuTimer() ends the action with "Time Out".
constexpr int NodeStatusWaitMs = 4000;
// Above the largest UDP payload over IPv4, 65507 bytes, so no datagram is cut short.
constexpr std::size_t ReceiveBufferSize = 65535;

} // namespace

void MainWindow::WuSendNBTStat() {
    try {
        WuShowStatus(QStringLiteral("Sending NBTStat Query..."));
        // Set after the message is shown, so the bar keeps "Sending NBTStat Query..." while
        // "Error" waits as the result for an end that brings no text of its own.
        StatusText = QStringLiteral("Error");
        // Kept in a global because the reply is checked against it in a later event,
        // socWuUDPDataAvailable().
        NBTTransactionID = static_cast<std::uint16_t>(RandomBelow(0xFFFF) & 0xFFFF);
        const std::string request = NodeStatusRequest(NBTTransactionID);
        socWuUDP->SetProto("udp");
        socWuUDP->SetLocalPort("0");
        socWuUDP->SetPort("137");
        socWuUDP->SetAddr(IPToText(TargetIP));
        socWuUDP->Connect();
        socWuUDP->Send(request.data(), request.size());
        // Started only once the query is sent. From here the action stays open; a failure before
        // this point ends it at once in the handler below.
        SetTimer(1, NodeStatusWaitMs);
    } catch (const Exception& error) {
        StatusText = error.Message();
        WuEnumEnd();
    }
}

void MainWindow::socWuUDPDataAvailable(std::uint16_t errorCode) {
    // One datagram is examined per query; the action ends with it.
    const TActionEnd end(*this);

    try {
        if (errorCode != 0)
            throw ESocketException(SocketErrorDesc(socWuUDP->LastError()));
        std::vector<char> buffer(ReceiveBufferSize);
        sockaddr_in source{};
        socklen_t sourceLength = sizeof source;
        const int count = socWuUDP->ReceiveFrom(buffer.data(), buffer.size(), source, sourceLength);
        // Must precede the cast to size_t below, which would turn a negative count into a huge
        // length. An empty datagram counts as a failure too.
        if (count <= 0)
            throw ESocketException(SocketErrorDesc(socWuUDP->LastError()));

        // The sender's address and port arrive in network byte order and are converted first, so
        // that they can be compared with TargetIP and a plain port number.
        const TNodeStatusReply reply = CheckNodeStatusReply(
            std::string_view(buffer.data(), static_cast<std::size_t>(count)),
            SwapIP(source.sin_addr.s_addr), ntohs(source.sin_port), NBTTransactionID, TargetIP);
        if (!reply.Ok)
            throw Exception(reply.Failure);
        txtWuRemoteMAC->setText(MACToTextW(reply.MAC));
        WuShowOUI(reply.MAC);
        StatusText = QStringLiteral("OK");
    } catch (const Exception& error) {
        StatusText = error.Message();
    }
}
