/*
 * Keeps named integers and flags in an ini file through QSettings, adding checks QSettings does
 * not make. The constructor does the work in a fixed order: it turns the key path into a file
 * name, inspects the raw bytes, replaces or refuses a damaged file, creates a missing one and only
 * then lets QSettings parse it. Reads go through ReadInteger, which accepts both text and typed
 * values, and ReadBool builds on it. Writes stay with QSettings until it syncs, and Close forces
 * that so a failure can still be thrown.
 */
#include "platform/RegistryIniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QVariant>

#include <limits>

namespace {

// QSettings takes the part before the slash as the ini section, so section "View" and name "Width"
// give "View/Width", stored as Width under [View].
QString KeyOf(const QString& section, const QString& name) {
    return section + QLatin1Char('/') + name;
}

// True when the text is something QSettings reads as an ini file: UTF-8
// without control characters other than tab and line ends, and every line
// blank, a comment, a closed section header or a name=value pair. Anything
// else (a damaged or binary file) would be read as a heap of odd keys and
// written back as such.
bool IsIniText(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return false;
    for (QChar character : text) {
        const char16_t code = character.unicode();
        if (code < 32 && code != u'\t' && code != u'\n' && code != u'\r')
            return false;
    }
    // Splitting at the line feed leaves a carriage return on files with CRLF ends; trimmed() takes
    // it off, so "[View]\r" still counts as closed. An empty file gives one blank line and passes,
    // which a file fresh from CreateIfMissing relies on.
    const auto lines = QStringView(text).split(QLatin1Char('\n'));
    for (QStringView line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                return false;
            continue;
        }
        if (!line.contains(QLatin1Char('=')))
            return false;
    }
    return true;
}

bool IsReadableSettingsFile(const QString& fileName) {
    QFile file(fileName);
    // A missing file counts as readable, since the constructor creates it afterwards.
    if (!file.exists())
        return true;
    // Failing to open must throw rather than return false: on false a writable store deletes the
    // file, and one that merely could not be opened may hold good settings.
    if (!file.open(QIODevice::ReadOnly))
        throw ERegistryException(QCoreApplication::translate("Settings", "Cannot Open Settings"));
    return IsIniText(file.readAll());
}

// Makes sure the file exists, as opening a registry key creates it.
void CreateIfMissing(const QString& fileName) {
    if (QFileInfo::exists(fileName))
        return;
    // The key path may hold slashes, so several directory levels may have to be made first.
    if (!QDir().mkpath(QFileInfo(fileName).absolutePath()))
        throw ERegistryException(QCoreApplication::translate("Settings", "Cannot Create Settings"));
    QFile file(fileName);
    // NewOnly refuses to open an existing file, so one that another process made since the check
    // above is never truncated. In that case the open fails but the file exists, which is all that
    // is wanted here.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !QFileInfo::exists(fileName))
        throw ERegistryException(QCoreApplication::translate("Settings", "Cannot Create Settings"));
}

int DigitValue(QChar character, int base) {
    const char16_t code = character.unicode();
    int digit = -1;
    if (code >= u'0' && code <= u'9')
        digit = code - u'0';
    else if (code >= u'a' && code <= u'f')
        digit = code - u'a' + 10;
    else if (code >= u'A' && code <= u'F')
        digit = code - u'A' + 10;
    // Letters are turned away in decimal by this test: 'a' gives 10, which is not below base 10,
    // so the result is -1. A character that is no digit at all is already -1 and passes through.
    return digit < base ? digit : -1;
}

} // namespace

TRegistryIniFile::TRegistryIniFile(const QString& keyPath, TRegistryAccess access)
    : FFileName(FileName(keyPath)), FAccess(access) {
    // This has to come before QSettings is constructed, because QSettings would parse the damaged
    // text and could write it back.
    if (!IsReadableSettingsFile(FFileName)) {
        if (access == TRegistryAccess::Read)
            throw ERegistryException(
                QCoreApplication::translate("Settings", "Settings File Damaged"));
        // Our own file and nothing in it can be read: start a clean one.
        if (!QFile::remove(FFileName))
            throw ERegistryException(
                QCoreApplication::translate("Settings", "Cannot Replace Settings"));
    }
    // Done for both kinds of access, so even a read-only store leaves an empty file behind when
    // there was none.
    CreateIfMissing(FFileName);
    FSettings = std::make_unique<QSettings>(FFileName, QSettings::IniFormat);
    if (FSettings->status() == QSettings::AccessError)
        throw ERegistryException(QCoreApplication::translate("Settings", "Cannot Open Settings"));
    if (access == TRegistryAccess::ReadWrite && !FSettings->isWritable())
        throw ERegistryException(QCoreApplication::translate("Settings", "Cannot Write Settings"));
}

// Defined here, where QSettings is a complete type; the header only declares it, and unique_ptr
// cannot delete an incomplete type.
TRegistryIniFile::~TRegistryIniFile() = default;

QString TRegistryIniFile::FileName(const QString& keyPath) {
    const QString directory =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (directory.isEmpty())
        throw ERegistryException(
            QCoreApplication::translate("Settings", "No Configuration Directory"));
    return directory + QLatin1Char('/') + keyPath + QStringLiteral(".conf");
}

void TRegistryIniFile::EraseSection(const QString& section) {
    // Removing a key in QSettings also removes the keys below it, so naming the section alone
    // clears all its values.
    FSettings->remove(section);
}

void TRegistryIniFile::WriteBool(const QString& section, const QString& name, bool value) {
    // Digits rather than "true" or "false", because ReadBool goes through ReadInteger, which takes
    // those words for no number and would return the default.
    FSettings->setValue(KeyOf(section, name), value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TRegistryIniFile::WriteInteger(const QString& section, const QString& name,
                                    std::int32_t value) {
    FSettings->setValue(KeyOf(section, name), value);
}

std::int32_t TRegistryIniFile::ReadInteger(const QString& section, const QString& name,
                                           std::int32_t defaultValue) const {
    const QString key = KeyOf(section, name);
    if (!FSettings->contains(key))
        return defaultValue;
    const QVariant value = FSettings->value(key);
    const auto wrongKind = [&name] {
        return ERegistryException(
            QCoreApplication::translate("Settings", "Invalid Data Type for '%1'").arg(name));
    };
    // The stored type decides. Text that is no number falls back to the default, while a kind that
    // cannot be an integer, such as the list QSettings makes of "1,2", throws.
    switch (value.typeId()) {
    case QMetaType::QString: {
        std::int32_t number = 0;
        return TextToInteger(value.toString(), number) ? number : defaultValue;
    }
    case QMetaType::Int:
        return value.toInt();
    case QMetaType::UInt:
        return static_cast<std::int32_t>(value.toUInt());
    case QMetaType::LongLong: {
        const qlonglong number = value.toLongLong();
        // The range covers signed and unsigned 32-bit values together. The cast below keeps the
        // bit pattern, so 4294967295 becomes -1 and -1 stays -1.
        if (number < std::numeric_limits<std::int32_t>::min() ||
            number > std::numeric_limits<std::uint32_t>::max())
            throw wrongKind();
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
    }
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong();
        if (number > std::numeric_limits<std::uint32_t>::max())
            throw wrongKind();
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
    }
    default:
        throw wrongKind();
    }
}

bool TRegistryIniFile::ReadBool(const QString& section, const QString& name,
                                bool defaultValue) const {
    // Any number other than 0 is true, so "2" and "-1" are too. The default travels as 1 or 0 and
    // comes back unchanged for a missing value or text that is no number.
    return ReadInteger(section, name, defaultValue ? 1 : 0) != 0;
}

void TRegistryIniFile::Close() {
    // A read-only store has nothing to write, so it returns without touching the file.
    if (FAccess != TRegistryAccess::ReadWrite)
        return;
    FSettings->sync();
    if (FSettings->status() == QSettings::AccessError)
        throw ERegistryException(QCoreApplication::translate("Settings", "Cannot Write Settings"));
}

// Leaves value untouched whenever it returns false. The sign is read before the base prefix, so
// "-$10" is -16.
bool TRegistryIniFile::TextToInteger(QStringView text, std::int32_t& value) {
    qsizetype position = 0;
    while (position < text.size() && text[position] == QLatin1Char(' '))
        ++position;
    bool negative = false;
    if (position < text.size() &&
        (text[position] == QLatin1Char('-') || text[position] == QLatin1Char('+'))) {
        negative = text[position] == QLatin1Char('-');
        ++position;
    }
    int base = 10;
    const QStringView rest = text.mid(position);
    if (rest.startsWith(QLatin1Char('$')) ||
        rest.startsWith(QLatin1Char('x'), Qt::CaseInsensitive)) {
        base = 16;
        position += 1;
    } else if (rest.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        position += 2;
    }
    // Catches empty text, a lone sign and a bare prefix such as "0x", which would otherwise pass
    // the loop without a digit and count as 0.
    if (position >= text.size())
        return false;

    // Decimal must fit the signed range; hexadecimal may use all 32 bits.
    const std::uint64_t limit =
        base == 16 ? std::numeric_limits<std::uint32_t>::max()
                   : std::uint64_t(std::numeric_limits<std::int32_t>::max()) + (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    for (; position < text.size(); ++position) {
        const int digit = DigitValue(text[position], base);
        if (digit < 0)
            return false;
        magnitude = magnitude * base + std::uint64_t(digit);
        // Testing after each digit keeps magnitude at 32 bits before the next multiplication, so
        // the 64-bit product cannot overflow however long the text is.
        if (magnitude > limit)
            return false;
    }
    const std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    // Negating as unsigned avoids signed overflow at the lowest value: "-2147483648" gives bits
    // 80000000 hexadecimal, whose negation is the same pattern. "$FFFFFFFF" becomes -1.
    value = static_cast<std::int32_t>(negative ? 0u - bits : bits);
    return true;
}
