#include "imaging/uprightplacer.h"

#include <QtGlobal>

#include <algorithm>
#include <cstring>

bool orientationTransposes(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

UprightPlacer::~UprightPlacer()
{
    if (!worker.joinable())
        return;
    {
        const std::lock_guard lock(mutex);
        ending = true;
    }
    changed.notify_all();
    worker.join();
}

void UprightPlacer::begin(
    int w, int h, int o, unsigned char *target, std::size_t targetStride, bool threaded)
{
    width = w;
    height = h;
    orientation = o;
    pixels = target;
    stride = targetStride;
    const std::size_t stripBytes = std::size_t(w) * 4 * kStripRows;
    strips[0].bytes.resize(stripBytes);
    if (threaded) {
        strips[1].bytes.resize(stripBytes);
        worker = std::thread([this] { work(); });
    }
}

unsigned char *UprightPlacer::row(unsigned index)
{
    return strips[filling].bytes.data() + std::size_t(index) * width * 4;
}

void UprightPlacer::hand(int first, unsigned count)
{
    Strip &strip = strips[filling];
    strip.first = first;
    strip.count = count;
    if (!worker.joinable()) {
        place(strip);
        return;
    }
    {
        // The strip before this one must be placed before its buffer is
        // filled again, which is next.
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return waiting == nullptr; });
        waiting = &strip;
    }
    changed.notify_all();
    filling = 1 - filling;
}

void UprightPlacer::finish()
{
    if (!worker.joinable())
        return;
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return waiting == nullptr; });
}

void UprightPlacer::work()
{
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return waiting != nullptr || ending; });
        if (!waiting)
            return; // ending, nothing left
        const Strip *strip = waiting;
        lock.unlock();
        place(*strip);
        lock.lock();
        waiting = nullptr;
        changed.notify_all();
    }
}

// Turned, each picture column of a strip lands as a short run within one
// target row, so the writes stay in the cache much as a plain decode's do.
void UprightPlacer::place(const Strip &strip) const
{
    const auto source = [&](unsigned i) {
        return reinterpret_cast<const quint32 *>(strip.bytes.data() + std::size_t(i) * width * 4);
    };
    const auto target = [&](int row) { return reinterpret_cast<quint32 *>(pixels + row * stride); };
    const int w = width;
    const int h = height;
    const int first = strip.first;
    if (!orientationTransposes(orientation)) {
        for (unsigned i = 0; i < strip.count; ++i) {
            const quint32 *from = source(i);
            const int y = first + int(i);
            quint32 *to = target(orientation == 2 ? y : h - 1 - y);
            if (orientation == 4) {
                std::memcpy(to, from, std::size_t(w) * 4);
            } else {
                for (int x = 0; x < w; ++x)
                    to[w - 1 - x] = from[x];
            }
        }
        return;
    }
    const bool fromRight = orientation == 7 || orientation == 8; // x runs up the target
    const bool fromBottom = orientation == 6 || orientation == 7; // y runs leftwards
    // Tiles of 8 x 8: eight source rows read in short runs, eight target
    // rows written in short runs.
    constexpr int kTile = 8;
    const int n = int(strip.count);
    for (int x0 = 0; x0 < w; x0 += kTile) {
        const int x1 = std::min(x0 + kTile, w);
        for (int i0 = 0; i0 < n; i0 += kTile) {
            const int i1 = std::min(i0 + kTile, n);
            for (int x = x0; x < x1; ++x) {
                quint32 *to = target(fromRight ? w - 1 - x : x);
                if (fromBottom) {
                    quint32 *at = to + (h - 1 - first);
                    for (int i = i0; i < i1; ++i)
                        at[-i] = source(unsigned(i))[x];
                } else {
                    quint32 *at = to + first;
                    for (int i = i0; i < i1; ++i)
                        at[i] = source(unsigned(i))[x];
                }
            }
        }
    }
}
