// The application object: the program's names and icon, the shutdown on
// termination signals, and the report of errors that no action step caught.
#pragma once

#include "platform/BackgroundCall.h"
#include "platform/FontConfigWarmUp.h"
#include "platform/TerminationSignals.h"

#include <QApplication>

// The font configuration is a base declared first: its reading begins
// before Qt's own start-up.
class Application : private FontConfigWarmUp, public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    // The default error report: a message box with the error's text.
    static void showException(const QString& message);

protected:
    void customEvent(QEvent* event) override;

private:
    TerminationSignals m_terminationSignals;
    // Waited for as the application goes: it reads through Qt's image plugins.
    BackgroundCall m_imageWarmUp{this};
};
