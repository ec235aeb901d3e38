// Remembers the computer of each command that ends in "OK": a Get MAC
// remembers the name as typed (a dotted quad as such) with the MAC learnt and
// the address resolved; a Wake Up remembers the name the caller gives with the
// MAC and address it used. An empty name (this computer) is never remembered.
// The window and the command line both remember through it.
#pragma once

#include "core/ActionController.h"
#include "core/KnownComputers.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class ComputerMemory : public QObject {
    Q_OBJECT
public:
    ComputerMemory(ActionController& controller, KnownComputers& computers,
                   QObject* parent = nullptr);

    // The Name field's text for the Wake Up about to be asked for: the engine
    // itself reads only the MAC and IP.
    void setWakeUpName(const QString& name) { m_wakeUpName = name; }

    // Whether a computer remembered has not been saved yet.
    bool saving() const { return !m_saves.isEmpty(); }

signals:
    // When the save of a computer remembered ends; saved is false when the
    // list could not be saved.
    void remembered(const QString& name, bool saved);
    // A name the list cannot hold: nothing was remembered.
    void refused(const QString& name);

private:
    void fieldRead(ActionController::Field field, const QString& text);
    void finished(ActionController::Action action, const QString& status,
                  ActionController::Outcome outcome);
    void saveFinished(bool saved);

    ActionController& m_controller;
    KnownComputers& m_computers;
    QString m_wakeUpName;
    ActionController::Action m_action = ActionController::Action::None;
    std::optional<QString> m_name;
    std::optional<MacAddress> m_mac;
    QString m_address;

    // A computer remembered, and how many saves end before its own.
    struct Save {
        QString name;
        int ahead = 0;
    };
    QList<Save> m_saves;
};
