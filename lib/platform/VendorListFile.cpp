/*
 * Picks the vendor list's path and answers lookups from it, reading the file only when first
 * needed. Both find and load go through the same one-time read, whose count or failure text is
 * kept for later calls.
 */
#include "platform/VendorListFile.h"

#include "core/Exception.h"
#include "core/OctetText.h"
#include "platform/StrFileStream.h"

#include <QFileInfo>

QString VendorListFileName(const QString& programDirectory, const QString& systemFile) {
    const QString own = programDirectory + QStringLiteral("/oui.txt");
    if (!QFileInfo::exists(own) && !systemFile.isEmpty() && QFileInfo::exists(systemFile))
        return systemFile;
    return own;
}

int VendorListFile::load(QString* failure) const {
    if (!m_loaded) {
        // Set before reading, so a failed read is not repeated at every lookup.
        m_loaded = true;
        try {
            TStrFileStreamW stream(m_fileName, fmOpenRead | fmShareDenyWrite);
            m_count = m_table.Load(stream);
        } catch (const Exception& error) {
            m_failure = error.Message();
        }
    }
    if (failure)
        *failure = m_failure;
    return m_failure.isEmpty() ? m_count : -1;
}

std::optional<Vendor> VendorListFile::find(const TMACAddress& mac) const {
    load();
    // The first three octets as written; TMACAddress keeps them last.
    const TOUIData* vendor = m_table.Find(mac[5] * 65536 + mac[4] * 256 + mac[3]);
    if (!vendor)
        return std::nullopt;
    return Vendor{OctetsToText(vendor->Organization), OctetsToText(vendor->Address)};
}
