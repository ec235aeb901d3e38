/*
 * Makes the one command object that the parsed line asks for, starts it, and records how it ended.
 * The command reports through its finished signal, which commandFinished stores and passes on as
 * the runner's own. A caller can therefore either listen for finished or, once run has returned,
 * ask isDone and exitCode. The command stays owned by the runner after it ends.
 */
#include "cli/CommandRunner.h"

#include "cli/ForgetCommand.h"
#include "cli/GetMacCommand.h"
#include "cli/ListCommand.h"
#include "cli/PingCommand.h"
#include "cli/RememberCommand.h"
#include "cli/ScanCommand.h"
#include "cli/StatusCommand.h"
#include "cli/VendorCommand.h"
#include "cli/WakeCommand.h"

CommandRunner::CommandRunner(const Command::Services& services, const CommandOutput& output,
                             QObject* parent)
    : QObject(parent), m_services(services), m_output(output) {}

CommandRunner::~CommandRunner() = default;

void CommandRunner::run(const CommandLine& line) {
    switch (line.command) {
    case CommandLine::Command::Wake:
        m_command = std::make_unique<WakeCommand>(m_services, m_output, line);
        break;
    case CommandLine::Command::GetMac:
        m_command = std::make_unique<GetMacCommand>(m_services, m_output, line);
        break;
    case CommandLine::Command::Ping:
        m_command = std::make_unique<PingCommand>(m_services, m_output, line);
        break;
    case CommandLine::Command::Vendor:
        m_command = std::make_unique<VendorCommand>(m_services, m_output, line);
        break;
    case CommandLine::Command::List:
        m_command = std::make_unique<ListCommand>(m_services, m_output, line);
        break;
    case CommandLine::Command::Remember:
        m_command = std::make_unique<RememberCommand>(m_services, m_output, line);
        break;
    case CommandLine::Command::Forget:
        m_command = std::make_unique<ForgetCommand>(m_services, m_output, line);
        break;
    case CommandLine::Command::Scan:
        m_command = std::make_unique<ScanCommand>(m_services, m_output, line);
        break;
    case CommandLine::Command::Status:
        m_command = std::make_unique<StatusCommand>(m_services, m_output, line);
        break;
    case CommandLine::Command::None:
        // No command object is made here, so the end is reported directly, and finished is emitted
        // before run returns.
        commandFinished(Command::UsageError);
        return;
    }
    // Connected before start, because a command such as list can finish inside start and its
    // signal would otherwise be lost.
    connect(m_command.get(), &Command::finished, this, &CommandRunner::commandFinished);
    m_command->start();
}

void CommandRunner::interrupt(int exitCode) {
    // Before run, or after a run with None, there is no command and an interrupt does nothing.
    if (m_command)
        m_command->interrupt(exitCode);
}

void CommandRunner::commandFinished(int exitCode) {
    // Both fields are set before the signal, so a slot called directly already sees isDone true
    // and the right exitCode.
    m_done = true;
    m_exitCode = exitCode;
    emit finished(exitCode);
}

int reportUsageError(const CommandLine& line, const CommandOutput& output) {
    // Under --json every outcome is one object on standard output.
    if (line.json)
        output.result(CommandOutput::outcome(commandName(line.command), false, line.error),
                      Command::UsageError);
    // Printed under --json too: standard output then holds only the object, and people still get
    // the text on standard error.
    output.notice(line.error);
    output.error(usageLine());
    return Command::UsageError;
}
