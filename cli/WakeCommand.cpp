#include "cli/WakeCommand.h"

#include "core/Addresses.h"
#include "core/ForeignText.h"
#include "core/KnownComputers.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>

#include <utility>

namespace {

// Text that can only have been meant as a MAC address: hexadecimal digits
// and the separators the window accepts; anything with a colon, which no
// host name holds ("00:1a:2b:3c:4d:5g"); or six pairs of letters and
// digits between hyphens.
bool looksLikeMac(const QString& text) {
    static const QRegularExpression shape(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9A-Fa-f: -]+|.*:.*|([0-9A-Za-z]{2}-){5}[0-9A-Za-z]{2}")));
    return shape.match(text).hasMatch();
}

// The known computer target names. A dotted quad always means that
// address: it finds a computer remembered under it (as Get MAC of an
// address remembers one) only while that computer's last address is the
// same, or it has none.
std::optional<KnownComputer> knownComputer(const KnownComputers& computers, const QString& target) {
    std::optional<KnownComputer> computer = computers.find(target);
    const Ipv4Address address = ipFromText(QStringView(target));
    if (!computer || address == 0)
        return computer;
    const Ipv4Address last = ipFromText(QStringView(computer->lastAddress));
    return last == 0 || last == address ? computer : std::nullopt;
}

QString unknownNameText(const QString& name) {
    return QCoreApplication::translate("CommandRunner",
                                       "No computer is known as '%1': give its MAC address, or "
                                       "find it first with lanrouse getmac.")
        .arg(escapedText(name));
}

QString waitNeedsAddressText() {
    return QCoreApplication::translate(
        "CommandRunner", "--wait needs the computer's own address: add --ip with its address, or "
                         "wake it by the name of a remembered computer.");
}

// The relay's exit status for a failure, which a relay that was not
// reached has none of: 1.
int failureExitCode(const ActionController::Result& result, int otherwise) {
    if (!result.relayExitStatus || *result.relayExitStatus == Command::Success)
        return otherwise;
    return *result.relayExitStatus;
}

} // namespace

WakeCommand::WakeCommand(const Services& services, const CommandOutput& output,
                         const CommandLine& line, QObject* parent)
    : EngineCommand(services, output, line, parent) {
    connect(&services.engine, &ActionController::wakeUpSent, this,
            [this](const ActionController::Result& result) {
                m_waiting = true;
                wakeUpDone(result);
            });
}

void WakeCommand::start() {
    const QString target = line().target.trimmed();
    if (macFromText(target)) {
        m_macText = target;
    } else if (const auto computer = knownComputer(services().computers, target)) {
        m_name = computer->name;
        m_macText = macAddressText(computer->mac);
        m_lastAddress = computer->lastAddress;
        m_via = computer->relay;
    } else if (looksLikeMac(target)) {
        // The window reads the first six octets of longer text; a script's
        // typo must not wake another computer.
        fail(ActionController::tr("Incorrect MAC Address"), UsageError);
        return;
    } else if (target.isEmpty()) {
        fail(unknownNameText(target), UsageError);
        return;
    } else if (!line().via.isEmpty()) {
        // Its MAC address cannot be asked on the relay's network.
        fail(unknownNameText(target), UsageError);
        return;
    } else {
        learnMac(target);
        return;
    }
    if (!line().via.isEmpty()) {
        m_via = line().via;
    } else if (line().local) {
        m_via.clear();
    } else if (!m_via.isEmpty() && !line().interfaceName.isEmpty()) {
        fail(QCoreApplication::translate("CommandRunner",
                                         "%1 is woken through %2: add --local to send from this "
                                         "computer by --interface.")
                 .arg(m_name, m_via),
             UsageError);
        return;
    }
    if (!m_via.isEmpty()) {
        sendThroughRelay();
        return;
    }
    sendWakeUp();
}

void WakeCommand::actionFinished(const ActionController::Result& result) {
    switch (result.action) {
    case ActionController::Action::WakeUp:
        if (m_waiting)
            waitFinished(result);
        else
            wakeUpDone(result);
        break;
    case ActionController::Action::GetMac:
        macLearnt(result);
        break;
    case ActionController::Action::Ping:
    case ActionController::Action::WaitUntilUp:
    case ActionController::Action::None:
        break;
    }
}

// A name neither remembered nor in /etc/ethers: its MAC address is found
// as getmac finds it (and the computer remembered), then it is woken.
void WakeCommand::learnMac(const QString& name) {
    // Input is refused before anything is sent.
    const QString ip = line().ip.trimmed();
    if (!ip.isEmpty() && !isIpText(ip.toStdString())) {
        fail(ActionController::tr("Incorrect IP Address"), UsageError);
        return;
    }
    m_name = name;
    engine().getMac(name, true, true);
}

void WakeCommand::macLearnt(const ActionController::Result& result) {
    const QString address = addressText(result.address);
    if (!result.succeeded() || !result.mac) {
        // A name the system does not know either is nobody's.
        if (address.isEmpty())
            fail(unknownNameText(m_name), UsageError);
        else
            fail(QCoreApplication::translate("CommandRunner",
                                             "No MAC address found for '%1' (%2): %3")
                     .arg(m_name, address, result.status));
        return;
    }
    m_macText = macAddressText(*result.mac);
    m_lastAddress = address;
    sendWakeUp();
}

void WakeCommand::sendWakeUp() {
    const QString ip = line().ip.trimmed();
    // The computer's own address: a broadcast address reaches it, but
    // answers no ping.
    const QString ownAddress = engine().namesOneComputer(ip) ? ip : QString();
    if (line().waitSeconds && (ip.isEmpty() || isIpText(ip.toStdString()))) {
        m_waitHost = !ownAddress.isEmpty()                      ? ownAddress
                     : engine().namesOneComputer(m_lastAddress) ? m_lastAddress
                                                                : m_name;
        if (m_waitHost.isEmpty()) {
            fail(waitNeedsAddressText(), UsageError);
            return;
        }
    }
    ActionController::WakeUpOptions options;
    options.port = line().port;
    options.count = line().count;
    options.intervalMs = line().intervalMs;
    options.broadcast = DatagramSocket::Broadcast::AlsoDirected;
    options.interfaceName = line().interfaceName;
    // A computer woken by name is remembered as used now; one woken by its
    // MAC address has no name to be remembered by.
    options.rememberAs = m_name;
    options.waitSeconds = line().waitSeconds.value_or(0);
    options.waitFor = m_waitHost;
    ask([&] { engine().wakeUp(m_macText, line().ip, options); });
}

// The relay sends to the computer's address there, as given or remembered,
// and waits for it there.
void WakeCommand::sendThroughRelay() {
    QString ip = line().ip.trimmed();
    if (ip.isEmpty())
        ip = m_lastAddress;
    if (line().waitSeconds && ip.isEmpty()) {
        fail(waitNeedsAddressText(), UsageError);
        return;
    }
    m_waitHost = ip;
    ActionController::WakeUpOptions options;
    options.port = line().port;
    options.count = line().count;
    options.intervalMs = line().intervalMs;
    options.rememberAs = m_name;
    options.waitSeconds = line().waitSeconds.value_or(0);
    options.via = m_via;
    ask([&] { engine().wakeUp(m_macText, ip, options); });
}

void WakeCommand::wakeUpDone(const ActionController::Result& result) {
    const bool ok = result.sent;
    const QString& status = result.status;
    const auto mac = macFromText(m_macText);
    // Where the datagrams went: each interface tried, a failed one with
    // why; the text names those they left by.
    QString sentAddress;
    std::uint16_t sentPort = line().port;
    QStringList sentInterfaces;
    QJsonArray destinations;
    for (const ActionController::WakeUpDestination& destination : result.destinations) {
        QJsonObject entry{
            {QStringLiteral("address"), ipToText(destination.address)},
            {QStringLiteral("port"), destination.port},
            {QStringLiteral("interface"), CommandOutput::textOrNull(destination.interfaceName)}};
        if (destination.failure.isEmpty()) {
            sentAddress = ipToText(destination.address);
            sentPort = destination.port;
            if (!destination.interfaceName.isEmpty())
                sentInterfaces << destination.interfaceName;
        } else {
            entry.insert(QStringLiteral("failure"), destination.failure);
        }
        destinations.append(entry);
    }
    if (line().json) {
        QJsonObject object = CommandOutput::outcome(name(), ok, status);
        object.insert(QStringLiteral("name"), CommandOutput::textOrNull(m_name));
        object.insert(QStringLiteral("mac"), mac ? macAddressText(*mac) : m_macText);
        object.insert(QStringLiteral("address"), CommandOutput::textOrNull(sentAddress));
        object.insert(QStringLiteral("port"), line().port);
        object.insert(QStringLiteral("destinations"), destinations);
        object.insert(QStringLiteral("count"), line().count);
        object.insert(QStringLiteral("via"), CommandOutput::textOrNull(result.via));
        if (!m_waiting)
            setResult(object);
        else
            output().object(object);
    }
    if (!ok) {
        fail(status, failureExitCode(result, Failed));
        return;
    }
    if (!line().json) {
        const QString destination = QStringLiteral("%1:%2").arg(sentAddress).arg(sentPort);
        const QString interfaces = sentInterfaces.join(QStringLiteral(", "));
        if (result.via.isEmpty())
            output().line(sentInterfaces.isEmpty()
                              ? QCoreApplication::translate("CommandRunner", "%1: sent to %2")
                                    .arg(status, destination)
                              : QCoreApplication::translate("CommandRunner", "%1: sent to %2 on %3")
                                    .arg(status, destination, interfaces));
        else
            output().line(
                sentInterfaces.isEmpty()
                    ? QCoreApplication::translate("CommandRunner", "%1: sent to %2 through %3")
                          .arg(status, destination, result.via)
                    : QCoreApplication::translate("CommandRunner",
                                                  "%1: sent to %2 on %3 through %4")
                          .arg(status, destination, interfaces, result.via));
    }
    if (!m_waiting)
        finish(Success);
}

void WakeCommand::waitFinished(const ActionController::Result& result) {
    const bool ok = result.succeeded();
    const QString& status = result.status;
    // Only a wait that ran out is "gave up"; a name that cannot be resolved,
    // or a ping the system does not permit, is a failure.
    const int exitCode =
        ok ? Success
           : failureExitCode(
                 result, result.outcome == ActionController::Outcome::TimedOut ? GaveUp : Failed);
    if (line().json) {
        QJsonObject object = CommandOutput::hostOutcome(QStringLiteral("wait"), m_waitHost,
                                                        addressText(result.address), ok, status);
        if (result.up)
            CommandOutput::insertUpResult(object, *result.up);
        setResult(object);
    }
    if (ok) {
        if (!line().json)
            output().line(status);
        finish(Success);
        return;
    }
    fail(status, exitCode);
}
