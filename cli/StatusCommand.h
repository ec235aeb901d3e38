// lanrouse status: whether computers are up, without waking them. Each
// target (a name, an address or a MAC address; none: every remembered
// computer) is turned into an address, by the remembered computers first
// and then by the system's resolver, one name at a time; then all are
// checked at once by an UpCheck and printed in the order asked.
#pragma once

#include "cli/Command.h"
#include "core/UpCheck.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class StatusCommand : public Command {
    Q_OBJECT
public:
    StatusCommand(const Services& services, const CommandOutput& output, const CommandLine& line,
                  QObject* parent = nullptr);

    // finished() follows, never from inside this call: 0 when every computer
    // is up, 3 when one is not, 2 when a target is not known.
    void start() override;

protected:
    bool stopAction() override;

private:
    struct Row {
        QString asked;
        QString name;
        std::optional<MacAddress> mac;
        Ipv4Address address = 0;
        bool resolveByName = false; // the address is the resolver's to find
        bool mustResolve = false;   // a name known nowhere else: unknown if it fails
        std::optional<UpResult> result;
    };

    std::optional<Row> rowFor(const QString& target) const;
    void resolveNext();
    void nameResolved(Ipv4Address address);
    void startCheck();
    void settled(int index, const UpResult& result);
    void printReady();
    QString stateText(const Row& row) const;
    QJsonObject rowJson(const Row& row) const;
    // Ends everything under way; nothing follows.
    void stop();
    void end(int exitCode, const QString& status);

    QList<Row> m_rows;
    int m_resolving = -1; // the row whose name is being resolved
    QList<int> m_checked; // the rows checked, by the check's index
    int m_printed = 0;
    bool m_running = false;
};
