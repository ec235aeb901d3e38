/*
 * Connects a command to the engine's signals and turns them into the command's own steps. A
 * derived command calls ask from its start; the engine's finished signal then leads either to
 * actionFinished or, after an interrupt, straight to a failure.
 */
#include "cli/EngineCommand.h"

EngineCommand::EngineCommand(const Services& services, const CommandOutput& output,
                             const CommandLine& line, QObject* parent)
    : Command(services, output, line, parent), m_memory(services.engine, services.computers) {
    // m_memory was built in the initializer list, so its own connections to the engine precede
    // these, and Qt calls slots in the order of connection.
    connect(&m_memory, &ComputerMemory::remembered, this,
            [this](const QString&, bool saved) { computerSaved(saved); });
    connect(&m_memory, &ComputerMemory::refused, this, &EngineCommand::computerRefused);
    ActionController& engine = services.engine;
    connect(&engine, &ActionController::inputRejected, this, [this] { m_inputRejected = true; });
    connect(&engine, &ActionController::fieldNormalized, this,
            [this](ActionController::Field field, const QString& text) {
                if (field == ActionController::Field::Name)
                    m_hostName = text;
            });
    connect(&engine, &ActionController::notice, this,
            [this](const QString& text) { this->output().notice(text); });
    connect(&engine, &ActionController::finished, this, &EngineCommand::engineFinished);
}

void EngineCommand::ask(const std::function<void()>& action) {
    // Cleared first, so a refusal of an earlier action is not taken for this one. The
    // inputRejected slot sets it while action runs.
    m_inputRejected = false;
    action();
    if (m_inputRejected)
        fail(engine().status(), UsageError);
}

bool EngineCommand::stopAction() {
    if (!engine().busy())
        return false;
    engine().stop();
    return true;
}

QString EngineCommand::addressText(Ipv4Address address) {
    // Zero stands for no address; the empty text becomes null in the JSON objects.
    return address != 0 ? ipToText(address) : QString();
}

void EngineCommand::engineFinished(const ActionController::Result& result) {
    // The derived command is not told of an interrupted action; the exit code is that of the
    // interrupt.
    if (interrupted()) {
        fail(result.status, interruptExitCode());
        return;
    }
    actionFinished(result);
}
