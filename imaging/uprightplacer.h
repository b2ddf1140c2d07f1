#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

// Places a picture's decoded rows where an EXIF orientation (2 to 8) shows
// them, strip by strip. The decoder fills one strip while the strip before
// it is placed on a thread of its own, so a large photo placed upright costs
// about what a plain decode does: a turn moves every pixel to another page
// of the picture, which costs a third of the decode again.
class UprightPlacer {
public:
    static constexpr unsigned kStripRows = 128;

    UprightPlacer() = default;
    // Waits until every strip handed over is placed.
    ~UprightPlacer();
    UprightPlacer(const UprightPlacer &) = delete;
    UprightPlacer &operator=(const UprightPlacer &) = delete;

    // For a w x h picture of four-byte pixels placed into `pixels`, which
    // holds the upright picture (h x w when the orientation transposes).
    // `threaded` places on a thread of its own. Throws std::bad_alloc when
    // its strips cannot be had.
    void begin(int width, int height, int orientation, unsigned char *pixels, std::size_t stride,
        bool threaded);

    // The rows the decoder fills next: kStripRows rows of width pixels.
    unsigned char *row(unsigned index);
    // The first `count` rows of the strip being filled are the picture's
    // rows first .. first + count - 1: they are placed, now or on the thread,
    // and the next rows go into the other strip.
    void hand(int first, unsigned count);
    // Returns once everything handed over is placed.
    void finish();

private:
    struct Strip {
        std::vector<unsigned char> bytes;
        int first = 0;
        unsigned count = 0;
    };
    void place(const Strip &strip) const;
    void work();

    int width = 0;
    int height = 0;
    int orientation = 1;
    unsigned char *pixels = nullptr;
    std::size_t stride = 0;
    Strip strips[2];
    int filling = 0; // the strip the decoder fills

    std::thread worker;
    std::mutex mutex;
    std::condition_variable changed;
    const Strip *waiting = nullptr; // handed over, not yet placed
    bool ending = false;
};

// Where the turn of an orientation sends the picture: true for 5 to 8,
// whose upright picture is the stored one's height wide.
bool orientationTransposes(int orientation);
