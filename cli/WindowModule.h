// The window lives in a module of its own, loaded only when the program
// starts without a command, so a command never loads Qt Gui or Widgets.
#pragma once

// Loads the module beside the program (the build tree) or in its private
// library directory (an install) and runs the window: its exit status.
// Where Qt would find no display, it says so in one line and returns 1
// without loading the module.
int runWindowModule(int argc, char** argv);
