// lanrouse getmac: a computer's MAC address and vendor, found by ARP or a
// NetBIOS node-status query; the computer is remembered.
#pragma once

#include "cli/EngineCommand.h"

class GetMacCommand : public EngineCommand {
    Q_OBJECT
public:
    using EngineCommand::EngineCommand;

    void start() override;

protected:
    void actionFinished(const ActionController::Result& result) override;
};
