#include "cli/WindowModule.h"

#include <cstdio>
#include <string>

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

} // namespace

int RunWindowModule(int argc, char** argv) {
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
