#include "cli/CommandProgram.h"

#include "cli/CommandLine.h"
#include "cli/CommandRunner.h"
#include "cli/OpenComputerStore.h"
#include "core/ActionController.h"
#include "core/NetworkScan.h"
#include "platform/LinuxNetworkServices.h"
#include "platform/LinuxScanServices.h"
#include "platform/RandomTransactionId.h"
#include "platform/TableVendorLookup.h"
#include "platform/TerminationSignals.h"
#include "platform/Translations.h"
#include "platform/VendorLists.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// The vendor lists, read at the first lookup: only a command that shows a
// vendor pays for them.
class VendorListsOnDemand : public VendorLookup {
public:
    // The failure of reading the lists; empty when they were read.
    QString load() const {
        if (!m_loaded) {
            loadVendorLists(m_lists, standardVendorFolders());
            m_loaded = true;
        }
        return m_lists.failure;
    }
    std::optional<Vendor> find(const MacAddress& mac) const override {
        load();
        return m_lookup.find(mac);
    }

private:
    mutable VendorLists m_lists;
    mutable bool m_loaded = false;
    TableVendorLookup m_lookup{m_lists.table};
};

void printLine(std::FILE* stream, const QString& line) {
    const QByteArray text = line.toLocal8Bit() + '\n';
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stream);
    std::fflush(stream);
}

} // namespace

int runCommandProgram(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Lanrouse"));

    // Texts for people follow the user's language, as the window's do; what
    // --json prints is for scripts and stays as it is.
    if (!QCoreApplication::arguments().contains(QStringLiteral("--json")))
        installTranslations(application);
    const CommandLine command = parseCommandLine(QCoreApplication::arguments());
    const CommandOutput output([](const QString& line) { printLine(stdout, line); },
                               [](const QString& line) { printLine(stderr, line); });
    switch (command.kind) {
    case CommandLine::Kind::Help:
        std::fputs(command.helpText.toLocal8Bit().constData(), stdout);
        return Command::Success;
    case CommandLine::Kind::Version:
        output.line(versionLine());
        return Command::Success;
    case CommandLine::Kind::UsageError:
        return reportUsageError(command, output);
    case CommandLine::Kind::Window:
    case CommandLine::Kind::Command:
        break;
    }

    LinuxNetworkServices system;
    const VendorListsOnDemand vendors;
    const std::unique_ptr<ComputerStore> computers = openComputerStore();
    ActionController engine(ActionController::Services{
        system.services(), vendors, randomTransactionId, computers.get(), &system.relay()});
    // The scan's services and engine, made for the scan command alone.
    std::optional<LinuxScanServices> scanSystem;
    std::optional<NetworkScan> scan;
    if (command.command == CommandLine::Command::Scan) {
        scanSystem.emplace();
        scan.emplace(NetworkScan::Services{scanSystem->sweep(), scanSystem->nameQueries(),
                                           scanSystem->hostNames(), vendors, computers.get(),
                                           [&system] { return system.udp().broadcastInterfaces(); },
                                           randomTransactionId, &system.services().upProbe});
    }
    // The status command's check, on the engine's probes.
    const NetworkServices network = system.services();
    std::optional<UpCheck> upCheck;
    if (command.command == CommandLine::Command::Status)
        upCheck.emplace(network.upProbe, network.neighbours);
    CommandRunner runner(Command::Services{engine, *computers, vendors,
                                           [&vendors] { return vendors.load(); },
                                           scan ? &*scan : nullptr, upCheck ? &*upCheck : nullptr,
                                           [] { return std::make_unique<LinuxNameResolver>(); }},
                         output);

    // Ctrl+C, a hang-up or kill end the action under way at once.
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::received, &runner,
                     [&runner](int signalNumber) { runner.interrupt(128 + signalNumber); });
    QObject::connect(&runner, &CommandRunner::finished, &application, &QCoreApplication::exit,
                     Qt::QueuedConnection);
    runner.run(command);
    const int exitCode = runner.isDone() ? runner.exitCode() : QCoreApplication::exec();
    // A damaged computers.conf moved aside, lines of it that were not read,
    // or one that is not a regular file of the user's own.
    if (const QString notice = computers->takeNotice(); !notice.isEmpty())
        output.notice(notice);
    return exitCode;
}
