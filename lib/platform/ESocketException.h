// Failures of the socket layer, carrying a message that names the failed
// operation and the system's error text.
#pragma once

#include "core/Exception.h"

#include <string>

class ESocketException : public Exception {
public:
    using Exception::Exception;
};

// The system's description of an errno value.
std::string SocketErrorDesc(int errorCode);
