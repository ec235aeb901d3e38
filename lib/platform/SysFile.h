// Files by name and handle on this system: open with access and sharing
// wishes, create, read, write, seek and close.
#pragma once

#include <QString>

#include <cstdint>

struct TSysFileAccess {
    bool Read = false;
    bool Write = false;
    // Sharing: what other openers are refused.
    bool DenyRead = false;
    bool DenyWrite = false;
};

// Opens an existing file, or with create makes it (emptying any file of that
// name). Returns a handle, or -1 with errno set. Sharing is honoured between
// openers that use these functions, through advisory locks.
int SysFileOpen(const QString& name, const TSysFileAccess& access, bool create);
// Octets read, 0 at the end; -1 on failure.
std::int64_t SysFileRead(int handle, void* buffer, std::int64_t count);
std::int64_t SysFileWrite(int handle, const void* buffer, std::int64_t count);
// origin 0 from the start, 1 from the current position, 2 from the end. The
// new position, or -1 on failure.
std::int64_t SysFileSeek(int handle, std::int64_t offset, int origin);
void SysFileClose(int handle);

// For tests of read failures: after this many more octets every read fails
// (as a failing disk would). A negative value ends the failures.
void SysFileFailReadsAfter(std::int64_t octets);
