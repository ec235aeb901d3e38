#include "platform/WinErrorMap.h"

#include <array>
#include <cerrno>

namespace {

struct TErrorPair {
    std::uint32_t Code;
    int Errno;
};

// Searched from the top in both directions: the first pair that names a
// Windows code gives its errno, the first that names an errno gives its code,
// so the usual pairing of each value comes first.
constexpr std::array ErrorPairs{
    TErrorPair{2, ENOENT},              // ERROR_FILE_NOT_FOUND
    TErrorPair{3, ENOENT},              // ERROR_PATH_NOT_FOUND
    TErrorPair{4, EMFILE},              // ERROR_TOO_MANY_OPEN_FILES
    TErrorPair{5, EACCES},              // ERROR_ACCESS_DENIED
    TErrorPair{5, EPERM},               //
    TErrorPair{6, EBADF},               // ERROR_INVALID_HANDLE
    TErrorPair{8, ENOMEM},              // ERROR_NOT_ENOUGH_MEMORY
    TErrorPair{14, ENOMEM},             // ERROR_OUTOFMEMORY
    TErrorPair{19, EROFS},              // ERROR_WRITE_PROTECT
    TErrorPair{31, EIO},                // ERROR_GEN_FAILURE: device not functioning
    TErrorPair{32, EBUSY},              // ERROR_SHARING_VIOLATION
    TErrorPair{33, ENOLCK},             // ERROR_LOCK_VIOLATION
    TErrorPair{50, EOPNOTSUPP},         // ERROR_NOT_SUPPORTED
    TErrorPair{55, ENODEV},             // ERROR_DEV_NOT_EXIST
    TErrorPair{67, ENXIO},              // ERROR_BAD_NET_NAME
    TErrorPair{80, EEXIST},             // ERROR_FILE_EXISTS
    TErrorPair{87, EINVAL},             // ERROR_INVALID_PARAMETER
    TErrorPair{109, EPIPE},             // ERROR_BROKEN_PIPE
    TErrorPair{111, ENAMETOOLONG},      // ERROR_BUFFER_OVERFLOW (file name too long)
    TErrorPair{112, ENOSPC},            // ERROR_DISK_FULL
    TErrorPair{120, ENOSYS},            // ERROR_CALL_NOT_IMPLEMENTED
    TErrorPair{1, ENOSYS},              // ERROR_INVALID_FUNCTION
    TErrorPair{121, ETIMEDOUT},         // ERROR_SEM_TIMEOUT
    TErrorPair{122, ENOBUFS},           // ERROR_INSUFFICIENT_BUFFER
    TErrorPair{145, ENOTEMPTY},         // ERROR_DIR_NOT_EMPTY
    TErrorPair{170, EBUSY},             // ERROR_BUSY
    TErrorPair{183, EEXIST},            // ERROR_ALREADY_EXISTS
    TErrorPair{206, ENAMETOOLONG},      // ERROR_FILENAME_EXCED_RANGE
    TErrorPair{258, ETIMEDOUT},         // WAIT_TIMEOUT
    TErrorPair{267, ENOTDIR},           // ERROR_DIRECTORY
    TErrorPair{995, ECANCELED},         // ERROR_OPERATION_ABORTED
    TErrorPair{1167, ENODEV},           // ERROR_DEVICE_NOT_CONNECTED
    TErrorPair{1168, ENOENT},           // ERROR_NOT_FOUND
    TErrorPair{1225, ECONNREFUSED},     // ERROR_CONNECTION_REFUSED
    TErrorPair{1231, ENETUNREACH},      // ERROR_NETWORK_UNREACHABLE
    TErrorPair{1232, EHOSTUNREACH},     // ERROR_HOST_UNREACHABLE
    TErrorPair{1236, ECONNABORTED},     // ERROR_CONNECTION_ABORTED
    TErrorPair{1460, ETIMEDOUT},        // ERROR_TIMEOUT
    TErrorPair{10004, EINTR},           // WSAEINTR
    TErrorPair{10013, EACCES},          // WSAEACCES
    TErrorPair{10014, EFAULT},          // WSAEFAULT
    TErrorPair{10022, EINVAL},          // WSAEINVAL
    TErrorPair{10024, EMFILE},          // WSAEMFILE
    TErrorPair{10035, EWOULDBLOCK},     // WSAEWOULDBLOCK
    TErrorPair{10036, EINPROGRESS},     // WSAEINPROGRESS
    TErrorPair{10037, EALREADY},        // WSAEALREADY
    TErrorPair{10038, ENOTSOCK},        // WSAENOTSOCK
    TErrorPair{10039, EDESTADDRREQ},    // WSAEDESTADDRREQ
    TErrorPair{10040, EMSGSIZE},        // WSAEMSGSIZE
    TErrorPair{10041, EPROTOTYPE},      // WSAEPROTOTYPE
    TErrorPair{10042, ENOPROTOOPT},     // WSAENOPROTOOPT
    TErrorPair{10043, EPROTONOSUPPORT}, // WSAEPROTONOSUPPORT
    TErrorPair{10045, EOPNOTSUPP},      // WSAEOPNOTSUPP
    TErrorPair{10047, EAFNOSUPPORT},    // WSAEAFNOSUPPORT
    TErrorPair{10048, EADDRINUSE},      // WSAEADDRINUSE
    TErrorPair{10049, EADDRNOTAVAIL},   // WSAEADDRNOTAVAIL
    TErrorPair{10050, ENETDOWN},        // WSAENETDOWN
    TErrorPair{10051, ENETUNREACH},     // WSAENETUNREACH
    TErrorPair{10052, ENETRESET},       // WSAENETRESET
    TErrorPair{10053, ECONNABORTED},    // WSAECONNABORTED
    TErrorPair{10054, ECONNRESET},      // WSAECONNRESET
    TErrorPair{10055, ENOBUFS},         // WSAENOBUFS
    TErrorPair{10056, EISCONN},         // WSAEISCONN
    TErrorPair{10057, ENOTCONN},        // WSAENOTCONN
    TErrorPair{10060, ETIMEDOUT},       // WSAETIMEDOUT
    TErrorPair{10061, ECONNREFUSED},    // WSAECONNREFUSED
    TErrorPair{10063, ENAMETOOLONG},    // WSAENAMETOOLONG
    TErrorPair{10064, EHOSTDOWN},       // WSAEHOSTDOWN
    TErrorPair{10065, EHOSTUNREACH},    // WSAEHOSTUNREACH
};

} // namespace

std::uint32_t WinErrorFromErrno(int errnoValue) {
    if (errnoValue <= 0)
        return 0;
    for (const TErrorPair& pair : ErrorPairs)
        if (pair.Errno == errnoValue)
            return pair.Code;
    return ApplicationErrorBit | static_cast<std::uint32_t>(errnoValue);
}

int ErrnoFromWinError(std::uint32_t code) {
    if ((code & ApplicationErrorBit) != 0) {
        const std::uint32_t value = code & ~ApplicationErrorBit;
        return value > 0 && value < 4096 ? static_cast<int>(value) : 0;
    }
    for (const TErrorPair& pair : ErrorPairs)
        if (pair.Code == code)
            return pair.Errno;
    return 0;
}
