#include "cli/Command.h"

#include "core/ForeignText.h"
#include "core/KnownComputers.h"

#include <QCoreApplication>

Command::Command(const Services& services, const CommandOutput& output, const CommandLine& line,
                 QObject* parent)
    : QObject(parent), m_services(services), m_output(output), m_line(line) {}

QString Command::name() const {
    return commandName(m_line.command);
}

void Command::interrupt(int exitCode) {
    if (m_done)
        return;
    m_interrupted = true;
    m_interruptExitCode = exitCode;
    if (!stopAction())
        finish(exitCode);
}

void Command::fail(const QString& status, int exitCode) {
    // Under --json every outcome is one object on standard output.
    if (m_line.json && !m_result)
        setResult(CommandOutput::outcome(name(), false, status));
    m_output.error(status);
    finish(exitCode);
}

bool Command::failIfListRefused() {
    const QString refusal = m_services.computers.refusal();
    if (refusal.isEmpty())
        return false;
    if (m_line.json && !m_result)
        setResult(CommandOutput::outcome(name(), false, refusal));
    finish(Failed);
    return true;
}

void Command::finish(int exitCode) {
    if (m_done || m_exitAfterSaves)
        return;
    m_exitAfterSaves = exitCode;
    endAfterSaves();
}

void Command::endAfterSaves() {
    // Nothing remembered is lost: the command ends when its saves have.
    if (m_done || !m_exitAfterSaves || saving())
        return;
    int exitCode = *m_exitAfterSaves;
    // A failed save is said once, however many computers it was to hold.
    QString unsaved = m_refused;
    if (m_saveFailed) {
        const SaveFailure failure = m_services.computers.lastSaveFailure();
        unsaved = QCoreApplication::translate("CommandRunner", "could not save %1: %2")
                      .arg(failure.file, failure.reason);
        m_output.notice(unsaved);
    }
    // What was learnt is printed still, but the command did not do all it
    // was asked: an action that failed keeps its own exit status.
    if (!unsaved.isEmpty() && exitCode == Success) {
        exitCode = Failed;
        if (m_result) {
            m_result->insert(QStringLiteral("ok"), false);
            m_result->insert(QStringLiteral("status"), unsaved);
        }
    }
    if (m_result)
        m_output.result(*m_result, exitCode);
    m_done = true;
    m_exitCode = exitCode;
    emit finished(exitCode);
}

void Command::computerSaved(bool saved) {
    m_saveFailed = m_saveFailed || !saved;
    endAfterSaves();
}

void Command::computerRefused(const QString& name) {
    const QString text = QCoreApplication::translate("CommandRunner", "%1 could not be remembered")
                             .arg(escapedText(name));
    m_output.notice(text);
    if (m_refused.isEmpty())
        m_refused = text;
}
