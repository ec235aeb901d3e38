// lanrouse list: the remembered computers and the /etc/ethers entries, in a
// table or a JSON object each.
#pragma once

#include "cli/Command.h"

class ListCommand : public Command {
    Q_OBJECT
public:
    using Command::Command;

    void start() override;
};
