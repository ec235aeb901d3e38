// This system's own services for the actions, owned together.
#pragma once

#include "core/NetworkServices.h"
#include "platform/LinuxDatagramSocket.h"
#include "platform/LinuxEchoPinger.h"
#include "platform/LinuxNameResolver.h"
#include "platform/LinuxNeighbourResolver.h"
#include "platform/LinuxUpProbe.h"
#include "platform/SshWakeRelay.h"

// Every service is a direct member, so all of them are made and destroyed together with this
// object. Whoever takes one out through an accessor gets a reference into it, not a copy.
class LinuxNetworkServices {
public:
    LinuxNetworkServices() = default;
    LinuxNetworkServices(const LinuxNetworkServices&) = delete;
    LinuxNetworkServices& operator=(const LinuxNetworkServices&) = delete;

    // The values go by position, so their order must match the fields of NetworkServices. The
    // result refers to the members and must not outlive this object.
    NetworkServices services() { return {m_names, m_neighbours, m_pinger, m_udp, m_upProbe}; }
    LinuxNeighbourResolver& neighbours() { return m_neighbours; }
    LinuxDatagramSocket& udp() { return m_udp; }
    // For a wake through a relay (ActionController::Services::relay).
    SshWakeRelay& relay() { return m_relay; }

private:
    LinuxNameResolver m_names;
    LinuxNeighbourResolver m_neighbours;
    LinuxEchoPinger m_pinger;
    LinuxDatagramSocket m_udp;
    LinuxUpProbe m_upProbe;
    SshWakeRelay m_relay;
};
