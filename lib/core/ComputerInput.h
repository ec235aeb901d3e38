// A computer as a person typed it (a name, a MAC address, an IPv4 address
// and a relay), checked as it would be remembered: the one check of the
// command line's `remember` and the window's Computers dialog.
#pragma once

#include "core/Addresses.h"

#include <QString>

#include <cstdint>

struct ComputerInput {
    enum class Field : std::uint8_t { None, Name, Mac, Address, Relay };

    // As they would be stored: the name trimmed, the address in its plain
    // form (empty when none was typed), the relay as typed (empty: none).
    QString name;
    MacAddress mac{};
    QString address;
    QString relay;
    // The first field that cannot be used, and why; None when all can.
    Field refused = Field::None;
    QString why;

    bool ok() const { return refused == Field::None; }
};

// Checks name, MAC, address and relay in that order. A name that reads as
// an IPv4 or MAC address (readsAsAddress) is refused.
ComputerInput checkComputerInput(const QString& name, const QString& mac, const QString& address,
                                 const QString& relay);
// Why a relay cannot be used: an ssh destination is asked for.
QString notARelayText(const QString& relay);
