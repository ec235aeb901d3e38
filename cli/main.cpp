// The lanrouse program: a command when it is given one, otherwise the window.
#include "cli/CommandLine.h"
#include "cli/CommandProgram.h"
#include "cli/WindowModule.h"
#include "platform/SecureStart.h"

#include <QStringList>

int main(int argc, char** argv) {
    forgetUserChosenCodeIfPrivileged(argc, argv);
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (startsTheWindow(arguments))
        return runWindowModule(argc, argv);
    return runCommandProgram(argc, argv);
}
