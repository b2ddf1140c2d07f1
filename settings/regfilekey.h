#pragma once

#include "settings/settingskey.h"

#include <QStringList>

#include <functional>

// A settings key kept as a registry export file (.reg, UTF-8). Every read parses
// the file afresh; every write re-reads it under a lock beside it, changes its
// values and replaces the file atomically, so concurrent writers lose
// nothing. Lines that do not parse are kept byte for byte. A file larger than
// any the program writes is set aside when the key is opened: renamed beside
// itself, never deleted, and the key then counts as missing.
class RegFileKey : public SettingsKey {
public:
    // Larger than any file the program writes, by far.
    static constexpr qint64 kLargestFile = 1024 * 1024;

    RegFileKey(QString filePath, QString keyName,
        std::chrono::milliseconds lockWait = std::chrono::seconds(10));

    bool open(bool create) override;
    bool isOpen() const override { return opened; }
    void close() override { opened = false; }
    SettingValues values() const override;
    void write(const SettingWrites &writes) override;
    QString location() const override { return path; }

    const QString &filePath() const { return path; }
    // Called with the new name of a file set aside for its size, after the
    // rename, outside the lock.
    void onSetAside(std::function<void(const QString &aside)> notice);

private:
    // One entry of the file: a value wrapped over several lines is one.
    struct Line {
        QByteArray raw; // exactly as the file holds it, without the last line break
        QString text; // what is parsed: wrapped parts joined, carriage return dropped
    };
    QList<Line> readLines() const;
    bool fileUsable() const;
    // False while the file is still too large to read.
    bool setAsideIfTooLarge();

    QString path;
    QString keyName;
    std::chrono::milliseconds lockWait;
    bool opened = false;
    std::function<void(const QString &)> setAsideNotice;
};
