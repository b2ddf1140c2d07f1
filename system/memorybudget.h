#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>

// Memory shared by work on several threads: each piece reserves what it
// expects to hold before it starts, and waits while that would exceed the
// budget. A piece larger than the whole budget waits until nothing else
// holds any, then runs alone.
class MemoryBudget {
public:
    explicit MemoryBudget(qint64 bytes) : total(bytes) { }

    // Held for the length of one piece of work; gives its bytes back when
    // it ends.
    class Reservation {
    public:
        Reservation(Reservation &&other) noexcept;
        Reservation(const Reservation &) = delete;
        Reservation &operator=(const Reservation &) = delete;
        Reservation &operator=(Reservation &&) = delete;
        ~Reservation();

    private:
        friend class MemoryBudget;
        Reservation(MemoryBudget *budget, qint64 bytes) : budget(budget), bytes(bytes) { }
        MemoryBudget *budget;
        qint64 bytes;
    };

    // Waits until `bytes` fit beside what the others hold.
    Reservation reserve(qint64 bytes);
    qint64 reserved() const;
    // The most held at once since the budget was made.
    qint64 mostReserved() const;

private:
    void giveBack(qint64 bytes);

    const qint64 total;
    qint64 used = 0;
    qint64 most = 0;
    mutable std::mutex lock;
    std::condition_variable freed;
};
