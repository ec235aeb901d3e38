// lanrouse status: whether computers are up, without waking them. Each
// target (a name, an address or a MAC address; none: every remembered
// computer) is turned into an address, by the remembered computers first
// and then by the system's resolver, one name at a time; then all are
// checked at once by an UpCheck and printed in the order asked.
#pragma once

#include "cli/CommandOutput.h"
#include "core/UpCheck.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class KnownComputers;
class NameResolver;
class VendorLookup;

class StatusCommand : public QObject {
    Q_OBJECT
public:
    struct Services {
        UpCheck& upCheck;
        NameResolver& names;
        const KnownComputers& computers;
        const VendorLookup& vendors;
    };

    StatusCommand(const Services& services, const CommandOutput& output, bool json,
                  QObject* parent = nullptr);

    // Starts; finished() follows, never from inside this call.
    void start(const QStringList& targets, int seconds);
    // Ends everything under way; finished() does not follow.
    void stop();

signals:
    // 0: every computer is up; 3: one is not; 2: a target is not known. The
    // result object is printed already, under --json.
    void finished(int exitCode, const QJsonObject& result);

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
    void end(int exitCode, const QString& status);

    Services m_services;
    CommandOutput m_output;
    bool m_json = false;
    int m_seconds = 2;
    QList<Row> m_rows;
    int m_resolving = -1; // the row whose name is being resolved
    QList<int> m_checked; // the rows checked, by the check's index
    int m_printed = 0;
    bool m_running = false;
};
