// Runs a callback whenever a descriptor can be read (or written), through a
// QSocketNotifier, and stops safely from inside that callback: the notifier
// is disabled and disconnected at once and deleted from the event loop, for
// it may be the sender of the signal being handled.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <utility>

class SocketWatch {
public:
    SocketWatch() = default;
    ~SocketWatch() { stop(); }
    SocketWatch(const SocketWatch&) = delete;
    SocketWatch& operator=(const SocketWatch&) = delete;

    // Watches handle for reading, or for type (a watch before is stopped);
    // onReady runs in context's thread while context lives.
    template <class Function>
    void start(int handle, QObject* context, Function onReady,
               QSocketNotifier::Type type = QSocketNotifier::Read) {
        stop();
        m_notifier = new QSocketNotifier(static_cast<qintptr>(handle), type, context);
        QObject::connect(m_notifier, &QSocketNotifier::activated, context, std::move(onReady));
    }
    void setEnabled(bool enabled) {
        if (m_notifier)
            m_notifier->setEnabled(enabled);
    }
    void stop() {
        if (!m_notifier)
            return;
        m_notifier->setEnabled(false);
        m_notifier->disconnect();
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    bool watching() const { return !m_notifier.isNull(); }

private:
    // Owned by the context: gone with it, should that go first.
    QPointer<QSocketNotifier> m_notifier;
};
