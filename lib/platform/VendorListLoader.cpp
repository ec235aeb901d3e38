#include "platform/VendorListLoader.h"

#include <QThread>

VendorListLoader::VendorListLoader(const QStringList& folders, QObject* parent)
    : QObject(parent),
      m_thread(QThread::create([this, folders] { LoadVendorLists(m_lists, folders); })) {
    // The thread's own signal, queued to this object's thread.
    connect(m_thread.get(), &QThread::finished, this, &VendorListLoader::finished);
    m_thread->start();
}

VendorListLoader::~VendorListLoader() {
    m_thread->wait();
}

bool VendorListLoader::isFinished() const {
    return m_thread->isFinished();
}
