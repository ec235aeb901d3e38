// The vendor lists read on a thread of their own, so that a window can be
// built and shown meanwhile.
#pragma once

#include "platform/VendorLists.h"

#include <QObject>
#include <QStringList>

#include <memory>

class QThread;

class VendorListLoader : public QObject {
    Q_OBJECT
public:
    // Starts reading at once.
    explicit VendorListLoader(const QStringList& folders, QObject* parent = nullptr);
    // Waits for the reading to end.
    ~VendorListLoader() override;

    bool isFinished() const;
    // What was read; only once finished.
    VendorLists& lists() { return m_lists; }

signals:
    // In the loader's own thread, once the lists are read.
    void finished();

private:
    VendorLists m_lists;
    std::unique_ptr<QThread> m_thread;
};
