// The program's icon in every size rendered from its SVG, so windows, the
// task bar and the About box pick a sharp one at any scale.
#pragma once

#include <QIcon>
#include <QImage>
#include <QList>

// The icon's images, one for each size; plain images, so any thread may
// read them.
QList<QImage> readAppIconImages();
QIcon appIcon(const QList<QImage>& images = readAppIconImages());
