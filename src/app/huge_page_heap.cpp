#include "app/huge_page_heap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace zaro::app {
namespace {

// The allocator's own figures (glibc, x86-64): a block's header is one
// word; blocks are aligned to 16 bytes and take at least 32.
constexpr std::size_t kWord = sizeof(std::size_t);
constexpr std::size_t kSmallestBlock = 32;
// Where the heap's free top starts after the filler: far enough below the
// boundary that its header, which the allocator writes at once, stays on
// the last small page.
constexpr std::size_t kTopBelowBoundary = 32;
// A filler smaller than this could be served by a block freed before and
// leave the top where it was: the boundary after is taken instead. Blocks
// this large were mappings of their own until the thresholds were raised.
constexpr std::size_t kSmallestFiller = std::size_t{256} << 10;
// The allocator's documented default padding of each growth.
constexpr std::size_t kDefaultTopPad = std::size_t{128} << 10;

std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

// Where the heap's free top starts: the break less the top's size.
std::uintptr_t heapTop() { return address(::sbrk(0)) - ::mallinfo2().keepcost; }

}  // namespace

HeapPlacement placeHeapOnHugePage() {
    ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapBlocksUpTo));
    ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptAtTop));

    const std::uintptr_t top = heapTop();
    std::uintptr_t boundary = (top + kTopBelowBoundary + kSmallestBlock + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    if (boundary - kTopBelowBoundary - top < kSmallestFiller) boundary += kHugePageBytes;
    const std::size_t fillerBlock = boundary - kTopBelowBoundary - top;
    // This growth maps the whole huge page at once: the top's padding covers it.
    ::mallopt(M_TOP_PAD, static_cast<int>(kHugePageBytes + kDefaultTopPad));
    void* filler = std::malloc(fillerBlock - kWord);
    ::mallopt(M_TOP_PAD, static_cast<int>(kDefaultTopPad));
    if (!filler) return {HugePageHeap::notBrkHeap};

    // Only the C library's brk heap does as counted above.
    const bool inPlace = heapTop() == boundary - kTopBelowBoundary && address(::sbrk(0)) >= boundary + kHugePageBytes;
    if (!inPlace) {
        std::free(filler);
        return {HugePageHeap::notBrkHeap};
    }
    if (::madvise(reinterpret_cast<void*>(boundary), kHugePageBytes, MADV_HUGEPAGE) != 0) {
        std::free(filler);
        return {HugePageHeap::refused};
    }
    // The filler stays: freed, the allocator would hand it out again.
    return {HugePageHeap::placed, reinterpret_cast<void*>(boundary)};
}

bool mapHugePageForWriting(void* page) { return ::madvise(page, kHugePageBytes, MADV_POPULATE_WRITE) == 0; }

}  // namespace zaro::app
