/*
 * Asks the vendor table first, so a registered block wins over the flag bits; these only classify
 * an address the table does not hold.
 */
#include "platform/TableVendorLookup.h"

#include "core/OctetText.h"

#include <QCoreApplication>

std::optional<Vendor> TableVendorLookup::find(const MacAddress& mac) const {
    if (const OuiRecord* vendor = m_table.findMac(mac))
        return Vendor{octetsToText(vendor->organization), octetsToText(vendor->address),
                      Vendor::Kind::Registered};
    // The two lowest bits of the first octet: I/G (group) and U/L (local).
    const std::uint8_t first = mac[0];
    // Tested before the local bit: 0x33 (binary 0011 0011) has both bits set and counts as
    // multicast.
    if (first & 0x01)
        return Vendor{QCoreApplication::translate("TableVendorLookup", "Multicast address"),
                      QString(), Vendor::Kind::Multicast};
    if (first & 0x02)
        return Vendor{
            QCoreApplication::translate("TableVendorLookup", "Locally administered address"),
            QString(), Vendor::Kind::LocallyAdministered};
    return std::nullopt;
}
