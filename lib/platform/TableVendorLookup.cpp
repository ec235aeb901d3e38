#include "platform/TableVendorLookup.h"

#include "core/OctetText.h"

std::optional<Vendor> TableVendorLookup::find(const TMACAddress& mac) const {
    if (const TOUIData* vendor = m_table.FindMAC(mac))
        return Vendor{OctetsToText(vendor->Organization), OctetsToText(vendor->Address)};
    // The two lowest bits of the first octet: I/G (group) and U/L (local).
    const std::uint8_t first = mac[5];
    if (first & 0x01)
        return Vendor{QStringLiteral("Multicast address"), QString()};
    if (first & 0x02)
        return Vendor{QStringLiteral("Locally administered address"), QString()};
    return std::nullopt;
}
