// lanrouse remember: adds or changes a remembered computer, its address and
// the relay that wakes it, as typed: nothing is asked of the network.
#pragma once

#include "cli/Command.h"
#include "core/ChangeSaves.h"

class RememberCommand : public Command {
    Q_OBJECT
public:
    RememberCommand(const Services& services, const CommandOutput& output, const CommandLine& line,
                    QObject* parent = nullptr);

    void start() override;

protected:
    bool saving() const override { return m_saves.saving(); }

private:
    ChangeSaves m_saves;
};
