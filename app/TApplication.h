// The application object: reports errors that no action step caught.
#pragma once

#include <QApplication>

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    // The default error report: a message box with the error's text.
    static void ShowException(const QString& message);
};
