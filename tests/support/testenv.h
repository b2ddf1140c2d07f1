#pragma once

#include <QString>

// Every test process runs offscreen with a configuration folder and a cache
// folder of its own (so the desktop's shared thumbnails are never the
// user's), made before main() and removed at exit.
QString testConfigDir();
QString testCacheDir();
// Removes the program's stored settings, as on a machine never used.
void forgetSettings();
