#pragma once

#include <QString>

// Tells the user that the settings file was too large to read and was kept
// under the name `aside`, while the program starts its settings afresh.
void tellSettingsSetAside(const QString &aside);
