// The application object: the program's names and icon, the shutdown on
// termination signals, and the report of errors that no action step caught.
#pragma once

#include "platform/TerminationSignals.h"

#include <QApplication>

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    // The default error report: a message box with the error's text.
    static void ShowException(const QString& message);

private:
    TTerminationSignals FTerminationSignals;
};
