/*
 * Judges what came back from running lanrouse on a relay through ssh, and turns it into a
 * RelayReply. How ssh ended is looked at first, then the JSON objects in the output are read, the
 * last of them giving the verdict. That verdict must agree with itself, with ssh's exit status and
 * with the wait that was asked for; the first disagreement discards everything read and leaves a
 * failure that names the relay. Texts from the relay are escaped only once all checks have passed.
 */
#include "core/RelayReply.h"

#include "core/ForeignText.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <limits>

namespace {

constexpr int SshFailed = 255; // ssh's own failure: no connection, no key
constexpr int NotFound = 127;  // the relay's shell found no lanrouse
// The exit statuses lanrouse ends with: success, failure, a usage error, a
// wait that gave up, Ctrl+C (cli/Command.h).
constexpr std::array LanrouseExitStatuses{0, 1, 2, 3, 130};

QString relayFailure(const QString& destination, const QString& why) {
    return QCoreApplication::translate("WakeRelay", "relay %1: %2").arg(destination, why);
}

// The reply of a relay whose answer is not believed: a failure that says why.
RelayReply refused(const QString& destination, const QString& why) {
    // Starts from a fresh reply, so nothing already read from the relay survives a refusal: only
    // the status is set.
    RelayReply reply;
    reply.status = relayFailure(destination, why);
    return reply;
}

// Whether text holds a line end or a separator that starts another line.
bool isOneLine(const QString& text) {
    return std::none_of(text.begin(), text.end(), [](QChar c) {
        switch (c.unicode()) {
        case u'\n':
        case u'\r':
        case u'\v':
        case u'\f':
        case u'\u0085':
        case u'\u2028':
        case u'\u2029':
            return true;
        default:
            return false;
        }
    });
}

// The objects in the order printed. Lines that do not start with a brace, such as a login banner,
// and lines that do not parse as an object are passed over without an error, so an empty list
// means that lanrouse gave no usable answer.
QList<QJsonObject> jsonLines(const QByteArray& output) {
    QList<QJsonObject> objects;
    for (const QByteArray& line : output.split('\n')) {
        const QByteArray text = line.trimmed();
        if (!text.startsWith('{'))
            continue;
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        if (error.error == QJsonParseError::NoError && document.isObject())
            objects << document.object();
    }
    return objects;
}

// "tcp/22" gives Tcp with port 22; "tcp/", "tcp/0" and "tcp/70000" give nullopt, as does an
// unknown key, and upResultOf() then takes the host as not up.
std::optional<UpAnswer> answerFromKey(const QString& key) {
    if (key == QLatin1String("echo"))
        return UpAnswer{UpAnswer::Kind::Echo, 0};
    if (key == QLatin1String("netbios"))
        return UpAnswer{UpAnswer::Kind::NetBios, 0};
    if (key.startsWith(QLatin1String("tcp/"))) {
        bool ok = false;
        const uint port = key.sliced(4).toUInt(&ok);
        if (ok && port >= 1 && port <= 65535)
            return UpAnswer{UpAnswer::Kind::Tcp, static_cast<std::uint16_t>(port)};
    }
    return std::nullopt;
}

// The state is derived, not read: a recognised answeredBy means Up, a MAC address without one
// means AnotherDevice, and neither means NoReply.
UpResult upResultOf(const QJsonObject& wait) {
    UpResult result;
    const std::optional<UpAnswer> answer =
        answerFromKey(wait.value(QLatin1String("answeredBy")).toString());
    result.mac = macFromText(wait.value(QLatin1String("mac")).toString());
    if (answer) {
        result.state = UpResult::State::Up;
        result.answer = *answer;
        result.macChecked = wait.value(QLatin1String("macChecked")).toBool();
    } else {
        result.state = result.mac ? UpResult::State::AnotherDevice : UpResult::State::NoReply;
    }
    // "Up after 3 s (echo)", "No Reply after 10 s": the relay's --json texts.
    // A number too large for an int is more than any wait.
    static const QRegularExpression seconds(QStringLiteral("after (\\d+) s"));
    if (const auto match = seconds.match(wait.value(QLatin1String("status")).toString());
        match.hasMatch()) {
        bool ok = false;
        // The pattern lets only digits through, so a failed conversion can only be an overflow.
        // The maximum put in its place makes waitMismatch() refuse the reply, where the 0 of a
        // failed toInt() would pass as a short wait.
        result.seconds = match.captured(1).toInt(&ok);
        if (!ok)
            result.seconds = std::numeric_limits<int>::max();
    }
    return result;
}

// A missing field reads as Qt's default for its type: without "ok" the wake counts as not sent,
// and without "destinations" none are added.
void readWake(const QJsonObject& wake, RelayReply& reply) {
    reply.sent = wake.value(QLatin1String("ok")).toBool();
    reply.wakeStatus = wake.value(QLatin1String("status")).toString();
    const QJsonArray destinations = wake.value(QLatin1String("destinations")).toArray();
    for (const QJsonValue& value : destinations) {
        const QJsonObject entry = value.toObject();
        ActionController::WakeUpDestination destination;
        destination.address =
            ipFromText(QStringView(entry.value(QLatin1String("address")).toString()));
        destination.port = static_cast<std::uint16_t>(entry.value(QLatin1String("port")).toInt());
        destination.interfaceName = entry.value(QLatin1String("interface")).toString();
        destination.failure = entry.value(QLatin1String("failure")).toString();
        reply.destinations << destination;
    }
}

// Why a result with the exit status claimed, after ssh ended as exit says,
// cannot be believed; empty when the two agree.
QString disagreement(bool ok, int claimed, const RelayExit& exit) {
    const bool exited = exit.state == RelayExit::State::Exited;
    if (ok && !exited)
        return QCoreApplication::translate("WakeRelay",
                                           "its lanrouse said OK but ssh was ended by a signal");
    // A failure cut short by a signal has no exit status to compare with, so what the relay
    // claimed stands.
    if (!exited)
        return {};
    if (ok && exit.exitCode != 0)
        return QCoreApplication::translate("WakeRelay",
                                           "its lanrouse said OK but ended with status %1")
            .arg(exit.exitCode);
    if (ok && claimed != 0)
        return QCoreApplication::translate("WakeRelay",
                                           "its lanrouse said OK but gave exit status %1")
            .arg(claimed);
    if (!ok && claimed == 0)
        return QCoreApplication::translate("WakeRelay",
                                           "its lanrouse said it failed but its exit status is 0");
    // An OK that gets this far has 0 on both sides, so this concerns failures: a claimed 3 with an
    // actual 1 is refused.
    if (claimed != exit.exitCode)
        return QCoreApplication::translate("WakeRelay",
                                           "its lanrouse gave exit status %1 but ended with "
                                           "status %2")
            .arg(claimed)
            .arg(exit.exitCode);
    return {};
}

// Why the relay's wait cannot be believed for the one asked; empty when it can.
QString waitMismatch(const RelayReply& reply, int waitSeconds) {
    if (reply.waited && waitSeconds == 0)
        return QCoreApplication::translate("WakeRelay",
                                           "its lanrouse waited, but no wait was asked");
    // With 10 s asked, "after 10 s" passes and "after 12 s" does not.
    if (reply.up && reply.up->seconds > waitSeconds)
        return QCoreApplication::translate(
                   "WakeRelay", "its lanrouse reported a wait longer than the %1 s asked")
            .arg(waitSeconds);
    // Only an OK needs the wait: a failed reply without one is accepted, since the wake may have
    // failed before any wait began.
    if (reply.ok && waitSeconds > 0 && !reply.waited)
        return QCoreApplication::translate("WakeRelay", "its lanrouse said OK but did not wait");
    // sent stays at what the wake object said, so a wait object that arrives without one is also
    // caught here if sent is false by default.
    if (reply.ok && reply.waited && !reply.sent)
        return QCoreApplication::translate("WakeRelay",
                                           "its lanrouse waited for a wake it did not send");
    return {};
}

} // namespace

RelayReply readRelayReply(const RelayWake& wake, const RelayExit& exit) {
    const QString& destination = wake.destination;
    // The first two states leave no answer worth reading. A crashed ssh may still have delivered
    // lanrouse's lines before it ended, so its output is read like that of a normal exit.
    switch (exit.state) {
    case RelayExit::State::NotStarted:
        return refused(destination, exit.failure);
    case RelayExit::State::TimedOut:
        return refused(destination,
                       QCoreApplication::translate("WakeRelay", "no answer within %1 s")
                           .arg(exit.limitSeconds));
    case RelayExit::State::Crashed:
    case RelayExit::State::Exited:
        break;
    }
    const bool exited = exit.state == RelayExit::State::Exited;
    // Comes before the output is looked at: with this status even complete JSON lines are not
    // read.
    if (exited && exit.exitCode == SshFailed) {
        // ssh starts some lines with the user and host it reached
        // ("root@10.0.0.2: Permission denied (publickey)."): the relay is
        // named already.
        QString why = exit.lastErrorLine;
        const qsizetype colon = why.indexOf(QLatin1String(": "));
        if (colon > 0 && why.left(colon).contains(QLatin1Char('@')) &&
            !why.left(colon).contains(QLatin1Char(' ')))
            why = why.mid(colon + 2);
        return refused(destination, why.isEmpty()
                                        ? QCoreApplication::translate("WakeRelay", "ssh failed")
                                        : escapedText(why));
    }
    const QList<QJsonObject> objects = jsonLines(exit.output);
    if (objects.isEmpty()) {
        // Asked only when no JSON came, so a lanrouse that did answer is never reported as not
        // installed. The message is tested as well as the status, for the case where the status is
        // not 127.
        if ((exited && exit.exitCode == NotFound) ||
            exit.lastErrorLine.contains(QLatin1String("command not found"))) {
            RelayReply reply;
            reply.status =
                QCoreApplication::translate("WakeRelay", "lanrouse is not installed on %1")
                    .arg(destination);
            return reply;
        }
        return refused(destination,
                       QCoreApplication::translate("WakeRelay", "no answer from lanrouse"));
    }
    // What the relay says, checked below before any of it is taken.
    RelayReply reply;
    // A wake followed by a wait fills both halves of the reply; if a command comes twice, the
    // later status replaces the earlier.
    for (const QJsonObject& object : objects) {
        const QString command = object.value(QLatin1String("command")).toString();
        if (command == QLatin1String("wake")) {
            readWake(object, reply);
        } else if (command == QLatin1String("wait")) {
            reply.waited = true;
            reply.up = upResultOf(object);
        }
    }
    // The verdict is the last object's, whatever its command: after a wake and a wait it is the
    // wait that decides. The list is not empty here, which last() requires.
    const QJsonObject& last = objects.last();
    reply.ok = last.value(QLatin1String("ok")).toBool();
    reply.status = last.value(QLatin1String("status")).toString();
    const QJsonValue claimed = last.value(QLatin1String("exitStatus"));
    // Without a claim, ssh's exit status stands in for it, or after a signal the 0 or 1 that fits
    // ok, so the checks below still have a number to work on.
    if (claimed.isUndefined()) {
        reply.exitStatus = exited ? exit.exitCode : (reply.ok ? 0 : 1);
    } else {
        // 1.5, "0" or 1e10 is none.
        const double number = claimed.toDouble(-1);
        // Both tests are needed. For 1.5, toInt(-1) gives -1, which differs from the number; for
        // the string "0" both conversions give -1 and agree, and only isDouble() turns it away. A
        // real -1 passes here and fails the list of known statuses next.
        if (!claimed.isDouble() || number != static_cast<double>(claimed.toInt(-1)))
            return refused(destination,
                           QCoreApplication::translate(
                               "WakeRelay", "its lanrouse's exit status is not a whole number"));
        reply.exitStatus = claimed.toInt();
    }
    if (std::find(LanrouseExitStatuses.begin(), LanrouseExitStatuses.end(), reply.exitStatus) ==
        LanrouseExitStatuses.end())
        return refused(
            destination,
            QCoreApplication::translate(
                "WakeRelay", "its lanrouse gave exit status %1, which lanrouse never gives")
                .arg(reply.exitStatus));
    if (const QString why = disagreement(reply.ok, reply.exitStatus, exit); !why.isEmpty())
        return refused(destination, why);
    if (!isOneLine(reply.status) || !isOneLine(reply.wakeStatus))
        return refused(destination,
                       QCoreApplication::translate("WakeRelay",
                                                   "its lanrouse's status is more than one line"));
    if (const QString why = waitMismatch(reply, wake.waitSeconds); !why.isEmpty())
        return refused(destination, why);
    // Escaping waits until here because the line check above has to see the texts as the relay
    // sent them.
    reply.status = escapedText(reply.status);
    reply.wakeStatus = escapedText(reply.wakeStatus);
    for (ActionController::WakeUpDestination& sent : reply.destinations) {
        sent.interfaceName = escapedText(sent.interfaceName);
        sent.failure = escapedText(sent.failure);
    }
    return reply;
}
