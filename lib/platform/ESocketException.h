// Failures of the socket layer, carrying a message that names the failed
// operation and the system's error text.
#pragma once

#include "core/Exception.h"

#include <initializer_list>
#include <string>

class ESocketException : public Exception {
public:
    using Exception::Exception;
};

// The system's description of an errno value.
std::string SocketErrorDesc(int errorCode);

// A socket message in the user's language (its source marked with
// QT_TRANSLATE_NOOP("Socket", ...)), with %1, %2, ... filled in.
std::string SocketMessage(const char* sourceText,
                          std::initializer_list<std::string> arguments = {});
