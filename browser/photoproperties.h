#pragma once

#include "imaging/photoinfo.h"
#include "widgets/propertieswindow.h"

#include <QDateTime>
#include <QSize>
#include <QString>

#include <optional>

// What the viewer itself knows of the file shown.
struct ShownFileFacts {
    QString path;
    qint64 bytes = 0;
    QDateTime modified;
    QSize shownSize; // upright, as the view shows it; empty when nothing is shown
    QString format; // the name of its format; empty when no format reads it
};

// The groups of the "Свойства" window: Файл, Снимок, Камера, Съёмка, Место,
// each with the rows it has; a group without any is left out.
QList<PropertyGroup> photoProperties(
    const ShownFileFacts &file, const std::optional<PhotoInfo> &info);

// Date taken, camera and exposure as one line, for full screen; empty when
// the photo says none of them.
QString photoInfoLine(const PhotoInfo &info);
