#include "app/huge_page_heap.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace zaro::app {
namespace {

#if defined(__SANITIZE_ADDRESS__)
TEST(HugePageHeap, ASanitizersHeapIsLeftAlone) {
    EXPECT_EQ(placeHeapOnHugePage(), HugePageHeap::notBrkHeap);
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
    const HugePageHeap result = placeHeapOnHugePage();
    if (!offered) {
        EXPECT_EQ(result, HugePageHeap::refused);
        return;
    }
    ASSERT_EQ(result, HugePageHeap::placed);

    // A block larger than any freed before, so that it comes from the top:
    // it starts where the top was left, its header on the last small page.
    constexpr std::size_t kFirst = std::size_t{256} << 10;
    char* first = static_cast<char*>(std::malloc(kFirst));
    ASSERT_NE(first, nullptr);
    const std::uintptr_t boundary = (address(first) + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    EXPECT_LE(boundary - address(first), 32u) << std::hex << address(first);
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

    EXPECT_EQ(placeHeapOnHugePage(), expected);
    std::free(padding);
}
#endif

}  // namespace
}  // namespace zaro::app
