#include "cli/GetMacCommand.h"

void GetMacCommand::start() {
    ask([this] { engine().getMac(line().target, line().useArp, line().useNbtStat); });
}

void GetMacCommand::actionFinished(ActionController::Action action, const QString& status,
                                   ActionController::Outcome outcome) {
    if (action != ActionController::Action::GetMac)
        return;
    const bool ok = outcome == ActionController::Outcome::Succeeded;
    const Reported& found = reported();
    if (line().json) {
        QJsonObject object =
            CommandOutput::hostOutcome(name(), found.name, found.address, ok, status);
        if (ok) {
            object.insert(QStringLiteral("mac"), found.macText);
            CommandOutput::insertVendor(object, found.vendor);
        }
        setResult(object);
    }
    if (!ok) {
        fail(status);
        return;
    }
    if (!line().json)
        output().line(found.vendor
                          ? found.macText + QStringLiteral("  ") + found.vendor->organization
                          : found.macText);
    finish(Success);
}
