#include "core/ErrorText.h"

#include <QCoreApplication>

#include <system_error>

QString systemErrorText(int errnoValue) {
    QString text = QString::fromStdString(std::generic_category().message(errnoValue));
    qsizetype end = text.size();
    while (end > 0 && (text[end - 1].unicode() <= 32 || text[end - 1] == u'.'))
        --end;
    text.truncate(end);
    return text.isEmpty() ? QCoreApplication::translate("SystemError", "Error #%1").arg(errnoValue)
                          : text;
}

QString socketErrorText(int errnoValue) {
    if (errnoValue == 0)
        return QCoreApplication::translate("Socket", "No Error");
    return systemErrorText(errnoValue) + QStringLiteral(" (#%1)").arg(errnoValue);
}
