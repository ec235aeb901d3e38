/*
 * Measures how far two colours differ in luminance and picks the first accent that stands out
 * enough from the window background.
 */
#include "app/PaletteContrast.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double ReadableRatio = 4.5;

double channel(double value) {
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}

} // namespace

double contrastRatio(const QColor& foreground, const QColor& background) {
    const double a = luminance(foreground);
    const double b = luminance(background);
    // The lighter colour goes on top, so argument order does not matter; the 0.05 keeps a black
    // colour from dividing by zero.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor readableAccent(const QPalette& palette, const QColor& wanted) {
    const QColor background = palette.color(QPalette::Window);
    for (const QColor& candidate : {wanted, palette.color(QPalette::Link)})
        if (contrastRatio(candidate, background) >= ReadableRatio)
            return candidate;
    // Taken without measuring it, as the last resort.
    return palette.color(QPalette::WindowText);
}
