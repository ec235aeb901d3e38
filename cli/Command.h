// One command of the command line (lanrouse wake, getmac, ...), a class
// each, run on the program's services: it starts, may be interrupted, and
// ends once with its exit status. What they share is here: a failure and its
// status, the final JSON object, and the end that waits for the saves of the
// computers remembered.
#pragma once

#include "cli/CommandLine.h"
#include "cli/CommandOutput.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ActionController;
class KnownComputers;
class NameResolver;
class NetworkScan;
class UpCheck;
class VendorLookup;

class Command : public QObject {
    Q_OBJECT
public:
    enum ExitCode : int {
        Success = 0,
        Failed = 1,
        UsageError = 2,
        GaveUp = 3,       // wake --wait: no answer in time; status: a computer not up
        Interrupted = 130 // Ctrl+C, as a shell reports SIGINT
    };

    struct Services {
        ActionController& engine;
        KnownComputers& computers;
        // The vendors the engine was given, and a way to read their list
        // now: its failure text, or empty.
        const VendorLookup& vendors;
        std::function<QString()> loadVendors;
        // The scan engine, on the same computers and vendors; null where
        // no scan is run (scan then fails).
        NetworkScan* scan = nullptr;
        // For status: a check of its own, on the engine's probes, and a
        // resolver of its own for each name, so that every lookup runs at
        // once; null and empty where status is not run.
        UpCheck* upCheck = nullptr;
        std::function<std::unique_ptr<NameResolver>()> newNameResolver = {};
    };

    Command(const Services& services, const CommandOutput& output, const CommandLine& line,
            QObject* parent = nullptr);

    // Starts the command; finished() follows, perhaps before this returns,
    // and never before the save of a computer it remembered has ended.
    virtual void start() = 0;
    // Ends the action under way at once (Ctrl+C); nothing more is sent. The
    // command then exits with exitCode (128 + the signal's number, as a shell
    // reports a process a signal ended).
    void interrupt(int exitCode = Interrupted);

    bool isDone() const { return m_done; }
    int exitCode() const { return m_exitCode; }

signals:
    void finished(int exitCode);

protected:
    // Stops what the command has under way, whose end then fails it; false
    // when nothing is under way.
    virtual bool stopAction() { return false; }
    // Whether a computer remembered has not been saved yet.
    virtual bool saving() const { return false; }

    const Services& services() const { return m_services; }
    const CommandOutput& output() const { return m_output; }
    const CommandLine& line() const { return m_line; }
    // The command's name, as its JSON objects give it.
    QString name() const;
    bool interrupted() const { return m_interrupted; }
    // The exit status an interrupt asked for.
    int interruptExitCode() const { return m_interruptExitCode; }

    // A failed action: its status on standard error.
    void fail(const QString& status, int exitCode = Failed);
    // The command has ended with exitCode: its final JSON object is printed,
    // and it exits, once the saves of the computers it remembered have.
    void finish(int exitCode);
    // The command's final JSON object, printed at its end with its exit status.
    void setResult(const QJsonObject& object) { m_result = object; }
    // The save of a computer remembered has ended.
    void computerSaved(bool saved);
    // A computer the list could not hold, said at once.
    void computerRefused(const QString& name);
    // Fails the command when the remembered computers are neither read nor
    // written (KnownComputers::refusal; the program says why, as the list's
    // notice, at its end): whether it did.
    bool failIfListRefused();

private:
    void endAfterSaves();

    Services m_services;
    CommandOutput m_output;
    CommandLine m_line;
    bool m_done = false;
    int m_exitCode = Success;
    std::optional<int> m_exitAfterSaves; // the command ended; a save has not
    std::optional<QJsonObject> m_result;
    // What it was to remember and could not: a save failed, or the list
    // could not hold a name (this text).
    bool m_saveFailed = false;
    QString m_refused;
    bool m_interrupted = false;
    int m_interruptExitCode = Interrupted;
};
