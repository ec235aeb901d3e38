/*
 * Checks what was typed, stores it in the list of known computers and reports the entry as the
 * list then holds it. start() does this in one pass: bad input or a refused list ends it before
 * any change, and how the save ended comes back separately through saveEnded.
 */
#include "cli/RememberCommand.h"

#include "core/ActionController.h"
#include "core/ComputerInput.h"

#include <QCoreApplication>

namespace {

// The multi-argument arg() fills all places at once, so a name that itself holds %2 is not filled
// again. With no address and the relay r1, the text is "Remembered pc (MAC) through r1".
QString rememberedText(const QString& name, const QString& mac, const QString& address,
                       const QString& relay) {
    if (address.isEmpty() && relay.isEmpty())
        return QCoreApplication::translate("CommandRunner", "Remembered %1 (%2)").arg(name, mac);
    if (relay.isEmpty())
        return QCoreApplication::translate("CommandRunner", "Remembered %1 (%2) at %3")
            .arg(name, mac, address);
    if (address.isEmpty())
        return QCoreApplication::translate("CommandRunner", "Remembered %1 (%2) through %3")
            .arg(name, mac, relay);
    return QCoreApplication::translate("CommandRunner", "Remembered %1 (%2) at %3 through %4")
        .arg(name, mac, address, relay);
}

} // namespace

RememberCommand::RememberCommand(const Services& services, const CommandOutput& output,
                                 const CommandLine& line, QObject* parent)
    : Command(services, output, line, parent), m_saves(services.computers) {
    // Connected before start() can make a save, so that no ending is missed.
    connect(&m_saves, &ChangeSaves::saveEnded, this,
            [this](const QString&, bool saved) { computerSaved(saved); });
}

void RememberCommand::start() {
    // Input is checked whole before anything changes.
    const ComputerInput input =
        checkComputerInput(line().target, line().mac, line().ip, line().via);
    if (!input.ok()) {
        fail(input.why, UsageError);
        return;
    }
    if (failIfListRefused())
        return;
    const QString& name = input.name;
    // Relies on the ok() test above: *mac is read below without a further check.
    const std::optional<MacAddress> mac = input.mac;
    const QString& address = input.address;
    KnownComputers& computers = services().computers;
    if (!m_saves.make([&] { return computers.remember(name, *mac, address, line().via); }, name))
        computerRefused(name);
    // As the list holds it now: an address remembered before is kept.
    KnownComputer remembered{name,      *mac, address, {}, KnownComputer::Source::Remembered,
                             line().via};
    // An entry of another source under this name is passed over, and the typed values set above
    // are reported.
    if (const auto stored = computers.find(name);
        stored && stored->source == KnownComputer::Source::Remembered)
        remembered = *stored;
    const QString macText = macAddressText(remembered.mac);
    if (line().json) {
        // The local name hides the command's own name(), hence this->.
        QJsonObject object = CommandOutput::outcome(this->name(), true, ActionController::tr("OK"));
        object.insert(QStringLiteral("name"), remembered.name);
        object.insert(QStringLiteral("mac"), macText);
        object.insert(QStringLiteral("address"), CommandOutput::textOrNull(remembered.lastAddress));
        object.insert(QStringLiteral("via"), CommandOutput::textOrNull(remembered.relay));
        setResult(object);
    } else {
        output().line(
            rememberedText(remembered.name, macText, remembered.lastAddress, remembered.relay));
    }
    finish(Success);
}
