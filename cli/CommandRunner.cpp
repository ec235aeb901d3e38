#include "cli/CommandRunner.h"

#include "core/Addresses.h"
#include "core/KnownComputers.h"
#include "core/VendorLookup.h"

#include <QJsonDocument>
#include <QJsonValue>

#include <algorithm>

namespace {

QString trimmed(const QString& text) {
    return text.trimmed();
}

std::optional<TMACAddress> macOf(const QString& text) {
    TMACAddress mac{};
    std::size_t cursor = 0;
    if (!ParseMAC(text.toStdString(), cursor, mac))
        return std::nullopt;
    return mac;
}

// Text that can only have been meant as a MAC address: hexadecimal digits
// and the separators the window accepts.
bool looksLikeMac(const QString& text) {
    if (text.isEmpty())
        return false;
    const QString allowed = QStringLiteral("0123456789abcdefABCDEF-: ");
    return std::all_of(text.begin(), text.end(), [&](QChar c) { return allowed.contains(c); });
}

QJsonValue textOrNull(const QString& text) {
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

QString sourceName(KnownComputer::Source source) {
    return source == KnownComputer::Source::Ethers ? QStringLiteral("ethers")
                                                   : QStringLiteral("remembered");
}

} // namespace

CommandRunner::CommandRunner(const Services& services, QObject* parent)
    : QObject(parent), m_services(services) {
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
    connect(&engine, &ActionController::finished, this, &CommandRunner::engineFinished);
}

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
    if (m_services.engine.busy())
        m_services.engine.stop();
    else
        finish(exitCode);
}

void CommandRunner::fail(const QString& status, int exitCode) {
    m_services.printError(status);
    finish(exitCode);
}

void CommandRunner::finish(int exitCode) {
    if (m_done)
        return;
    m_done = true;
    m_exitCode = exitCode;
    emit finished(exitCode);
}

void CommandRunner::printJson(QJsonObject object) {
    m_services.printOut(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

// The engine ended an action: the command goes on or ends with it.
void CommandRunner::engineFinished(ActionController::Action action, const QString& status) {
    if (m_interrupted) {
        fail(status, m_interruptExitCode);
        return;
    }
    switch (action) {
    case ActionController::Action::WakeUp:
        wakeUpFinished(status);
        break;
    case ActionController::Action::GetMac:
        getMacFinished(status);
        break;
    case ActionController::Action::Ping:
        if (m_command.json)
            printJson({{QStringLiteral("command"), QStringLiteral("ping")},
                       {QStringLiteral("host"), m_name},
                       {QStringLiteral("address"), textOrNull(m_address)},
                       {QStringLiteral("ok"), m_services.engine.succeeded()},
                       {QStringLiteral("status"), status}});
        if (!m_services.engine.succeeded()) {
            fail(status);
            return;
        }
        if (!m_command.json)
            m_services.printOut(status);
        finish(Success);
        break;
    case ActionController::Action::WaitUntilUp:
        waitFinished(status);
        break;
    case ActionController::Action::None:
        break;
    }
}

// --- wake ----------------------------------------------------------------

void CommandRunner::runWake() {
    const QString target = trimmed(m_command.target);
    if (macOf(target) || looksLikeMac(target)) {
        m_wakeMacText = target;
    } else if (const auto computer = m_services.computers.find(target)) {
        m_wakeName = computer->name;
        m_wakeMacText = MACToTextW(computer->mac);
        m_lastAddress = computer->lastAddress;
    } else {
        fail(QStringLiteral("No computer is known as '%1': give its MAC address, or find it "
                            "first with lanrouse getmac.")
                 .arg(target),
             UsageError);
        return;
    }
    if (m_command.waitSeconds) {
        m_waitHost = !m_command.ip.isEmpty()    ? m_command.ip
                     : !m_lastAddress.isEmpty() ? m_lastAddress
                                                : m_wakeName;
        if (m_waitHost.isEmpty()) {
            fail(QStringLiteral("--wait needs --ip ADDRESS to know whom to ping."), UsageError);
            return;
        }
    }
    ActionController::WakeUpOptions options;
    options.port = m_command.port;
    options.count = m_command.count;
    options.intervalMs = m_command.intervalMs;
    options.broadcast = DatagramSocket::Broadcast::AlsoDirected;
    m_inputRejected = false;
    m_services.engine.wakeUp(m_wakeMacText, m_command.ip, options);
    if (m_inputRejected)
        fail(m_services.engine.status(), UsageError);
}

void CommandRunner::wakeUpFinished(const QString& status) {
    const bool ok = m_services.engine.succeeded();
    const auto mac = macOf(m_wakeMacText);
    if (m_command.json)
        printJson(
            {{QStringLiteral("command"), QStringLiteral("wake")},
             {QStringLiteral("name"), textOrNull(m_wakeName)},
             {QStringLiteral("mac"), mac ? MACToTextW(*mac) : m_wakeMacText},
             {QStringLiteral("address"),
              m_command.ip.isEmpty() ? QStringLiteral("255.255.255.255") : trimmed(m_command.ip)},
             {QStringLiteral("port"), m_command.port},
             {QStringLiteral("count"), m_command.count},
             {QStringLiteral("ok"), ok},
             {QStringLiteral("status"), status}});
    if (!ok) {
        fail(status);
        return;
    }
    if (!m_command.json)
        m_services.printOut(status);
    // A computer woken by name is remembered as used now.
    if (!m_wakeName.isEmpty() && mac) {
        const QString address = m_command.ip.isEmpty() ? m_lastAddress : trimmed(m_command.ip);
        if (!m_services.computers.remember(m_wakeName, *mac, address))
            m_services.printError(QStringLiteral("lanrouse: the remembered computers could not "
                                                 "be saved"));
    }
    if (!m_command.waitSeconds) {
        finish(Success);
        return;
    }
    m_address.clear();
    m_services.engine.waitUntilUp(m_waitHost, *m_command.waitSeconds);
}

void CommandRunner::waitFinished(const QString& status) {
    const bool ok = m_services.engine.succeeded();
    if (m_command.json)
        printJson({{QStringLiteral("command"), QStringLiteral("wait")},
                   {QStringLiteral("host"), m_name},
                   {QStringLiteral("address"), textOrNull(m_address)},
                   {QStringLiteral("ok"), ok},
                   {QStringLiteral("status"), status}});
    if (ok) {
        if (!m_command.json)
            m_services.printOut(status);
        finish(Success);
        return;
    }
    // Once the computer's address was known, a failure is the wait running out.
    fail(status, m_address.isEmpty() ? Failed : GaveUp);
}

// --- getmac ----------------------------------------------------------------

void CommandRunner::runGetMac() {
    m_inputRejected = false;
    m_services.engine.getMac(m_command.target, m_command.useArp, m_command.useNbtStat);
    if (m_inputRejected)
        fail(m_services.engine.status(), UsageError);
}

void CommandRunner::getMacFinished(const QString& status) {
    const bool ok = m_services.engine.succeeded();
    if (m_command.json) {
        QJsonObject object{{QStringLiteral("command"), QStringLiteral("getmac")},
                           {QStringLiteral("host"), m_name},
                           {QStringLiteral("address"), textOrNull(m_address)},
                           {QStringLiteral("ok"), ok},
                           {QStringLiteral("status"), status}};
        if (ok) {
            object.insert(QStringLiteral("mac"), m_macText);
            object.insert(QStringLiteral("organization"),
                          m_vendor ? QJsonValue(m_vendor->organization) : QJsonValue());
            object.insert(QStringLiteral("postalAddress"),
                          m_vendor ? textOrNull(m_vendor->address) : QJsonValue());
        }
        printJson(object);
    }
    if (!ok) {
        fail(status);
        return;
    }
    if (!m_command.json)
        m_services.printOut(m_vendor ? m_macText + QStringLiteral("  ") + m_vendor->organization
                                     : m_macText);
    if (const auto mac = macOf(m_macText))
        if (!m_services.computers.remember(m_name, *mac, m_address))
            m_services.printError(QStringLiteral("lanrouse: the remembered computers could not "
                                                 "be saved"));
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
    const auto mac = macOf(trimmed(m_command.target));
    if (!mac) {
        fail(QStringLiteral("Incorrect MAC Address"), UsageError);
        return;
    }
    const QString failure = m_services.loadVendors();
    if (!failure.isEmpty()) {
        fail(failure);
        return;
    }
    const std::optional<Vendor> vendor = m_services.vendors.find(*mac);
    if (m_command.json) {
        printJson({{QStringLiteral("command"), QStringLiteral("vendor")},
                   {QStringLiteral("mac"), MACToTextW(*mac)},
                   {QStringLiteral("known"), vendor.has_value()},
                   {QStringLiteral("organization"),
                    vendor ? QJsonValue(vendor->organization) : QJsonValue()},
                   {QStringLiteral("postalAddress"),
                    vendor ? textOrNull(vendor->address) : QJsonValue()}});
    } else if (!vendor) {
        m_services.printOut(QStringLiteral("unknown"));
    } else {
        m_services.printOut(vendor->organization);
        if (!vendor->address.isEmpty())
            m_services.printOut(vendor->address);
    }
    finish(Success);
}

// --- list ------------------------------------------------------------------

void CommandRunner::runList() {
    const QList<KnownComputer> computers = m_services.computers.all();
    if (m_command.json) {
        for (const KnownComputer& computer : computers)
            printJson({{QStringLiteral("name"), computer.name},
                       {QStringLiteral("mac"), MACToTextW(computer.mac)},
                       {QStringLiteral("lastAddress"), textOrNull(computer.lastAddress)},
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
        m_services.printOut(name.leftJustified(width) + gap + mac.leftJustified(17) + gap +
                            address.leftJustified(15) + gap + used);
    };
    row(QStringLiteral("NAME"), QStringLiteral("MAC"), QStringLiteral("LAST IP"),
        QStringLiteral("LAST USED"));
    for (const KnownComputer& computer : computers)
        row(computer.name, MACToTextW(computer.mac),
            computer.lastAddress.isEmpty() ? QStringLiteral("-") : computer.lastAddress,
            computer.lastUsed.isValid()
                ? computer.lastUsed.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                : QStringLiteral("(/etc/ethers)"));
    finish(Success);
}
