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
    // What the engine reported of the action under way.
    struct Reported {
        QString name; // the name as the engine read it
        QString address;
        QString macText;
        std::optional<Vendor> vendor;
    };

    // An action has ended, and no interrupt ended it.
    virtual void actionFinished(ActionController::Action action, const QString& status,
                                ActionController::Outcome outcome) = 0;

    ActionController& engine() const { return services().engine; }
    ComputerMemory& memory() { return m_memory; }
    const Reported& reported() const { return m_reported; }
    void forgetAddress() { m_reported.address.clear(); }
    // Asks the engine for an action; input it refuses fails the command as a
    // usage error.
    void ask(const std::function<void()>& action);

    bool stopAction() override;
    bool saving() const override { return m_memory.saving(); }

private:
    void engineFinished(ActionController::Action action, const QString& status,
                        ActionController::Outcome outcome);

    // Before the command's own connections: it has remembered the computer
    // when the command learns that the action ended.
    ComputerMemory m_memory;
    Reported m_reported;
    bool m_inputRejected = false;
};
