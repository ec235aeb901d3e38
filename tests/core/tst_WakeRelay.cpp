// A wake through a relay, without ssh: which destinations are relays, the
// command the relay runs, and what its answer comes to.
#include "core/ForeignText.h"
#include "core/RelayReply.h"
#include "core/WakeRelay.h"

#include <QTest>

// Qt Test keeps column values by their meta type, so this has to stand at global scope and before
// the first addColumn of this type.
Q_DECLARE_METATYPE(RelayExit::State)

class TestWakeRelay : public QObject {
    Q_OBJECT
private slots:
    void destination_data();
    void destination();
    void command_data();
    void command();
    void reply_data();
    void reply();
    void replyOfAWait();
    void refused_data();
    void refused();
    void shownTextsAreEscaped();
};

namespace {

// The wake asked of the relay office-gw, with a wait of seconds.
RelayWake askedOf(const QString& destination, int waitSeconds = 0) {
    // Only the destination and the wait are set. The other fields keep their defaults, since the
    // replies read here are judged by who was asked and for how long.
    RelayWake wake;
    wake.destination = destination;
    // 0 stands for no wait asked; a reply that reports a wait is then refused.
    wake.waitSeconds = waitSeconds;
    return wake;
}

} // namespace

// Rows that are not valid carry empty fields only to fill the columns, as destination() stops
// before comparing them. In valid rows an empty user and port 0 mean that the text named neither.
void TestWakeRelay::destination_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::newRow("user@host") << "root@198.18.1.2" << true << "root"
                               << "198.18.1.2" << 0;
    QTest::newRow("a Host alias") << "office-gw" << true << ""
                                  << "office-gw" << 0;
    QTest::newRow("host:port") << "gw.example.org:2222" << true << ""
                               << "gw.example.org" << 2222;
    // 65535 here and 1 in the next row are the ends of the accepted range; 0 and 65536 further
    // down are the first values outside it.
    QTest::newRow("user@host:port") << "a_b.c@gw:65535" << true << "a_b.c"
                                    << "gw" << 65535;
    QTest::newRow("port 1") << "gw:1" << true << ""
                            << "gw" << 1;
    QTest::newRow("longest") << QString(255, u'h') << true << "" << QString(255, u'h') << 0;
    QTest::newRow("too long") << QString(256, u'h') << false << ""
                              << "" << 0;
    QTest::newRow("empty") << "" << false << ""
                           << "" << 0;
    // ssh would take a destination that starts with "-" as an option, and ProxyCommand runs a
    // command on this machine. The next two rows cover the same sign at the start of the user and
    // of the host.
    QTest::newRow("an option") << "-oProxyCommand=sh" << false << ""
                               << "" << 0;
    QTest::newRow("a user that is an option") << "-p@gw" << false << ""
                                              << "" << 0;
    QTest::newRow("a host that is an option") << "root@-gw" << false << ""
                                              << "" << 0;
    QTest::newRow("a blank") << "root@gw x" << false << ""
                             << "" << 0;
    QTest::newRow("a leading blank") << " gw" << false << ""
                                     << "" << 0;
    QTest::newRow("a semicolon") << "gw;reboot" << false << ""
                                 << "" << 0;
    QTest::newRow("a dollar") << "$(reboot)" << false << ""
                              << "" << 0;
    QTest::newRow("a quote") << "gw'" << false << ""
                             << "" << 0;
    QTest::newRow("a backtick") << "`id`@gw" << false << ""
                                << "" << 0;
    QTest::newRow("a newline") << "gw\nreboot" << false << ""
                               << "" << 0;
    QTest::newRow("two at signs") << "a@b@c" << false << ""
                                  << "" << 0;
    QTest::newRow("no user") << "@gw" << false << ""
                             << "" << 0;
    QTest::newRow("no host") << "root@" << false << ""
                             << "" << 0;
    QTest::newRow("no port") << "gw:" << false << ""
                             << "" << 0;
    QTest::newRow("port 0") << "gw:0" << false << ""
                            << "" << 0;
    QTest::newRow("port 65536") << "gw:65536" << false << ""
                                << "" << 0;
    // A valid destination has to be written back exactly as it was read. "022" would come back as
    // "22", so it is refused; the sign in the next row has the same trouble.
    QTest::newRow("a leading zero") << "gw:022" << false << ""
                                    << "" << 0;
    QTest::newRow("a signed port") << "gw:+22" << false << ""
                                   << "" << 0;
    QTest::newRow("two ports") << "gw:22:23" << false << ""
                               << "" << 0;
    QTest::newRow("IPv6") << "[::1]" << false << ""
                          << "" << 0;
    QTest::newRow("non-ASCII") << "gäste" << false << ""
                               << "" << 0;
}

void TestWakeRelay::destination() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QString, user);
    QFETCH(QString, host);
    QFETCH(int, port);
    const std::optional<RelayDestination> destination = relayFromText(text);
    QCOMPARE(destination.has_value(), valid);
    // isRelay has to agree with the parser on every row, or a text could be taken for a relay and
    // then fail to parse.
    QCOMPARE(isRelay(text), valid);
    // An invalid text leaves the optional empty, so it must not be dereferenced below.
    if (!valid)
        return;
    QCOMPARE(destination->user, user);
    QCOMPARE(destination->host, host);
    QCOMPARE(destination->port, port);
    // The round trip: user, host and port put together again give the original text, without a
    // ":0" where no port was named.
    QCOMPARE(destination->text(), text);
}

// The initialisers of RelayWake are positional: destination, MAC address, IP address, port, count,
// interval and wait. A field added or moved in that struct changes what these rows mean.
void TestWakeRelay::command_data() {
    QTest::addColumn<RelayWake>("wake");
    QTest::addColumn<QStringList>("command");
    const MacAddress mac{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    // With no address, port 9, one packet, an interval of 100 and no wait, the command carries
    // none of those options.
    QTest::newRow("the MAC address alone")
        << RelayWake{QStringLiteral("gw"), mac, std::nullopt, 9, 1, 100, 0}
        << QStringList{"'lanrouse'", "'wake'", "'00-1A-2B-3C-4D-5E'", "'--json'"};
    QTest::newRow("every option")
        << RelayWake{QStringLiteral("gw"), mac, 0xC6120103u, 7, 3, 250, 60}
        << QStringList{"'lanrouse'",   "'wake'",       "'00-1A-2B-3C-4D-5E'",
                       "'--ip'",       "'198.18.1.3'", "'--port'",
                       "'7'",          "'--count'",    "'3'",
                       "'--interval'", "'250'",        "'--wait'",
                       "'60'",         "'--json'"};
}

// Each argument quoted for the relay's shell; only what was checked here.
void TestWakeRelay::command() {
    QFETCH(RelayWake, wake);
    QFETCH(QStringList, command);
    QCOMPARE(relayWakeCommand(wake), command);
    // Inside single quotes a shell expands nothing, so $(x) stays text. The quote itself cannot be
    // escaped there: the string is closed, an escaped quote added, and the string opened again.
    QCOMPARE(shellQuoted(QStringLiteral("it's $(x)")), QStringLiteral("'it'\\''s $(x)'"));
}

// exitCode is how the ssh process ended, exitStatus what the reply must report. They differ on
// purpose: 255 from ssh and 127 from the shell both come out as 1, while the relay's own 2 is
// passed on.
void TestWakeRelay::reply_data() {
    QTest::addColumn<RelayExit::State>("state");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("lastError");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("exitStatus");
    QTest::addColumn<bool>("sent");
    using State = RelayExit::State;
    // The raw strings have a delimiter, j, because the JSON in this file can contain a closing
    // bracket followed by a quote, as in "Up after 4 s (TCP 3389)", which would end a plain raw
    // string.
    const QByteArray woken =
        R"j({"command":"wake","name":null,"mac":"00-1A-2B-3C-4D-5E","address":"198.18.1.255",)j"
        R"j("port":9,"destinations":[{"address":"198.18.1.255","port":9,"interface":"eth0"}],)j"
        R"j("count":1,"ok":true,"status":"OK","exitStatus":0})j"
        "\n";
    QTest::newRow("woken") << State::Exited << 0 << woken << "" << true << "OK" << 0 << true;
    // A line that is not JSON before the object, and a carriage return after it, must not hide the
    // answer.
    QTest::newRow("woken, a notice and a line end of CRLF")
        << State::Exited << 0 << QByteArray("lanrouse: a notice\r\n") + woken.trimmed() + "\r\n"
        << "" << true << "OK" << 0 << true;
    QTest::newRow("the relay's wake failed")
        << State::Exited << 1
        << QByteArray(R"j({"command":"wake","ok":false,"status":"No Network Interface can )j"
                      R"j(Broadcast","destinations":[],"exitStatus":1})j")
        << "" << false << "No Network Interface can Broadcast" << 1 << false;
    QTest::newRow("the relay's lanrouse refused the input")
        << State::Exited << 2
        << QByteArray(R"j({"command":"wake","ok":false,"status":"Incorrect IP Address",)j"
                      R"j("exitStatus":2})j")
        << "" << false << "Incorrect IP Address" << 2 << false;
    QTest::newRow("ssh refused") << State::Exited << 255 << QByteArray()
                                 << "root@198.18.1.2: Permission denied (publickey)." << false
                                 << "relay office-gw: Permission denied (publickey)." << 1 << false;
    QTest::newRow("ssh failed silently") << State::Exited << 255 << QByteArray() << "" << false
                                         << "relay office-gw: ssh failed" << 1 << false;
    QTest::newRow("no lanrouse there")
        << State::Exited << 127 << QByteArray() << "bash: line 1: lanrouse: command not found"
        << false << "lanrouse is not installed on office-gw" << 1 << false;
    // Here the exit code is 1 instead of 127, so the missing program has to be recognised from the
    // words of the error line.
    QTest::newRow("no lanrouse, another shell's words")
        << State::Exited << 1 << QByteArray() << "sh: lanrouse: command not found" << false
        << "lanrouse is not installed on office-gw" << 1 << false;
    // The second line begins like an object but does not parse. Exit code 0 alone is no success:
    // without an object there is no answer.
    QTest::newRow("no JSON") << State::Exited << 0 << QByteArray("Welcome!\n{not json}\n") << ""
                             << false << "relay office-gw: no answer from lanrouse" << 1 << false;
    // The exit code is 0 here too, so the state has to be looked at before the code is believed.
    QTest::newRow("ended by a signal") << State::Crashed << 0 << QByteArray() << "" << false
                                       << "relay office-gw: no answer from lanrouse" << 1 << false;
    QTest::newRow("ssh not run") << State::NotStarted << 0 << QByteArray() << "" << false
                                 << "relay office-gw: ssh is not installed" << 1 << false;
    // An ok object its lanrouse did not end with 0 is no success, and its
    // wake is not believed either.
    QTest::newRow("ok, but exit status 1")
        << State::Exited << 1
        << QByteArray(R"j({"command":"wake","ok":true,"status":"OK","destinations":[]})j") << ""
        << false << "relay office-gw: its lanrouse said OK but ended with status 1" << 1 << false;
}

void TestWakeRelay::reply() {
    QFETCH(RelayExit::State, state);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);
    QFETCH(QString, lastError);
    QFETCH(bool, ok);
    QFETCH(QString, status);
    QFETCH(int, exitStatus);
    QFETCH(bool, sent);
    // Positional as well: state, exit code, an empty third field, output and last error line.
    RelayExit exit{state, exitCode, {}, output, lastError};
    // The status expected for this state ends with this text, so the row depends on it being set
    // here.
    if (state == RelayExit::State::NotStarted)
        exit.failure = QStringLiteral("ssh is not installed");
    const RelayReply reply = readRelayReply(askedOf(QStringLiteral("office-gw")), exit);
    QCOMPARE(reply.ok, ok);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.exitStatus, exitStatus);
    QCOMPARE(reply.sent, sent);
    // askedOf was given no wait, and none of these outputs holds a wait's object.
    QVERIFY(!reply.waited);
    // Only the woken rows are ok, and both use the same object, so the values are fixed here.
    // 0xC61201FF is 198.18.1.255. The size is compared first because a failed QCOMPARE returns
    // before the index is used.
    if (ok) {
        QCOMPARE(reply.destinations.size(), 1);
        QCOMPARE(reply.destinations[0].address, 0xC61201FFu);
        QCOMPARE(reply.destinations[0].port, 9);
        QCOMPARE(reply.destinations[0].interfaceName, QStringLiteral("eth0"));
        QVERIFY(reply.destinations[0].failure.isEmpty());
    }
}

// With --wait the wake's object comes first, the wait's last: the result.
void TestWakeRelay::replyOfAWait() {
    // This object has no exitStatus of its own, and its interface is null, which must be read as
    // an empty name.
    const QByteArray wake =
        R"j({"command":"wake","ok":true,"status":"OK","destinations":[{"address":"198.18.1.3",)j"
        R"j("port":9,"interface":null}]})j"
        "\n";
    // Puts the same wake before each wait, so that only the second object and the exit code vary.
    // The waits have no line end, so a last line without one has to be read as well.
    const auto waited = [&](int exitCode, const QByteArray& wait) {
        return readRelayReply(askedOf(QStringLiteral("gw"), 10),
                              RelayExit{RelayExit::State::Exited, exitCode, {}, wake + wait, {}});
    };
    const RelayReply up =
        waited(0, R"j({"command":"wait","host":"198.18.1.3","ok":true,)j"
                  R"j("status":"Up after 4 s (TCP 3389)","answeredBy":"tcp/3389",)j"
                  R"j("mac":"00-1A-2B-3C-4D-5E","macChecked":true,"exitStatus":0})j");
    QVERIFY(up.ok && up.sent && up.waited);
    // Two statuses are kept apart: the wake's own, and the final one, which is taken from the
    // wait.
    QCOMPARE(up.wakeStatus, QStringLiteral("OK"));
    QCOMPARE(up.status, QStringLiteral("Up after 4 s (TCP 3389)"));
    QVERIFY(up.destinations[0].interfaceName.isEmpty());
    QVERIFY(up.up && up.up->state == UpResult::State::Up);
    QCOMPARE(up.up->answer.key(), QStringLiteral("tcp/3389"));
    // No field of the object holds the seconds; the 4 comes out of the text "Up after 4 s (TCP
    // 3389)".
    QCOMPARE(up.up->seconds, 4);
    QVERIFY(up.up->macChecked);

    // Exit status 3 is a wait that ended without the computer. The packet did go out, so sent
    // stays true while ok is false.
    const RelayReply silent =
        waited(3, R"j({"command":"wait","ok":false,"status":"No Reply after 10 s",)j"
                  R"j("answeredBy":null,"mac":null,"macChecked":false,"exitStatus":3})j");
    QVERIFY(!silent.ok && silent.sent && silent.waited);
    QCOMPARE(silent.exitStatus, 3);
    QVERIFY(silent.up && silent.up->state == UpResult::State::NoReply);
    QCOMPARE(silent.up->seconds, 10);

    // The same exit status and the same opening words as the silent case, but a MAC address is
    // given and the text names another device. The result has to be AnotherDevice with that
    // address, not NoReply.
    const RelayReply other =
        waited(3, R"j({"command":"wait","ok":false,"status":"No Reply after 10 s: another device )j"
                  R"j((02-00-5E-00-00-01) answers at 198.18.1.3","answeredBy":null,)j"
                  R"j("mac":"02-00-5E-00-00-01","macChecked":false,"exitStatus":3})j");
    QVERIFY(other.up && other.up->state == UpResult::State::AnotherDevice);
    QCOMPARE(other.up->mac, macFromText(QStringLiteral("02-00-5E-00-00-01")));
}

// An answer that cannot be believed is a failure with exit status 1 that
// says why; nothing else of it is kept.
void TestWakeRelay::refused_data() {
    QTest::addColumn<RelayExit::State>("state");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("lastError");
    QTest::addColumn<int>("wait"); // the seconds asked
    // Without the leading "relay office-gw: ", which refused() puts before each of these.
    QTest::addColumn<QString>("why");
    using State = RelayExit::State;
    // The wake's object with these fields, and a wait's.
    const auto wake = [](const char* fields) {
        // The fields are joined on after a comma, so they must not be empty or end in one. Each
        // wake lists a destination, which lets refused() show that it is thrown away.
        return QByteArray(R"j({"command":"wake","destinations":[{"address":"198.18.1.255",)j"
                          R"j("port":9,"interface":"eth0"}],)j") +
               fields + "}\n";
    };
    const auto wait = [](const char* fields) {
        return QByteArray(R"j({"command":"wait","host":"198.18.1.3",)j") + fields + "}\n";
    };
    // A sound wake for the rows whose fault lies in the wait that follows. It claims no exit
    // status, since the last object carries it.
    const QByteArray woken = wake(R"j("ok":true,"status":"OK")j");

    // The object agrees with itself, but the process ended with 1. The row after it turns this
    // round: the process ended with 0 and the object says 1.
    QTest::newRow("ok claimed, ended with 1")
        << State::Exited << 1 << wake(R"j("ok":true,"status":"OK","exitStatus":0)j") << "" << 0
        << "its lanrouse said OK but ended with status 1";
    QTest::newRow("ok claimed with exit status 1")
        << State::Exited << 0 << wake(R"j("ok":true,"status":"OK","exitStatus":1)j") << "" << 0
        << "its lanrouse said OK but gave exit status 1";
    QTest::newRow("ok claimed, ssh ended by a signal")
        << State::Crashed << 0 << wake(R"j("ok":true,"status":"OK","exitStatus":0)j") << "" << 0
        << "its lanrouse said OK but ssh was ended by a signal";
    QTest::newRow("failure claimed with exit status 0")
        << State::Exited << 0 << wake(R"j("ok":false,"status":"x","exitStatus":0)j") << "" << 0
        << "its lanrouse said it failed but its exit status is 0";
    QTest::newRow("exit statuses that disagree")
        << State::Exited << 1 << wake(R"j("ok":false,"status":"x","exitStatus":3)j") << "" << 0
        << "its lanrouse gave exit status 3 but ended with status 1";
    // A process exit status keeps only 8 bits, so 300 arrives as 300 - 256 = 44. The two numbers
    // fit together and only the range check can refuse the object.
    QTest::newRow("exit status 300")
        << State::Exited << 44 << wake(R"j("ok":false,"status":"x","exitStatus":300)j") << "" << 0
        << "its lanrouse gave exit status 300, which lanrouse never gives";
    QTest::newRow("exit status -1")
        << State::Exited << 0 << wake(R"j("ok":true,"status":"OK","exitStatus":-1)j") << "" << 0
        << "its lanrouse gave exit status -1, which lanrouse never gives";
    // Both sides agree on 4, so agreement is not enough; the value itself has to be one that
    // lanrouse uses.
    QTest::newRow("exit status 4, as ssh says too")
        << State::Exited << 4 << wake(R"j("ok":false,"status":"x","exitStatus":4)j") << "" << 0
        << "its lanrouse gave exit status 4, which lanrouse never gives";
    QTest::newRow("exit status 1.5")
        << State::Exited << 1 << wake(R"j("ok":false,"status":"x","exitStatus":1.5)j") << "" << 0
        << "its lanrouse's exit status is not a whole number";
    QTest::newRow("exit status as text")
        << State::Exited << 0 << wake(R"j("ok":true,"status":"OK","exitStatus":"0")j") << "" << 0
        << "its lanrouse's exit status is not a whole number";

    const QString lines = QStringLiteral("its lanrouse's status is more than one line");
    // The \n is a JSON escape, so the output is still one line and the break appears only once the
    // object is decoded. Shown as it is, the status would print a second line that looks like the
    // result of a wait.
    QTest::newRow("a forged second line")
        << State::Exited << 0
        << wake(R"j("ok":true,"status":"OK\nUp after 0 s (echo)","exitStatus":0)j") << "" << 0
        << lines;
    QTest::newRow("a carriage return")
        << State::Exited << 0 << wake(R"j("ok":true,"status":"OK\rUp","exitStatus":0)j") << "" << 0
        << lines;
    // U+2028 breaks a line without being a control character, so a test for \n and \r alone would
    // let it through.
    QTest::newRow("a line separator")
        << State::Exited << 1 << wake(R"j("ok":false,"status":"x\u2028y","exitStatus":1)j") << ""
        << 0 << lines;
    // The final status comes from the wait, yet the wake's is kept too, so it is held to the same
    // rule.
    QTest::newRow("a wake status of two lines before its wait")
        << State::Exited << 0
        << wake(R"j("ok":true,"status":"OK\nOK")j") +
               wait(R"j("ok":true,"status":"Up after 1 s (echo)","answeredBy":"echo",)j"
                    R"j("exitStatus":0)j")
        << "" << 5 << lines;

    QTest::newRow("up after more seconds than asked")
        << State::Exited << 0
        << woken + wait(R"j("ok":true,"status":"Up after 9 s (echo)","answeredBy":"echo",)j"
                        R"j("exitStatus":0)j")
        << "" << 5 << "its lanrouse reported a wait longer than the 5 s asked";
    // 99999999999 is beyond the 2147483647 of a 32-bit int. It has to be refused as too long, not
    // wrapped round to a number that might fit.
    QTest::newRow("up after more seconds than an int holds")
        << State::Exited << 0
        << woken + wait(R"j("ok":true,"status":"Up after 99999999999 s (echo)",)j"
                        R"j("answeredBy":"echo","exitStatus":0)j")
        << "" << 5 << "its lanrouse reported a wait longer than the 5 s asked";
    QTest::newRow("no reply after more seconds than asked")
        << State::Exited << 3
        << woken + wait(R"j("ok":false,"status":"No Reply after 30 s","answeredBy":null,)j"
                        R"j("exitStatus":3)j")
        << "" << 5 << "its lanrouse reported a wait longer than the 5 s asked";
    // Zero seconds is not longer than the 0 asked, so the limit on length would not catch this;
    // the presence of a wait is refused by itself.
    QTest::newRow("a wait that was not asked")
        << State::Exited << 0
        << woken + wait(R"j("ok":true,"status":"Up after 0 s (echo)","answeredBy":"echo",)j"
                        R"j("exitStatus":0)j")
        << "" << 0 << "its lanrouse waited, but no wait was asked";
    // The reverse: the wake is sound in itself, but 5 seconds of waiting were asked and no wait's
    // object follows.
    QTest::newRow("ok without the wait asked")
        << State::Exited << 0 << wake(R"j("ok":true,"status":"OK","exitStatus":0)j") << "" << 5
        << "its lanrouse said OK but did not wait";
    QTest::newRow("a wait for a wake not sent")
        << State::Exited << 0
        << wake(R"j("ok":false,"status":"x")j") +
               wait(R"j("ok":true,"status":"Up after 1 s (echo)","answeredBy":"echo",)j"
                    R"j("exitStatus":0)j")
        << "" << 5 << "its lanrouse waited for a wake it did not send";

    // ssh's own words are shown, their controls escaped.
    const QString controls = QStringLiteral("\x1b]0;owned\x07\x1b[2JPermission denied");
    // The "root@gw: " is removed as for any ssh error, and the rest is kept but escaped.
    QTest::newRow("terminal controls in ssh's error line")
        << State::Exited << 255 << QByteArray() << "root@gw: " + controls << 0
        << escapedText(controls);
    // The 30 is the limit that refused() sets on the exit for this state, not the 5 seconds of
    // wait asked.
    QTest::newRow("no answer within the limit")
        << State::TimedOut << 0 << QByteArray() << "" << 5 << "no answer within 30 s";
}

void TestWakeRelay::refused() {
    QFETCH(RelayExit::State, state);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, output);
    QFETCH(QString, lastError);
    QFETCH(int, wait);
    QFETCH(QString, why);
    RelayExit exit{state, exitCode, {}, output, lastError};
    // Set for this state alone, as the message quotes it; the row for TimedOut expects the same
    // number.
    if (state == RelayExit::State::TimedOut)
        exit.limitSeconds = 30;
    const RelayReply reply = readRelayReply(askedOf(QStringLiteral("office-gw"), wait), exit);
    QCOMPARE(reply.status, QStringLiteral("relay office-gw: ") + why);
    // Some of these outputs carry line breaks or terminal controls, so the message is also checked
    // to be fit to show.
    QVERIFY(isShowableName(reply.status));
    QVERIFY(!reply.ok);
    // The same for every refusal: neither ssh's code nor the number claimed in the object, such as
    // 44 or 3, gets through.
    QCOMPARE(reply.exitStatus, 1);
    // Many rows claim a wake that was sent, with a destination, and some a finished wait. From
    // here on each field is checked to be empty, so that a caller cannot pick up part of a refused
    // answer.
    QVERIFY(!reply.sent);
    QVERIFY(reply.wakeStatus.isEmpty());
    QVERIFY(reply.destinations.isEmpty());
    QVERIFY(!reply.waited);
    QVERIFY(!reply.up);
}

// A reply that is believed shows the relay's texts escaped: a control
// sequence reaches no terminal, a title is set on none.
void TestWakeRelay::shownTextsAreEscaped() {
    const QByteArray output =
        R"j({"command":"wake","ok":true,"status":"OK\u001b]0;owned\u0007",)j"
        R"j("destinations":[{"address":"198.18.1.255","port":9,"interface":"eth0\u001b[2J"},)j"
        R"j({"address":"198.18.2.255","port":9,"interface":"eth1","failure":"\u009b31mdown"}]})j"
        "\n"
        R"j({"command":"wait","ok":true,"status":"Up after 2 s (echo)\u202e\u0008",)j"
        R"j("answeredBy":"echo","exitStatus":0})j"
        "\n";
    const RelayReply reply =
        readRelayReply(askedOf(QStringLiteral("gw"), 5),
                       RelayExit{RelayExit::State::Exited, 0, {}, output, QString()});
    QVERIFY(reply.ok && reply.sent && reply.waited);
    // The seconds are still read from the status although controls follow the text.
    QCOMPARE(reply.up->seconds, 2);
    // The same four texts as in the output, now with the control characters themselves. They have
    // to stay in the order of the list below, since the two are compared by index.
    const QStringList raw{QStringLiteral("OK\x1b]0;owned\x07"),
                          QStringLiteral("Up after 2 s (echo)\u202e\b"),
                          QStringLiteral("eth0\x1b[2J"), QStringLiteral("\u009b31mdown")};
    const QStringList shown{reply.wakeStatus, reply.status, reply.destinations[0].interfaceName,
                            reply.destinations[1].failure};
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // Equal to the escaped form, so the text is neither dropped nor cut, and the next check
        // makes sure that the form can be shown.
        QCOMPARE(shown[i], escapedText(raw[i]));
        QVERIFY2(isShowableName(shown[i]), qPrintable(shown[i]));
    }
    // A name with nothing to escape comes through unchanged.
    QCOMPARE(reply.destinations[1].interfaceName, QStringLiteral("eth1"));
}

// Runs with a QCoreApplication and no GUI, so no display is needed.
QTEST_GUILESS_MAIN(TestWakeRelay)
#include "tst_WakeRelay.moc"
