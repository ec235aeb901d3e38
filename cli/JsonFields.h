// The keys the command line's JSON results share, built in one place.
#pragma once

#include "core/UpCheck.h"
#include "core/VendorLookup.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// null for an empty text.
QJsonValue textOrNull(const QString& text);
// "vendorKind", "organization" (only where a registry lists the address)
// and "postalAddress".
void insertVendor(QJsonObject& object, const std::optional<Vendor>& vendor);
// How an up check ended: "answeredBy" (echo, tcp/PORT, netbios; null when
// not up), "mac" (that of the answer, or of another device) and
// "macChecked".
void insertUpResult(QJsonObject& object, const UpResult& result);
