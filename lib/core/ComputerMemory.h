// Remembers the computer of each command that ends in "OK": a Get MAC
// remembers the name as typed (a dotted quad as such) with the MAC learnt and
// the address resolved (never a group or all-zero MAC address, which no one
// adapter holds); a Wake Up remembers the name its options give with the
// MAC and address it used, once its datagrams have left (before a wait that
// follows). An empty name (this computer) is never remembered, nor is a
// dotted quad that another computer is known by: that computer stays.
// The window and the command line both remember through it.
#pragma once

#include "core/ActionController.h"
#include "core/ChangeSaves.h"
#include "core/KnownComputers.h"

#include <QObject>
#include <QString>

class ComputerMemory : public QObject {
    Q_OBJECT
public:
    ComputerMemory(ActionController& controller, KnownComputers& computers,
                   QObject* parent = nullptr);

    // Whether a computer remembered has not been saved yet.
    bool saving() const { return m_saves.saving(); }

signals:
    // When the save of a computer remembered ends; saved is false when the
    // list could not be saved.
    void remembered(const QString& name, bool saved);
    // A name the list cannot hold: nothing was remembered.
    void refused(const QString& name);

private:
    void actionFinished(const ActionController::Result& result);
    void remember(const ActionController::Result& result);

    KnownComputers& m_computers;
    ChangeSaves m_saves;
    bool m_wakeUpRemembered = false; // before its wait
};
