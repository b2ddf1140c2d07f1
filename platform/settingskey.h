#pragma once

#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

// One stored value of the settings key, as its type tells it.
struct SettingValue {
    enum class Kind { String, ExpandString, DWord, Other };
    Kind kind = Kind::Other;
    QString text; // String and ExpandString, unexpanded
    quint32 number = 0; // DWord
};

// Raised by a write that cannot be carried out; it reaches the command that
// asked for the write.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A registry-like key: named, typed values. Each user opens it afresh, so two
// copies of the program share it value by value.
class SettingsKey {
public:
    virtual ~SettingsKey() = default;
    // Opens with full access; without `create` a missing or unwritable key fails.
    virtual bool open(bool create) = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    // nullopt when the value is missing (or the key is not open).
    virtual std::optional<SettingValue> value(const QString &name) const = 0;
    virtual void writeString(const QString &name, const QString &text) = 0;
    virtual void writeInt(const QString &name, qint32 number) = 0;
    // Where the key is kept, for a user who has to find or remove it.
    virtual QString location() const = 0;
};

// The program's key, not yet opened: "HKEY_CURRENT_USER\Software\Oskel\Brindlewick".
// A write waits at most `lockWait` for another copy of the program to finish
// its own.
std::unique_ptr<SettingsKey> programKey(
    std::chrono::milliseconds lockWait = std::chrono::seconds(10));
// Where that key is kept on this platform.
QString programKeyPath();
