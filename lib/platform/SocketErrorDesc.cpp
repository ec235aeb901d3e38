#include "platform/ESocketException.h"

#include <cstring>

std::string SocketErrorDesc(int errorCode) {
    if (errorCode == 0)
        return "No Error";
    char buffer[256];
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char* text = strerror_r(errorCode, buffer, sizeof buffer);
    return std::string(text) + " (#" + std::to_string(errorCode) + ")";
}
