#include "platform/ESocketException.h"

#include <QCoreApplication>

#include <cstring>

std::string SocketErrorDesc(int errorCode) {
    if (errorCode == 0)
        return SocketMessage(QT_TRANSLATE_NOOP("Socket", "No Error"));
    char buffer[256];
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char* text = strerror_r(errorCode, buffer, sizeof buffer);
    return std::string(text) + " (#" + std::to_string(errorCode) + ")";
}

std::string SocketMessage(const char* sourceText, std::initializer_list<std::string> arguments) {
    // One pass, so a %n inside an argument (a typed host name) stays as it is.
    const std::string text = QCoreApplication::translate("Socket", sourceText).toStdString();
    std::string result;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const std::size_t index = at + 1 < text.size() ? std::size_t(text[at + 1] - '1') : 0;
        if (text[at] == '%' && at + 1 < text.size() && index < arguments.size()) {
            result += arguments.begin()[index];
            ++at;
        } else {
            result += text[at];
        }
    }
    return result;
}
