// The grid's cache of cell texts: 256 slots, each holding the cell contents
// of one record, replaced least-recently-used by page.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "grid/indexed.h"
#include "util/value.h"

namespace zaro::grid {

class SlotCache {
public:
    static constexpr int kSlots = 256;

    SlotCache() { reset(); }

    // Every slot free, the page counter back to 0.
    void reset();
    // A new page begins.
    void newGeneration() { ++generation_; }
    std::uint32_t generation() const { return generation_; }

    // The slot (1..256) holding `record`, or 0. Record 0 is never held.
    int find(std::int64_t record) const;
    // The slot to fill next: the first free slot in slot order, otherwise
    // the one least recently used (the lowest age, the first of equals).
    int victim();
    // Marks a slot used by the current page.
    void touch(int slot) { age_[slot] = generation_; }
    // Gives a slot to `record` for the current page, with room for the
    // contents of `columns` columns; the caller fills every entry.
    void assign(int slot, std::int64_t record, std::size_t columns);
    // Frees a slot.
    void release(int slot);

    std::int64_t record(int slot) const { return record_[slot]; }
    std::uint32_t age(int slot) const { return age_[slot]; }
    std::vector<util::Value>& values(int slot) { return values_[slot]; }
    const std::vector<util::Value>& values(int slot) const { return values_[slot]; }

private:
    // Record-to-slot index: open addressing with linear probing.
    static constexpr int kBuckets = 1024;
    std::size_t bucketOf(std::int64_t record) const;
    void indexInsert(std::int64_t record, int slot);
    void indexErase(std::int64_t record);
    int scanVictim() const;

    // Slots are numbered 1..256; entry 0 is unused. Ages are page counters,
    // kept 32 bits wide so that they stay ordered over long sessions.
    IndexedArray<std::int64_t, kSlots + 1> record_{};
    IndexedArray<std::uint32_t, kSlots + 1> age_{};
    IndexedArray<std::vector<util::Value>, kSlots + 1> values_;
    std::uint32_t generation_ = 0;

    std::array<std::int64_t, kBuckets> keys_{};
    std::array<std::int16_t, kBuckets> slots_{};

    // Slots in replacement order, sorted once per page on the first miss;
    // slots used since then carry the newest age and are passed over.
    IndexedArray<std::int16_t, kSlots> order_{};
    int orderNext_ = kSlots;
    std::uint32_t orderGeneration_ = 0;
    bool orderStale_ = true;
    // The page of the last miss: a page's first miss scans, its second sorts.
    std::uint32_t missGeneration_ = 0;
    bool missed_ = false;
};

}  // namespace zaro::grid
