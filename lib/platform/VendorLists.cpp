#include "platform/VendorLists.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace {

struct TListFile {
    VendorRegistry Registry;
    const char* Name;
};

// In reading order.
constexpr TListFile ListFiles[] = {{VendorRegistry::MaL, "oui.txt"},
                                   {VendorRegistry::MaM, "mam.txt"},
                                   {VendorRegistry::Iab, "iab.txt"},
                                   {VendorRegistry::MaS, "oui36.txt"}};

QDate ListsDate(const QString& folder) {
    QFile stamp(folder + QStringLiteral("/.lastupdate"));
    if (stamp.open(QIODevice::ReadOnly)) {
        bool number = false;
        const qint64 seconds = stamp.read(64).trimmed().toLongLong(&number);
        if (number && seconds > 0)
            return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).date();
    }
    QDateTime newest;
    for (const TListFile& list : ListFiles) {
        const QFileInfo file(folder + QLatin1Char('/') + QLatin1String(list.Name));
        if (file.exists() && (!newest.isValid() || file.lastModified() > newest))
            newest = file.lastModified();
    }
    return newest.toUTC().date();
}

} // namespace

QStringList StandardVendorFolders() {
    // The program's folder as the kernel names it, which
    // QCoreApplication::applicationDirPath() also reads but only once the
    // application object exists: the window starts reading before that.
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return {QFileInfo(program).path(), QStringLiteral("/var/lib/ieee-data"),
            QStringLiteral("/usr/share/ieee-data")};
}

QString FindVendorFolder(const QStringList& folders) {
    for (const QString& folder : folders)
        if (QFileInfo::exists(folder + QStringLiteral("/oui.txt")))
            return folder;
    return folders.value(0);
}

QString VendorLists::Summary() const {
    if (!Date.isValid())
        return QCoreApplication::translate("VendorLists", "Vendor lists: none");
    return QCoreApplication::translate("VendorLists",
                                       "Vendor lists of %1:\nMA-L %2, MA-M %3, MA-S %4, IAB %5")
        .arg(Date.toString(Qt::ISODate))
        .arg(Counts[int(VendorRegistry::MaL)])
        .arg(Counts[int(VendorRegistry::MaM)])
        .arg(Counts[int(VendorRegistry::MaS)])
        .arg(Counts[int(VendorRegistry::Iab)]);
}

void LoadVendorLists(VendorLists& lists, const QStringList& folders) {
    lists.Folder = FindVendorFolder(folders);
    for (const TListFile& list : ListFiles) {
        const QString name = lists.Folder + QLatin1Char('/') + QLatin1String(list.Name);
        const bool maL = list.Registry == VendorRegistry::MaL;
        if (!maL && !QFileInfo::exists(name))
            continue;
        // Read in the table's own fills, without a second buffer in between.
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            if (maL) {
                lists.Failure =
                    QCoreApplication::translate("File", "Cannot open file %1").arg(name);
                return;
            }
            continue;
        }
        lists.Counts[int(list.Registry)] =
            maL ? lists.Table.Load(file) : lists.Table.LoadBlocks(file);
    }
    lists.Date = ListsDate(lists.Folder);
}
