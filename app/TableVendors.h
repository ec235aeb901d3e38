// The window's vendor table as the engine looks vendors up.
#pragma once

#include "app/MainWindow.h"
#include "core/OctetText.h"
#include "core/VendorLookup.h"
#include "platform/OUITable.h"

// Offers the window's vendor table through the VendorLookup interface, turning a miss into
// nullopt. It keeps only a reference, so the window must outlive it.
class MainWindow::TableVendors : public VendorLookup {
public:
    explicit TableVendors(const MainWindow& window) : m_window(window) {}
    std::optional<Vendor> find(const TMACAddress& mac) const override {
        // The leading octet sits at index 5: 0x00, 0x1A, 0x2B at 5, 4, 3 give 0x001A2B, or 6699.
        const TOUIData* vendor = m_window.WuFindOUI(mac[5] * 65536 + mac[4] * 256 + mac[3]);
        if (!vendor)
            return std::nullopt;
        return Vendor{OctetsToText(vendor->Organization), OctetsToText(vendor->Address)};
    }

private:
    const MainWindow& m_window;
};
