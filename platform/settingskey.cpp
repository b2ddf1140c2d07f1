/*
 * Places the program's settings in a registry export file under the user's configuration folder.
 * programKey builds the key unopened, and the caller owns it.
 */
#include "platform/settingskey.h"

#include "platform/regfilekey.h"

#include <QStandardPaths>

QString programKeyPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Oskel/Brindlewick.reg");
}

std::unique_ptr<SettingsKey> programKey(std::chrono::milliseconds lockWait)
{
    return std::make_unique<RegFileKey>(programKeyPath(),
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Oskel\\Brindlewick"), lockWait);
}
