#include "core/ComputerMemory.h"

ComputerMemory::ComputerMemory(ActionController& controller, KnownComputers& computers,
                               QObject* parent)
    : QObject(parent), m_controller(controller), m_computers(computers) {
    using Action = ActionController::Action;
    connect(&controller, &ActionController::resultsCleared, this, [this](Action action) {
        m_action = action;
        m_name.reset();
        m_mac.reset();
        m_address.clear();
    });
    connect(&controller, &ActionController::fieldNormalized, this, &ComputerMemory::fieldRead);
    connect(&controller, &ActionController::addressResolved, this,
            [this](const QString& address) { m_address = address; });
    connect(&controller, &ActionController::macFound, this,
            [this](const QString& macText) { m_mac = macFromText(macText); });
    connect(&controller, &ActionController::finished, this, &ComputerMemory::finished);
    connect(&computers, &KnownComputers::saveFinished, this, &ComputerMemory::saveFinished);
}

void ComputerMemory::fieldRead(ActionController::Field field, const QString& text) {
    using Field = ActionController::Field;
    if (m_controller.busy())
        return;
    // A Wake Up reads its MAC first; Get MAC and Ping begin by clearing results.
    if (field == Field::MAC) {
        m_action = ActionController::Action::WakeUp;
        m_name = m_wakeUpName.trimmed();
        m_mac = macFromText(text);
        m_address.clear();
    } else if (field == Field::IP && m_action == ActionController::Action::WakeUp) {
        // A broadcast address reaches the computer but is not its own.
        m_address = m_controller.namesOneComputer(text) ? text : QString();
    } else if (field == Field::Name && !m_name) {
        // The first report is the text as typed; an empty one is then
        // replaced by this computer's name, which is not remembered.
        m_name = text;
    }
}

void ComputerMemory::finished(ActionController::Action action, const QString&,
                              ActionController::Outcome outcome) {
    const bool remember = action == m_action && outcome == ActionController::Outcome::Succeeded &&
                          (action == ActionController::Action::GetMac ||
                           action == ActionController::Action::WakeUp) &&
                          m_name && !m_name->isEmpty() && m_mac;
    const QString name = m_name.value_or(QString());
    const std::optional<MacAddress> mac = m_mac;
    m_action = ActionController::Action::None;
    m_name.reset();
    m_mac.reset();
    if (!remember)
        return;
    // The list tells the end of every change's save in turn, perhaps before
    // remember returns: the saves of changes made earlier come first.
    m_saves.append({name, m_computers.pendingSaves()});
    if (!m_computers.remember(name, *mac, m_address)) {
        // A name the list cannot hold is never saved.
        m_saves.removeLast();
        emit refused(name);
    }
}

void ComputerMemory::saveFinished(bool saved) {
    for (Save& save : m_saves)
        --save.ahead;
    if (!m_saves.isEmpty() && m_saves.first().ahead < 0)
        emit remembered(m_saves.takeFirst().name, saved);
}
