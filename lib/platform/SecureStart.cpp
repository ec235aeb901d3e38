#include "platform/SecureStart.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

#include <sys/auxv.h>

namespace {

constexpr std::array<const char*, 27> Variables = {
    // Qt: where plugins are found, and which ones are loaded.
    "QT_PLUGIN_PATH", "QT_QPA_PLATFORM_PLUGIN_PATH", "QT_QPA_PLATFORM", "QT_QPA_PLATFORMTHEME",
    "QT_STYLE_OVERRIDE", "QT_QPA_GENERIC_PLUGINS", "QT_IM_MODULE", "QT_IM_MODULES",
    "QT_XCB_GL_INTEGRATION", "QT_QPA_EGLFS_INTEGRATION", "QT_WAYLAND_SHELL_INTEGRATION",
    "QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "QT_WAYLAND_SERVER_BUFFER_INTEGRATION",
    "QT_WAYLAND_DECORATION", "QT_WAYLAND_INPUTDEVICE_INTEGRATION", "QT_LOAD_TESTABILITY",
    "QT_VULKAN_LIB",
    // GTK and GLib, which a GTK platform theme starts; GTK checks only user
    // ids, which capabilities leave alone.
    "GTK_MODULES", "GTK3_MODULES", "GTK_PATH", "GTK_EXE_PREFIX", "GTK_IM_MODULE",
    "GTK_IM_MODULE_FILE", "GDK_PIXBUF_MODULE_FILE", "GDK_PIXBUF_MODULEDIR", "GIO_EXTRA_MODULES",
    "GIO_MODULE_DIR"};

// Each takes the next argument as its value.
constexpr std::array<std::string_view, 5> OptionsWithValue = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-style"};

bool namesCode(std::string_view argument, bool& valueFollows) {
    if (argument.starts_with("--"))
        argument.remove_prefix(1); // Qt reads both forms
    valueFollows = std::find(OptionsWithValue.begin(), OptionsWithValue.end(), argument) !=
                   OptionsWithValue.end();
    return valueFollows || argument == "-testability" || argument.starts_with("-style=");
}

} // namespace

std::span<const char* const> codeChoosingVariables() {
    return Variables;
}

void forgetUserChosenCode(int& argc, char** argv) {
    // Through Qt's lock on the environment, so no thread of Qt's reads it
    // while it changes.
    for (const char* name : Variables)
        qunsetenv(name);
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        bool valueFollows = false;
        if (namesCode(argv[i], valueFollows))
            i += valueFollows ? 1 : 0;
        else
            argv[kept++] = argv[i];
    }
    if (kept < argc) {
        argv[kept] = nullptr;
        argc = kept;
    }
}

void forgetUserChosenCodeIfPrivileged(int& argc, char** argv) {
    if (::getauxval(AT_SECURE) != 0)
        forgetUserChosenCode(argc, argv);
}
