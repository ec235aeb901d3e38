/*
 * Turns the answers of commands into lines and hands them to two functions given by the caller,
 * one for results and one for messages, so no stream is named here. The static helpers build a
 * JSON object from outcome upwards, and result puts the exit status in before the object is
 * printed. In these helpers a missing value becomes JSON null and its key stays, so a script can
 * tell "no value" from an unknown key.
 */
#include "cli/CommandOutput.h"

#include <QJsonDocument>

#include <utility>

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
    // Registered breaks out of the switch to here. With no default case, a compiler can warn when
    // a kind is added and not handled.
    return QStringLiteral("registered");
}

} // namespace

CommandOutput::CommandOutput(Print out, Print error)
    : m_out(std::move(out)), m_error(std::move(error)) {}

void CommandOutput::line(const QString& text) const {
    m_out(text);
}

void CommandOutput::object(const QJsonObject& object) const {
    // Compact output has no line breaks, which keeps one object to one line.
    m_out(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

void CommandOutput::result(QJsonObject object, int exitStatus) const {
    // The object is a by-value copy, so the caller's own object does not gain this key.
    object.insert(QStringLiteral("exitStatus"), exitStatus);
    this->object(object);
}

void CommandOutput::error(const QString& text) const {
    m_error(text);
}

void CommandOutput::notice(const QString& text) const {
    m_error(QStringLiteral("lanrouse: ") + text);
}

QJsonValue CommandOutput::textOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

QJsonObject CommandOutput::outcome(const QString& command, bool ok, const QString& status) {
    return {{QStringLiteral("command"), textOrNull(command)},
            {QStringLiteral("ok"), ok},
            {QStringLiteral("status"), status}};
}

QJsonObject CommandOutput::hostOutcome(const QString& command, const QString& host,
                                       const QString& address, bool ok, const QString& status) {
    QJsonObject object = outcome(command, ok, status);
    object.insert(QStringLiteral("host"), host);
    object.insert(QStringLiteral("address"), textOrNull(address));
    return object;
}

void CommandOutput::insertVendor(QJsonObject& object, const std::optional<Vendor>& vendor) {
    // The organization and postal address are filled for this kind alone: a multicast address
    // gives "multicast" and two nulls.
    const bool registered = vendor && vendor->kind == Vendor::Kind::Registered;
    object.insert(QStringLiteral("vendorKind"), vendorKind(vendor));
    object.insert(QStringLiteral("organization"),
                  registered ? QJsonValue(vendor->organization) : QJsonValue());
    object.insert(QStringLiteral("postalAddress"),
                  registered ? textOrNull(vendor->address) : QJsonValue());
}

void CommandOutput::insertUpResult(QJsonObject& object, const UpResult& result) {
    const bool up = result.state == UpResult::State::Up;
    object.insert(QStringLiteral("answeredBy"),
                  up ? QJsonValue(result.answer.key()) : QJsonValue());
    // Independent of up: a result that is not up can still carry a MAC, while macChecked below is
    // then false.
    object.insert(QStringLiteral("mac"),
                  result.mac ? QJsonValue(macAddressText(*result.mac)) : QJsonValue());
    object.insert(QStringLiteral("macChecked"), up && result.macChecked);
}
