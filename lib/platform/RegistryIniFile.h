// The per-user settings store: an ini file in the user's configuration
// directory, read and written in sections of named values.
#pragma once

#include "core/Exception.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>

class QSettings;

enum class TRegistryAccess { Read, ReadWrite };

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

class TRegistryIniFile {
public:
    // Opens the store at keyPath ("Tarnwick/Lanrouse/1.0"), relative to the
    // user's configuration directory, creating it empty when it is missing.
    // A file that cannot be read as settings makes a read-only store fail;
    // a writable store starts afresh instead. Throws ERegistryException.
    TRegistryIniFile(const QString& keyPath, TRegistryAccess access);
    // Writes pending changes of a writable store; errors are not reported here.
    ~TRegistryIniFile();
    TRegistryIniFile(const TRegistryIniFile&) = delete;
    TRegistryIniFile& operator=(const TRegistryIniFile&) = delete;

    // The file behind keyPath.
    static QString FileName(const QString& keyPath);

    // Removes the section with all its values; nothing happens when it is missing.
    void EraseSection(const QString& section);
    // Writes "1" or "0".
    void WriteBool(const QString& section, const QString& name, bool value);
    void WriteInteger(const QString& section, const QString& name, std::int32_t value);
    // The default when the value is missing or its text is no number;
    // throws ERegistryException for a value of another kind (a list, binary
    // data, a number wider than 32 bits).
    std::int32_t ReadInteger(const QString& section, const QString& name,
                             std::int32_t defaultValue) const;
    bool ReadBool(const QString& section, const QString& name, bool defaultValue) const;

    // Writes the changes to the file now; throws ERegistryException when
    // that fails.
    void Close();

    // The number in a text: leading spaces, an optional sign, then decimal
    // digits, or hexadecimal digits after "$", "x" or "0x", and nothing
    // after them. Values outside 32 bits are no number, except that
    // hexadecimal runs up to FFFFFFFF as a 32-bit pattern.
    static bool TextToInteger(QStringView text, std::int32_t& value);

private:
    QString FFileName;
    TRegistryAccess FAccess;
    std::unique_ptr<QSettings> FSettings;
};
