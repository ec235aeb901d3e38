// The IEEE vendor lists as this system keeps them: which folder they are read
// from, and one load of all of them into a vendor table.
#pragma once

#include <atomic>

#include "platform/OuiTable.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>

// The lists of one folder, in the order they are read: a later list's block
// wins over the same block of an earlier one.
enum class VendorRegistry { MaL, MaM, Iab, MaS };
inline constexpr int VendorRegistryCount = 4;

// The folders searched, in order: the program's own (a build tree or a
// portable copy), then where update-ieee-data keeps fresh lists, then the
// copy the ieee-data package ships. Usable before the application object.
QStringList standardVendorFolders();

// The first folder holding an oui.txt; the first folder when none does (its
// open failure then names the place a user can put the list).
QString findVendorFolder(const QStringList& folders);

struct VendorLists {
    OuiTable table;
    QString folder;
    // "Cannot open file ..." when the folder's oui.txt could not be opened;
    // the other lists are optional.
    QString failure;
    // Entries read from each list, by VendorRegistry.
    std::array<int, VendorRegistryCount> counts{};
    // When the lists were fetched: the folder's .lastupdate (seconds since
    // 1970, as update-ieee-data writes it), else the newest list's time.
    QDate date;

    int maLCount() const { return counts[int(VendorRegistry::MaL)]; }
    // "Vendor lists of 2022-08-27:\nMA-L 32530, MA-M 4390, MA-S 5029, IAB 4575"
    QString summary() const;
};

// Reads every list of the first folder with an oui.txt. Only this function
// touches the files, so it may run on any thread; once stop is set (from any
// thread) it ends soon, the lists left partly read.
void loadVendorLists(VendorLists& lists, const QStringList& folders,
                     const std::atomic<bool>* stop = nullptr);
