#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QFileDialog;
class QLabel;

// The picture of a file as a preview of `box`'s size shows it: read with the
// program's own readers (a JPEG decoded no larger than the preview needs)
// and scaled to fit the box, its proportions kept. A JPEG looks as the view
// shows it: upright by its EXIF Orientation when `upright` (the view's
// setting), and in sRGB when it embeds another profile. A null image for a
// file that cannot be read as the picture its name says, and for anything
// else.
QImage previewPicture(const QString &path, QSize box, bool upright);

// Adds a picture preview beside the list of a file dialog that does not use
// the platform's own, and keeps it showing the file the user points at,
// `upright` as previewPicture. Returns the preview, owned by the dialog;
// nullptr when the dialog has no layout of its own to put it in.
QLabel *addPicturePreview(QFileDialog &dialog, bool upright);
