// lanrouse status: whether computers are up, without waking them. Each
// target (a name, an address or a MAC address; none: every remembered
// computer) is turned into an address, by the remembered computers first
// and then by the system's resolver, every name at once on a resolver of its
// own. One UpCheck checks them all: those with an address from the start,
// each name as it is resolved, and the rows are printed in the order asked.
// A name not resolved when the check's time is up has an unknown address.
#pragma once

#include "cli/Command.h"
#include "core/NameResolver.h"
#include "core/UpCheck.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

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
        bool resolving = false;     // its lookup is under way
        std::optional<UpResult> result;
    };

    std::optional<Row> rowFor(const QString& target) const;
    void startCheck();
    void nameResolved(int row, Ipv4Address address);
    void checkEnded();
    void settled(int index, const UpResult& result);
    void printReady();
    QString stateText(const Row& row) const;
    QJsonObject rowJson(const Row& row) const;
    // Ends everything under way; nothing follows.
    void stop();
    void end(int exitCode, const QString& status);

    QList<Row> m_rows;
    // The lookups of the names, each on a resolver of its own.
    std::vector<std::unique_ptr<NameResolver>> m_lookups;
    int m_resolving = 0;  // lookups under way
    QList<int> m_checked; // the rows checked, by the check's index
    int m_printed = 0;
    bool m_running = false;
};
