/*
 * Reads relay destinations and builds the command a relay runs. relayFromText cuts the text at the
 * first '@' and then at the first ':', and accepts it only when each part passes its character or
 * range check; isRelay is the same parse with the result dropped. relayWakeCommand gathers plain
 * arguments first and passes each through shellQuoted at the end. Nothing here keeps state between
 * calls.
 */
#include "core/WakeRelay.h"

#include <algorithm>

namespace {

bool isNameCharacter(QChar c) {
    const char16_t code = c.unicode();
    return (code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z') ||
           (code >= u'0' && code <= u'9') || code == u'.' || code == u'_' || code == u'-';
}

// A user or host: never empty, never an option.
bool isNamePart(QStringView text) {
    return !text.isEmpty() && !text.startsWith(u'-') &&
           std::all_of(text.begin(), text.end(), isNameCharacter);
}

std::optional<std::uint16_t> portFromText(QStringView text) {
    // At most five digits keep value at 99999 or below, so the int cannot overflow before the
    // range check. Refusing a leading zero also refuses "0", which RelayDestination uses for no
    // port given.
    if (text.isEmpty() || text.size() > 5 || text.startsWith(u'0'))
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < 1 || value > 65535)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

} // namespace

QString RelayDestination::text() const {
    QString text = host;
    if (!user.isEmpty())
        text.prepend(user + QLatin1Char('@'));
    if (port != 0)
        text += QLatin1Char(':') + QString::number(port);
    return text;
}

std::optional<RelayDestination> relayFromText(const QString& text) {
    if (text.isEmpty() || text.size() > RelayDestination::MaxLength)
        return std::nullopt;
    RelayDestination destination;
    QStringView rest(text);
    // "@host" gives an empty user, which isNamePart refuses; a second '@' stays in rest and fails
    // there as a host or port character.
    if (const qsizetype at = rest.indexOf(u'@'); at >= 0) {
        destination.user = rest.first(at).toString();
        if (!isNamePart(destination.user))
            return std::nullopt;
        rest = rest.sliced(at + 1);
    }
    if (const qsizetype colon = rest.indexOf(u':'); colon >= 0) {
        const auto port = portFromText(rest.sliced(colon + 1));
        if (!port)
            return std::nullopt;
        destination.port = *port;
        rest = rest.first(colon);
    }
    if (!isNamePart(rest))
        return std::nullopt;
    destination.host = rest.toString();
    return destination;
}

bool isRelay(const QString& text) {
    return relayFromText(text).has_value();
}

QString shellQuoted(const QString& text) {
    QString quoted = text;
    // Ends the quoted run, adds an escaped quote and starts a new run: it's becomes 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QStringList relayWakeCommand(const RelayWake& wake) {
    QStringList arguments{QStringLiteral("lanrouse"), QStringLiteral("wake"),
                          macAddressText(wake.mac)};
    if (wake.address)
        arguments << QStringLiteral("--ip") << ipToText(*wake.address);
    if (wake.port != 9)
        arguments << QStringLiteral("--port") << QString::number(wake.port);
    if (wake.count > 1)
        arguments << QStringLiteral("--count") << QString::number(wake.count)
                  << QStringLiteral("--interval") << QString::number(wake.intervalMs);
    if (wake.waitSeconds > 0)
        arguments << QStringLiteral("--wait") << QString::number(wake.waitSeconds);
    arguments << QStringLiteral("--json");
    // Add new options above this loop, so that they are quoted too, and exactly once.
    for (QString& argument : arguments)
        argument = shellQuoted(argument);
    return arguments;
}
