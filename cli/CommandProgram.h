// The program run as a command: parses the arguments, runs the command on
// this system's services with no window, and returns the exit status.
#pragma once

int runCommandProgram(int argc, char** argv);
