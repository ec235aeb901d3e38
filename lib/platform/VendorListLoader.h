// The vendor lists read on a thread of their own, so that a window can be
// built and shown meanwhile.
#pragma once

#include "platform/BackgroundCall.h"
#include "platform/VendorLists.h"

#include <QObject>
#include <QStringList>

#include <atomic>
#include <memory>

class VendorListLoader : public QObject {
    Q_OBJECT
public:
    // Starts reading at once, on a thread of lower priority; it may be made
    // before the application object.
    explicit VendorListLoader(const QStringList& folders, QObject* parent = nullptr);
    // Stops a reading under way: closing the program never waits for the
    // rest of the lists.
    ~VendorListLoader() override;

    // Once the lists are read, from the event that also emits finished().
    bool isFinished() const { return m_finished; }
    const QStringList& folders() const { return m_folders; }
    // What was read; only once finished.
    VendorLists& lists() { return m_lists; }

signals:
    // On the thread that made the loader, once the lists are read.
    void finished();

private:
    QStringList m_folders;
    VendorLists m_lists;
    bool m_finished = false;
    // Shared with the reading thread, which may outlive this object's members
    // by the time the reading notices.
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
    // Last: going first, it waits for the reading to end.
    BackgroundCall m_reading{this};
};
