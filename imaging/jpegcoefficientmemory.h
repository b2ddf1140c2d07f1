#pragma once

#include <cstddef>

struct jpeg_common_struct;

// libjpeg's whole-picture coefficient arrays, in one block of our own. A
// progressive or multi-scan photo keeps every coefficient at once (72 MB for
// 24 megapixels), and faulting in that many fresh small pages costs several
// times what decoding the scans of a slide does; the block asks the kernel
// for huge pages instead. One decoder uses it, from attach() until the
// decoder is destroyed, which must come first.
class JpegCoefficientMemory {
public:
    JpegCoefficientMemory() = default;
    JpegCoefficientMemory(const JpegCoefficientMemory &) = delete;
    JpegCoefficientMemory &operator=(const JpegCoefficientMemory &) = delete;
    ~JpegCoefficientMemory();

    // Right after jpeg_create_decompress, inside the decoder's error trap.
    // Arrays beyond the decoder's max_memory_to_use fail as libjpeg's own
    // would.
    void attach(jpeg_common_struct *cinfo);

private:
    struct Hooks;
    friend struct Hooks;

    unsigned char *block = nullptr;
    std::size_t blockSize = 0;
    void *arrays = nullptr; // the arrays asked for, in libjpeg's image pool
    const void *original = nullptr; // libjpeg's own methods, for all else
};
