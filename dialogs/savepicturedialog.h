#pragma once

#include <QList>
#include <QString>

#include <utility>

// A save-picture dialog as its window keeps it between showings. The window
// sets the filter, the file name and the initial folder before each use;
// the entry the user chose stays in FilterIndex, so the next showing opens
// on it. No overwrite prompt of its own (the window asks before another
// file is replaced) and no default extension.
struct SavePictureDialog {
    explicit SavePictureDialog(QString filter = {}) : Filter(std::move(filter)) { }

    QString Filter; // "text|mask|text|mask...", masks separated by ';'
    QString FileName; // the name offered; after Execute, the full path chosen
    QString InitialDir;
    int FilterIndex = 1; // from 1; the entry chosen last
    bool Upright = true; // the preview stands a JPEG up by its EXIF Orientation, as the view

    // Shows the dialog through the dialogs service; false when cancelled.
    bool Execute();

    // The filter's entries as (text, mask) pairs.
    QList<std::pair<QString, QString>> entries() const;
    // The entry the dialog opens on: FilterIndex when the filter has it,
    // else the first.
    int shownFilterIndex() const;
};

// A filter "text|mask|text|mask..." as (text, mask) pairs.
QList<std::pair<QString, QString>> filterEntries(const QString &filter);
