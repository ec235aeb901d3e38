#include "cli/WindowModule.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace {

// The window module's entry, defined in app/main.cpp.
using WindowMain = int (*)(int, char**);
constexpr const char* EntryName = "lanrouseWindowMain";

std::string programDirectory() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return ".";
    const std::string program(path, static_cast<std::size_t>(length));
    const std::size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string(".") : program.substr(0, slash);
}

// Whether Qt has somewhere to show the window: a display named by the
// environment, a platform chosen by QT_QPA_PLATFORM, or one of Qt's own
// options that choose them (-platform NAME, and -display NAME of its X11
// platform; Qt reads "--" forms too). Without any, Qt would end the process
// with an abort and advice about reinstalling.
bool hasDisplay(int argc, char** argv) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            return true;
    }
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.starts_with("--"))
            argument.remove_prefix(1);
        if (argument == "-platform" || argument == "-display")
            return true;
    }
    return false;
}

} // namespace

int runWindowModule(int argc, char** argv) {
    if (!hasDisplay(argc, argv)) {
        std::fputs("lanrouse: no display for the window (DISPLAY and WAYLAND_DISPLAY are not "
                   "set); run a command instead (lanrouse --help), or the window under a "
                   "virtual display: xvfb-run -a lanrouse\n",
                   stderr);
        return 1;
    }
    // LANROUSE_WINDOW_MODULE: the module's path relative to the program's
    // directory, the same in the build tree and in an install.
    const std::string path = programDirectory() + "/" LANROUSE_WINDOW_MODULE;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::fprintf(stderr, "lanrouse: cannot load the window: %s\n", dlerror());
        return 1;
    }
    const auto entry = reinterpret_cast<WindowMain>(dlsym(module, EntryName));
    if (entry == nullptr) {
        std::fprintf(stderr, "lanrouse: cannot start the window: %s\n", dlerror());
        return 1;
    }
    // The module stays loaded until the process ends.
    return entry(argc, argv);
}
