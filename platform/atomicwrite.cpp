/*
 * Fills a temporary file through the caller's function and renames it over the target only on
 * success.
 */
#include "platform/atomicwrite.h"

#include "platform/fileattributes.h"

#include <QFileInfo>
#include <QSaveFile>

bool writeFileAtomically(const QString &path, const std::function<bool(QIODevice &)> &fill)
{
    if (QFileInfo(path).isFile() && isReadOnlyFile(path))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (!fill(file)) {
        // Discards the temporary file; the old one was never touched.
        file.cancelWriting();
        file.commit();
        return false;
    }
    // Also false when an earlier write to the file failed, even if fill reported success.
    return file.commit();
}

bool writeWhole(QIODevice &device, const QByteArray &bytes)
{
    return device.write(bytes) == bytes.size();
}
