// Support for tests that run inside the private test LAN (tests/lan/testlan).
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace TestLan {

// The hosts of the test LAN, as tests/lan/testlan builds it.
inline const QString ClientAddress = QStringLiteral("198.18.0.1");
inline const QString TargetAddress = QStringLiteral("198.18.0.2");
inline const QString OtherAddress = QStringLiteral("198.18.0.3");
inline const QString GhostAddress = QStringLiteral("198.18.0.99"); // in the subnet, nobody there
inline const QString RouterAddress = QStringLiteral("198.18.0.254");
inline const QString OfflinkAddress = QStringLiteral("198.18.1.2"); // behind the router
inline const QString SubnetBroadcast = QStringLiteral("198.18.0.255");
inline const QString ClientMac = QStringLiteral("02-00-5E-00-00-01");
inline const QString TargetMac = QStringLiteral("00-1A-2B-3C-4D-5E");
inline const QString RouterMac = QStringLiteral("02-00-5E-00-00-FE");
inline const QByteArray ClientMacOctets = QByteArray::fromHex("02005e000001");
inline const QByteArray TargetMacOctets = QByteArray::fromHex("001a2b3c4d5e");
inline const QByteArray OtherMacOctets = QByteArray::fromHex("02005e000003");

// How long a peer may take to print a line that must come: READY once it
// has started (bound its socket, set up its firewall), or what it saw of a
// datagram already sent. Only a fault uses all of it, so it can be long enough
// for the busiest machine.
inline constexpr int PeerLineMs = 60000;

// Stops the test program unless it runs in the client namespace of a test
// LAN; nothing may be sent from anywhere else.
void requireInside();

// Namespace of a host of the test LAN: "client", "target", "other",
// "router" or "offlink".
QString namespacePath(const char* host);

// Path of a file under tests/lan.
QString script(const char* name);

// A program running in one of the test LAN's namespaces. Its standard
// output is read line by line.
class HostProcess {
public:
    HostProcess(const char* host, const QString& program, const QStringList& arguments);
    ~HostProcess();
    // Waits until the process prints a line starting with prefix.
    bool waitForLine(const QString& prefix, int milliseconds, QString* line = nullptr);
    // Lines printed so far that start with prefix (reads what is waiting).
    QStringList lines(const QString& prefix);
    QProcess& process() { return *m_process; }

private:
    void readAvailable();
    std::unique_ptr<QProcess> m_process;
    QStringList m_lines;
    QByteArray m_partial;
};

// ICMP ping sockets for every group ("0 2147483647") or for none ("1 0"),
// in the client namespace (the test itself runs there).
bool setPingGroupRange(const QString& range);
// Whether the target host answers echo requests.
bool setTargetIgnoresEcho(bool ignore);

// Echo requests a host has received so far (its "Icmp: ... InEchos"
// counter), or -1 when it cannot be read.
int echoRequestsReceivedBy(const char* host);

// Configuration of a Samba nmbd that serves one NetBIOS name on address/24
// and nothing else, with its state kept under dir.
QString nmbdConfig(const QString& dir, const char* name, const char* address);
bool writeTextFile(const QString& path, const QString& text);

// Runs this test program again as the user nobody (setpriv), with these
// arguments and environment: the lines of its standard output, or nothing
// (and a warning with what it printed) unless it ends with 0 within 30 s.
std::optional<QStringList>
runSelfAsNobody(const QStringList& arguments,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// How a program a test ran ended: its exit status (-1 when it did not end
// in time or crashed) and the lines it printed.
struct Run {
    int exitCode = -1;
    QStringList out;
    QStringList err;
};
// Waits for process to end, the test's event loop running meanwhile.
Run finish(QProcess& process, int milliseconds = 30000);
// "exit N, err [...], out [...]", for a failure's message: standard error
// first, as a long output would push it past what a failure shows.
QString describe(const Run& run);

// Runs a command to its end in a namespace; returns its standard output.
QString runIn(const char* host, const QString& program, const QStringList& arguments,
              int* exitCode = nullptr);

} // namespace TestLan
