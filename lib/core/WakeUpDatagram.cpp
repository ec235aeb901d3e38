/*
 * Builds the datagram in a fixed-size array returned by value, so callers supply no buffer and
 * handle no failure.
 */
#include "core/WakeUpDatagram.h"

#include <algorithm>

std::array<std::uint8_t, WakeUpDatagramSize> wakeUpDatagram(const MacAddress& mac) {
    std::array<std::uint8_t, WakeUpDatagramSize> datagram{};
    std::fill_n(datagram.begin(), 6, 0xFF);
    for (std::size_t copy = 0; copy < 32; ++copy)
        std::copy(mac.begin(), mac.end(), datagram.begin() + 6 + 6 * copy);
    return datagram;
}
