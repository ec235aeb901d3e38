// A blocking call on a thread of its own whose result comes back through the
// owner's event queue, so the owner's thread never waits for it.
#pragma once

#include <QMetaObject>
#include <QObject>

#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

class BackgroundCall {
public:
    explicit BackgroundCall(QObject* owner) : m_relay(std::make_shared<Relay>()) {
        m_relay->owner = owner;
    }
    // Results that come after this are dropped. The threads of start() are
    // not waited for; those of startAwaited() are.
    ~BackgroundCall() {
        {
            const std::lock_guard<std::mutex> guard(m_relay->lock);
            m_relay->owner = nullptr;
        }
        for (std::thread& thread : m_awaited)
            thread.join();
    }
    BackgroundCall(const BackgroundCall&) = delete;
    BackgroundCall& operator=(const BackgroundCall&) = delete;

    // Runs work() on a new thread, then done(result) on the owner's thread
    // if the owner is still there. The thread is never waited for: a call
    // that takes long outlives an owner that no longer wants its result.
    // Throws std::system_error when no thread can be made.
    template <class Work, class Done> void start(Work work, Done done) {
        run(std::move(work), std::move(done)).detach();
    }
    // As start(), for work that must end before its owner does (it uses
    // what goes at the program's end): the destructor waits for it.
    template <class Work, class Done> void startAwaited(Work work, Done done) {
        m_awaited.push_back(run(std::move(work), std::move(done)));
    }

private:
    struct Relay {
        std::mutex lock;
        QObject* owner = nullptr;
    };

    template <class Work, class Done> std::thread run(Work work, Done done) {
        return std::thread(
            [relay = m_relay, work = std::move(work), done = std::move(done)]() mutable {
                auto result = work();
                // The owner forgets itself here before it goes: a result is
                // either queued to a living owner or dropped, and a queued
                // one is discarded with the owner's pending events.
                const std::lock_guard<std::mutex> guard(relay->lock);
                if (relay->owner != nullptr)
                    QMetaObject::invokeMethod(
                        relay->owner,
                        [done = std::move(done), result = std::move(result)]() mutable {
                            done(std::move(result));
                        },
                        Qt::QueuedConnection);
            });
    }

    std::shared_ptr<Relay> m_relay;
    std::vector<std::thread> m_awaited;
};
