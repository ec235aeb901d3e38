#include "core/RelayReply.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

constexpr int SshFailed = 255; // ssh's own failure: no connection, no key
constexpr int NotFound = 127;  // the relay's shell found no lanrouse

QString relayFailure(const QString& destination, const QString& why) {
    return QCoreApplication::translate("WakeRelay", "relay %1: %2").arg(destination, why);
}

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
    static const QRegularExpression seconds(QStringLiteral("after (\\d+) s"));
    if (const auto match = seconds.match(wait.value(QLatin1String("status")).toString());
        match.hasMatch())
        result.seconds = match.captured(1).toInt();
    return result;
}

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

} // namespace

RelayReply readRelayReply(const QString& destination, const RelayExit& exit) {
    RelayReply reply;
    switch (exit.state) {
    case RelayExit::State::NotStarted:
        reply.status = relayFailure(destination, exit.failure);
        return reply;
    case RelayExit::State::Crashed:
    case RelayExit::State::Exited:
        break;
    }
    const bool exited = exit.state == RelayExit::State::Exited;
    if (exited && exit.exitCode == SshFailed) {
        // ssh starts some lines with the user and host it reached
        // ("root@10.0.0.2: Permission denied (publickey)."): the relay is
        // named already.
        QString why = exit.lastErrorLine;
        const qsizetype colon = why.indexOf(QLatin1String(": "));
        if (colon > 0 && why.left(colon).contains(QLatin1Char('@')) &&
            !why.left(colon).contains(QLatin1Char(' ')))
            why = why.mid(colon + 2);
        reply.status = relayFailure(
            destination,
            why.isEmpty() ? QCoreApplication::translate("WakeRelay", "ssh failed") : why);
        return reply;
    }
    const QList<QJsonObject> objects = jsonLines(exit.output);
    if (objects.isEmpty()) {
        if ((exited && exit.exitCode == NotFound) ||
            exit.lastErrorLine.contains(QLatin1String("command not found")))
            reply.status =
                QCoreApplication::translate("WakeRelay", "lanrouse is not installed on %1")
                    .arg(destination);
        else
            reply.status = relayFailure(
                destination, QCoreApplication::translate("WakeRelay", "no answer from lanrouse"));
        return reply;
    }
    for (const QJsonObject& object : objects) {
        const QString command = object.value(QLatin1String("command")).toString();
        if (command == QLatin1String("wake")) {
            readWake(object, reply);
        } else if (command == QLatin1String("wait")) {
            reply.waited = true;
            reply.up = upResultOf(object);
        }
    }
    const QJsonObject& last = objects.last();
    reply.ok = last.value(QLatin1String("ok")).toBool();
    reply.status = last.value(QLatin1String("status")).toString();
    reply.exitStatus =
        last.value(QLatin1String("exitStatus")).toInt(exited ? exit.exitCode : (reply.ok ? 0 : 1));
    // Whatever it printed, an ok result that its lanrouse did not end with 0
    // is not taken for one.
    if (reply.ok && reply.exitStatus != 0)
        reply.ok = false;
    if (!reply.ok && reply.exitStatus == 0)
        reply.exitStatus = 1;
    return reply;
}
