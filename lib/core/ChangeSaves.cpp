/*
 * Pairs each change's id with its name, so that the end of its save is announced by name whichever
 * comes first, the id or the end.
 */
#include "core/ChangeSaves.h"

#include <utility>

ChangeSaves::ChangeSaves(KnownComputers& computers, QObject* parent) : QObject(parent) {
    connect(&computers, &KnownComputers::saveFinished, this, &ChangeSaves::saveFinished);
}

bool ChangeSaves::make(const std::function<std::optional<quint64>()>& change, const QString& name) {
    // Only the outermost make clears the early ends: a nested one, run from inside change, would
    // drop those the outer still needs.
    const bool outer = !std::exchange(m_making, true);
    const std::optional<quint64> id = change();
    m_making = !outer;
    if (!id) {
        if (outer)
            m_endedEarly.clear();
        return false;
    }
    const auto early = m_endedEarly.constFind(*id);
    if (early == m_endedEarly.cend()) {
        m_names.insert(*id, name);
    } else {
        const bool saved = *early;
        m_endedEarly.erase(early);
        emit saveEnded(name, saved);
    }
    // Ends of changes other parts made are not kept.
    if (outer)
        m_endedEarly.clear();
    return true;
}

void ChangeSaves::saveFinished(quint64 change, bool saved) {
    const auto name = m_names.constFind(change);
    if (name != m_names.cend()) {
        // Copied first: the erase invalidates name. Erasing before the emit lets a slot see
        // saving() without this change.
        const QString text = *name;
        m_names.erase(name);
        emit saveEnded(text, saved);
    } else if (m_making) {
        m_endedEarly.insert(change, saved);
    }
}
