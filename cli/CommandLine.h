// The program's command line: which command to run and its options, read
// from the arguments by QCommandLineParser. Nothing here runs anything.
#pragma once

#include "core/ScanRange.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

struct CommandLine {
    enum class Kind : std::uint8_t {
        Window,     // no command: the window starts
        Help,       // print helpText, exit 0
        Version,    // print the version line, exit 0
        Command,    // run command
        UsageError, // print error and the usage line, exit 2
    };
    enum class Command : std::uint8_t {
        None,
        Wake,
        GetMac,
        Ping,
        Vendor,
        List,
        Scan,
        Status,
        Remember,
        Forget
    };

    Kind kind = Kind::Window;
    Command command = Command::None;
    QString error;    // UsageError: what is wrong
    QString helpText; // Help: for the command asked about, or the program
    bool json = false;

    // wake: TARGET; getmac, ping: HOST; vendor: MAC; scan: ADDRESS/PREFIX;
    // remember, forget: NAME
    QString target;
    QString mac; // remember: MAC
    // wake, remember
    QString ip;
    // The relay (an ssh destination, checked) that wakes the computer; wake:
    // empty for a remembered one's, remember: empty for none.
    QString via;
    bool local = false; // wake: from here, whatever relay is remembered
    // wake
    QString interfaceName; // wake, scan; empty: every interface that can broadcast
    std::uint16_t port = 9;
    int count = 1;
    int intervalMs = 100;
    std::optional<int> waitSeconds;
    // getmac
    bool useArp = true;
    bool useNetBios = true;
    // scan: the network asked for (else every network of this computer's),
    // and whether the computers found are remembered.
    std::optional<ScanRange> scanNetwork;
    bool remember = false;
    // status: the computers asked about (none: every remembered one), and
    // how long each is waited for.
    QStringList targets;
    int timeoutSeconds = 2;
};

// The limits of the numeric options, for their checks and their help.
struct CommandLineLimits {
    static constexpr int MaxCount = 100;
    static constexpr int MaxIntervalMs = 60000;
    static constexpr int MaxWaitSeconds = 3600;
    static constexpr int MaxTimeoutSeconds = 60;
};

// arguments as QCoreApplication::arguments() gives them, the program first.
CommandLine parseCommandLine(const QStringList& arguments);

// The name the command is called by ("wake"); empty for None.
QString commandName(CommandLine::Command command);

// Whether these arguments start the window rather than a command: none at
// all, or Qt's own window options first (-session when the desktop restores
// the program, -platform, -style, ...), which take one dash and a word.
bool startsTheWindow(const QStringList& arguments);

QString usageLine();
QString versionLine();
