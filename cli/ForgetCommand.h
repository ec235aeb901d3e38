// lanrouse forget: removes a remembered computer; /etc/ethers entries stay.
#pragma once

#include "cli/Command.h"
#include "core/ChangeSaves.h"

class ForgetCommand : public Command {
    Q_OBJECT
public:
    ForgetCommand(const Services& services, const CommandOutput& output, const CommandLine& line,
                  QObject* parent = nullptr);

    void start() override;

protected:
    bool saving() const override { return m_saves.saving(); }

private:
    ChangeSaves m_saves;
};
