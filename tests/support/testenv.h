#pragma once

#include <QString>

// Every test process runs offscreen with a configuration folder of its own,
// made before main() and removed at exit.
QString testConfigDir();
// Removes the program's stored settings, as on a machine never used.
void forgetSettings();
