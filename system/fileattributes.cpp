#include "system/fileattributes.h"

#include <QFile>
#include <QFileInfo>

bool isReadOnlyFile(const QString &path)
{
    return !(QFile::permissions(path) & QFileDevice::WriteOwner);
}

bool setNormalAttributes(const QString &path)
{
    const QFileDevice::Permissions now = QFile::permissions(path);
    return QFile::setPermissions(path, now | QFileDevice::WriteOwner);
}

bool deleteFile(const QString &path)
{
    if (QFileInfo(path).isFile() && isReadOnlyFile(path))
        return false;
    return QFile::remove(path);
}
