#pragma once

#include <functional>

class QObject;

// Turns SIGTERM and SIGINT into a call on the event loop, so a session
// logout closes the program the ordinary way and keeps its settings.
void onTerminationSignal(QObject *context, std::function<void()> handler);
