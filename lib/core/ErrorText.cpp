#include "core/ErrorText.h"

#include <QCoreApplication>

#include <system_error>

QString SystemErrorText(int errnoValue) {
    QString text = QString::fromStdString(std::generic_category().message(errnoValue));
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1].unicode() <= 32 || text[end - 1] == u'.'))
        --end;
    text.truncate(end);
    return text.isEmpty() ? QCoreApplication::translate("SystemError", "Error #%1").arg(errnoValue)
                          : text;
}

QString SocketErrorText(int errnoValue) {
    if (errnoValue == 0)
        return QCoreApplication::translate("Socket", "No Error");
    return SystemErrorText(errnoValue) + QStringLiteral(" (#%1)").arg(errnoValue);
}
