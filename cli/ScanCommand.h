// lanrouse scan: the computers of this computer's networks, each printed
// once it is settled, and with --remember each one that answers remembered.
#pragma once

#include "cli/Command.h"
#include "core/ChangeSaves.h"

struct ScannedComputer;

class ScanCommand : public Command {
    Q_OBJECT
public:
    ScanCommand(const Services& services, const CommandOutput& output, const CommandLine& line,
                QObject* parent = nullptr);

    void start() override;

protected:
    bool stopAction() override;
    bool saving() const override { return m_saves.saving(); }

private:
    void computerSettled(const ScannedComputer& computer);
    void scanFinished(bool stopped, const QString& error);

    // The computers remembered.
    ChangeSaves m_saves;
    int m_answering = 0;
};
