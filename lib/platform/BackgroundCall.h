// A blocking call on a thread of its own whose result comes back through the
// owner's event queue, so the owner's thread never waits for it.
#pragma once

#include <QMetaObject>
#include <QObject>

#include <memory>
#include <mutex>
#include <thread>
#include <utility>

class BackgroundCall {
public:
    explicit BackgroundCall(QObject* owner) : m_relay(std::make_shared<Relay>()) {
        m_relay->owner = owner;
    }
    // Results that come after this are dropped; the threads are not waited for.
    ~BackgroundCall() {
        const std::lock_guard<std::mutex> guard(m_relay->lock);
        m_relay->owner = nullptr;
    }
    BackgroundCall(const BackgroundCall&) = delete;
    BackgroundCall& operator=(const BackgroundCall&) = delete;

    // Runs work() on a new thread, then done(result) on the owner's thread
    // if the owner is still there. The thread is never waited for: a call
    // that takes long outlives an owner that no longer wants its result.
    template <class Work, class Done> void start(Work work, Done done) {
        std::thread([relay = m_relay, work = std::move(work), done = std::move(done)]() mutable {
            auto result = work();
            // The owner forgets itself here before it goes: a result is
            // either queued to a living owner or dropped, and a queued one
            // is discarded with the owner's pending events.
            const std::lock_guard<std::mutex> guard(relay->lock);
            if (relay->owner != nullptr)
                QMetaObject::invokeMethod(
                    relay->owner,
                    [done = std::move(done), result = std::move(result)]() mutable {
                        done(std::move(result));
                    },
                    Qt::QueuedConnection);
        }).detach();
    }

private:
    struct Relay {
        std::mutex lock;
        QObject* owner = nullptr;
    };
    std::shared_ptr<Relay> m_relay;
};
