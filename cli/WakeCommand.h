// lanrouse wake: wake-up datagrams to a computer named by its MAC address,
// by name (remembered, in /etc/ethers, or resolved and its MAC address found
// as getmac finds it) or by address (a dotted quad is always that address),
// then with --wait a wait until it answers: one action of the engine, whose
// wake is told when its datagrams have left. A computer with a relay
// (remembered, or --via) is woken, and waited for, by the relay's lanrouse.
#pragma once

#include "cli/EngineCommand.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class WakeCommand : public EngineCommand {
    Q_OBJECT
public:
    WakeCommand(const Services& services, const CommandOutput& output, const CommandLine& line,
                QObject* parent = nullptr);

    void start() override;

protected:
    void actionFinished(const ActionController::Result& result) override;

private:
    void learnMac(const QString& name);
    void macLearnt(const ActionController::Result& result);
    void sendWakeUp();
    void sendThroughRelay();
    // The wake's own result: printed, and the end of the command unless a
    // wait follows.
    void wakeUpDone(const ActionController::Result& result);
    void waitFinished(const ActionController::Result& result);

    // The computer as found, and where --wait checks.
    QString m_name;
    QString m_macText;
    QString m_lastAddress;
    QString m_waitHost;
    QString m_via;          // the relay that sends; empty: sent from here
    bool m_waiting = false; // the wake's datagrams have left; the wait runs
};
