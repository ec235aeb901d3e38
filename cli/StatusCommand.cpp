/*
 * Turns the targets into rows and takes them through one check to an exit code. start() builds the
 * rows and leaves the rest to the event loop. startCheck() then hands over the known addresses and
 * starts the lookups; their answers come to nameResolved(), the check's to settled(). Both update
 * a row and call printReady(), until checkEnded() or an unknown name calls end(). The handlers
 * that touch the rows test m_running first, so a signal that arrives after the end changes
 * nothing.
 */
#include "cli/StatusCommand.h"

#include "core/ActionController.h"
#include "core/ForeignText.h"
#include "core/KnownComputers.h"
#include "core/NameResolver.h"
#include "core/VendorLookup.h"

#include <QCoreApplication>
#include <QJsonValue>
#include <QTimer>

#include <algorithm>

namespace {

// Fixed keys for the JSON output, not translated as stateText() is. No result is taken as an
// unknown address.
QString stateKey(const std::optional<UpResult>& result) {
    if (!result)
        return QStringLiteral("unknownAddress");
    switch (result->state) {
    case UpResult::State::Up:
        return QStringLiteral("up");
    case UpResult::State::AnotherDevice:
        return QStringLiteral("anotherDevice");
    case UpResult::State::NoReply:
        break;
    }
    return QStringLiteral("noReply");
}

} // namespace

StatusCommand::StatusCommand(const Services& services, const CommandOutput& output,
                             const CommandLine& line, QObject* parent)
    : Command(services, output, line, parent) {
    if (services.upCheck == nullptr || !services.newNameResolver)
        return;
    connect(services.upCheck, &UpCheck::settled, this, &StatusCommand::settled);
    connect(services.upCheck, &UpCheck::finished, this, &StatusCommand::checkEnded);
    connect(services.upCheck, &UpCheck::probeUnavailable, this,
            [this](const QString& reason) { this->output().notice(reason); });
}

// A dotted quad is checked as it is; a MAC address or a name is a
// remembered computer (its last address, else its name for the resolver);
// any other name is the resolver's.
std::optional<StatusCommand::Row> StatusCommand::rowFor(const QString& target) const {
    Row row;
    row.asked = target.trimmed();
    if (isIpText(row.asked.toStdString())) {
        row.address = ipFromText(QStringView(row.asked));
        return row;
    }
    std::optional<KnownComputer> known;
    if (const auto mac = macFromText(row.asked)) {
        // The first computer with this MAC address is taken. If there is none, the target is
        // unknown: a MAC address is not a name to look up.
        for (const KnownComputer& computer : services().computers.all())
            if (computer.mac == *mac) {
                known = computer;
                break;
            }
        if (!known)
            return std::nullopt;
    } else if (!row.asked.isEmpty()) {
        known = services().computers.find(row.asked);
    } else {
        return std::nullopt;
    }
    if (!known) {
        // mustResolve makes a failed lookup end the whole command, as nothing else knows the name.
        row.name = row.asked;
        row.resolveByName = true;
        row.mustResolve = true;
        return row;
    }
    row.name = known->name;
    row.mac = known->mac;
    row.address = ipFromText(QStringView(known->lastAddress));
    // Address 0 stands for none. The name is then looked up, but mustResolve stays false: if the
    // lookup fails, this row has an unknown address and the others go on.
    row.resolveByName = row.address == 0;
    return row;
}

void StatusCommand::start() {
    if (services().upCheck == nullptr || !services().newNameResolver) {
        fail(QCoreApplication::translate("CommandRunner", "No status check in this program"));
        return;
    }
    const QStringList& targets = line().targets;
    m_running = true;
    if (targets.isEmpty()) {
        for (const KnownComputer& computer : services().computers.all())
            if (computer.source == KnownComputer::Source::Remembered)
                m_rows.append(*rowFor(computer.name));
    } else {
        for (const QString& target : targets) {
            const std::optional<Row> row = rowFor(target);
            if (!row) {
                // Put off to the event loop so that finished() does not come from inside start().
                // An interrupt may come before it, hence the test of m_running. Returning here
                // leaves startCheck() unscheduled, so one unknown target means none is checked.
                QTimer::singleShot(0, this, [this, target] {
                    if (m_running)
                        end(UsageError,
                            tr("No computer is known as '%1'").arg(escapedText(target)));
                });
                return;
            }
            m_rows.append(*row);
        }
    }
    QTimer::singleShot(0, this, &StatusCommand::startCheck);
}

bool StatusCommand::stopAction() {
    stop();
    fail(ActionController::tr("Action Canceled"), interruptExitCode());
    return true;
}

void StatusCommand::stop() {
    // Cleared before the calls below, so that a signal they may emit is ignored.
    m_running = false;
    for (const std::unique_ptr<NameResolver>& lookup : m_lookups)
        lookup->cancel();
    services().upCheck->stop();
}

// The computers with an address are checked at once, while every name is
// looked up; each name found joins the check. The check stays open for
// them until the last lookup has answered or its time is up.
void StatusCommand::startCheck() {
    if (!m_running)
        return;
    if (m_rows.isEmpty()) {
        end(Success, tr("no computer is remembered"));
        return;
    }
    QList<UpTarget> targets;
    for (int index = 0; index < m_rows.size(); ++index) {
        Row& row = m_rows[index];
        // Every lookup is counted before one starts. Were two names counted as they started and
        // the first answered at once, m_resolving would go from 1 to 0 and close the check with
        // the second still to come.
        row.resolving = row.resolveByName;
        m_resolving += row.resolving ? 1 : 0;
        if (row.address != 0) {
            // Maps the check's index to the row. With A (address), B (name) and C (address) it is
            // [0, 2]; once B is found it is [0, 2, 1], so the check's index 2 is row 1.
            m_checked << index;
            targets << UpTarget{row.address, row.mac};
        }
    }
    UpCheck& check = *services().upCheck;
    check.start(targets, line().timeoutSeconds);
    check.setOpen(m_resolving > 0);
    for (int index = 0; index < m_rows.size(); ++index) {
        if (!m_rows[index].resolving)
            continue;
        std::unique_ptr<NameResolver> lookup = services().newNameResolver();
        NameResolver& resolver = *lookup;
        // Kept before the lookup starts, so that stop() can cancel it even from inside lookUp().
        // The reference stays good: moving the pointer does not move the resolver.
        m_lookups.push_back(std::move(lookup));
        connect(&resolver, &NameResolver::found, this,
                [this, index](Ipv4Address address) { nameResolved(index, address); });
        connect(&resolver, &NameResolver::failed, this, [this, index] { nameResolved(index, 0); });
        resolver.lookUp(m_rows[index].name);
        if (!m_running)
            return; // answered at once: a name not known
    }
    printReady();
}

void StatusCommand::nameResolved(int index, Ipv4Address address) {
    // Takes one answer per lookup; a second one is dropped, so m_resolving is not lowered twice.
    if (!m_running || !m_rows[index].resolving)
        return;
    Row& row = m_rows[index];
    if (address == 0 && row.mustResolve) {
        const QString unknown = row.name;
        stop();
        end(UsageError, tr("No computer is known as '%1'").arg(escapedText(unknown)));
        return;
    }
    row.resolving = false;
    row.address = address;
    if (address != 0) {
        // Appended before add(), so that a result reported from inside add() already finds its
        // row.
        m_checked << index;
        services().upCheck->add(UpTarget{address, row.mac});
    }
    // Closed only after add(), or the check could end before the last address joined it.
    if (--m_resolving == 0)
        services().upCheck->setOpen(false);
    printReady();
}

// The check has ended (its time is up, or every computer is settled and no
// name is being looked up). A name still being looked up has an unknown
// address.
void StatusCommand::checkEnded() {
    if (!m_running)
        return;
    for (int index = 0; index < m_rows.size(); ++index) {
        Row& row = m_rows[index];
        if (!row.resolving)
            continue;
        // Cleared before the cancels below, so nameResolved() ignores what they may emit. It also
        // lets printReady() go on: a name known nowhere else is now a row with an unknown address,
        // not a usage error.
        row.resolving = false;
        output().notice(tr("'%1': name not resolved within %n s", nullptr, line().timeoutSeconds)
                            .arg(escapedText(row.name)));
    }
    for (const std::unique_ptr<NameResolver>& lookup : m_lookups)
        lookup->cancel();
    m_resolving = 0;
    printReady();
    // A row without an address has no result and counts as not up, so one unresolved name is
    // enough for GaveUp. The rows are not empty here, as startCheck() has already ended that case.
    const bool allUp = std::all_of(m_rows.cbegin(), m_rows.cend(), [](const Row& row) {
        return row.result && row.result->state == UpResult::State::Up;
    });
    end(allUp ? Success : GaveUp,
        allUp ? tr("every computer is up") : tr("not every computer is up"));
}

void StatusCommand::settled(int index, const UpResult& result) {
    if (!m_running || index < 0 || index >= m_checked.size())
        return;
    m_rows[m_checked[index]].result = result;
    printReady();
}

// Rows go out in the order asked, each once every row before it is known.
void StatusCommand::printReady() {
    // A name known nowhere else may still make the command a usage error,
    // which prints no row.
    if (std::any_of(m_rows.cbegin(), m_rows.cend(),
                    [](const Row& row) { return row.resolving && row.mustResolve; }))
        return;
    // m_printed goes on from the last call. If row 1 is settled before row 0, nothing is printed;
    // once row 0 is settled, both go out.
    for (; m_printed < m_rows.size(); ++m_printed) {
        const Row& row = m_rows[m_printed];
        if (row.resolving || (row.address != 0 && !row.result))
            return;
        if (line().json) {
            output().object(rowJson(row));
            continue;
        }
        const QString address = row.address != 0 ? ipToText(row.address) : QStringLiteral("-");
        output().line(QStringList{row.name.isEmpty() ? QStringLiteral("-") : row.name, address,
                                  stateText(row)}
                          .join(QLatin1Char('\t')));
    }
}

QString StatusCommand::stateText(const Row& row) const {
    if (row.address == 0 || !row.result)
        return tr("unknown address");
    const UpResult& result = *row.result;
    switch (result.state) {
    case UpResult::State::Up:
        return tr("up (%1)").arg(result.answer.text());
    case UpResult::State::AnotherDevice:
        return tr("another device (%1) answers").arg(macAddressText(*result.mac));
    case UpResult::State::NoReply:
        break;
    }
    return tr("no reply");
}

QJsonObject StatusCommand::rowJson(const Row& row) const {
    const std::optional<UpResult> result = row.address != 0 ? row.result : std::nullopt;
    QJsonObject object{
        {QStringLiteral("target"), row.asked},
        {QStringLiteral("name"), CommandOutput::textOrNull(row.name)},
        {QStringLiteral("address"),
         CommandOutput::textOrNull(row.address != 0 ? ipToText(row.address) : QString())},
        {QStringLiteral("state"), stateKey(result)},
        {QStringLiteral("up"), result && result->state == UpResult::State::Up}};
    CommandOutput::insertUpResult(object, result.value_or(UpResult{}));
    if (result && result->state == UpResult::State::AnotherDevice && result->mac)
        if (const auto vendor = services().vendors.find(*result->mac))
            object.insert(QStringLiteral("organization"), vendor->organization);
    return object;
}

void StatusCommand::end(int exitCode, const QString& status) {
    m_running = false;
    // A usage error builds no summary here; otherwise the JSON summary is set before finish().
    if (exitCode == UsageError) {
        fail(status, UsageError);
        return;
    }
    if (line().json) {
        QJsonObject result = CommandOutput::outcome(name(), exitCode == Success, status);
        result.insert(QStringLiteral("asked"), static_cast<int>(m_rows.size()));
        result.insert(
            QStringLiteral("up"),
            static_cast<int>(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row& row) {
                return row.result && row.result->state == UpResult::State::Up;
            })));
        setResult(result);
    }
    finish(exitCode);
}
