#include "imaging/jpegcoefficientmemory.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifdef __linux__
#include <sys/mman.h>
#endif

#include <jerror.h>
#include <jpeglib.h>

// Everything here runs inside libjpeg, between its setjmp and longjmp: plain
// C data only, and errors leave through the decoder's error_exit.

namespace {
#ifdef __linux__
// Transparent huge pages cut the page faults of a fresh block some five
// hundredfold; the kernel hands them only to memory that asks.
constexpr std::size_t kHugePage = std::size_t(2) << 20;

unsigned char *allocateBlock(std::size_t &size)
{
    size = (size + kHugePage - 1) / kHugePage * kHugePage;
    void *block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    madvise(block, size, MADV_HUGEPAGE);
    return static_cast<unsigned char *>(block); // zero-filled
}

void freeBlock(unsigned char *block, std::size_t size)
{
    if (block)
        munmap(block, size);
}
#else
unsigned char *allocateBlock(std::size_t &size)
{
    return static_cast<unsigned char *>(std::calloc(size, 1));
}

void freeBlock(unsigned char *block, std::size_t)
{
    std::free(block);
}
#endif

// One requested coefficient array. libjpeg sees it only as an opaque
// jvirt_barray_ptr and reaches it through access_virt_barray.
struct BlockArray {
    JBLOCKARRAY rows; // set once realized
    JDIMENSION blocksPerRow;
    JDIMENSION rowCount;
    JDIMENSION maxAccess;
    BlockArray *next;
};
} // namespace

struct JpegCoefficientMemory::Hooks {
    static JpegCoefficientMemory *memory(j_common_ptr cinfo)
    {
        return static_cast<JpegCoefficientMemory *>(cinfo->client_data);
    }

    static const jpeg_memory_mgr &original(j_common_ptr cinfo)
    {
        return *static_cast<const jpeg_memory_mgr *>(memory(cinfo)->original);
    }

    static BlockArray *firstArray(j_common_ptr cinfo)
    {
        return static_cast<BlockArray *>(memory(cinfo)->arrays);
    }

    static jvirt_barray_ptr requestArray(j_common_ptr cinfo, int pool, boolean /*preZero*/,
        JDIMENSION blocksPerRow, JDIMENSION rowCount, JDIMENSION maxAccess)
    {
        // A decoder asks for its arrays per image, never for good.
        if (pool != JPOOL_IMAGE)
            ERREXIT1(cinfo, JERR_BAD_POOL_ID, pool);
        // The block comes zero-filled, so pre-zeroing asks nothing more.
        auto *array = static_cast<BlockArray *>(
            cinfo->mem->alloc_small(cinfo, JPOOL_IMAGE, sizeof(BlockArray)));
        *array = BlockArray {nullptr, blocksPerRow, rowCount, maxAccess, firstArray(cinfo)};
        memory(cinfo)->arrays = array;
        return reinterpret_cast<jvirt_barray_ptr>(array);
    }

    static void realize(j_common_ptr cinfo)
    {
        JpegCoefficientMemory *self = memory(cinfo);
        std::size_t total = 0;
        for (BlockArray *array = firstArray(cinfo); array; array = array->next) {
            if (array->rows)
                continue;
            const std::size_t rowBytes = std::size_t(array->blocksPerRow) * sizeof(JBLOCK);
            if (array->rowCount > 0 && rowBytes > (SIZE_MAX - total) / array->rowCount)
                ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 20);
            total += rowBytes * array->rowCount;
        }
        const long bound = cinfo->mem->max_memory_to_use;
        // One block a decoder: libjpeg asks for all its arrays at once.
        if ((bound > 0 && total > std::size_t(bound)) || (total > 0 && self->block))
            ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 21);
        if (total > 0) {
            std::size_t size = total;
            self->block = allocateBlock(size);
            if (!self->block)
                ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 22);
            self->blockSize = size;
            unsigned char *next = self->block;
            for (BlockArray *array = firstArray(cinfo); array; array = array->next) {
                if (array->rows)
                    continue;
                const std::size_t rowBytes = std::size_t(array->blocksPerRow) * sizeof(JBLOCK);
                array->rows = static_cast<JBLOCKARRAY>(cinfo->mem->alloc_large(
                    cinfo, JPOOL_IMAGE, std::size_t(array->rowCount) * sizeof(JBLOCKROW)));
                for (JDIMENSION row = 0; row < array->rowCount; ++row)
                    array->rows[row] = reinterpret_cast<JBLOCKROW>(next + row * rowBytes);
                next += rowBytes * array->rowCount;
            }
        }
        original(cinfo).realize_virt_arrays(cinfo); // sample arrays, if any
    }

    static JBLOCKARRAY access(j_common_ptr cinfo, jvirt_barray_ptr handle, JDIMENSION startRow,
        JDIMENSION rowCount, boolean /*writable*/)
    {
        const auto *array = reinterpret_cast<const BlockArray *>(handle);
        if (!array->rows || rowCount > array->maxAccess || startRow > array->rowCount
            || rowCount > array->rowCount - startRow)
            ERREXIT(cinfo, JERR_BAD_VIRTUAL_ACCESS);
        return array->rows + startRow;
    }

    static void freePool(j_common_ptr cinfo, int pool)
    {
        if (pool == JPOOL_IMAGE)
            memory(cinfo)->arrays = nullptr; // their headers go with the pool
        original(cinfo).free_pool(cinfo, pool);
    }

    static void selfDestruct(j_common_ptr cinfo)
    {
        memory(cinfo)->arrays = nullptr;
        original(cinfo).self_destruct(cinfo); // frees the copy of the methods last
    }
};

JpegCoefficientMemory::~JpegCoefficientMemory()
{
    freeBlock(block, blockSize);
}

void JpegCoefficientMemory::attach(jpeg_common_struct *cinfo)
{
    // A copy of libjpeg's own methods is kept in its permanent pool, so
    // nothing here outlives the decoder.
    auto *saved = static_cast<jpeg_memory_mgr *>(
        cinfo->mem->alloc_small(cinfo, JPOOL_PERMANENT, sizeof(jpeg_memory_mgr)));
    *saved = *cinfo->mem;
    original = saved;
    arrays = nullptr;
    cinfo->client_data = this;
    cinfo->mem->request_virt_barray = Hooks::requestArray;
    cinfo->mem->realize_virt_arrays = Hooks::realize;
    cinfo->mem->access_virt_barray = Hooks::access;
    cinfo->mem->free_pool = Hooks::freePool;
    cinfo->mem->self_destruct = Hooks::selfDestruct;
}
