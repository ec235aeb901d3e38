#include "cli/ScanCommand.h"

#include "core/ActionController.h"
#include "core/Addresses.h"
#include "core/ForeignText.h"
#include "core/KnownComputers.h"
#include "core/NetworkScan.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>

namespace {

// Whether something of the computer answered this scan: false for an entry
// the kernel held before the scan that nothing of its host answered (it
// may have left, or answer only ARP), null for a remembered computer the
// scan did not find.
QJsonValue confirmedValue(const ScannedComputer& computer) {
    if (computer.answering)
        return true;
    return computer.heldBefore ? QJsonValue(false) : QJsonValue(QJsonValue::Null);
}

QJsonValue nameSourceName(ScannedComputer::NameSource source) {
    using Source = ScannedComputer::NameSource;
    switch (source) {
    case Source::NetBios:
        return QStringLiteral("netbios");
    case Source::MulticastDns:
        return QStringLiteral("mdns");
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

// A field of the text lines: "-" when empty, and nothing hidden raw (a tab
// would shift the fields, an escape would reach the terminal).
QString field(const QString& text) {
    if (text.isEmpty())
        return QStringLiteral("-");
    return escapedText(text);
}

} // namespace

ScanCommand::ScanCommand(const Services& services, const CommandOutput& output,
                         const CommandLine& line, QObject* parent)
    : Command(services, output, line, parent), m_saves(services.computers) {
    connect(&m_saves, &ChangeSaves::saveEnded, this,
            [this](const QString&, bool saved) { computerSaved(saved); });
    if (NetworkScan* scan = services.scan) {
        connect(scan, &NetworkScan::notice, this,
                [this](const QString& text) { this->output().notice(text); });
        connect(scan, &NetworkScan::computerSettled, this,
                [this](int, const ScannedComputer& computer) { computerSettled(computer); });
        connect(scan, &NetworkScan::finished, this, &ScanCommand::scanFinished);
    }
}

void ScanCommand::start() {
    NetworkScan* scan = services().scan;
    if (scan == nullptr) {
        fail(QCoreApplication::translate("CommandRunner", "No network scan in this program"));
        return;
    }
    m_answering = 0;
    // A network too large to scan is refused with the command line; one
    // that is not this computer's, or no network at all, is a failure of
    // this computer.
    const QString error = scan->start(line().scanNetwork, line().interfaceName);
    if (!error.isEmpty())
        fail(error);
}

bool ScanCommand::stopAction() {
    NetworkScan* scan = services().scan;
    if (scan == nullptr || !scan->running())
        return false;
    scan->stop();
    return true;
}

void ScanCommand::computerSettled(const ScannedComputer& computer) {
    // An entry from before the scan that failed its check answered nothing.
    if (!computer.listed())
        return;
    const QString address = computer.address != 0 ? ipToText(computer.address) : QString();
    if (computer.answering)
        ++m_answering;
    if (line().json) {
        QJsonArray otherMacs;
        for (const MacAddress& other : computer.otherMacs)
            otherMacs.append(macAddressText(other));
        QJsonObject object{
            {QStringLiteral("address"), CommandOutput::textOrNull(address)},
            {QStringLiteral("mac"), macAddressText(computer.mac)},
            {QStringLiteral("name"), CommandOutput::textOrNull(computer.name)},
            {QStringLiteral("nameSource"), nameSourceName(computer.nameSource)},
            {QStringLiteral("interface"), CommandOutput::textOrNull(computer.interfaceName)},
            {QStringLiteral("remembered"), computer.remembered},
            {QStringLiteral("answering"), computer.answering},
            {QStringLiteral("confirmed"), confirmedValue(computer)},
            {QStringLiteral("conflict"), computer.conflict()},
            {QStringLiteral("otherMacs"), otherMacs},
            {QStringLiteral("unasked"), computer.unasked()},
            {QStringLiteral("unaskedReplies"), computer.unaskedReplies}};
        CommandOutput::insertVendor(object, computer.vendor);
        output().object(object);
    } else {
        QStringList fields{field(address), macAddressText(computer.mac),
                           field(computer.vendor ? computer.vendor->organization : QString()),
                           field(computer.name)};
        // A fixed marker, as "-" is, for grep in any language.
        if (!computer.answering)
            fields << QStringLiteral("not answering");
        if (computer.conflict())
            fields << QStringLiteral("conflict");
        if (computer.unasked())
            fields << QStringLiteral("unasked");
        output().line(fields.join(QLatin1Char('\t')));
    }
    // This computer is listed, but never woken from here: as getmac of no
    // name, it is not remembered.
    if (!line().remember || !computer.answering || computer.thisComputer)
        return;
    RememberedScan remembered;
    const bool made = m_saves.make(
        [&] {
            remembered = rememberScanned(services().computers, computer);
            return remembered.change;
        },
        computer.name);
    if (!remembered.notice.isEmpty())
        output().notice(remembered.notice);
    // One it chose not to remember is said by its notice; a name the list
    // cannot hold fails the command.
    if (!made && !remembered.name.isEmpty())
        computerRefused(remembered.name);
}

void ScanCommand::scanFinished(bool stopped, const QString& error) {
    if (interrupted() || stopped) {
        fail(ActionController::tr("Action Canceled"),
             interrupted() ? interruptExitCode() : Interrupted);
        return;
    }
    if (!error.isEmpty()) {
        fail(error);
        return;
    }
    if (line().json) {
        QJsonObject object = CommandOutput::outcome(name(), true, QStringLiteral("OK"));
        object.insert(
            QStringLiteral("network"),
            CommandOutput::textOrNull(line().scanNetwork ? line().scanNetwork->text() : QString()));
        object.insert(QStringLiteral("interface"), CommandOutput::textOrNull(line().interfaceName));
        object.insert(QStringLiteral("addresses"), services().scan->addressCount());
        object.insert(QStringLiteral("found"), m_answering);
        object.insert(QStringLiteral("ignored"), services().scan->ignoredReplies());
        setResult(object);
    }
    finish(Success);
}
