/*
 * Turns errno values into status line text: the socket form adds the number to the system form,
 * which passes the library's description through the trimming.
 */
#include "core/ErrorText.h"

#include <QCoreApplication>

#include <system_error>

QString systemErrorText(int errnoValue) {
    return statusLineErrorText(QString::fromStdString(std::generic_category().message(errnoValue)),
                               errnoValue);
}

QString statusLineErrorText(const QString& description, int errnoValue) {
    qsizetype end = description.size();
    // Codes up to 32 take in the space, tabs, line ends and NUL; "Failed. \n" becomes "Failed".
    while (end > 0 && (description[end - 1].unicode() <= 32 || description[end - 1] == u'.'))
        --end;
    return end == 0 ? QCoreApplication::translate("SystemError", "Error #%1").arg(errnoValue)
                    : description.first(end);
}

QString socketErrorText(int errnoValue) {
    if (errnoValue == 0)
        return QCoreApplication::translate("Socket", "No Error");
    return systemErrorText(errnoValue) + QStringLiteral(" (#%1)").arg(errnoValue);
}
