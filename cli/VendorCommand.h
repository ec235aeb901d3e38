// lanrouse vendor: the organization a MAC address was assigned to, from the
// vendor lists read at once.
#pragma once

#include "cli/Command.h"

class VendorCommand : public Command {
    Q_OBJECT
public:
    using Command::Command;

    void start() override;
};
