#pragma once

#include <QList>
#include <QString>

#include <utility>

// The dialog that opens a picture or a folder to browse. The window sets
// the filter, the initial folder and how the preview stands photos before
// each use.
struct OpenPictureDialog {
    explicit OpenPictureDialog(QString filter = {}) : Filter(std::move(filter)) { }

    QString Filter; // "text|mask|text|mask...", masks separated by ';'
    QString InitialDir;
    bool Upright = true; // the preview stands a JPEG up by its EXIF Orientation, as the view
    QString FileName; // after Execute: the full path of the file or folder chosen

    // Shows the dialog through the dialogs service; false when cancelled.
    bool Execute();

    // The filter's entries as (text, mask) pairs.
    QList<std::pair<QString, QString>> entries() const;
};
