// The floor for a command of a Qt program: a process that loads Qt Core,
// makes its application object and exits, as every `lanrouse` command must
// before it does anything of its own.
#include <QCoreApplication>

int main(int argc, char** argv) {
    const QCoreApplication application(argc, argv);
    return 0;
}
