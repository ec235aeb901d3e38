/*
 * Turns the program's argument list into a CommandLine value that says what to do: start the
 * window, show help or the version, report a usage error, or run a command with its options. One
 * constant table describes the commands; their lookup, argument counts, help texts and printed
 * names are read from it. Parsing goes over the arguments twice: a plain walk finds the command,
 * then a QCommandLineParser that knows just that command's options reads them. The checks run in a
 * fixed order, and the first that fails ends the parse with its text. No state is kept between
 * calls.
 */
#include "cli/CommandLine.h"

#include "core/ComputerInput.h"
#include "core/WakeRelay.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>

#include <algorithm>
#include <array>

namespace {

using Command = CommandLine::Command;

// The texts' translation context; the tables' texts are marked with
// QT_TRANSLATE_NOOP and translated when the help is made.
QString translated(const char* text) {
    // The context has to match the one in the QT_TRANSLATE_NOOP marks: under another, the lookup
    // finds no translation and gives back the source text.
    return QCoreApplication::translate("CommandLine", text);
}

// One row of the table below. It drives both the help and the checks of parseCommandLine, so the
// usage shown and the number of arguments accepted come from the same fields. The rows are filled
// by position: a field inserted between others shifts the values that follow it in the rows.
struct CommandInfo {
    Command command;
    const char* name;
    const char* argument; // nullptr: none
    const char* summary;
    const char* help;
    const char* optionsHelp; // the command's own options; nullptr: none
    // Lets the command run with fewer arguments than argumentCount; too many are still refused
    // unless argumentRepeats is set as well.
    bool argumentOptional = false;
    bool argumentRepeats = false;    // any number of arguments, none included
    bool printsEachComputer = false; // --json: a line each, then the result
    // Counted without the command's own name, and ignored when argument is null. With 2, the
    // second word goes to the result's mac.
    int argumentCount = 1;           // the words of argument ("NAME MAC": 2)
};

// The help lists the commands in this order. The size is written out: a tenth row does not compile
// until it is raised, while a size larger than the rows leaves blank entries that the lookup and
// the help walk too. The ranges in the option texts are plain words, whereas parseCommandLine
// takes most of its limits from CommandLineLimits, so a changed limit needs both places. A new
// command also needs its options added in parseCommandLine and its form in usageLine.
constexpr std::array<CommandInfo, 9> Commands{{
    {Command::Wake, "wake", "TARGET",
     QT_TRANSLATE_NOOP("CommandLine", "wake a computer by its MAC address or name"),
     QT_TRANSLATE_NOOP(
         "CommandLine",
         "Send a wake-up datagram to TARGET: a MAC address, or the name of a remembered\n"
         "computer, of an /etc/ethers entry or of a computer the system resolves (whose\n"
         "MAC address is then found as getmac finds it). By default one 198-octet\n"
         "datagram to 255.255.255.255, UDP port 9, as the window's Wake Up sends.\n"),
     QT_TRANSLATE_NOOP(
         "CommandLine",
         "  --ip ADDRESS        send to ADDRESS instead of 255.255.255.255; the broadcast\n"
         "                      address of one of this computer's networks is allowed\n"
         "  --interface NAME    send out of the interface NAME only (default: out of\n"
         "                      every interface that can broadcast)\n"
         "  --port N            UDP port, 1 to 65535 (default 9; 7 is also common)\n"
         "  --count N           send N datagrams, 1 to 100 (default 1)\n"
         "  --interval MS       milliseconds between them, 0 to 60000 (default 100)\n"
         "  --wait SECONDS      then wait until the computer answers, 1 to 3600 seconds:\n"
         "                      an echo request, TCP connection attempts and a NetBIOS\n"
         "                      query once a second (to its --ip, remembered address or\n"
         "                      name); on this computer's networks only its own MAC\n"
         "                      address counts\n"
         "  --via DESTINATION   send from another computer on its network, whose lanrouse\n"
         "                      is run by ssh (user@host, a Host of ~/.ssh/config or\n"
         "                      host:port); by default a remembered computer's relay\n"
         "  --local             send from this computer, not through a remembered relay\n")},
    {Command::GetMac, "getmac", "HOST",
     QT_TRANSLATE_NOOP("CommandLine", "find a computer's MAC address and vendor"),
     QT_TRANSLATE_NOOP(
         "CommandLine",
         "Find the MAC address of HOST (a name or an IPv4 address) by ARP, then by a\n"
         "NetBIOS node-status query, and remember the computer. Prints the MAC address\n"
         "and its vendor. A name the system cannot resolve that a remembered computer\n"
         "has (a NetBIOS name a scan found) is asked at its last address.\n"),
     QT_TRANSLATE_NOOP("CommandLine",
                       "  --no-arp            do not ask by ARP\n"
                       "  --no-nbtstat        do not send the NetBIOS node-status query\n")},
    {Command::Ping, "ping", "HOST",
     QT_TRANSLATE_NOOP("CommandLine", "send one echo request and show the reply"),
     QT_TRANSLATE_NOOP(
         "CommandLine",
         "Send one ICMP echo request to HOST and print the reply. A name the system\n"
         "cannot resolve that a remembered computer has is pinged at its last address.\n"),
     nullptr},
    {Command::Vendor, "vendor", "MAC",
     QT_TRANSLATE_NOOP("CommandLine", "show the vendor of a MAC address"),
     QT_TRANSLATE_NOOP(
         "CommandLine",
         "Print the organization a MAC address was assigned to and its postal address,\n"
         "or \"unknown\".\n"),
     nullptr},
    {Command::List, "list", nullptr,
     QT_TRANSLATE_NOOP("CommandLine", "list the remembered computers and /etc/ethers"),
     QT_TRANSLATE_NOOP("CommandLine",
                       "Print the remembered computers and the /etc/ethers entries: name, MAC\n"
                       "address, last IP address and when it was last used, and the relay of\n"
                       "those woken through one.\n"),
     nullptr},
    {Command::Remember, "remember", "NAME MAC",
     QT_TRANSLATE_NOOP("CommandLine", "remember a computer, and the relay that wakes it"),
     QT_TRANSLATE_NOOP(
         "CommandLine",
         "Remember the computer NAME with its MAC address, and with --via its relay:\n"
         "another computer on its network, reached by ssh without a password, whose\n"
         "lanrouse wakes it (lanrouse wake NAME then goes through it). A computer\n"
         "remembered before is changed: without --ip its address is kept, without\n"
         "--via it has no relay.\n"),
     QT_TRANSLATE_NOOP("CommandLine",
                       "  --ip ADDRESS        its IPv4 address\n"
                       "  --via DESTINATION   its relay: user@host, a Host of ~/.ssh/config or\n"
                       "                      host:port, the user optional (user@host:port)\n"),
     false, false, false, 2},
    {Command::Forget, "forget", "NAME",
     QT_TRANSLATE_NOOP("CommandLine", "forget a remembered computer"),
     QT_TRANSLATE_NOOP("CommandLine", "Forget the remembered computer NAME. /etc/ethers entries "
                                      "cannot be forgotten.\n"),
     nullptr},
    {Command::Scan, "scan", "ADDRESS/PREFIX",
     QT_TRANSLATE_NOOP("CommandLine", "find the computers on this computer's networks"),
     QT_TRANSLATE_NOOP(
         "CommandLine",
         "Ask every address of this computer's networks by ARP (of ADDRESS/PREFIX alone\n"
         "when it is given, which must lie on one of them, /16 or smaller) and print\n"
         "each computer that answers as soon as its name is known, one a line:\n"
         "address, MAC address, vendor and name, separated by tabs (\"-\" when there is\n"
         "none). Remembered computers that did not answer follow, marked\n"
         "\"not answering\".\n"),
     QT_TRANSLATE_NOOP("CommandLine",
                       "  --interface NAME    scan the networks of the interface NAME only\n"
                       "  --remember          remember each computer that answers, under its name\n"
                       "                      (else its address), as getmac does\n"),
     true, false, true},
    {Command::Status, "status", "TARGET",
     QT_TRANSLATE_NOOP("CommandLine", "tell whether computers are up, without waking them"),
     QT_TRANSLATE_NOOP(
         "CommandLine",
         "Ask each TARGET (a name, an IPv4 address or a MAC address; none: every\n"
         "remembered computer) at once whether it is up: by an echo request, a TCP\n"
         "connection attempt to common ports and a NetBIOS node-status query, once a\n"
         "second. One line each, in the order asked: name, address and \"up (TCP 445)\",\n"
         "\"no reply\", \"another device (MAC) answers\" or \"unknown address\". On this\n"
         "computer's networks only an answer from the computer's own MAC address counts.\n"
         "Exit status 0 when every computer is up, 3 when any is not.\n"),
     QT_TRANSLATE_NOOP("CommandLine",
                       "  --timeout SECONDS   how long each computer is waited for, 1 to 60\n"
                       "                      (default 2)\n"),
     true, true, true},
}};

// How the command's argument is written in its usage: [ARGUMENT] when it may
// be left out.
QString argumentText(const CommandInfo& info) {
    // Both callers test argument for null first, so a command without one, such as list, gets no
    // trailing blank in its usage.
    const QString argument = QLatin1String(info.argument);
    // Tested before argumentOptional, since status sets both flags: it gives "[TARGET...]", scan
    // gives "[ADDRESS/PREFIX]" and wake plain "TARGET".
    if (info.argumentRepeats)
        return QStringLiteral("[%1...]").arg(argument);
    return info.argumentOptional ? QLatin1Char('[') + argument + QLatin1Char(']') : argument;
}

// Matches the whole name, case included: "Wake" and "wak" find nothing. The pointer leads into the
// constant table, so it stays valid for the whole run; null means that no command has this name.
const CommandInfo* findCommand(const QString& name) {
    for (const CommandInfo& info : Commands)
        if (name == QLatin1String(info.name))
            return &info;
    return nullptr;
}

QString programHelp() {
    QString text = translated(
        QT_TRANSLATE_NOOP("CommandLine", "Usage: lanrouse [COMMAND ARGUMENT [OPTIONS]]\n"
                                         "Wake computers on the local network, find their MAC "
                                         "addresses and ping them.\n"
                                         "With no command the window starts.\n\n"
                                         "Commands:\n"));
    for (const CommandInfo& info : Commands) {
        QString call = QLatin1String(info.name);
        if (info.argument)
            call += QLatin1Char(' ') + argumentText(info);
        // Pads the call to 23 characters so that the summaries line up. leftJustified does not cut
        // a longer text, which would push its summary out of the column; the longest now, "scan
        // [ADDRESS/PREFIX]", has 21 and leaves two blanks.
        text += QStringLiteral("  ") + call.leftJustified(23) + translated(info.summary) +
                QLatin1Char('\n');
    }
    text += translated(QT_TRANSLATE_NOOP(
        "CommandLine", "\nOptions:\n"
                       "  -h, --help      this help; with a command, that command's options\n"
                       "  -v, --version   the program's version\n"
                       "  --json          print each result as one JSON object on a line\n"
                       "\nExit status: 0 success, 1 the action failed, 2 usage error,\n"
                       "3 wake --wait gave up, 130 interrupted (Ctrl+C).\n"
                       "See lanrouse(1) for examples.\n"));
    return text;
}

QString commandHelp(const CommandInfo& info) {
    QString call = QLatin1String(info.name);
    if (info.argument)
        call += QLatin1Char(' ') + argumentText(info);
    // arg() is applied to the usage line alone, before the other texts are joined on, so a percent
    // sign in a command's help would not be taken for a place marker. The --json and --help lines
    // are added here because the table's option texts hold just what is special to a command.
    return translated(QT_TRANSLATE_NOOP("CommandLine", "Usage: lanrouse %1 [OPTIONS]\n"))
               .arg(call) +
           translated(info.help) + translated(QT_TRANSLATE_NOOP("CommandLine", "\nOptions:\n")) +
           (info.optionsHelp ? translated(info.optionsHelp) : QString()) +
           (info.printsEachComputer
                ? translated(QT_TRANSLATE_NOOP("CommandLine",
                                               "  --json              print each computer, then "
                                               "the result, as one JSON object\n"
                                               "                      on a line\n"))
                : translated(QT_TRANSLATE_NOOP(
                      "CommandLine",
                      "  --json              print the result as one JSON object\n"))) +
           translated(QT_TRANSLATE_NOOP("CommandLine", "  -h, --help          this help\n"));
}

// QCommandLineParser names an unknown option without its dashes: here it
// is named as it was typed ("--bogus", or "-x" of "-xy").
QString parseErrorText(const QCommandLineParser& parser, const QStringList& arguments) {
    // An empty list means that the parse failed for another reason, such as an option whose value
    // is missing; the parser's own text serves then. When both kinds of error occur, the unknown
    // options are the ones reported.
    const QStringList unknown = parser.unknownOptionNames();
    if (unknown.isEmpty())
        return parser.errorText();
    QStringList typed;
    for (const QString& name : unknown) {
        // The parser gives the bare name, so the arguments are searched for its long form, alone
        // or followed by "=". Asking for the "=" keeps a short option apart from a longer name:
        // with "-b --bogus" typed, "b" does not match "--bogus" and is shown as "-b", while
        // "bogus" is shown as "--bogus". "--bogus=3" is shown without its value.
        const QString longForm = QStringLiteral("--") + name;
        const bool typedLong =
            std::any_of(arguments.begin(), arguments.end(), [&](const QString& argument) {
                return argument == longForm || argument.startsWith(longForm + QLatin1Char('='));
            });
        typed << (typedLong ? longForm : QStringLiteral("-") + name);
    }
    if (typed.size() == 1)
        return QCoreApplication::translate("CommandLine", "Unknown option '%1'.")
            .arg(typed.first());
    return QCoreApplication::translate("CommandLine", "Unknown options: %1.")
        .arg(typed.join(QStringLiteral(", ")));
}

// Works on a copy of what was parsed so far, so command and json survive and the error can be
// reported in the form asked for. Other fields may be half filled: with this kind they are not a
// request to run.
CommandLine usageError(CommandLine result, const QString& error) {
    result.kind = CommandLine::Kind::UsageError;
    result.error = error;
    return result;
}

// An integer option's value within [low, high].
std::optional<int> boundedValue(const QString& text, int low, int high) {
    bool ok = false;
    // The base is fixed at 10, so "0x50" is refused and "010" is ten. An empty text, trailing
    // letters or a number too large for int clear ok; without that test such a text would count as
    // 0, which --interval accepts.
    const int value = text.toInt(&ok, 10);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

// Written by hand, not built from the table: a command added or an argument changed there has to
// be changed here too.
QString usageLine() {
    return QCoreApplication::translate("CommandLine",
                                       "Usage: lanrouse [wake TARGET | getmac HOST | ping HOST | "
                                       "vendor MAC | list | remember NAME MAC | forget NAME | "
                                       "scan [ADDRESS/PREFIX] | status [TARGET...]] [OPTIONS] "
                                       "(see lanrouse --help)");
}

// The reverse of findCommand. Command::None has no row and gives an empty string. Command::name()
// uses this for the JSON objects, so renaming a command in the table changes that output as well.
QString commandName(CommandLine::Command command) {
    for (const CommandInfo& info : Commands)
        if (info.command == command)
            return QLatin1String(info.name);
    return {};
}

QString versionLine() {
    // LANROUSE_VERSION has to expand to a string literal, as QStringLiteral accepts no other
    // expression.
    return QStringLiteral("lanrouse %1").arg(QStringLiteral(LANROUSE_VERSION));
}

// Decides before any parsing whether the arguments are left to the window. With the program's name
// alone they are; otherwise the first argument decides.
bool startsTheWindow(const QStringList& arguments) {
    if (arguments.size() <= 1)
        return true;
    const QString& first = arguments.at(1);
    // A single dash followed by two or more characters, as in Qt's own "-platform" or "-style",
    // starts the window. "-h" and "-v" have just two characters and "--json" has two dashes, so
    // these go on to the parser. Short options joined in the first place, such as "-hv", therefore
    // start the window too.
    return first.size() > 2 && first.startsWith(QLatin1Char('-')) &&
           !first.startsWith(QStringLiteral("--"));
}

// Takes the full list with the program's name first, as QCoreApplication::arguments() gives it;
// both the walk below and the parser skip that entry. It neither prints nor exits: the outcome is
// in the result's kind, and for an error or help also in its text.
CommandLine parseCommandLine(const QStringList& arguments) {
    CommandLine result;
    // The result goes back as constructed, without a command or an error.
    if (startsTheWindow(arguments))
        return result;

    // The command is the first argument that is no option; the options
    // accepted depend on it.
    const CommandInfo* info = nullptr;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QStringLiteral("--"))
            break;
        if (!argument.startsWith(QLatin1Char('-'))) {
            info = findCommand(argument);
            // Ends the walk even when the name is unknown; info is then null and the error is
            // reported further down, once help and version have had their turn.
            break;
        }
    }

    QCommandLineParser parser;
    // The descriptions stay empty because the help is made from the table, not by the parser. A
    // third argument, the value's name, is what makes an option take a value; those without it are
    // plain switches.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, {});
    const QCommandLineOption json(QStringLiteral("json"), {});
    const QCommandLineOption ip(QStringLiteral("ip"), {}, QStringLiteral("ADDRESS"));
    const QCommandLineOption interfaceName(QStringLiteral("interface"), {}, QStringLiteral("NAME"));
    const QCommandLineOption port(QStringLiteral("port"), {}, QStringLiteral("N"));
    const QCommandLineOption count(QStringLiteral("count"), {}, QStringLiteral("N"));
    const QCommandLineOption interval(QStringLiteral("interval"), {}, QStringLiteral("MS"));
    const QCommandLineOption wait(QStringLiteral("wait"), {}, QStringLiteral("SECONDS"));
    const QCommandLineOption noArp(QStringLiteral("no-arp"), {});
    const QCommandLineOption noNetBios(QStringLiteral("no-nbtstat"), {});
    const QCommandLineOption remember(QStringLiteral("remember"), {});
    const QCommandLineOption timeout(QStringLiteral("timeout"), {}, QStringLiteral("SECONDS"));
    const QCommandLineOption via(QStringLiteral("via"), {}, QStringLiteral("DESTINATION"));
    const QCommandLineOption local(QStringLiteral("local"), {});
    parser.addOptions({help, version, json});
    // Without a known command just the three common options are accepted, so "bogus --port 7" is
    // reported as an unknown option, while "bogus" alone is an unknown command.
    const Command command = info ? info->command : Command::None;
    // An option of another command is not added, which makes the parser refuse it: "ping pc --port
    // 7" ends with "Unknown option '--port'." The blocks further down that read values test for
    // the same commands, so that the parser is asked for values of options it was given.
    if (command == Command::Wake)
        parser.addOptions({ip, interfaceName, port, count, interval, wait, via, local});
    if (command == Command::Remember)
        parser.addOptions({ip, via});
    if (command == Command::GetMac)
        parser.addOptions({noArp, noNetBios});
    if (command == Command::Scan)
        parser.addOptions({interfaceName, remember});
    if (command == Command::Status)
        parser.addOption(timeout);

    result.command = command;
    // Known before parsing, so that even a usage error answers in JSON.
    result.json = arguments.contains(QStringLiteral("--json"));
    // parse() reports failure by its return value, unlike process(), which would print a message
    // and exit by itself.
    if (!parser.parse(arguments))
        return usageError(result, parseErrorText(parser, arguments));
    // The parser's answer replaces the plain search above, which also finds "--json" where it is
    // no option: after "--", or as the value of the option before it.
    result.json = parser.isSet(json);
    // Comes before the arguments are counted, so "wake --help" works without a TARGET. With an
    // unknown command the program's help is given. Help wins when --version is there too.
    if (parser.isSet(help)) {
        result.kind = CommandLine::Kind::Help;
        result.helpText = info ? commandHelp(*info) : programHelp();
        return result;
    }
    if (parser.isSet(version)) {
        result.kind = CommandLine::Kind::Version;
        return result;
    }

    // The first entry is the command's own name. The list is empty for options alone, as in
    // "lanrouse --json".
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return usageError(result, QCoreApplication::translate("CommandLine", "No command given."));
    if (!info)
        return usageError(result,
                          QCoreApplication::translate("CommandLine", "Unknown command '%1'.")
                              .arg(positional.first()));
    // The entries expected, the command's name included: 1 for list, 2 for wake, 3 for remember.
    // So "remember pc" is too short, and "list pc" is too long, with "pc" named as the unexpected
    // argument.
    const qsizetype wanted = 1 + (info->argument ? info->argumentCount : 0);
    if (positional.size() < wanted && !info->argumentOptional)
        return usageError(result,
                          QCoreApplication::translate("CommandLine", "%1 needs %2.")
                              .arg(QLatin1String(info->name), QLatin1String(info->argument)));
    if (positional.size() > wanted && !info->argumentRepeats)
        return usageError(result,
                          QCoreApplication::translate("CommandLine", "Unexpected argument '%1'.")
                              .arg(positional.at(wanted)));
    // An optional argument left out leaves target as it was. Testing argument keeps list, whose
    // one entry also equals wanted, from reading past the end.
    if (info->argument && positional.size() == wanted) {
        result.target = positional.at(1);
        if (info->argumentCount == 2)
            result.mac = positional.at(2);
    }
    // Takes whatever follows the command's name, perhaps nothing. A single argument of status is
    // thus in both target and targets; with two or more, just targets has them.
    if (info->argumentRepeats)
        result.targets = positional.mid(1);

    if (command == Command::Wake || command == Command::Scan) {
        result.interfaceName = parser.value(interfaceName);
        // An empty name, as from "--interface=", would otherwise look the same as the option not
        // being given. value() is empty in both cases, and isSet tells them apart.
        if (parser.isSet(interfaceName) && result.interfaceName.isEmpty())
            return usageError(
                result, QCoreApplication::translate("CommandLine", "--interface needs a name."));
    }
    if (command == Command::Wake || command == Command::Remember) {
        // The address is passed on as typed; its form is not checked in this function. An option
        // given twice counts with its last value.
        result.ip = parser.value(ip);
        result.via = parser.value(via);
        if (parser.isSet(via) && !isRelay(result.via))
            return usageError(result, notARelayText(result.via));
    }
    if (command == Command::Wake) {
        result.local = parser.isSet(local);
        // The form of --via has been checked by now, so a malformed relay is reported before a
        // conflict with --local or --interface.
        if (parser.isSet(via) && result.local)
            return usageError(result, QCoreApplication::translate(
                                          "CommandLine", "--via and --local exclude each other."));
        if (parser.isSet(via) && parser.isSet(interfaceName))
            return usageError(
                result, QCoreApplication::translate("CommandLine",
                                                    "--via and --interface exclude each other: the "
                                                    "relay chooses its interfaces."));
        // Here and for the other numbers, an option left out keeps the value the result was
        // constructed with. The limit of 65535 is also what lets the cast to 16 bits keep the
        // number unchanged.
        if (parser.isSet(port)) {
            const auto value = boundedValue(parser.value(port), 1, 65535);
            if (!value)
                return usageError(result, QCoreApplication::translate(
                                              "CommandLine", "--port must be 1 to 65535."));
            result.port = static_cast<std::uint16_t>(*value);
        }
        if (parser.isSet(count)) {
            const auto value = boundedValue(parser.value(count), 1, CommandLineLimits::MaxCount);
            if (!value)
                return usageError(
                    result, QCoreApplication::translate("CommandLine", "--count must be 1 to %1.")
                                .arg(CommandLineLimits::MaxCount));
            result.count = *value;
        }
        if (parser.isSet(interval)) {
            // Unlike the other numbers, this one may be 0: no pause between the datagrams.
            const auto value =
                boundedValue(parser.value(interval), 0, CommandLineLimits::MaxIntervalMs);
            if (!value)
                return usageError(result, QCoreApplication::translate("CommandLine",
                                                                      "--interval must be 0 to %1.")
                                              .arg(CommandLineLimits::MaxIntervalMs));
            result.intervalMs = *value;
        }
        if (parser.isSet(wait)) {
            const auto value =
                boundedValue(parser.value(wait), 1, CommandLineLimits::MaxWaitSeconds);
            if (!value)
                return usageError(
                    result, QCoreApplication::translate("CommandLine", "--wait must be 1 to %1.")
                                .arg(CommandLineLimits::MaxWaitSeconds));
            result.waitSeconds = *value;
        }
    }
    if (command == Command::GetMac) {
        // The switches turn a method off, so the fields hold the opposite. One method has to
        // remain, or the lookup would have nothing to ask with.
        result.useArp = !parser.isSet(noArp);
        result.useNetBios = !parser.isSet(noNetBios);
        if (!result.useArp && !result.useNetBios)
            return usageError(result, QCoreApplication::translate(
                                          "CommandLine", "--no-arp with --no-nbtstat leaves no way "
                                                         "to find the MAC address."));
    }
    if (command == Command::Scan) {
        result.remember = parser.isSet(remember);
        // Without an argument scanNetwork stays as constructed, and no range is checked.
        if (positional.size() == wanted) {
            result.scanNetwork = parseScanRange(result.target);
            if (!result.scanNetwork)
                return usageError(result, QCoreApplication::translate("CommandLine",
                                                                      "'%1' is no network: give "
                                                                      "ADDRESS/PREFIX, for example "
                                                                      "192.168.1.0/24.")
                                              .arg(result.target));
            // Runs after the test above because it reads the parsed range. The text says why the
            // range is too large; an empty one means that it may be scanned.
            if (const QString tooLarge = tooLargeToScan(*result.scanNetwork); !tooLarge.isEmpty())
                return usageError(result, tooLarge);
        }
    }
    if (command == Command::Status && parser.isSet(timeout)) {
        const auto value =
            boundedValue(parser.value(timeout), 1, CommandLineLimits::MaxTimeoutSeconds);
        if (!value)
            return usageError(
                result, QCoreApplication::translate("CommandLine", "--timeout must be 1 to %1.")
                            .arg(CommandLineLimits::MaxTimeoutSeconds));
        result.timeoutSeconds = *value;
    }
    // Set last, after the checks: a result of this kind has passed those of its command, and its
    // numbers are within their limits.
    result.kind = CommandLine::Kind::Command;
    return result;
}
