#include "cli/PingCommand.h"

void PingCommand::start() {
    ask([this] { engine().ping(line().target); });
}

void PingCommand::actionFinished(ActionController::Action action, const QString& status,
                                 ActionController::Outcome outcome) {
    if (action != ActionController::Action::Ping)
        return;
    const bool ok = outcome == ActionController::Outcome::Succeeded;
    if (line().json)
        setResult(
            CommandOutput::hostOutcome(name(), reported().name, reported().address, ok, status));
    if (!ok) {
        fail(status);
        return;
    }
    if (!line().json)
        output().line(status);
    finish(Success);
}
