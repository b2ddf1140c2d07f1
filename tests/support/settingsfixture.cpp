/*
 * Counts and removes values by treating the key file as plain lines of text, without going through
 * the settings key class.
 */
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

void removeStoredValue(const QString &name)
{
    QFile file(programKeyPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The closing quote and equals sign keep a name from matching longer names that begin with it.
    const QByteArray start = '"' + name.toUtf8() + "\"=";
    QByteArray kept;
    for (const QByteArray &line : file.readAll().split('\n'))
        if (!line.startsWith(start))
            kept += line + '\n';
    file.close();
    // The loop ends even the last piece with a line end: "a\n" would come back as "a\n\n".
    kept.chop(1);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(kept);
}
