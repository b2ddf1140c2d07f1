/*
 * Points the XDG configuration and cache variables at two temporary folders during static
 * initialisation. The accessors go through the same function-local static, so the folders exist
 * whoever asks first, even another file's static initialiser.
 */
#include "support/testenv.h"

#include "settings/settingskey.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
struct TestEnvironment {
    QTemporaryDir config;
    QTemporaryDir cache; // the desktop's shared thumbnails live under it
    TestEnvironment()
    {
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
};
TestEnvironment &environment()
{
    static TestEnvironment instance;
    return instance;
}
// Set up before QApplication exists.
const bool ready = (environment(), true);
} // namespace

QString testConfigDir()
{
    return environment().config.path();
}

QString testCacheDir()
{
    return environment().cache.path();
}

void forgetSettings()
{
    // Takes the whole folder holding the key file, not just the file.
    QDir(QFileInfo(programKeyPath()).absolutePath()).removeRecursively();
}
