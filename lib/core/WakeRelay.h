// A wake-up sent by another computer: one on the sleeping computer's
// network that this computer reaches over ssh and that has lanrouse too (a
// relay). The relay's own lanrouse sends the datagrams, and with a wait
// checks beside the computer whether it is up; its JSON result comes back.
#pragma once

#include "core/Addresses.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// An ssh destination: [user@]host[:port], the host a name, a Host alias of
// ~/.ssh/config or a dotted quad.
struct RelayDestination {
    static constexpr qsizetype MaxLength = 255;

    QString user; // empty: ssh's own choice
    QString host;
    std::uint16_t port = 0; // 0: ssh's own choice

    // user@host:port, as it was read.
    QString text() const;
};

// The destination the text names; nullopt when it is none. User and host
// are letters, digits, '.', '_' and '-', neither starting with '-' (so that
// neither can be read as an ssh option); no blanks or shell characters; the
// port 1 to 65535 without a leading zero; at most MaxLength characters.
std::optional<RelayDestination> relayFromText(const QString& text);
bool isRelay(const QString& text);

// What the relay's lanrouse is asked to do.
struct RelayWake {
    QString destination; // one relayFromText reads
    MacAddress mac{};
    std::optional<Ipv4Address> address; // the relay's --ip
    std::uint16_t port = 9;
    int count = 1;
    int intervalMs = 100;
    int waitSeconds = 0; // 0: none
};

// The command the relay runs: lanrouse wake MAC [--ip ADDRESS] [--port N]
// [--count N --interval MS] [--wait SECONDS] --json, each argument quoted
// for the relay's shell. The options the relay's lanrouse takes as given
// are left out. Never a computer's name: only what was checked here.
QStringList relayWakeCommand(const RelayWake& wake);
// text in single quotes for a POSIX shell ('\'' for each quote in it).
QString shellQuoted(const QString& text);

// How the relay's ssh ended.
struct RelayExit {
    enum class State : std::uint8_t {
        Exited,
        NotStarted, // ssh could not be run: failure says why
        Crashed,    // ended by a signal
        TimedOut,   // no end within limitSeconds: ended here
    };
    State state = State::Exited;
    int exitCode = 0;
    QString failure;
    // What it printed: its standard output, and the last line of its
    // standard error (ssh's own complaint) without its line end.
    QByteArray output;
    QString lastErrorLine;
    // TimedOut: the seconds it was given.
    int limitSeconds = 0;
};

Q_DECLARE_METATYPE(RelayExit)

class WakeRelay : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Runs the wake on the relay; finished follows, never from inside this
    // call, and always: a wake that runs past its time limit is ended by
    // the relay service itself (RelayExit::State::TimedOut). One at a time.
    virtual void start(const RelayWake& wake) = 0;
    // Ends the wake under way (its ssh is killed); nothing more is told of it.
    virtual void stop() = 0;

signals:
    void finished(const RelayExit& exit);
};
