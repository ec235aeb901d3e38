// Names to IPv4 addresses through the system's resolver (Qt's lookup
// threads), and this computer's own name.
#pragma once

#include "core/NameResolver.h"

class UdpSocket;

class LinuxNameResolver : public NameResolver {
    Q_OBJECT
public:
    explicit LinuxNameResolver(QObject* parent = nullptr);

    void lookUp(const QString& name) override;
    void cancel() override;
    QString localHostName() override;

private:
    UdpSocket* m_lookup;
};
