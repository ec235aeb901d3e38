#include "platform/VendorLists.h"

#include "platform/FileDescriptor.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

struct ListFile {
    VendorRegistry registry;
    const char* name;
};

// In reading order.
constexpr ListFile ListFiles[] = {{VendorRegistry::MaL, "oui.txt"},
                                  {VendorRegistry::MaM, "mam.txt"},
                                  {VendorRegistry::Iab, "iab.txt"},
                                  {VendorRegistry::MaS, "oui36.txt"}};

// A list file that reads as ended once stop is set: a reading no longer
// wanted (the program is closing) ends at its next fill, however slowly its
// thread of low priority is given the processor.
class StoppableFile : public QIODevice {
public:
    StoppableFile(QFile& file, const std::atomic<bool>* stop) : m_file(file), m_stop(stop) {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    // The table sizes its index by it.
    qint64 size() const override { return m_file.size(); }

protected:
    qint64 readData(char* data, qint64 size) override {
        if (m_stop != nullptr && m_stop->load(std::memory_order_relaxed))
            return -1;
        return m_file.read(data, size);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QFile& m_file;
    const std::atomic<bool>* m_stop;
};

QDate listsDate(const QString& folder) {
    QFile stamp(folder + QStringLiteral("/.lastupdate"));
    if (stamp.open(QIODevice::ReadOnly)) {
        bool number = false;
        const qint64 seconds = stamp.read(64).trimmed().toLongLong(&number);
        if (number && seconds > 0)
            return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).date();
    }
    QDateTime newest;
    for (const ListFile& list : ListFiles) {
        const QFileInfo file(folder + QLatin1Char('/') + QLatin1String(list.name));
        if (file.exists() && (!newest.isValid() || file.lastModified() > newest))
            newest = file.lastModified();
    }
    return newest.toUTC().date();
}

} // namespace

QStringList standardVendorFolders() {
    // The program's folder as the kernel names it, which
    // QCoreApplication::applicationDirPath() also reads but only once the
    // application object exists: the window starts reading before that.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return {QFileInfo(program).path(), QStringLiteral("/var/lib/ieee-data"),
            QStringLiteral("/usr/share/ieee-data")};
}

QString findVendorFolder(const QStringList& folders) {
    for (const QString& folder : folders)
        if (QFileInfo::exists(folder + QStringLiteral("/oui.txt")))
            return folder;
    return folders.value(0);
}

QString VendorLists::summary() const {
    if (!date.isValid())
        return QCoreApplication::translate("VendorLists", "Vendor lists: none");
    return QCoreApplication::translate("VendorLists",
                                       "Vendor lists of %1:\nMA-L %2, MA-M %3, MA-S %4, IAB %5")
        .arg(date.toString(Qt::ISODate))
        .arg(counts[int(VendorRegistry::MaL)])
        .arg(counts[int(VendorRegistry::MaM)])
        .arg(counts[int(VendorRegistry::MaS)])
        .arg(counts[int(VendorRegistry::Iab)]);
}

void loadVendorLists(VendorLists& lists, const QStringList& folders,
                     const std::atomic<bool>* stop) {
    lists.folder = findVendorFolder(folders);
    for (const ListFile& list : ListFiles) {
        const QString name = lists.folder + QLatin1Char('/') + QLatin1String(list.name);
        const bool maL = list.registry == VendorRegistry::MaL;
        if (!maL && !QFileInfo::exists(name))
            continue;
        // Read in the table's own fills, without a second buffer in between.
        // O_NONBLOCK: a FIFO in a list's place reads as empty instead of
        // waiting for a writer that may never come.
        QFile file;
        FileDescriptor descriptor(
            ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        struct stat status {};
        const bool opened = descriptor && ::fstat(descriptor.get(), &status) == 0 &&
                            !S_ISDIR(status.st_mode) &&
                            file.open(descriptor.get(), QIODevice::ReadOnly | QIODevice::Unbuffered,
                                      QFileDevice::AutoCloseHandle);
        if (!opened) {
            if (maL) {
                lists.failure =
                    QCoreApplication::translate("File", "Cannot open file %1").arg(name);
                return;
            }
            continue;
        }
        descriptor.release(); // the file closes it from now on
        StoppableFile reading(file, stop);
        lists.counts[int(list.registry)] =
            maL ? lists.table.load(reading) : lists.table.loadBlocks(reading);
        if (stop != nullptr && stop->load(std::memory_order_relaxed))
            return;
    }
    lists.date = listsDate(lists.folder);
}
