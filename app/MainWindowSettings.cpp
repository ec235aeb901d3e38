// The options, the window's size or maximised state and the process's
// priority, kept per user between runs in an ini file read and written by
// QSettings.
#include "app/MainWindow.h"

#include "platform/ProcessPriority.h"
#include "platform/SettingsFile.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QSettings>

#include <algorithm>
#include <optional>

namespace {

enum class Access { Read, Write };

// The file's keys, which stay as they are: files already written are read alike.
constexpr QLatin1String OptionsGroup("Settings");
constexpr QLatin1String WindowGroup("Form");
constexpr QLatin1String UseArpKey("Settings/UseARP");
constexpr QLatin1String UseNetBiosKey("Settings/UseNBTStat");
constexpr QLatin1String MaximizedKey("Form/Maximized");
constexpr QLatin1String WidthKey("Form/Width");
constexpr QLatin1String HeightKey("Form/Height");
constexpr QLatin1String PriorityKey("Settings/Priority");

// The settings file ready for QSettings, or an empty name when it cannot be
// used. A missing file is created empty, with its folders, by a load as well.
// A file that is no ini text is never read: a load leaves it alone, a save
// replaces it with a clean one.
QString usableSettingsFile(Access access) {
    const QString fileName = userConfigFile(QStringLiteral("1.0"));
    if (fileName.isEmpty())
        return {};
    QFile file(fileName);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            return {};
        if (!isIniText(file.readAll())) {
            file.close();
            if (access == Access::Read || !file.remove())
                return {};
        }
    }
    if (!file.exists()) {
        if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
            return {};
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !file.exists())
            return {};
    }
    return fileName;
}

} // namespace

void MainWindow::loadSettings() {
    const QString fileName = usableSettingsFile(Access::Read);
    if (fileName.isEmpty())
        return; // settings are a convenience: the program starts as designed
    const QSettings ini(fileName, QSettings::IniFormat);
    if (ini.status() == QSettings::AccessError)
        return;
    const auto read = [&ini](QLatin1String key, std::int32_t defaultValue) {
        return ini.contains(key) ? storedInteger(ini.value(key), defaultValue)
                                 : std::optional<std::int32_t>(defaultValue);
    };
    // Each value is applied as soon as it is read; a value of another kind
    // ends the load there, and what came before it stays.
    const auto useArp = read(UseArpKey, 1);
    if (!useArp)
        return;
    m_useArpAction->setChecked(*useArp != 0);
    const auto useNetBios = read(UseNetBiosKey, 1);
    if (!useNetBios)
        return;
    m_useNetBiosAction->setChecked(*useNetBios != 0);
    const auto maximized = read(MaximizedKey, 0);
    if (!maximized)
        return;
    if (*maximized != 0) {
        setWindowState(windowState() | Qt::WindowMaximized);
    } else {
        // The window's size limits apply: the width has a minimum, the
        // height is fixed.
        // No wider than the screen: a damaged or edited file must not put
        // the window's right edge out of reach.
        const auto storedWidth = read(WidthKey, width());
        if (!storedWidth)
            return;
        resize(std::min(*storedWidth, screen()->availableGeometry().width()), height());
        const auto storedHeight = read(HeightKey, height());
        if (!storedHeight)
            return;
        resize(width(), *storedHeight);
    }
    const auto priority = read(PriorityKey, std::int32_t(ProcessPriority::Normal));
    if (priority)
        ProcessPriority::apply(static_cast<std::uint32_t>(*priority));
}

void MainWindow::saveSettings() {
    const QString fileName = usableSettingsFile(Access::Write);
    if (fileName.isEmpty())
        return; // nothing to tell the user at exit
    QSettings ini(fileName, QSettings::IniFormat);
    if (ini.status() == QSettings::AccessError || !ini.isWritable())
        return;
    const auto flag = [](bool on) { return on ? QStringLiteral("1") : QStringLiteral("0"); };
    ini.remove(OptionsGroup);
    ini.remove(WindowGroup);
    ini.setValue(UseArpKey, flag(m_useArpAction->isChecked()));
    ini.setValue(UseNetBiosKey, flag(m_useNetBiosAction->isChecked()));
    const bool maximized = isMaximized();
    ini.setValue(MaximizedKey, flag(maximized));
    if (!maximized) {
        ini.setValue(WidthKey, width());
        ini.setValue(HeightKey, height());
    }
    ini.setValue(PriorityKey, static_cast<std::int32_t>(ProcessPriority::current()));
    ini.sync(); // a failure has no one to tell at exit
}
