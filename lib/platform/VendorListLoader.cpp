#include "platform/VendorListLoader.h"

#include "platform/ProcessPriority.h"

#include <system_error>
#include <utility>

VendorListLoader::VendorListLoader(const QStringList& folders, QObject* parent)
    : QObject(parent), m_folders(folders) {
    try {
        m_reading.startAwaited(
            [folders, stop = m_stop] {
                // The window is built and shown meanwhile, and comes first.
                ProcessPriority::lowerCallingThread();
                VendorLists lists;
                loadVendorLists(lists, folders, stop.get());
                return lists;
            },
            // Told on this object's thread, as soon as the lists are read:
            // the flag and the signal change together there, so whoever
            // asks isFinished() and then connects to finished() misses
            // neither.
            [this](VendorLists lists) {
                m_lists = std::move(lists);
                m_finished = true;
                emit finished();
            });
    } catch (const std::system_error&) {
        // Without a thread to spare the lists stay unread: the window works
        // on without vendor names rather than wait for them.
    }
}

VendorListLoader::~VendorListLoader() {
    // Before m_reading waits for the thread: it then ends at its next fill.
    m_stop->store(true, std::memory_order_relaxed);
}
