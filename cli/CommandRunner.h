// Runs one command of the command line: makes the command its kind names
// (WakeCommand, GetMacCommand, ...) and passes on its end and an interrupt.
// The commands' own texts are translated in this class's context.
#pragma once

#include "cli/Command.h"
#include "cli/CommandLine.h"
#include "cli/CommandOutput.h"

#include <QObject>

#include <memory>

class CommandRunner : public QObject {
    Q_OBJECT
public:
    CommandRunner(const Command::Services& services, const CommandOutput& output,
                  QObject* parent = nullptr);
    ~CommandRunner() override;

    // Starts the command; finished() follows, perhaps before this returns.
    void run(const CommandLine& line);
    // Ends the command under way at once (Ctrl+C), which then exits with
    // exitCode.
    void interrupt(int exitCode = Command::Interrupted);

    bool isDone() const { return m_done; }
    int exitCode() const { return m_exitCode; }

signals:
    void finished(int exitCode);

private:
    void commandFinished(int exitCode);

    Command::Services m_services;
    CommandOutput m_output;
    std::unique_ptr<Command> m_command;
    bool m_done = false;
    int m_exitCode = Command::Success;
};

// Says what is wrong with a command line that could not be parsed: one JSON
// object on standard output under --json, the error and the usage line on
// standard error. The exit status it returns is the one that object holds.
int reportUsageError(const CommandLine& line, const CommandOutput& output);
