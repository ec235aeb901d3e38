// Turning a computer's name into its IPv4 address: what the commands need
// from the system's resolver. The lookup runs off the event loop's thread;
// its answer arrives as a signal.
#pragma once

#include "core/Addresses.h"

#include <QObject>
#include <QString>

class NameResolver : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts a lookup, abandoning any earlier one. A dotted quad the
    // system's own parser reads (such as "10.1") is answered before the
    // call returns; a name later, by found() or failed().
    virtual void lookUp(const QString& name) = 0;
    // Abandons the lookup under way: neither signal follows for it.
    virtual void cancel() = 0;
    // This computer's own name; empty when the system gives none.
    virtual QString localHostName() = 0;

signals:
    void found(Ipv4Address address); // the first IPv4 address
    void failed();
};
