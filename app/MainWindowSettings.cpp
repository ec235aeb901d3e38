// The options, the window's size or maximised state and the process's
// priority class, kept per user between runs.
#include "app/MainWindow.h"

#include "platform/ProcessPriority.h"
#include "platform/RegistryIniFile.h"

#include <QAction>
#include <QScreen>

#include <algorithm>

namespace {

const QString KeyPath = QStringLiteral("Tarnwick/Lanrouse/1.0");
const QString SettingsSection = QStringLiteral("Settings");
const QString FormSection = QStringLiteral("Form");

} // namespace

void MainWindow::WuLoadSettings() {
    // Each value is applied as soon as it is read; an error keeps the rest
    // as designed.
    try {
        TRegistryIniFile ini(KeyPath, TRegistryAccess::Read);
        actWuUseARP->setChecked(ini.ReadBool(SettingsSection, QStringLiteral("UseARP"), true));
        actWuUseNBTStat->setChecked(
            ini.ReadBool(SettingsSection, QStringLiteral("UseNBTStat"), true));
        if (ini.ReadBool(FormSection, QStringLiteral("Maximized"), false)) {
            setWindowState(windowState() | Qt::WindowMaximized);
        } else {
            // The window's size limits apply: the width has a minimum, the
            // height is fixed.
            // No wider than the screen: a damaged or edited file must not put
            // the window's right edge out of reach.
            const int storedWidth = ini.ReadInteger(FormSection, QStringLiteral("Width"), width());
            resize(std::min(storedWidth, screen()->availableGeometry().width()), height());
            resize(width(), ini.ReadInteger(FormSection, QStringLiteral("Height"), height()));
        }
        ProcessPriority::apply(static_cast<std::uint32_t>(
            ini.ReadInteger(SettingsSection, QStringLiteral("Priority"), ProcessPriority::Normal)));
        ini.Close();
    } catch (...) {
        // Settings are a convenience: the program starts as designed.
    }
}

void MainWindow::WuSaveSettings() {
    try {
        TRegistryIniFile ini(KeyPath, TRegistryAccess::ReadWrite);
        ini.EraseSection(SettingsSection);
        ini.EraseSection(FormSection);
        ini.WriteBool(SettingsSection, QStringLiteral("UseARP"), actWuUseARP->isChecked());
        ini.WriteBool(SettingsSection, QStringLiteral("UseNBTStat"), actWuUseNBTStat->isChecked());
        const bool maximized = isMaximized();
        ini.WriteBool(FormSection, QStringLiteral("Maximized"), maximized);
        if (!maximized) {
            ini.WriteInteger(FormSection, QStringLiteral("Width"), width());
            ini.WriteInteger(FormSection, QStringLiteral("Height"), height());
        }
        ini.WriteInteger(SettingsSection, QStringLiteral("Priority"),
                         static_cast<std::int32_t>(ProcessPriority::current()));
        ini.Close();
    } catch (...) {
        // Nothing to tell the user at exit.
    }
}
