/*
 * Turns the text of a network into a range and decides which ranges a scan asks and through which
 * interface. A range read by parseScanRange carries only an address and a prefix; planScan checks
 * its size, then looks for an interface network that holds it and takes the interface details from
 * there. With no request, the interfaces' own networks are reduced to distinct ones and sorted
 * into ranges to scan and notices. Nothing is sent and no state is kept between calls.
 */
#include "core/ScanRange.h"

#include <QCoreApplication>

namespace {

// The texts' translation context, named so that lupdate finds it too.
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(ScanRange)
};

} // namespace

int ScanPlan::addressCount() const {
    int count = 0;
    // Each range planScan lets through is a /16 or smaller, so one count fits an int easily. A
    // plan with an error has no networks and gives 0.
    for (const ScanRange& network : networks)
        count += static_cast<int>(network.hostCount());
    return count;
}

std::optional<ScanRange> parseScanRange(const QString& text) {
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    // Refuses both a missing slash (-1) and an empty address (0).
    if (slash <= 0)
        return std::nullopt;
    const QStringView addressText = QStringView(text).left(slash);
    const QStringView prefixText = QStringView(text).mid(slash + 1);
    std::size_t cursor = 0;
    Ipv4Address address = 0;
    // The cursor must have reached the end, or text left after a valid address would be accepted.
    if (!parseIp(addressText, cursor, address) ||
        cursor != static_cast<std::size_t>(addressText.size()))
        return std::nullopt;
    // Digits only: toInt would take a sign or blanks.
    if (prefixText.isEmpty() || prefixText.size() > 2 ||
        !std::all_of(prefixText.begin(), prefixText.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    const int prefixLength = prefixText.toInt();
    if (prefixLength > 32)
        return std::nullopt;
    ScanRange network;
    network.prefixLength = prefixLength;
    network.address = address & network.mask();
    return network;
}

QString tooLargeToScan(const ScanRange& requested) {
    if (requested.prefixLength >= ShortestScanPrefix)
        return {};
    return Texts::tr("%1 is too large to scan: a network of /%2 or smaller can be scanned")
        .arg(requested.text())
        .arg(ShortestScanPrefix);
}

ScanPlan planScan(const QList<BroadcastInterface>& interfaces,
                  const std::optional<ScanRange>& requested, const QString& interfaceName) {
    ScanPlan plan;
    if (requested) {
        // Comes before the interfaces are looked at, so a request that is too large is reported
        // even when the interface name is unknown too.
        plan.error = tooLargeToScan(*requested);
        if (!plan.error.isEmpty())
            return plan;
    }
    bool interfaceSeen = interfaceName.isEmpty();
    QList<ScanRange> own;
    for (const BroadcastInterface& interface : interfaces) {
        if (!interfaceName.isEmpty() && interface.name != interfaceName)
            continue;
        interfaceSeen = true;
        for (const Ipv4Network& each : interface.networks) {
            ScanRange network;
            network.address = each.network();
            network.prefixLength = each.prefixLength;
            network.interfaceIndex = interface.index;
            network.interfaceName = interface.name;
            network.ownAddress = each.address;
            own.append(network);
        }
    }
    // Two networks of one interface where one holds the other (two addresses
    // of one network, a /24 and a /25 of it): the larger is scanned, once.
    // One too large to scan holds nothing.
    QList<ScanRange> distinct;
    for (qsizetype i = 0; i < own.size(); ++i) {
        const ScanRange& network = own.at(i);
        bool held = false;
        for (qsizetype j = 0; j < own.size() && !held; ++j) {
            const ScanRange& other = own.at(j);
            if (j == i || other.interfaceIndex != network.interfaceIndex ||
                other.prefixLength < ShortestScanPrefix || !other.contains(network.address))
                continue;
            held = other.prefixLength < network.prefixLength ||
                   (other.prefixLength == network.prefixLength && j < i);
        }
        if (!held)
            distinct.append(network);
    }
    own = distinct;
    if (!interfaceSeen) {
        plan.error = Texts::tr("No interface %1 that can broadcast").arg(interfaceName);
        return plan;
    }

    if (requested) {
        for (const ScanRange& network : own) {
            if (requested->prefixLength >= network.prefixLength &&
                network.contains(requested->address)) {
                // The copy keeps the interface and this computer's address, which the parsed
                // request lacks.
                ScanRange chosen = network;
                chosen.address = requested->address;
                chosen.prefixLength = requested->prefixLength;
                plan.networks.append(chosen);
                return plan;
            }
        }
        plan.error = Texts::tr("%1 is not on a network of this computer: a network behind a router "
                               "cannot be scanned by ARP")
                         .arg(requested->text());
        return plan;
    }

    for (const ScanRange& network : own) {
        if (network.prefixLength < ShortestScanPrefix)
            plan.notices.append(
                Texts::tr("%1 on %2 is too large to scan (shorter than /%3): skipped")
                    .arg(network.text(), network.interfaceName)
                    .arg(ShortestScanPrefix));
        else if (network.prefixLength == 32)
            plan.notices.append(Texts::tr("%1 on %2 holds this computer's address alone: "
                                          "nothing to ask")
                                    .arg(network.text(), network.interfaceName));
        else
            plan.networks.append(network);
    }
    // Without notices there was no network at all; otherwise the notices already say why each one
    // was skipped.
    if (plan.networks.isEmpty() && plan.notices.isEmpty())
        plan.error =
            Texts::tr("No network to scan: no interface that can broadcast has an IPv4 address");
    else if (plan.networks.isEmpty())
        plan.error = Texts::tr("No network to scan");
    return plan;
}
