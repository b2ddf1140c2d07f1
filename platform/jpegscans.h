#pragma once

#include <QByteArray>
#include <QByteArrayView>

// A progressive JPEG decoded at one eighth needs few of its scans: a
// component drawn one pixel per block uses its DC coefficient alone, so the
// scans that carry only AC coefficients of such components can be left out
// and the picture comes out the same, with a fraction of the entropy
// decoding. Returns the file with those scans left out; any other file, or
// one whose markers do not parse, comes back as it is.
QByteArray scansNeededAtEighth(QByteArrayView jpeg);
