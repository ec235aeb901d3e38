#include "app/AppIcon.h"

#include <QImageReader>
#include <QPixmap>

QList<QImage> readAppIconImages() {
    QList<QImage> images;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // Read as PNG and nothing else: left to guess, Qt loads every image
        // format plugin (SVG, JPEG, GIF...) to ask it first, which start-up
        // would wait for.
        QImageReader reader(QStringLiteral(":/icons/lanrouse-%1.png").arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        images << reader.read();
    }
    return images;
}

QIcon appIcon(const QList<QImage>& images) {
    QIcon icon;
    for (const QImage& image : images)
        icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}
