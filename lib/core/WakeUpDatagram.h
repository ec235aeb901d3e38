// The Wake-on-LAN datagram: six 0xFF octets, then the MAC address in
// transmission order 32 times.
#pragma once

#include "core/Addresses.h"

#include <array>
#include <cstdint>

constexpr std::size_t WakeUpDatagramSize = 6 + 32 * 6;

std::array<std::uint8_t, WakeUpDatagramSize> wakeUpDatagram(const MacAddress& mac);
