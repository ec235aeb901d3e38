// The command line's parser. Input: the arguments after the program's name,
// separated by NUL octets.
#include "FuzzCheck.h"
#include "cli/CommandLine.h"

#include <cstddef>
#include <cstdint>

// Cuts the input into an argument list behind a fixed program name, parses it once, and checks
// that the fields of the result agree with each other and with that list. No expected parse is
// worked out here: a usage error or a help request is checked only for its text, while a command
// also has its operands, ranges and untouched options checked.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QStringList arguments{QStringLiteral("lanrouse")};
    std::size_t start = 0;
    // The loop runs one step past the data, so the last argument needs no NUL after it; i == size
    // is tested first, which keeps data[size] from being read. The octets "a", NUL, "b" give two
    // arguments, and "a", NUL gives "a" and an empty one.
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            arguments << QString::fromUtf8(reinterpret_cast<const char*>(data + start),
                                           static_cast<qsizetype>(i - start));
            start = i + 1;
        }
    }
    // With no input the loop still adds one empty argument at i == 0. Taking it off lets the
    // program name alone be tried.
    if (size == 0)
        arguments.removeLast();

    const CommandLine parsed = parseCommandLine(arguments);
    using Kind = CommandLine::Kind;
    using Command = CommandLine::Command;
    FUZZ_CHECK((parsed.kind == Kind::Window) == startsTheWindow(arguments));
    FUZZ_CHECK((parsed.kind == Kind::UsageError) == !parsed.error.isEmpty());
    FUZZ_CHECK((parsed.kind == Kind::Help) == !parsed.helpText.isEmpty());
    if (parsed.kind == Kind::Command) {
        FUZZ_CHECK(parsed.command != Command::None);
        // The command's name is one of the arguments, and its operands too.
        FUZZ_CHECK(arguments.contains(commandName(parsed.command)));
        // scan's network may be left out; when given, it was read. status
        // takes any number of targets, and one alone is its operand too.
        const bool optional = parsed.command == Command::Scan || parsed.command == Command::Status;
        // For list this is true whatever the target, so the next check fails if list ever carries
        // one.
        const bool noOperand =
            parsed.command == Command::List || (optional && parsed.target.isEmpty());
        FUZZ_CHECK(noOperand ? parsed.target.isEmpty() : arguments.contains(parsed.target));
        for (const QString& target : parsed.targets)
            FUZZ_CHECK(arguments.contains(target));
        FUZZ_CHECK(parsed.command == Command::Status || parsed.targets.isEmpty());
        FUZZ_CHECK(parsed.command != Command::Status || parsed.targets.size() != 1 ||
                   parsed.targets.first() == parsed.target);
        FUZZ_CHECK(parsed.command != Command::Scan ||
                   parsed.scanNetwork.has_value() == !parsed.target.isEmpty());
        FUZZ_CHECK(parsed.command == Command::Scan || (!parsed.scanNetwork && !parsed.remember));
        FUZZ_CHECK(parsed.port >= 1);
        FUZZ_CHECK(parsed.count >= 1 && parsed.count <= CommandLineLimits::MaxCount);
        FUZZ_CHECK(parsed.intervalMs >= 0 && parsed.intervalMs <= CommandLineLimits::MaxIntervalMs);
        FUZZ_CHECK(
            !parsed.waitSeconds ||
            (*parsed.waitSeconds >= 1 && *parsed.waitSeconds <= CommandLineLimits::MaxWaitSeconds));
        // Options belong to their command.
        FUZZ_CHECK(parsed.command == Command::Wake || (parsed.ip.isEmpty() && parsed.port == 9 &&
                                                       parsed.count == 1 && !parsed.waitSeconds));
        FUZZ_CHECK(parsed.command == Command::GetMac || (parsed.useArp && parsed.useNetBios));
        FUZZ_CHECK(parsed.timeoutSeconds >= 1 &&
                   parsed.timeoutSeconds <= CommandLineLimits::MaxTimeoutSeconds);
        // 2 is what the timeout must stay at for a command other than status.
        FUZZ_CHECK(parsed.command == Command::Status || parsed.timeoutSeconds == 2);
    }
    return 0;
}
