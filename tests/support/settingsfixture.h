#pragma once

#include "settings/settingskey.h"

#include <QDir>
#include <QTest>
#include <QVariant>

// Helpers for tests that look at or prepare the stored settings.
inline std::unique_ptr<SettingsKey> openedKey()
{
    auto key = programKey();
    return key->open(false) ? std::move(key) : nullptr;
}

inline std::optional<SettingValue> storedValue(const QString &name)
{
    auto key = openedKey();
    return key ? key->value(name) : std::nullopt;
}

inline void storeInt(const QString &name, qint32 value)
{
    auto key = programKey();
    QVERIFY(key->open(true));
    key->writeInt(name, value);
}

inline void storeString(const QString &name, const QString &value)
{
    auto key = programKey();
    QVERIFY(key->open(true));
    key->writeString(name, value);
}

// Number of values stored in the key file.
int storedValueCount();
// Takes a value out of the key file, as a hand edit would.
void removeStoredValue(const QString &name);
