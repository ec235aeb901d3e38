// The organization that an adapter's address was assigned to.
#pragma once

#include "core/Addresses.h"

#include <QString>

#include <optional>

struct Vendor {
    QString organization;
    QString address; // postal address lines joined by ", "; may be empty
};

class VendorLookup {
public:
    virtual ~VendorLookup() = default;
    virtual std::optional<Vendor> find(const TMACAddress& mac) const = 0;
};
