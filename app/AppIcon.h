// The program's icon in every size rendered from its SVG, so windows, the
// task bar and the About box pick a sharp one at any scale.
#pragma once

#include <QIcon>

QIcon AppIcon();
