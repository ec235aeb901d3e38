// Colours that stay readable under whatever palette the desktop gives:
// light, dark or high contrast.
#pragma once

#include <QColor>
#include <QPalette>

// The contrast ratio of two colours as accessibility guidelines define it:
// 1 for equal luminance, 21 for black on white.
double contrastRatio(const QColor& foreground, const QColor& background);

// An accent for text on the palette's window background: wanted where it
// reads there (a ratio of 4.5 or more), else the palette's link colour,
// else its text colour.
QColor readableAccent(const QPalette& palette, const QColor& wanted);
