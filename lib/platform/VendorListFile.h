// The IEEE vendor list as the program finds it, for whoever prints vendors.
#pragma once

#include "core/VendorLookup.h"
#include "platform/OUITable.h"

#include <QString>

#include <utility>

// oui.txt in the program's own directory; without one there, systemFile
// when it exists.
QString VendorListFileName(const QString& programDirectory, const QString& systemFile);

// Vendors from one oui.txt, read at the first lookup (or load()).
class VendorListFile : public VendorLookup {
public:
    explicit VendorListFile(QString fileName) : m_fileName(std::move(fileName)) {}

    std::optional<Vendor> find(const TMACAddress& mac) const override;
    // Reads the list unless it was read before: the number of vendors, or
    // -1 with the reader's status text in failure.
    int load(QString* failure = nullptr) const;

private:
    QString m_fileName;
    mutable TOUITable m_table;
    mutable int m_count = 0;
    mutable bool m_loaded = false;
    mutable QString m_failure;
};
