#include "core/ComputerMemory.h"

#include <utility>

ComputerMemory::ComputerMemory(ActionController& controller, KnownComputers& computers,
                               QObject* parent)
    : QObject(parent), m_computers(computers) {
    connect(&controller, &ActionController::wakeUpSent, this,
            [this](const ActionController::Result& result) {
                m_wakeUpRemembered = true;
                remember(result);
            });
    connect(&controller, &ActionController::finished, this, &ComputerMemory::actionFinished);
    connect(&computers, &KnownComputers::saveFinished, this, &ComputerMemory::saveFinished);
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
    // The list tells the end of every change's save in turn, perhaps before
    // remember returns: the saves of changes made earlier come first.
    m_saves.append({result.name, m_computers.pendingSaves()});
    const QString address = result.address != 0 ? ipToText(result.address) : QString();
    if (!m_computers.remember(result.name, *result.mac, address)) {
        // A name the list cannot hold is never saved.
        m_saves.removeLast();
        emit refused(result.name);
    }
}

void ComputerMemory::saveFinished(bool saved) {
    for (Save& save : m_saves)
        --save.ahead;
    if (!m_saves.isEmpty() && m_saves.first().ahead < 0)
        emit remembered(m_saves.takeFirst().name, saved);
}
