// The organization that an adapter's address was assigned to.
#pragma once

#include "core/Addresses.h"

#include <QString>

#include <optional>

struct Vendor {
    // Where the answer comes from: a registry's entry, or what the
    // address's own bits say when no registry lists it.
    enum class Kind : std::uint8_t { Registered, Multicast, LocallyAdministered };
    QString organization; // for the other kinds, a text that says which
    QString address;      // postal address lines joined by ", "; may be empty
    Kind kind = Kind::Registered;
};

class VendorLookup {
public:
    virtual ~VendorLookup() = default;
    virtual std::optional<Vendor> find(const MacAddress& mac) const = 0;
};
