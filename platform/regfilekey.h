#pragma once

#include "platform/settingskey.h"

#include <QStringList>

// A settings key kept as a registry export file (.reg, UTF-8). Every read parses
// the file afresh; every write re-reads it under a lock beside it, changes the
// one value and replaces the file atomically, so concurrent writers lose
// nothing. Lines that do not parse are kept byte for byte.
class RegFileKey : public SettingsKey {
public:
    RegFileKey(QString filePath, QString keyName,
        std::chrono::milliseconds lockWait = std::chrono::seconds(10));

    bool open(bool create) override;
    bool isOpen() const override { return opened; }
    void close() override { opened = false; }
    std::optional<SettingValue> value(const QString &name) const override;
    void writeString(const QString &name, const QString &text) override;
    void writeInt(const QString &name, qint32 number) override;
    QString location() const override { return path; }

    const QString &filePath() const { return path; }

private:
    // One entry of the file: a value wrapped over several lines is one.
    struct Line {
        QByteArray raw; // exactly as the file holds it, without the last line break
        QString text; // what is parsed: wrapped parts joined, carriage return dropped
    };
    void writeLine(const QString &name, const QString &line);
    QList<Line> readLines() const;
    bool fileUsable() const;

    QString path;
    QString keyName;
    std::chrono::milliseconds lockWait;
    bool opened = false;
};
