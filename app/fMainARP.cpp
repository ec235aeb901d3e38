// MAC discovery by ARP: the system's ARP request first, its ARP table where
// the request service is missing.
#include "app/MainWindow.h"

#include "core/Exception.h"
#include "platform/Definitions.h"
#include "platform/QvDefSystem.h"
#include "platform/TWSocket.h"

#include <QLineEdit>

#include <algorithm>
#include <vector>

namespace {

// The first usable row for the target: its address in transmission order.
TMACWire searchArpTable(std::uint32_t targetWord, std::uint32_t& resultCode) {
    std::uint32_t tableSize = 0;
    resultCode = GetIpNetTable(nullptr, tableSize, false);
    if (resultCode == ArpAnswerNotSupported)
        GetIpNetTable = nullptr;
    if (resultCode != ArpAnswerBufferTooSmall || tableSize == 0) {
        // The text of answer 0 reads "OK", which must not pass for a success.
        if (resultCode == ArpAnswerOK)
            throw Exception("MAC Address not Available");
        throw Exception(WinErrorText(resultCode));
    }

    std::vector<std::uint8_t> block(tableSize);
    resultCode = GetIpNetTable(block.data(), tableSize, false);
    if (resultCode != ArpAnswerOK)
        throw Exception(WinErrorText(resultCode));

    std::uint32_t count = 0;
    ReadIpNetTableCount(block.data(), block.size(), count);
    MIB_IPNETROW row;
    for (std::uint32_t index = 0; index < count; ++index) {
        if (!ReadIpNetRow(block.data(), block.size(), index, row))
            break; // the block ends before the rows it announces
        if (row.dwAddr != targetWord || row.dwType == 2)
            continue;
        if (row.dwPhysAddrLen != 6)
            throw Exception("Incorrect MAC Address Length");
        TMACWire wire{};
        std::copy_n(row.bPhysAddr.begin(), wire.size(), wire.begin());
        return wire;
    }
    throw Exception("MAC Address not Available");
}

} // namespace

void MainWindow::WuGetMACbyARP() {
    TMACWire wire{};
    const std::uint32_t targetWord = SwapIP(TargetIP);
    std::uint32_t resultCode = 0;

    // A Stop or Exit handled during a pass ends the step: the action is over.
    WuShowStatus(QStringLiteral("Sending ARP Request..."));
    if (!WuPumpMessages())
        return;

    try {
        if (SendARP) {
            std::uint32_t addressLength = wire.size();
            resultCode = SendARP(targetWord, 0, wire.data(), addressLength);
            switch (resultCode) {
            case ArpAnswerNotSupported:
                SendARP = nullptr;
                break;
            case ArpAnswerNoAnswer:
                throw Exception("MAC Address not Available");
            case ArpAnswerOK:
                if (addressLength != 6)
                    throw Exception("Incorrect MAC Address Length");
                break;
            default:
                throw Exception(WinErrorText(resultCode));
            }
        }

        if (!SendARP) {
            if (!GetIpNetTable)
                return;
            // A datagram to the target makes the system resolve its address
            // before the table is read.
            socWuUDP->SetProto("udp");
            socWuUDP->SetAddr(IPToText(TargetIP));
            socWuUDP->SetPort("9");
            socWuUDP->SetLocalAddr("0.0.0.0");
            socWuUDP->SetLocalPort("0");
            socWuUDP->Connect();
            const std::uint8_t payload[4] = {static_cast<std::uint8_t>(resultCode),
                                             static_cast<std::uint8_t>(resultCode >> 8),
                                             static_cast<std::uint8_t>(resultCode >> 16),
                                             static_cast<std::uint8_t>(resultCode >> 24)};
            socWuUDP->Send(payload, sizeof payload);
            socWuUDP->Close();

            WuShowStatus(QStringLiteral("Checking ARP Table..."));
            if (!WuPumpMessages())
                return;
            wire = searchArpTable(targetWord, resultCode);
        }

        const TMACAddress mac = MACToWire(wire); // the reversal is its own inverse
        txtWuRemoteMAC->setText(MACToTextW(mac));
        WuShowOUI(mac);
        StatusText = QStringLiteral("OK");
    } catch (const Exception& error) {
        StatusText = error.Message();
    }
}
