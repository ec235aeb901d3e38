// Vendors as the engine looks them up, from a vendor table.
#pragma once

#include "core/VendorLookup.h"
#include "platform/OuiTable.h"

class TableVendorLookup : public VendorLookup {
public:
    // The table is looked at, not copied: it may be filled later.
    explicit TableVendorLookup(const OuiTable& table) : m_table(table) {}
    // The registries' longest block holding mac; otherwise what the address's
    // own bits say of it: a group (multicast) or a locally administered one.
    std::optional<Vendor> find(const MacAddress& mac) const override;

private:
    const OuiTable& m_table;
};
