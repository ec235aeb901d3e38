/*
 * Asks the engine for a MAC address by the methods the options allow, then prints it with its
 * vendor, or fails with the engine's status.
 */
#include "cli/GetMacCommand.h"

#include "core/ForeignText.h"

void GetMacCommand::start() {
    ask([this] { engine().getMac(line().target, line().useArp, line().useNetBios); });
}

void GetMacCommand::actionFinished(const ActionController::Result& result) {
    // Only the end of the GetMac action itself ends this command.
    if (result.action != ActionController::Action::GetMac)
        return;
    const bool ok = result.succeeded();
    const QString macText = result.mac ? macAddressText(*result.mac) : QString();
    if (line().json) {
        QJsonObject object = CommandOutput::hostOutcome(
            name(), hostName(), addressText(result.address), ok, result.status);
        // A failed lookup leaves the mac and vendor keys out, rather than setting them to null.
        if (ok) {
            object.insert(QStringLiteral("mac"), macText);
            CommandOutput::insertVendor(object, result.vendor);
        }
        setResult(object);
    }
    if (!ok) {
        fail(result.status);
        return;
    }
    if (!line().json)
        output().line(result.vendor ? macText + QStringLiteral("  ") +
                                          escapedText(result.vendor->organization)
                                    : macText);
    finish(Success);
}
