// A program that the kernel starts with more privilege than its user has
// (file capabilities or set-user-ID: AT_SECURE) must not load code that this
// user names. Qt, and the toolkits its plugins start, take such names from
// the environment (plugin paths, platform, theme, style, input method...)
// and from Qt's own command-line options.
#pragma once

#include <span>

// When the kernel started this program AT_SECURE, forgetUserChosenCode().
// Call first in main(), before Qt reads the environment or the arguments.
void forgetUserChosenCodeIfPrivileged(int& argc, char** argv);

// Removes codeChoosingVariables() from the environment, and Qt's options
// that name code (-platform, -platformpluginpath, -platformtheme, -plugin,
// -style, -testability, also with two dashes) with their values from argv.
void forgetUserChosenCode(int& argc, char** argv);

std::span<const char* const> codeChoosingVariables();
