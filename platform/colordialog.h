#pragma once

#include <QtGlobal>

// The colour chooser: it opens on the colour chosen in it last, black the
// first time, and keeps that colour when cancelled.
struct ColorDialog {
    qint32 Color = 0; // low byte red, then green, then blue

    // Shows the chooser; false when the user cancelled.
    bool Execute();
};
