#pragma once

#include <QFont>
#include <QStringList>

#include <climits>

// The largest font, from `font` down, in which each of `lines` fits `width`
// pixels and a line is no higher than `height`: the same size in a narrower
// face first, then one pixel smaller at a time. `font` has a pixel size.
// Designed sizes were measured in a narrower face than most Linux desktops
// have, so a text that fitted its place there is made to fit here.
QFont fittedFont(const QFont &font, const QStringList &lines, int width, int height = INT_MAX);
