#include "app/huge_page_heap.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace zaro::app {
namespace {

long minorFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// After a fork each page is write-protected until written: a fault per page
// written, which mapping the page for writing takes back in one call.
TEST(HugePageHeap, AfterAForkThePageIsMappedForWritingInOneCall) {
    void* mapped = ::mmap(nullptr, kHugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    ::madvise(mapped, kHugePageBytes, MADV_NOHUGEPAGE);  // small pages, whatever the system's setting
    auto* bytes = static_cast<volatile char*>(mapped);
    constexpr long kPages = static_cast<long>(kHugePageBytes / 4096);
    const auto forkAndWait = [] {
        const pid_t child = ::fork();
        if (child == 0) ::_exit(0);
        int status = 0;
        ::waitpid(child, &status, 0);
    };
    const auto faultsWritingEachPage = [&](char value) {
        const long before = minorFaults();
        for (std::size_t at = 0; at < kHugePageBytes; at += 4096) bytes[at] = value;
        return minorFaults() - before;
    };
    EXPECT_GE(faultsWritingEachPage(1), kPages);  // first touches

    forkAndWait();
    EXPECT_GE(faultsWritingEachPage(2), kPages);

    forkAndWait();
    if (!mapHugePageForWriting(mapped)) GTEST_SKIP() << "this kernel cannot map pages for writing ahead (Linux 5.14)";
    EXPECT_LT(faultsWritingEachPage(3), kPages / 16);
    for (std::size_t at = 0; at < kHugePageBytes; at += 4096) ASSERT_EQ(bytes[at], 3);
    ::munmap(mapped, kHugePageBytes);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(HugePageHeap, ASanitizersHeapIsLeftAlone) {
    const HeapPlacement placement = placeHeapOnHugePage();
    EXPECT_EQ(placement.outcome, HugePageHeap::notBrkHeap);
    EXPECT_EQ(placement.page, nullptr);
    void* block = std::malloc(100);  // the allocator still works
    ASSERT_NE(block, nullptr);
    std::free(block);
}
#else
std::uintptr_t address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

bool hugePagesOffered() {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string modes;
    std::getline(in, modes);
    return in && modes.find("[never]") == std::string::npos;
}

// The flags of the mapping that holds `at`, as /proc/self/smaps gives them.
std::string mappingFlags(std::uintptr_t at) {
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> start >> dash >> end && dash == '-') {
            inside = start <= at && at < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return {};
}

TEST(HugePageHeap, TheNextBlocksStartOnAHugePageBoundaryMarkedForAHugePage) {
    const bool offered = hugePagesOffered();
    const HeapPlacement placement = placeHeapOnHugePage();
    if (!offered) {
        EXPECT_EQ(placement.outcome, HugePageHeap::refused);
        return;
    }
    ASSERT_EQ(placement.outcome, HugePageHeap::placed);

    // A block larger than any freed before, so that it comes from the top:
    // it starts where the top was left, its header on the last small page.
    constexpr std::size_t kFirst = std::size_t{256} << 10;
    char* first = static_cast<char*>(std::malloc(kFirst));
    ASSERT_NE(first, nullptr);
    const std::uintptr_t boundary = (address(first) + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    EXPECT_LE(boundary - address(first), 32u) << std::hex << address(first);
    EXPECT_EQ(address(placement.page), boundary);
    // A window's backing image comes from the heap too, on the same page.
    char* image = static_cast<char*>(std::malloc(450 << 10));
    ASSERT_NE(image, nullptr);
    EXPECT_GT(address(image), address(first));
    EXPECT_LT(address(image) + (450 << 10), boundary + kHugePageBytes);
    std::memset(first, 1, kFirst);
    std::memset(image, 2, 450 << 10);

    // "hg": the mapping holding them asks for a huge page (whether it got
    // one is the kernel's to say, by the memory it has free).
    EXPECT_NE(mappingFlags(address(image)).find(" hg"), std::string::npos) << mappingFlags(address(image));
    std::free(image);
    std::free(first);
    // Freed, the top is kept: the page is not given back in halves.
    EXPECT_NE(mappingFlags(boundary).find(" hg"), std::string::npos);
}

// With the top a few bytes below a boundary and a freed block at hand, a
// filler that small would be served by the freed block and leave the top
// where it was.
TEST(HugePageHeap, ATopJustBelowABoundaryStillGetsThePage) {
    const HugePageHeap expected = hugePagesOffered() ? HugePageHeap::placed : HugePageHeap::refused;
    ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapBlocksUpTo));  // the padding below comes from the heap
    void* freed = std::malloc(200);
    ASSERT_NE(freed, nullptr);
    // A block takes its size and a word, in steps of 16: this one leaves the
    // top 96 bytes below a boundary.
    const std::uintptr_t top = address(::sbrk(0)) - ::mallinfo2().keepcost;
    const std::uintptr_t boundary = (top + kHugePageBytes + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    void* padding = std::malloc(boundary - 96 - top - sizeof(std::size_t));
    ASSERT_NE(padding, nullptr);
    ASSERT_EQ(address(::sbrk(0)) - ::mallinfo2().keepcost, boundary - 96);
    std::free(freed);

    EXPECT_EQ(placeHeapOnHugePage().outcome, expected);
    std::free(padding);
}
#endif

}  // namespace
}  // namespace zaro::app
