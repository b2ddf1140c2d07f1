#pragma once

#include <QtGlobal>

// The colour chooser: it opens on Color, which the caller sets to the colour
// of what it colours, and keeps that colour when cancelled.
struct ColorDialog {
    qint32 Color = 0; // low byte red, then green, then blue

    // Shows the chooser; false when the user cancelled.
    bool Execute();
};
