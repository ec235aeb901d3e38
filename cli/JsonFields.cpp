/*
 * Fills JSON objects with the keys that describe a vendor and the end of an up check. Callers pass
 * an object they have begun, and it is changed in place; a missing value is written as null, so
 * its key is still there.
 */
#include "cli/JsonFields.h"

namespace {

// What kind of answer a vendor lookup gave, for scripts.
QString vendorKind(const std::optional<Vendor>& vendor) {
    if (!vendor)
        return QStringLiteral("unknown");
    switch (vendor->kind) {
    case Vendor::Kind::Registered:
        break;
    case Vendor::Kind::Multicast:
        return QStringLiteral("multicast");
    case Vendor::Kind::LocallyAdministered:
        return QStringLiteral("locallyAdministered");
    }
    return QStringLiteral("registered");
}

} // namespace

QJsonValue textOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

void insertVendor(QJsonObject& object, const std::optional<Vendor>& vendor) {
    // False for no vendor as well as for the multicast and locally administered kinds, and both
    // texts below are then null.
    const bool registered = vendor && vendor->kind == Vendor::Kind::Registered;
    object.insert(QStringLiteral("vendorKind"), vendorKind(vendor));
    object.insert(QStringLiteral("organization"),
                  registered ? QJsonValue(vendor->organization) : QJsonValue());
    object.insert(QStringLiteral("postalAddress"),
                  registered ? textOrNull(vendor->address) : QJsonValue());
}

void insertUpResult(QJsonObject& object, const UpResult& result) {
    const bool up = result.state == UpResult::State::Up;
    object.insert(QStringLiteral("answeredBy"),
                  up ? QJsonValue(result.answer.key()) : QJsonValue());
    object.insert(QStringLiteral("mac"),
                  result.mac ? QJsonValue(macAddressText(*result.mac)) : QJsonValue());
    // True only for a computer that is up, even if the result's own flag is set.
    object.insert(QStringLiteral("macChecked"), up && result.macChecked);
}
