/*
 * Looks up one MAC address in the vendor lists and prints what they hold; an address they do not
 * know is an answer too, and still ends with Success.
 */
#include "cli/VendorCommand.h"

#include "core/ActionController.h"
#include "core/Addresses.h"
#include "core/ForeignText.h"
#include "core/VendorLookup.h"

#include <QCoreApplication>

void VendorCommand::start() {
    const auto mac = macFromText(line().target.trimmed());
    if (!mac) {
        fail(ActionController::tr("Incorrect MAC Address"), UsageError);
        return;
    }
    // Loaded before find() needs the lists, but after the address is checked, so a typo reads
    // none.
    const QString failure = services().loadVendors();
    if (!failure.isEmpty()) {
        fail(failure);
        return;
    }
    const std::optional<Vendor> vendor = services().vendors.find(*mac);
    if (line().json) {
        // "known" is true only for a Registered vendor, while the text output prints the
        // organization of either kind.
        QJsonObject object{{QStringLiteral("command"), name()},
                           {QStringLiteral("mac"), macAddressText(*mac)},
                           {QStringLiteral("known"),
                            vendor.has_value() && vendor->kind == Vendor::Kind::Registered}};
        CommandOutput::insertVendor(object, vendor);
        setResult(object);
    } else if (!vendor) {
        output().line(QCoreApplication::translate("CommandRunner", "unknown"));
    } else {
        output().line(escapedText(vendor->organization));
        if (!vendor->address.isEmpty())
            output().line(escapedText(vendor->address));
    }
    finish(Success);
}
