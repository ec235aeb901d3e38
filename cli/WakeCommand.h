// lanrouse wake: wake-up datagrams to a computer named by its MAC address or
// by name (remembered, in /etc/ethers, or resolved and its MAC address found
// as getmac finds it), then with --wait a wait until it answers.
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
    void actionFinished(ActionController::Action action, const QString& status,
                        ActionController::Outcome outcome) override;

private:
    void learnMac(const QString& name);
    void macLearnt(const QString& status, bool ok);
    void sendWakeUp();
    void wakeUpFinished(const QString& status, bool ok);
    void waitFinished(const QString& status, ActionController::Outcome outcome);

    // The computer as found, and where --wait pings.
    QString m_name;
    QString m_macText;
    QString m_lastAddress;
    QString m_waitHost;
    // Where the wake-up datagrams went.
    QString m_sentAddress;
    std::uint16_t m_sentPort = 0;
    QStringList m_sentInterfaces;
    // How the wait ended.
    std::optional<UpResult> m_upResult;
};
