// A command run as actions of the engine (wake, getmac, ping): what the
// engine reports of the action under way, its notices, and the computer it
// remembers, whose save the command waits for.
#pragma once

#include "cli/Command.h"
#include "core/ActionController.h"
#include "core/ComputerMemory.h"

#include <QString>

#include <functional>
#include <optional>

class EngineCommand : public Command {
    Q_OBJECT
public:
    EngineCommand(const Services& services, const CommandOutput& output, const CommandLine& line,
                  QObject* parent = nullptr);

protected:
    // An action has ended, and no interrupt ended it.
    virtual void actionFinished(const ActionController::Result& result) = 0;

    ActionController& engine() const { return services().engine; }
    // The name the action under way was asked of, as the engine read it
    // (an empty one is this computer's).
    const QString& hostName() const { return m_hostName; }
    // An address as the command line shows it: empty for none.
    static QString addressText(Ipv4Address address);
    // Asks the engine for an action; input it refuses fails the command as a
    // usage error.
    void ask(const std::function<void()>& action);

    bool stopAction() override;
    bool saving() const override { return m_memory.saving(); }

private:
    void engineFinished(const ActionController::Result& result);

    // Before the command's own connections: it has remembered the computer
    // when the command learns that the action ended.
    ComputerMemory m_memory;
    QString m_hostName;
    bool m_inputRejected = false;
};
