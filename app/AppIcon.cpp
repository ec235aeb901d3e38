#include "app/AppIcon.h"

QIcon AppIcon() {
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/lanrouse-%1.png").arg(size), QSize(size, size));
    return icon;
}
