#include "cli/WakeCommand.h"

#include "core/Addresses.h"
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

QString unknownNameText(const QString& name) {
    return QCoreApplication::translate("CommandRunner",
                                       "No computer is known as '%1': give its MAC address, or "
                                       "find it first with lanrouse getmac.")
        .arg(name);
}

} // namespace

WakeCommand::WakeCommand(const Services& services, const CommandOutput& output,
                         const CommandLine& line, QObject* parent)
    : EngineCommand(services, output, line, parent) {
    connect(&services.engine, &ActionController::wakeUpSent, this,
            [this](const QString& address, std::uint16_t port, const QStringList& interfaces) {
                m_sentAddress = address;
                m_sentPort = port;
                m_sentInterfaces = interfaces;
            });
    connect(&services.engine, &ActionController::upChecked, this,
            [this](const UpResult& result) { m_upResult = result; });
}

void WakeCommand::start() {
    const QString target = line().target.trimmed();
    if (macFromText(target)) {
        m_macText = target;
    } else if (const auto computer = services().computers.find(target)) {
        m_name = computer->name;
        m_macText = macAddressText(computer->mac);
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
        learnMac(target);
        return;
    }
    sendWakeUp();
}

void WakeCommand::actionFinished(ActionController::Action action, const QString& status,
                                 ActionController::Outcome outcome) {
    const bool ok = outcome == ActionController::Outcome::Succeeded;
    switch (action) {
    case ActionController::Action::WakeUp:
        wakeUpFinished(status, ok);
        break;
    case ActionController::Action::GetMac:
        macLearnt(status, ok);
        break;
    case ActionController::Action::WaitUntilUp:
        waitFinished(status, outcome);
        break;
    case ActionController::Action::Ping:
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

void WakeCommand::macLearnt(const QString& status, bool ok) {
    if (!ok) {
        // A name the system does not know either is nobody's.
        if (reported().address.isEmpty())
            fail(unknownNameText(m_name), UsageError);
        else
            fail(QCoreApplication::translate("CommandRunner",
                                             "No MAC address found for '%1' (%2): %3")
                     .arg(m_name, reported().address, status));
        return;
    }
    m_macText = reported().macText;
    m_lastAddress = reported().address;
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
            fail(QCoreApplication::translate(
                     "CommandRunner",
                     "--wait needs the computer's own address: add --ip with its address, or "
                     "wake it by the name of a remembered computer."),
                 UsageError);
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
    memory().setWakeUpName(m_name);
    ask([&] { engine().wakeUp(m_macText, line().ip, options); });
}

void WakeCommand::wakeUpFinished(const QString& status, bool ok) {
    const auto mac = macFromText(m_macText);
    if (line().json) {
        QJsonArray destinations;
        for (const QString& interface : std::as_const(m_sentInterfaces))
            destinations.append(QJsonObject{{QStringLiteral("address"), m_sentAddress},
                                            {QStringLiteral("port"), m_sentPort},
                                            {QStringLiteral("interface"), interface}});
        if (ok && m_sentInterfaces.isEmpty())
            destinations.append(QJsonObject{{QStringLiteral("address"), m_sentAddress},
                                            {QStringLiteral("port"), m_sentPort},
                                            {QStringLiteral("interface"), QJsonValue()}});
        QJsonObject object = CommandOutput::outcome(name(), ok, status);
        object.insert(QStringLiteral("name"), CommandOutput::textOrNull(m_name));
        object.insert(QStringLiteral("mac"), mac ? macAddressText(*mac) : m_macText);
        object.insert(QStringLiteral("address"), CommandOutput::textOrNull(m_sentAddress));
        object.insert(QStringLiteral("port"), line().port);
        object.insert(QStringLiteral("destinations"), destinations);
        object.insert(QStringLiteral("count"), line().count);
        if (!ok || !line().waitSeconds)
            setResult(object);
        else
            output().object(object);
    }
    if (!ok) {
        fail(status);
        return;
    }
    if (!line().json) {
        const QString destination = QStringLiteral("%1:%2").arg(m_sentAddress).arg(m_sentPort);
        output().line(
            m_sentInterfaces.isEmpty()
                ? QCoreApplication::translate("CommandRunner", "%1: sent to %2")
                      .arg(status, destination)
                : QCoreApplication::translate("CommandRunner", "%1: sent to %2 on %3")
                      .arg(status, destination, m_sentInterfaces.join(QStringLiteral(", "))));
    }
    if (!line().waitSeconds) {
        finish(Success);
        return;
    }
    forgetAddress();
    m_upResult.reset();
    // Only the adapter woken counts as its computer's answer.
    engine().waitUntilUp(m_waitHost, *line().waitSeconds, mac);
}

void WakeCommand::waitFinished(const QString& status, ActionController::Outcome outcome) {
    const bool ok = outcome == ActionController::Outcome::Succeeded;
    // Only a wait that ran out is "gave up"; a name that cannot be resolved,
    // or a ping the system does not permit, is a failure.
    const int exitCode = ok                                               ? Success
                         : outcome == ActionController::Outcome::TimedOut ? GaveUp
                                                                          : Failed;
    if (line().json) {
        QJsonObject object = CommandOutput::hostOutcome(QStringLiteral("wait"), reported().name,
                                                        reported().address, ok, status);
        if (m_upResult)
            CommandOutput::insertUpResult(object, *m_upResult);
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
