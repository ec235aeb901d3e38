#include "cli/CommandRunner.h"

#include "cli/StatusCommand.h"
#include "core/Addresses.h"
#include "core/KnownComputers.h"
#include "core/NetworkScan.h"
#include "core/VendorLookup.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace {

QString trimmed(const QString& text) {
    return text.trimmed();
}

// Text that can only have been meant as a MAC address: hexadecimal digits
// and the separators the window accepts; anything with a colon, which no
// host name holds ("00:1a:2b:3c:4d:5g"); or six pairs of letters and
// digits between hyphens.
bool looksLikeMac(const QString& text) {
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9A-Fa-f: -]+|.*:.*|([0-9A-Za-z]{2}-){5}[0-9A-Za-z]{2}")));
    return shape.match(text).hasMatch();
}

QString sourceName(KnownComputer::Source source) {
    return source == KnownComputer::Source::Ethers ? QStringLiteral("ethers")
                                                   : QStringLiteral("remembered");
}

QJsonValue nameSourceName(ScannedComputer::NameSource source) {
    using Source = ScannedComputer::NameSource;
    switch (source) {
    case Source::NetBios:
        return QStringLiteral("netbios");
    case Source::HostName:
        return QStringLiteral("hostName");
    case Source::Remembered:
        return QStringLiteral("remembered");
    case Source::Ethers:
        return QStringLiteral("ethers");
    case Source::None:
        break;
    }
    return {};
}

// A field of scan's text lines: "-" when empty, and no control character
// (a tab would shift the fields, an escape would reach the terminal).
QString scanField(const QString& text) {
    if (text.isEmpty())
        return QStringLiteral("-");
    QString field = text;
    for (QChar& c : field)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    return field;
}

} // namespace

CommandRunner::CommandRunner(const Services& services, const CommandOutput& output, QObject* parent)
    : QObject(parent), m_services(services), m_output(output),
      m_memory(services.engine, services.computers) {
    connect(&m_memory, &ComputerMemory::remembered, this,
            [this](const QString&, bool saved) { computerRemembered(saved); });
    connect(&m_memory, &ComputerMemory::refused, this, &CommandRunner::computerRefused);
    ActionController& engine = m_services.engine;
    connect(&engine, &ActionController::inputRejected, this, [this] { m_inputRejected = true; });
    connect(&engine, &ActionController::fieldNormalized, this,
            [this](ActionController::Field field, const QString& text) {
                if (field == ActionController::Field::Name)
                    m_name = text;
            });
    connect(&engine, &ActionController::addressResolved, this,
            [this](const QString& address) { m_address = address; });
    connect(&engine, &ActionController::macFound, this,
            [this](const QString& macText, const std::optional<Vendor>& vendor) {
                m_macText = macText;
                m_vendor = vendor;
            });
    connect(&engine, &ActionController::wakeUpSent, this,
            [this](const QString& address, std::uint16_t port, const QStringList& interfaces) {
                m_sentAddress = address;
                m_sentPort = port;
                m_sentInterfaces = interfaces;
            });
    connect(&engine, &ActionController::upChecked, this,
            [this](const UpResult& result) { m_upResult = result; });
    connect(&engine, &ActionController::notice, this,
            [this](const QString& text) { m_output.notice(text); });
    connect(&engine, &ActionController::finished, this, &CommandRunner::engineFinished);
    connect(&m_services.computers, &KnownComputers::saveFinished, this, [this](bool saved) {
        // ComputerMemory tells of the saves of the engine's actions.
        if (m_scanSaves > 0) {
            --m_scanSaves;
            computerRemembered(saved);
        }
    });
    if (NetworkScan* scan = m_services.scan) {
        connect(scan, &NetworkScan::notice, this,
                [this](const QString& text) { m_output.notice(text); });
        connect(scan, &NetworkScan::computerSettled, this,
                [this](int, const ScannedComputer& computer) { scanComputerSettled(computer); });
        connect(scan, &NetworkScan::finished, this, &CommandRunner::scanFinished);
    }
}

CommandRunner::~CommandRunner() = default;

void CommandRunner::run(const CommandLine& command) {
    m_command = command;
    switch (command.command) {
    case CommandLine::Command::Wake:
        runWake();
        break;
    case CommandLine::Command::GetMac:
        runGetMac();
        break;
    case CommandLine::Command::Ping:
        runPing();
        break;
    case CommandLine::Command::Vendor:
        runVendor();
        break;
    case CommandLine::Command::List:
        runList();
        break;
    case CommandLine::Command::Scan:
        runScan();
        break;
    case CommandLine::Command::Status:
        runStatus();
        break;
    case CommandLine::Command::None:
        finish(UsageError);
        break;
    }
}

void CommandRunner::interrupt(int exitCode) {
    if (m_done)
        return;
    m_interrupted = true;
    m_interruptExitCode = exitCode;
    if (m_status) {
        m_status->stop();
        m_status.reset();
        fail(ActionController::tr("Action Canceled"), exitCode);
    } else if (m_services.engine.busy())
        m_services.engine.stop();
    else if (m_services.scan != nullptr && m_services.scan->running())
        m_services.scan->stop();
    else
        finish(exitCode);
}

void CommandRunner::fail(const QString& status, int exitCode) {
    // Under --json every outcome is one object on standard output.
    if (m_command.json && !m_result)
        setResult(CommandOutput::outcome(commandName(m_command.command), false, status));
    m_output.error(status);
    finish(exitCode);
}

void CommandRunner::finish(int exitCode) {
    if (m_done || m_exitAfterSaves)
        return;
    m_exitAfterSaves = exitCode;
    endAfterSaves();
}

void CommandRunner::endAfterSaves() {
    // Nothing remembered is lost: the command ends when its saves have.
    if (m_done || !m_exitAfterSaves || saving())
        return;
    int exitCode = *m_exitAfterSaves;
    // A failed save is said once, however many computers it was to hold.
    QString unsaved = m_refused;
    if (m_saveFailed) {
        const SaveFailure failure = m_services.computers.lastSaveFailure();
        unsaved = tr("could not save %1: %2").arg(failure.file, failure.reason);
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

void CommandRunner::computerRemembered(bool saved) {
    m_saveFailed = m_saveFailed || !saved;
    endAfterSaves();
}

void CommandRunner::computerRefused(const QString& name) {
    const QString text = tr("%1 could not be remembered").arg(name);
    m_output.notice(text);
    if (m_refused.isEmpty())
        m_refused = text;
}

bool CommandRunner::saving() const {
    return m_memory.saving() || m_scanSaves > 0;
}

void CommandRunner::setResult(const QJsonObject& object) {
    m_result = object;
}

// The engine ended an action: the command goes on or ends with it.
void CommandRunner::engineFinished(ActionController::Action action, const QString& status,
                                   ActionController::Outcome outcome) {
    const bool ok = outcome == ActionController::Outcome::Succeeded;
    if (m_interrupted) {
        fail(status, m_interruptExitCode);
        return;
    }
    switch (action) {
    case ActionController::Action::WakeUp:
        wakeUpFinished(status, ok);
        break;
    case ActionController::Action::GetMac:
        if (m_command.command == CommandLine::Command::Wake)
            wakeMacLearnt(status, ok);
        else
            getMacFinished(status, ok);
        break;
    case ActionController::Action::Ping:
        if (m_command.json)
            setResult(
                CommandOutput::hostOutcome(QStringLiteral("ping"), m_name, m_address, ok, status));
        if (!ok) {
            fail(status);
            return;
        }
        if (!m_command.json)
            m_output.line(status);
        finish(Success);
        break;
    case ActionController::Action::WaitUntilUp:
        waitFinished(status, outcome);
        break;
    case ActionController::Action::None:
        break;
    }
}

// --- wake ----------------------------------------------------------------

void CommandRunner::runWake() {
    const QString target = trimmed(m_command.target);
    if (macFromText(target)) {
        m_wakeMacText = target;
    } else if (const auto computer = m_services.computers.find(target)) {
        m_wakeName = computer->name;
        m_wakeMacText = macAddressText(computer->mac);
        m_lastAddress = computer->lastAddress;
    } else if (looksLikeMac(target)) {
        // The window reads the first six octets of longer text; a script's
        // typo must not wake another computer.
        fail(ActionController::tr("Incorrect MAC Address"), UsageError);
        return;
    } else if (target.isEmpty()) {
        fail(unknownNameText(target), UsageError);
        return;
    } else {
        learnWakeMac(target);
        return;
    }
    sendWakeUp();
}

// A name neither remembered nor in /etc/ethers: its MAC address is found
// as getmac finds it (and the computer remembered), then it is woken.
void CommandRunner::learnWakeMac(const QString& name) {
    // Input is refused before anything is sent.
    const QString ip = trimmed(m_command.ip);
    if (!ip.isEmpty() && !isIpText(ip.toStdString())) {
        fail(ActionController::tr("Incorrect IP Address"), UsageError);
        return;
    }
    m_wakeName = name;
    m_services.engine.getMac(name, true, true);
}

void CommandRunner::wakeMacLearnt(const QString& status, bool ok) {
    if (!ok) {
        // A name the system does not know either is nobody's.
        if (m_address.isEmpty())
            fail(unknownNameText(m_wakeName), UsageError);
        else
            fail(tr("No MAC address found for '%1' (%2): %3").arg(m_wakeName, m_address, status));
        return;
    }
    m_wakeMacText = m_macText;
    m_lastAddress = m_address;
    sendWakeUp();
}

QString CommandRunner::unknownNameText(const QString& name) {
    return tr("No computer is known as '%1': give its MAC address, or find it first with "
              "lanrouse getmac.")
        .arg(name);
}

void CommandRunner::sendWakeUp() {
    ActionController& engine = m_services.engine;
    const QString ip = trimmed(m_command.ip);
    // The computer's own address: a broadcast address reaches it, but
    // answers no ping.
    const QString ownAddress = engine.namesOneComputer(ip) ? ip : QString();
    if (m_command.waitSeconds && (ip.isEmpty() || isIpText(ip.toStdString()))) {
        m_waitHost = !ownAddress.isEmpty()                    ? ownAddress
                     : engine.namesOneComputer(m_lastAddress) ? m_lastAddress
                                                              : m_wakeName;
        if (m_waitHost.isEmpty()) {
            fail(tr("--wait needs the computer's own address: add --ip with its address, or "
                    "wake it by the name of a remembered computer."),
                 UsageError);
            return;
        }
    }
    ActionController::WakeUpOptions options;
    options.port = m_command.port;
    options.count = m_command.count;
    options.intervalMs = m_command.intervalMs;
    options.broadcast = DatagramSocket::Broadcast::AlsoDirected;
    options.interfaceName = m_command.interfaceName;
    m_inputRejected = false;
    // A computer woken by name is remembered as used now; one woken by its
    // MAC address has no name to be remembered by.
    m_memory.setWakeUpName(m_wakeName);
    engine.wakeUp(m_wakeMacText, m_command.ip, options);
    if (m_inputRejected)
        fail(engine.status(), UsageError);
}

void CommandRunner::wakeUpFinished(const QString& status, bool ok) {
    const auto mac = macFromText(m_wakeMacText);
    if (m_command.json) {
        QJsonArray destinations;
        for (const QString& interface : std::as_const(m_sentInterfaces))
            destinations.append(QJsonObject{{QStringLiteral("address"), m_sentAddress},
                                            {QStringLiteral("port"), m_sentPort},
                                            {QStringLiteral("interface"), interface}});
        if (ok && m_sentInterfaces.isEmpty())
            destinations.append(QJsonObject{{QStringLiteral("address"), m_sentAddress},
                                            {QStringLiteral("port"), m_sentPort},
                                            {QStringLiteral("interface"), QJsonValue()}});
        QJsonObject object = CommandOutput::outcome(QStringLiteral("wake"), ok, status);
        object.insert(QStringLiteral("name"), CommandOutput::textOrNull(m_wakeName));
        object.insert(QStringLiteral("mac"), mac ? macAddressText(*mac) : m_wakeMacText);
        object.insert(QStringLiteral("address"), CommandOutput::textOrNull(m_sentAddress));
        object.insert(QStringLiteral("port"), m_command.port);
        object.insert(QStringLiteral("destinations"), destinations);
        object.insert(QStringLiteral("count"), m_command.count);
        if (!ok || !m_command.waitSeconds)
            setResult(object);
        else
            m_output.object(object);
    }
    if (!ok) {
        fail(status);
        return;
    }
    if (!m_command.json) {
        const QString destination = QStringLiteral("%1:%2").arg(m_sentAddress).arg(m_sentPort);
        m_output.line(
            m_sentInterfaces.isEmpty()
                ? tr("%1: sent to %2").arg(status, destination)
                : tr("%1: sent to %2 on %3")
                      .arg(status, destination, m_sentInterfaces.join(QStringLiteral(", "))));
    }
    if (!m_command.waitSeconds) {
        finish(Success);
        return;
    }
    m_address.clear();
    m_upResult.reset();
    // Only the adapter woken counts as its computer's answer.
    m_services.engine.waitUntilUp(m_waitHost, *m_command.waitSeconds, mac);
}

void CommandRunner::waitFinished(const QString& status, ActionController::Outcome outcome) {
    const bool ok = outcome == ActionController::Outcome::Succeeded;
    // Only a wait that ran out is "gave up"; a name that cannot be resolved,
    // or a ping the system does not permit, is a failure.
    const int exitCode = ok                                               ? Success
                         : outcome == ActionController::Outcome::TimedOut ? GaveUp
                                                                          : Failed;
    if (m_command.json) {
        QJsonObject object =
            CommandOutput::hostOutcome(QStringLiteral("wait"), m_name, m_address, ok, status);
        if (m_upResult)
            CommandOutput::insertUpResult(object, *m_upResult);
        setResult(object);
    }
    if (ok) {
        if (!m_command.json)
            m_output.line(status);
        finish(Success);
        return;
    }
    fail(status, exitCode);
}

// --- getmac ----------------------------------------------------------------

void CommandRunner::runGetMac() {
    m_inputRejected = false;
    m_services.engine.getMac(m_command.target, m_command.useArp, m_command.useNbtStat);
    if (m_inputRejected)
        fail(m_services.engine.status(), UsageError);
}

void CommandRunner::getMacFinished(const QString& status, bool ok) {
    if (m_command.json) {
        QJsonObject object =
            CommandOutput::hostOutcome(QStringLiteral("getmac"), m_name, m_address, ok, status);
        if (ok) {
            object.insert(QStringLiteral("mac"), m_macText);
            CommandOutput::insertVendor(object, m_vendor);
        }
        setResult(object);
    }
    if (!ok) {
        fail(status);
        return;
    }
    if (!m_command.json)
        m_output.line(m_vendor ? m_macText + QStringLiteral("  ") + m_vendor->organization
                               : m_macText);
    finish(Success);
}

// --- ping ------------------------------------------------------------------

void CommandRunner::runPing() {
    m_inputRejected = false;
    m_services.engine.ping(m_command.target);
    if (m_inputRejected)
        fail(m_services.engine.status(), UsageError);
}

// --- vendor ----------------------------------------------------------------

void CommandRunner::runVendor() {
    const auto mac = macFromText(trimmed(m_command.target));
    if (!mac) {
        fail(ActionController::tr("Incorrect MAC Address"), UsageError);
        return;
    }
    const QString failure = m_services.loadVendors();
    if (!failure.isEmpty()) {
        fail(failure);
        return;
    }
    const std::optional<Vendor> vendor = m_services.vendors.find(*mac);
    if (m_command.json) {
        QJsonObject object{{QStringLiteral("command"), QStringLiteral("vendor")},
                           {QStringLiteral("mac"), macAddressText(*mac)},
                           {QStringLiteral("known"),
                            vendor.has_value() && vendor->kind == Vendor::Kind::Registered}};
        CommandOutput::insertVendor(object, vendor);
        setResult(object);
    } else if (!vendor) {
        m_output.line(tr("unknown"));
    } else {
        m_output.line(vendor->organization);
        if (!vendor->address.isEmpty())
            m_output.line(vendor->address);
    }
    finish(Success);
}

// --- list ------------------------------------------------------------------

void CommandRunner::runList() {
    const QList<KnownComputer> computers = m_services.computers.all();
    if (m_command.json) {
        for (const KnownComputer& computer : computers)
            m_output.object(
                {{QStringLiteral("name"), computer.name},
                 {QStringLiteral("mac"), macAddressText(computer.mac)},
                 {QStringLiteral("lastAddress"), CommandOutput::textOrNull(computer.lastAddress)},
                 {QStringLiteral("lastUsed"),
                  computer.lastUsed.isValid()
                      ? QJsonValue(computer.lastUsed.toUTC().toString(Qt::ISODate))
                      : QJsonValue()},
                 {QStringLiteral("source"), sourceName(computer.source)}});
        finish(Success);
        return;
    }
    qsizetype width = 4; // "NAME"
    for (const KnownComputer& computer : computers)
        width = std::max(width, computer.name.size());
    const auto row = [&](const QString& name, const QString& mac, const QString& address,
                         const QString& used) {
        const QString gap = QStringLiteral("  ");
        m_output.line(name.leftJustified(width) + gap + mac.leftJustified(17) + gap +
                      address.leftJustified(15) + gap + used);
    };
    row(QStringLiteral("NAME"), QStringLiteral("MAC"), QStringLiteral("LAST IP"),
        QStringLiteral("LAST USED"));
    for (const KnownComputer& computer : computers)
        row(computer.name, macAddressText(computer.mac),
            computer.lastAddress.isEmpty() ? QStringLiteral("-") : computer.lastAddress,
            computer.lastUsed.isValid()
                ? computer.lastUsed.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                : QStringLiteral("(/etc/ethers)"));
    finish(Success);
}

// --- status ----------------------------------------------------------------

void CommandRunner::runStatus() {
    if (m_services.upCheck == nullptr || m_services.names == nullptr) {
        fail(tr("No status check in this program"));
        return;
    }
    m_status = std::make_unique<StatusCommand>(
        StatusCommand::Services{*m_services.upCheck, *m_services.names, m_services.computers,
                                m_services.vendors},
        m_output, m_command.json);
    connect(m_status.get(), &StatusCommand::finished, this,
            [this](int exitCode, const QJsonObject& result) {
                if (exitCode == UsageError) {
                    fail(result.value(QStringLiteral("status")).toString(), UsageError);
                    return;
                }
                if (m_command.json)
                    setResult(result);
                finish(exitCode);
            });
    m_status->start(m_command.targets, m_command.timeoutSeconds);
}

// --- scan ------------------------------------------------------------------

void CommandRunner::runScan() {
    NetworkScan* scan = m_services.scan;
    if (scan == nullptr) {
        fail(tr("No network scan in this program"));
        return;
    }
    m_scanAnswering = 0;
    // A network too large to scan is refused with the command line; one
    // that is not this computer's, or no network at all, is a failure of
    // this computer.
    const QString error = scan->start(m_command.scanNetwork, m_command.interfaceName);
    if (!error.isEmpty())
        fail(error);
}

void CommandRunner::scanComputerSettled(const ScannedComputer& computer) {
    const QString address =
        computer.address != 0 ? QString::fromStdString(ipToText(computer.address)) : QString();
    if (computer.answering)
        ++m_scanAnswering;
    if (m_command.json) {
        QJsonObject object{
            {QStringLiteral("address"), CommandOutput::textOrNull(address)},
            {QStringLiteral("mac"), macAddressText(computer.mac)},
            {QStringLiteral("name"), CommandOutput::textOrNull(computer.name)},
            {QStringLiteral("nameSource"), nameSourceName(computer.nameSource)},
            {QStringLiteral("interface"), CommandOutput::textOrNull(computer.interfaceName)},
            {QStringLiteral("remembered"), computer.remembered},
            {QStringLiteral("answering"), computer.answering}};
        CommandOutput::insertVendor(object, computer.vendor);
        m_output.object(object);
    } else {
        QStringList fields{scanField(address), macAddressText(computer.mac),
                           scanField(computer.vendor ? computer.vendor->organization : QString()),
                           scanField(computer.name)};
        // A fixed marker, as "-" is, for grep in any language.
        if (!computer.answering)
            fields << QStringLiteral("not answering");
        m_output.line(fields.join(QLatin1Char('\t')));
    }
    // This computer is listed, but never woken from here: as getmac of no
    // name, it is not remembered.
    if (!m_command.remember || !computer.answering || computer.thisComputer)
        return;
    // Counted first: a save may end before remember() returns.
    ++m_scanSaves;
    if (!rememberScanned(m_services.computers, computer)) {
        --m_scanSaves;
        computerRefused(computer.name.isEmpty() ? address : computer.name);
    }
}

void CommandRunner::scanFinished(bool stopped, const QString& error) {
    if (m_interrupted || stopped) {
        fail(ActionController::tr("Action Canceled"),
             m_interrupted ? m_interruptExitCode : Interrupted);
        return;
    }
    if (!error.isEmpty()) {
        fail(error);
        return;
    }
    if (m_command.json) {
        QJsonObject object =
            CommandOutput::outcome(QStringLiteral("scan"), true, QStringLiteral("OK"));
        object.insert(QStringLiteral("network"),
                      CommandOutput::textOrNull(
                          m_command.scanNetwork ? m_command.scanNetwork->text() : QString()));
        object.insert(QStringLiteral("interface"),
                      CommandOutput::textOrNull(m_command.interfaceName));
        object.insert(QStringLiteral("addresses"), m_services.scan->addressCount());
        object.insert(QStringLiteral("found"), m_scanAnswering);
        setResult(object);
    }
    finish(Success);
}
