// This system's own services for a network scan, owned together; the
// window and the command line hand them to a NetworkScan.
#pragma once

#include "platform/LinuxHostNameLookup.h"
#include "platform/LinuxNeighbourSweep.h"
#include "platform/LinuxNameQuerySocket.h"

class LinuxScanServices {
public:
    LinuxScanServices() = default;
    LinuxScanServices(const LinuxScanServices&) = delete;
    LinuxScanServices& operator=(const LinuxScanServices&) = delete;

    LinuxNeighbourSweep& sweep() { return m_sweep; }
    LinuxNameQuerySocket& nameQueries() { return m_nameQueries; }
    LinuxHostNameLookup& hostNames() { return m_hostNames; }

private:
    LinuxNeighbourSweep m_sweep;
    LinuxNameQuerySocket m_nameQueries;
    LinuxHostNameLookup m_hostNames;
};
