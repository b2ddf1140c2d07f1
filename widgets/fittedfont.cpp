/*
 * Searches for a fitting font by trial, measuring every line at each size and stretch until one
 * passes.
 */
#include "widgets/fittedfont.h"

#include <QFontMetrics>

#include <algorithm>

namespace {
// Smaller than this no text is read comfortably; it is shown cut instead.
constexpr int kSmallestPixels = 7;

bool fits(const QFont &font, const QStringList &lines, int width, int height)
{
    const QFontMetrics metrics(font);
    if (metrics.height() > height)
        return false;
    return std::all_of(lines.begin(), lines.end(),
        [&](const QString &line) { return metrics.horizontalAdvance(line) <= width; });
}
} // namespace

QFont fittedFont(const QFont &font, const QStringList &lines, int width, int height)
{
    QFont tried = font;
    // A font sized in points has a pixelSize of -1, so the loop never runs and the font comes back
    // unchanged.
    for (int pixels = font.pixelSize(); pixels >= kSmallestPixels; --pixels) {
        tried.setPixelSize(pixels);
        // From 9 pixels the order is 9 as given, 9 condensed, 8 as given, and so on.
        for (const int stretch : {font.stretch(), int(QFont::Condensed)}) {
            tried.setStretch(stretch);
            if (fits(tried, lines, width, height))
                return tried;
        }
    }
    return tried;
}
