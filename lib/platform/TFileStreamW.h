// A file stream opened or created by a wide (UTF-16) name, owning its handle.
#pragma once

#include "core/Exception.h"

#include <QString>

#include <cstdint>

class EStreamError : public Exception {
public:
    using Exception::Exception;
};
class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

// Open mode: 0xFFFF creates. Otherwise bits 0-1 are the access (0 read,
// 1 write, 2 read and write; 3 is refused) and bits 4-7 the sharing: 0 and 1
// nobody else may read or write, 2 others may read, 3 others may write, 4
// others may read and write; 5 and above are refused.
inline constexpr std::uint16_t fmCreate = 0xFFFF;
inline constexpr std::uint16_t fmOpenRead = 0x0000;
inline constexpr std::uint16_t fmOpenWrite = 0x0001;
inline constexpr std::uint16_t fmOpenReadWrite = 0x0002;
inline constexpr std::uint16_t fmShareExclusive = 0x0010;
inline constexpr std::uint16_t fmShareDenyWrite = 0x0020;
inline constexpr std::uint16_t fmShareDenyRead = 0x0030;
inline constexpr std::uint16_t fmShareDenyNone = 0x0040;

// A handle to the file, or -1 (a refused mode returns -1 without asking the
// system). Negative handles mean "no file".
int FileOpenW(const QString& fileName, std::uint16_t mode);
// Makes a new empty file (replacing one of that name) for reading and
// writing, shared with nobody; a handle or -1.
int FileCreateW(const QString& fileName);
void FileCloseW(int handle);

class TFileStreamW {
public:
    // Raises EFCreateError "Cannot create file %s" or EFOpenError
    // "Cannot open file %s" with the name as given.
    TFileStreamW(const QString& fileName, std::uint16_t mode);
    virtual ~TFileStreamW();
    TFileStreamW(const TFileStreamW&) = delete;
    TFileStreamW& operator=(const TFileStreamW&) = delete;

    int Handle() const { return FHandle; }
    // Octets read; a failed read counts as 0.
    std::int64_t Read(void* buffer, std::int64_t count);
    // Octets written; a failed write counts as 0.
    std::int64_t Write(const void* buffer, std::int64_t count);
    // origin 0 from the start, 1 from the position, 2 from the end; the new
    // position or -1.
    std::int64_t Seek(std::int64_t offset, int origin);
    std::int64_t Position();
    // Seeks to the end and back; -1 when the file cannot seek.
    std::int64_t Size();

private:
    int FHandle = -1;
};
