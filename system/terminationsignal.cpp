/*
 * Carries SIGTERM and SIGINT to the event loop: the signal handler sets a flag and writes one byte
 * into a socket pair, whose read end wakes a notifier that runs the callback.
 */
#include "system/terminationsignal.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int signalPipe[2] = {-1, -1};
// Written by the signal handler, which may only touch such state.
std::atomic<bool> requested {false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void forwardSignal(int)
{
    requested.store(true, std::memory_order_relaxed);
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}
} // namespace

void onTerminationSignal(QObject *context, std::function<void()> handler)
{
    // A pair already made is kept; if none can be made, both signals keep their previous handling.
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(
        notifier, &QSocketNotifier::activated, context, [handler = std::move(handler)] {
            char byte;
            // Left unread, the byte would wake the notifier again.
            [[maybe_unused]] const auto got = ::read(signalPipe[0], &byte, 1);
            handler();
        });
    // Installed last, once the pair exists for the handler to write to.
    struct sigaction action = {};
    action.sa_handler = forwardSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

const std::atomic<bool> &terminationRequested()
{
    return requested;
}
