// The heap's next two megabytes on one transparent huge page.
//
// The window program's start allocates one to two megabytes: the toolkit's
// objects, fonts, the window's backing image. Page by page, that is some
// 500 first touches of 4 KiB, each a fault; where a fault is dear (in a
// virtual machine each one also costs the host a mapping: about 13 µs on the
// machine the start-up figures come from, against 0.2 µs on bare metal) they
// are a good part of the start. On a huge page they are one fault.
//
// placeHeapOnHugePage() does it with the C library's allocator as it is:
//  - a filler block takes the heap from its top to just below the next
//    2 MiB boundary at least 256 KiB away (a smaller filler could come from a
//    freed block), so that what follows starts on the boundary (the filler
//    is never freed and, but for its header, never touched: it costs address
//    space, not memory);
//  - that growth maps the boundary's whole 2 MiB before anything touches
//    them, and madvise(MADV_HUGEPAGE) marks them for a huge page;
//  - blocks up to kHeapBlocksUpTo come from the heap, not from mappings of
//    their own (a window's backing image is some 450 KiB), and up to
//    kKeptAtTop of free memory at the heap's top stays mapped instead of
//    being given back, which would split the page.
// Call it first thing in a process that is about to build a window, before
// threads. Nothing depends on its outcome but speed: with any other result
// the heap works as before, only with the two thresholds above raised.
//
// A fork write-protects the parent's pages until it writes each again, and
// a huge page that some thread writes while the child lives is split into
// small ones: every page written after the fork is then a fault of its own,
// up to 512 of them for the heap's page. mapHugePageForWriting() takes them
// in one call; call it after a fork that the start-up cannot avoid (libdbus
// forks to look for a session bus where the environment names none). Where
// nothing forked, the page is writable already and the call costs next to
// nothing.
#pragma once

#include <cstddef>

namespace zaro::app {

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
inline constexpr std::size_t kHeapBlocksUpTo = std::size_t{4} << 20;
inline constexpr std::size_t kKeptAtTop = std::size_t{8} << 20;

enum class HugePageHeap {
    placed,      // the next kHugePageBytes of the heap are marked for a huge page
    notBrkHeap,  // the allocator does not grow the heap with brk (a sanitizer's): the filler is given back
    refused,     // the kernel has no transparent huge pages for us: the filler is given back
};

struct HeapPlacement {
    HugePageHeap outcome;
    void* page = nullptr;  // where the huge page starts, when placed
};

[[nodiscard]] HeapPlacement placeHeapOnHugePage();

// Maps every small page of the huge page at `page` writable, as a write to
// each would; false where the kernel cannot (before Linux 5.14).
[[nodiscard]] bool mapHugePageForWriting(void* page);

}  // namespace zaro::app
