// The name of an IPv4 address, as the system's resolver gives it (the hosts
// file, then DNS): what a network scan needs for hosts that told no NetBIOS
// name. Many lookups may run at once; each answers later, by a signal.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

class HostNameLookup : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts looking up address (host order). named() follows once for it,
    // never from inside this call, unless cancelAll() comes first.
    virtual void lookUp(std::uint32_t address) = 0;
    // Abandons every lookup under way: no signal follows for them.
    virtual void cancelAll() = 0;

signals:
    // The address's name, or an empty text when it has none.
    void named(std::uint32_t address, const QString& name);
};
