#include "core/ComputerMemory.h"

#include <utility>

ComputerMemory::ComputerMemory(ActionController& controller, KnownComputers& computers,
                               QObject* parent)
    : QObject(parent), m_computers(computers), m_saves(computers) {
    connect(&controller, &ActionController::wakeUpSent, this,
            [this](const ActionController::Result& result) {
                m_wakeUpRemembered = true;
                remember(result);
            });
    connect(&controller, &ActionController::finished, this, &ComputerMemory::actionFinished);
    connect(&m_saves, &ChangeSaves::saveEnded, this, &ComputerMemory::remembered);
}

void ComputerMemory::actionFinished(const ActionController::Result& result) {
    using Action = ActionController::Action;
    const bool remembered = std::exchange(m_wakeUpRemembered, false);
    if ((result.action == Action::GetMac && result.succeeded()) ||
        (result.action == Action::WakeUp && result.sent && !remembered))
        remember(result);
}

void ComputerMemory::remember(const ActionController::Result& result) {
    if (result.name.isEmpty() || !result.mac)
        return;
    // A group or all-zero MAC address a Get MAC learnt is no computer's (a
    // forged or broken reply): shown, never remembered. One the user typed
    // to wake is the user's.
    if (result.action == ActionController::Action::GetMac && !isAdapterMac(*result.mac))
        return;
    // An address remembered as a name (an earlier Get MAC of it) is that
    // computer's: another one found at the address now does not replace it.
    if (readsAsAddress(result.name)) {
        if (const auto known = m_computers.find(result.name); known && known->mac != *result.mac)
            return;
    }
    const QString address = result.address != 0 ? ipToText(result.address) : QString();
    const auto change = [&] { return m_computers.remember(result.name, *result.mac, address); };
    // A name the list cannot hold is never saved.
    if (!m_saves.make(change, result.name))
        emit refused(result.name);
}
