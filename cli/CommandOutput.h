// Where a command writes: a line of text or a JSON object on standard output,
// a line on standard error; and the JSON keys the commands' objects share,
// built here alone.
#pragma once

#include "core/UpCheck.h"
#include "core/VendorLookup.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>

class CommandOutput {
public:
    // One line each, without its end.
    using Print = std::function<void(const QString&)>;

    CommandOutput(Print out, Print error);

    // A line of text on standard output.
    void line(const QString& text) const;
    // One JSON object on a line of its own, on standard output.
    void object(const QJsonObject& object) const;
    // A command's final object, with its "exitStatus".
    void result(QJsonObject object, int exitStatus) const;
    // A line on standard error: a failed action's status.
    void error(const QString& text) const;
    // A line on standard error after the program's name: "lanrouse: text".
    void notice(const QString& text) const;

    // null for an empty text.
    static QJsonValue textOrNull(const QString& text);
    // The keys of every result: "command" (null when empty), "ok" and "status".
    static QJsonObject outcome(const QString& command, bool ok, const QString& status);
    // An action's on a host: with "host" (the name the engine read) and
    // "address" (null when it was not resolved).
    static QJsonObject hostOutcome(const QString& command, const QString& host,
                                   const QString& address, bool ok, const QString& status);
    // "vendorKind", "organization" (only where a registry lists the address)
    // and "postalAddress".
    static void insertVendor(QJsonObject& object, const std::optional<Vendor>& vendor);
    // How an up check ended: "answeredBy" (echo, tcp/PORT, netbios; null when
    // not up), "mac" (that of the answer, or of another device) and
    // "macChecked".
    static void insertUpResult(QJsonObject& object, const UpResult& result);

private:
    Print m_out;
    Print m_error;
};
