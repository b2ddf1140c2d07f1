/*
 * Counts reserved bytes under one mutex and blocks reserve() until a request fits; a Reservation's
 * destructor returns its bytes and wakes the waiters.
 */
#include "system/memorybudget.h"

#include <algorithm>
#include <utility>

// Emptying the source keeps the bytes from being given back twice.
MemoryBudget::Reservation::Reservation(Reservation &&other) noexcept
    : budget(std::exchange(other.budget, nullptr)), bytes(other.bytes)
{
}

MemoryBudget::Reservation::~Reservation()
{
    if (budget)
        budget->giveBack(bytes);
}

MemoryBudget::Reservation MemoryBudget::reserve(qint64 bytes)
{
    bytes = std::max<qint64>(bytes, 0);
    std::unique_lock held(lock);
    // With a total of 100 and 60 used, 50 more waits; 150 passes only once used is 0.
    freed.wait(held, [&] { return used == 0 || used + bytes <= total; });
    used += bytes;
    most = std::max(most, used);
    return {this, bytes};
}

qint64 MemoryBudget::reserved() const
{
    const std::lock_guard held(lock);
    return used;
}

qint64 MemoryBudget::mostReserved() const
{
    const std::lock_guard held(lock);
    return most;
}

void MemoryBudget::giveBack(qint64 bytes)
{
    {
        const std::lock_guard held(lock);
        used -= bytes;
    }
    freed.notify_all();
}
