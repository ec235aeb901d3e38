/*
 * Puts a stream that owns its handle on top of the SysFile functions. Mode bits are turned into
 * access and sharing wishes, and SysFileOpen grants or refuses them. The constructor turns a
 * refusal into an exception, so a constructed stream has a handle until its destructor closes it.
 */
#include "platform/TFileStreamW.h"

#include "platform/SysFile.h"

#include <QCoreApplication>

int FileOpenW(const QString& fileName, std::uint16_t mode) {
    const unsigned accessValue = mode & 0x3;
    const unsigned sharingValue = (mode >> 4) & 0xF;
    if (accessValue == 3 || sharingValue > 4)
        return -1;
    TSysFileAccess access;
    // For example, 0x0020 has access 0 and sharing 2: it reads and refuses other writers, but lets
    // other readers in.
    access.Read = accessValue == 0 || accessValue == 2;
    access.Write = accessValue == 1 || accessValue == 2;
    access.DenyRead = sharingValue <= 1 || sharingValue == 3;
    access.DenyWrite = sharingValue <= 2;
    return SysFileOpen(fileName, access, false);
}

int FileCreateW(const QString& fileName) {
    TSysFileAccess access;
    access.Read = access.Write = true;
    access.DenyRead = access.DenyWrite = true;
    return SysFileOpen(fileName, access, true);
}

void FileCloseW(int handle) {
    if (handle >= 0)
        SysFileClose(handle);
}

TFileStreamW::TFileStreamW(const QString& fileName, std::uint16_t mode) {
    // Tested before the bits are taken apart, as 0xFFFF has access 3, which FileOpenW refuses.
    if (mode == fmCreate) {
        FHandle = FileCreateW(fileName);
        if (FHandle < 0)
            throw EFCreateError(
                QCoreApplication::translate("File", "Cannot create file %1").arg(fileName));
    } else {
        FHandle = FileOpenW(fileName, mode);
        if (FHandle < 0)
            throw EFOpenError(
                QCoreApplication::translate("File", "Cannot open file %1").arg(fileName));
    }
}

TFileStreamW::~TFileStreamW() {
    FileCloseW(FHandle);
}

std::int64_t TFileStreamW::Read(void* buffer, std::int64_t count) {
    // A count of 0 or less never reaches the system. The result may be smaller than count, so a
    // caller needing all octets must repeat the call.
    const std::int64_t got = count > 0 ? SysFileRead(FHandle, buffer, count) : 0;
    return got < 0 ? 0 : got;
}

std::int64_t TFileStreamW::Write(const void* buffer, std::int64_t count) {
    const std::int64_t done = count > 0 ? SysFileWrite(FHandle, buffer, count) : 0;
    return done < 0 ? 0 : done;
}

std::int64_t TFileStreamW::Seek(std::int64_t offset, int origin) {
    return SysFileSeek(FHandle, offset, origin);
}

std::int64_t TFileStreamW::Position() {
    return Seek(0, 1);
}

std::int64_t TFileStreamW::Size() {
    const std::int64_t position = Position();
    if (position < 0)
        return -1;
    const std::int64_t size = Seek(0, 2);
    // Puts the position back, so asking for the size between reads does not disturb them.
    Seek(position, 0);
    return size;
}
