/*
 * Prints the known computers either as one JSON object a line or as a table whose name column fits
 * the longest name. The list is taken once, so the widths and the rows agree. An empty list prints
 * no JSON, or the heading row alone.
 */
#include "cli/ListCommand.h"

#include "core/KnownComputers.h"

#include <QJsonValue>

#include <algorithm>

namespace {

QString sourceName(KnownComputer::Source source) {
    return source == KnownComputer::Source::Ethers ? QStringLiteral("ethers")
                                                   : QStringLiteral("remembered");
}

} // namespace

void ListCommand::start() {
    if (failIfListRefused())
        return;
    const QList<KnownComputer> computers = services().computers.all();
    if (line().json) {
        // Printed with object, not result, so these objects carry no exitStatus. Times are in UTC
        // here, while the table shows local time.
        for (const KnownComputer& computer : computers)
            output().object(
                {{QStringLiteral("name"), computer.name},
                 {QStringLiteral("mac"), macAddressText(computer.mac)},
                 {QStringLiteral("lastAddress"), CommandOutput::textOrNull(computer.lastAddress)},
                 {QStringLiteral("lastUsed"),
                  computer.lastUsed.isValid()
                      ? QJsonValue(computer.lastUsed.toUTC().toString(Qt::ISODate))
                      : QJsonValue()},
                 {QStringLiteral("source"), sourceName(computer.source)},
                 {QStringLiteral("via"), CommandOutput::textOrNull(computer.relay)}});
        finish(Success);
        return;
    }
    qsizetype width = 4; // "NAME"
    for (const KnownComputer& computer : computers)
        width = std::max(width, computer.name.size());
    // The relays' column only where a computer has one.
    const bool relays = std::any_of(computers.begin(), computers.end(),
                                    [](const KnownComputer& c) { return !c.relay.isEmpty(); });
    const auto row = [&](const QString& name, const QString& mac, const QString& address,
                         const QString& used, const QString& relay) {
        const QString gap = QStringLiteral("  ");
        // A MAC address takes 17 characters and the longest IPv4 address 15; leftJustified pads
        // shorter text and does not cut longer text.
        QString text = name.leftJustified(width) + gap + mac.leftJustified(17) + gap +
                       address.leftJustified(15) + gap + used;
        if (relays)
            text = text.leftJustified(width + 17 + 15 + 16 + 3 * gap.size()) + gap + relay;
        output().line(text);
    };
    row(QStringLiteral("NAME"), QStringLiteral("MAC"), QStringLiteral("LAST IP"),
        QStringLiteral("LAST USED"), QStringLiteral("VIA"));
    for (const KnownComputer& computer : computers)
        row(computer.name, macAddressText(computer.mac),
            computer.lastAddress.isEmpty() ? QStringLiteral("-") : computer.lastAddress,
            computer.lastUsed.isValid()
                ? computer.lastUsed.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))
                : QStringLiteral("(/etc/ethers)"),
            computer.relay.isEmpty() ? QStringLiteral("-") : computer.relay);
    finish(Success);
}
