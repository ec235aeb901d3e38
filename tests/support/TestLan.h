// Support for tests that run inside the private test LAN (tests/lan/testlan).
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace TestLan {

// Stops the test program unless it runs in the client namespace of a test
// LAN; nothing may be sent from anywhere else.
void RequireInside();

// Namespace of a host of the test LAN: "client", "target", "other",
// "router" or "offlink".
QString Namespace(const char* host);

// Path of a file under tests/lan.
QString Script(const char* name);

// A program running in one of the test LAN's namespaces. Its standard
// output is read line by line.
class HostProcess {
public:
    HostProcess(const char* host, const QString& program, const QStringList& arguments);
    ~HostProcess();
    // Waits until the process prints a line starting with prefix.
    bool WaitForLine(const QString& prefix, int milliseconds, QString* line = nullptr);
    // Lines printed so far that start with prefix (reads what is waiting).
    QStringList Lines(const QString& prefix);
    QProcess& Process() { return *FProcess; }

private:
    void readAvailable();
    std::unique_ptr<QProcess> FProcess;
    QStringList FLines;
    QByteArray FPartial;
};

// ICMP ping sockets for every group ("0 2147483647") or for none ("1 0"),
// in the client namespace (the test itself runs there).
bool SetPingGroupRange(const QString& range);
// Whether the target host answers echo requests.
bool SetTargetIgnoresEcho(bool ignore);

// Echo requests a host has received so far (its "Icmp: ... InEchos"
// counter), or -1 when it cannot be read.
int EchoRequestsReceivedBy(const char* host);

// Configuration of a Samba nmbd that serves one NetBIOS name on address/24
// and nothing else, with its state kept under dir.
QString NmbdConfig(const QString& dir, const char* name, const char* address);
bool WriteTextFile(const QString& path, const QString& text);

// Runs this test program again as the user nobody (setpriv), with these
// arguments and environment: the lines of its standard output, or nothing
// (and a warning with what it printed) unless it ends with 0 within 30 s.
std::optional<QStringList>
RunSelfAsNobody(const QStringList& arguments,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// Runs a command to its end in a namespace; returns its standard output.
QString RunIn(const char* host, const QString& program, const QStringList& arguments,
              int* exitCode = nullptr);

} // namespace TestLan
