#pragma once

#include <atomic>
#include <functional>

class QObject;

// Turns SIGTERM and SIGINT into a call on the event loop, so a session
// logout closes the program the ordinary way and keeps its settings.
void onTerminationSignal(QObject *context, std::function<void()> handler);

// True from the moment such a signal arrives, before the event loop hears
// of it: long work on the interface thread (a large picture's decode),
// which keeps the loop from hearing, gives up when this turns true.
const std::atomic<bool> &terminationRequested();
