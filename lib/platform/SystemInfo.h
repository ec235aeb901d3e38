// What the operating system tells about the running process and its errors.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The characters that end a directory in a path.
QStringView PathDelimiters();

// The real path of the running program's executable, symlinks resolved;
// empty when the system cannot tell.
QString ProgramRealPath();

// The process's arguments after the program name, as the system received
// them, decoded from the file system encoding.
QStringList ProcessArguments();

// The system's description of an errno value, as the C library gives it.
QString SystemErrorText(int errnoValue);

// 64 bits from the system's random source, for seeding.
std::uint64_t SystemRandomSeed();
