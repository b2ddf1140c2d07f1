#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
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

// Every value of the key as one reading found it; names compare without case.
class SettingValues {
public:
    // nullopt when the value is missing.
    std::optional<SettingValue> value(const QString &name) const;
    // A later value of the same name replaces an earlier one.
    void set(const QString &name, SettingValue value);
    void remove(const QString &name);
    qsizetype size() const { return byName.size(); }

private:
    QHash<QString, SettingValue> byName; // case-folded name
};

// Values written together, in this order.
class SettingWrites {
public:
    struct Entry {
        QString name;
        SettingValue value; // String or DWord
    };
    SettingWrites &string(const QString &name, const QString &text);
    SettingWrites &number(const QString &name, qint32 number);
    const QList<Entry> &entries() const { return list; }

private:
    QList<Entry> list;
};

// Raised by a write that cannot be carried out; it reaches the command that
// asked for the write.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A registry-like key: named, typed values. Each user opens it afresh, so two
// copies of the program share it value by value. Each reading or writing of
// the key is one whole operation on what holds it: whoever needs several
// values reads them all at once, or writes them as one.
class SettingsKey {
public:
    virtual ~SettingsKey() = default;
    // Opens with full access; without `create` a missing or unwritable key fails.
    virtual bool open(bool create) = 0;
    virtual bool isOpen() const = 0;
    virtual void close() = 0;
    // Every value, as one reading finds them; none while the key is not open.
    virtual SettingValues values() const = 0;
    // Writes every value of `writes` at once, each created or replaced.
    virtual void write(const SettingWrites &writes) = 0;
    // Where the key is kept, for a user who has to find or remove it.
    virtual QString location() const = 0;

    // One value, each by a reading or writing of its own.
    std::optional<SettingValue> value(const QString &name) const { return values().value(name); }
    void writeString(const QString &name, const QString &text)
    {
        write(SettingWrites().string(name, text));
    }
    void writeInt(const QString &name, qint32 number)
    {
        write(SettingWrites().number(name, number));
    }
};

// The program's key, not yet opened: "HKEY_CURRENT_USER\Software\Oskel\Brindlewick".
// A write waits at most `lockWait` for another copy of the program to finish
// its own. A file too large to read is set aside when the key is opened, and
// `setAsideNotice` is told the name it was kept under.
std::unique_ptr<SettingsKey> programKey(
    std::chrono::milliseconds lockWait = std::chrono::seconds(10),
    std::function<void(const QString &aside)> setAsideNotice = {});
// Where that key is kept on this platform.
QString programKeyPath();
