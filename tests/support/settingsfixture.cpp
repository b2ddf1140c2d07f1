#include "support/settingsfixture.h"

#include <QFile>

int storedValueCount()
{
    QFile file(programKeyPath());
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    int count = 0;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith('"'))
            ++count;
    return count;
}
