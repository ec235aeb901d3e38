// Runs one command of the command line on the action engine (scan: on the
// network scan) and prints its result: the window's status texts, on
// standard output when the action succeeds and on standard error when it fails.
#pragma once

#include "cli/CommandLine.h"
#include "cli/CommandOutput.h"
#include "core/ActionController.h"
#include "core/ComputerMemory.h"

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class KnownComputers;
class NameResolver;
class StatusCommand;
class UpCheck;
class NetworkScan;
struct ScannedComputer;
class VendorLookup;

class CommandRunner : public QObject {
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
        // For status: a check of its own, on the engine's probes, and the
        // engine's resolver; null where status is not run.
        UpCheck* upCheck = nullptr;
        NameResolver* names = nullptr;
    };

    CommandRunner(const Services& services, const CommandOutput& output, QObject* parent = nullptr);
    ~CommandRunner() override;

    // Starts the command; finished() follows, perhaps before this returns,
    // and never before the save of a computer it remembered has ended.
    void run(const CommandLine& command);
    // Ends the action under way at once (Ctrl+C); nothing more is sent. The
    // command then exits with exitCode (128 + the signal's number, as a shell
    // reports a process a signal ended).
    void interrupt(int exitCode = Interrupted);

    bool isDone() const { return m_done; }
    int exitCode() const { return m_exitCode; }

signals:
    void finished(int exitCode);

private:
    void runWake();
    void learnWakeMac(const QString& name);
    void wakeMacLearnt(const QString& status, bool ok);
    void sendWakeUp();
    static QString unknownNameText(const QString& name);
    void runGetMac();
    void runPing();
    void runVendor();
    void runList();
    void runScan();
    void runStatus();

    void engineFinished(ActionController::Action action, const QString& status,
                        ActionController::Outcome outcome);
    void wakeUpFinished(const QString& status, bool ok);
    void getMacFinished(const QString& status, bool ok);
    void waitFinished(const QString& status, ActionController::Outcome outcome);
    void scanComputerSettled(const ScannedComputer& computer);
    void scanFinished(bool stopped, const QString& error);
    // A failed action: its status on standard error.
    void fail(const QString& status, int exitCode = Failed);
    // The command has ended with exitCode: its final JSON object is printed,
    // and it exits, once the saves of the computers it remembered have.
    void finish(int exitCode);
    void endAfterSaves();
    void computerRemembered(bool saved);
    // A computer the list could not hold, said at once.
    void computerRefused(const QString& name);
    // Whether a computer remembered has not been saved yet.
    bool saving() const;
    // The command's final JSON object, printed at its end with its exit status.
    void setResult(const QJsonObject& object);

    Services m_services;
    CommandOutput m_output;
    // Before the runner's own connections: it has remembered the computer
    // when the runner learns that the action ended.
    ComputerMemory m_memory;
    CommandLine m_command;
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
    bool m_inputRejected = false;

    // What the engine reported for the action under way.
    QString m_name;
    QString m_address;
    QString m_macText;
    std::optional<Vendor> m_vendor;

    // wake: the computer as found, and where --wait pings.
    QString m_wakeName;
    QString m_wakeMacText;
    QString m_lastAddress;
    QString m_waitHost;
    // Where the wake-up datagrams went.
    QString m_sentAddress;
    std::uint16_t m_sentPort = 0;
    QStringList m_sentInterfaces;

    // wait: how it ended.
    std::optional<UpResult> m_upResult;
    std::unique_ptr<StatusCommand> m_status;

    // scan --remember: the saves of the computers it remembered not yet ended.
    int m_scanSaves = 0;
    int m_scanAnswering = 0;
};
