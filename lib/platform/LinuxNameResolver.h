// Names to IPv4 addresses through the system's resolver, on a thread of its
// own per lookup, and this computer's own name.
#pragma once

#include "core/Generation.h"
#include "core/NameResolver.h"
#include "platform/BackgroundCall.h"

#include <cstdint>
#include <string>

class LinuxNameResolver : public NameResolver {
    Q_OBJECT
public:
    explicit LinuxNameResolver(QObject* parent = nullptr);

    void lookUp(const QString& name) override;
    void cancel() override;
    QString localHostName() override;

private:
    void lookupFinished(std::uint64_t lookup, Ipv4Address firstAddress);

    // The lookup under way; a result of any other is stale.
    Generation m_lookup;
    BackgroundCall m_lookups{this};
};
