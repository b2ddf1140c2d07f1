/*
 * Looks up and stores values under case-folded names, gathers writes into an ordered batch, and
 * builds the program's key on a .reg file. That key is returned unopened, so its user calls open()
 * before reading or writing.
 */
#include "settings/settingskey.h"

#include "settings/regfilekey.h"

#include <QStandardPaths>

std::optional<SettingValue> SettingValues::value(const QString &name) const
{
    // Folds the name just as set() and remove() do; "Width" and "WIDTH" meet only because both
    // become "width".
    const auto found = byName.constFind(name.toCaseFolded());
    if (found == byName.cend())
        return std::nullopt;
    return *found;
}

void SettingValues::set(const QString &name, SettingValue value)
{
    byName.insert(name.toCaseFolded(), std::move(value));
}

void SettingValues::remove(const QString &name)
{
    byName.remove(name.toCaseFolded());
}

SettingWrites &SettingWrites::string(const QString &name, const QString &text)
{
    SettingValue value;
    value.kind = SettingValue::Kind::String;
    value.text = text;
    list.append(Entry {name, std::move(value)});
    return *this;
}

SettingWrites &SettingWrites::number(const QString &name, qint32 number)
{
    SettingValue value;
    value.kind = SettingValue::Kind::DWord;
    // Negative numbers wrap modulo 2^32: -1 is kept as 4294967295.
    value.number = quint32(number);
    list.append(Entry {name, std::move(value)});
    return *this;
}

QString programKeyPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Oskel/Brindlewick.reg");
}

std::unique_ptr<SettingsKey> programKey(
    std::chrono::milliseconds lockWait, std::function<void(const QString &aside)> setAsideNotice)
{
    auto key = std::make_unique<RegFileKey>(programKeyPath(),
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Oskel\\Brindlewick"), lockWait);
    // Has to be registered before open(), the moment an oversized file is set aside.
    if (setAsideNotice)
        key->onSetAside(std::move(setAsideNotice));
    return key;
}
