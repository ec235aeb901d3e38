// Start-up of a window program on a real display server (Xvfb, or weston
// with its headless back end), timed from outside the program: the server
// reports what the program draws, so the program runs as users start it,
// with nothing added.
#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <memory>

// What one start of a program showed, in milliseconds after its spawn.
struct StartUpPaints {
    double FirstPaintMs; // the first frame of its window on the screen
    // The last frame that changed only the status line; the first frame
    // when the status line had its last text before the window first showed.
    double StatusMs;
    std::map<QString, double> Marks; // the program's own "NAME ns" lines, if any
    double CpuMs = 0;                // user and system time of the whole run
};

class DisplayServer {
public:
    virtual ~DisplayServer() = default;
    DisplayServer(const DisplayServer&) = delete;
    DisplayServer& operator=(const DisplayServer&) = delete;

    // Xvfb, watched by bench_x11_paints (in benchDir); nothing and a reason
    // when it cannot start.
    static std::unique_ptr<DisplayServer> startXvfb(const QString& benchDir, QString* failure);
    // weston --backend=headless-backend.so, watched through its debug
    // streams ("timeline" for the times, "proto" for what each frame
    // changed); the programs run with QT_QPA_PLATFORM=wayland.
    static std::unique_ptr<DisplayServer> startWeston(QString* failure);

    // Starts command on this server. A program that stays open is ended
    // (SIGTERM) once its status line has been left alone for a while; one
    // that closes by itself after its first paint is waited for.
    virtual StartUpPaints Run(const QStringList& command, bool stays) = 0;
    const QString& name() const { return m_name; }

protected:
    explicit DisplayServer(QString name) : m_name(std::move(name)) {}

private:
    QString m_name;
};
