#include "platform/VendorListLoader.h"

#include "platform/ProcessPriority.h"

#include <QThread>

VendorListLoader::VendorListLoader(const QStringList& folders, QObject* parent)
    : QObject(parent), m_folders(folders), m_thread(QThread::create([this] {
          // The window is built and shown meanwhile, and comes first.
          ProcessPriority::lowerCallingThread();
          LoadVendorLists(m_lists, m_folders);
          // Told on this object's thread, as soon as the lists are read: the
          // flag and the signal change together there, so whoever asks
          // isFinished() and then connects to finished() misses neither.
          QMetaObject::invokeMethod(
              this,
              [this] {
                  m_finished = true;
                  emit finished();
              },
              Qt::QueuedConnection);
      })) {
    m_thread->start();
}

VendorListLoader::~VendorListLoader() {
    m_thread->wait();
}
