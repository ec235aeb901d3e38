// This system's own services for a network scan, owned together; the
// window and the command line hand them to a NetworkScan.
#pragma once

#include "core/NetworkScan.h"
#include "platform/LinuxHostNameLookup.h"
#include "platform/LinuxNeighbourSweep.h"
#include "platform/LinuxNodeStatusSocket.h"

#include <QRandomGenerator>

class LinuxScanServices {
public:
    LinuxScanServices() = default;
    LinuxScanServices(const LinuxScanServices&) = delete;
    LinuxScanServices& operator=(const LinuxScanServices&) = delete;

    LinuxNeighbourSweep& sweep() { return m_sweep; }
    LinuxNodeStatusSocket& nodeStatus() { return m_nodeStatus; }
    LinuxHostNameLookup& hostNames() { return m_hostNames; }

    // An engine's services: these, with the vendors and computers given, and
    // the interfaces that udp can broadcast by.
    NetworkScan::Services scanServices(const VendorLookup& vendors, const KnownComputers* computers,
                                       DatagramSocket& udp) {
        return {
            m_sweep,
            m_nodeStatus,
            m_hostNames,
            vendors,
            computers,
            [&udp] { return udp.broadcastInterfaces(); },
            [] { return static_cast<std::uint16_t>(QRandomGenerator::global()->bounded(0xFFFF)); }};
    }

private:
    LinuxNeighbourSweep m_sweep;
    LinuxNodeStatusSocket m_nodeStatus;
    LinuxHostNameLookup m_hostNames;
};
