// lanrouse ping: one echo request, and the reply's status.
#pragma once

#include "cli/EngineCommand.h"

class PingCommand : public EngineCommand {
    Q_OBJECT
public:
    using EngineCommand::EngineCommand;

    void start() override;

protected:
    void actionFinished(const ActionController::Result& result) override;
};
