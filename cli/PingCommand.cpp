/*
 * Passes the target to the engine and leaves the rest to actionFinished(), which skips results of
 * other actions and sets the JSON object before it fails or finishes.
 */
#include "cli/PingCommand.h"

void PingCommand::start() {
    ask([this] { engine().ping(line().target); });
}

void PingCommand::actionFinished(const ActionController::Result& result) {
    if (result.action != ActionController::Action::Ping)
        return;
    const bool ok = result.succeeded();
    if (line().json)
        setResult(CommandOutput::hostOutcome(name(), hostName(), addressText(result.address), ok,
                                             result.status));
    if (!ok) {
        fail(result.status);
        return;
    }
    if (!line().json)
        output().line(result.status);
    finish(Success);
}
