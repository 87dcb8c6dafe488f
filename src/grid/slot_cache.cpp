#include "grid/slot_cache.h"

#include <algorithm>
#include <numeric>

namespace zaro::grid {

void SlotCache::reset() {
    record_.fill(0);
    age_.fill(0);
    for (auto& v : values_) v.clear();
    generation_ = 0;
    keys_.fill(0);
    slots_.fill(0);
    orderStale_ = true;
}

std::size_t SlotCache::bucketOf(std::int64_t record) const {
    auto h = static_cast<std::uint64_t>(record) * 0x9E3779B97F4A7C15ULL;
    return static_cast<std::size_t>(h >> 54);  // 10 bits: kBuckets
}

int SlotCache::find(std::int64_t record) const {
    if (record == 0) return 0;
    for (std::size_t b = bucketOf(record);; b = (b + 1) % kBuckets) {
        if (keys_[b] == record) return slots_[b];
        if (keys_[b] == 0) return 0;
    }
}

void SlotCache::indexInsert(std::int64_t record, int slot) {
    std::size_t b = bucketOf(record);
    while (keys_[b] != 0 && keys_[b] != record) b = (b + 1) % kBuckets;
    keys_[b] = record;
    slots_[b] = static_cast<std::int16_t>(slot);
}

// Backward-shift deletion keeps every probe chain unbroken.
void SlotCache::indexErase(std::int64_t record) {
    std::size_t b = bucketOf(record);
    while (keys_[b] != record) {
        if (keys_[b] == 0) return;
        b = (b + 1) % kBuckets;
    }
    std::size_t hole = b;
    for (std::size_t next = (hole + 1) % kBuckets; keys_[next] != 0; next = (next + 1) % kBuckets) {
        const std::size_t home = bucketOf(keys_[next]);
        const bool movable = hole <= next ? (home <= hole || home > next) : (home <= hole && home > next);
        if (movable) {
            keys_[hole] = keys_[next];
            slots_[hole] = slots_[next];
            hole = next;
        }
    }
    keys_[hole] = 0;
    slots_[hole] = 0;
}

int SlotCache::scanVictim() const {
    int best = 1;
    for (int s = 2; s <= kSlots && age_[best] > 0; ++s)
        if (age_[s] < age_[best]) best = s;
    return best;
}

int SlotCache::victim() {
    const bool firstMiss = !missed_ || missGeneration_ != generation_;
    missed_ = true;
    missGeneration_ = generation_;
    if (orderStale_ || orderGeneration_ != generation_) {
        // One miss in a page (a page moved by a row) takes the slot the
        // sorted order would give first, by a scan.
        if (firstMiss) {
            int best = 0;
            for (int s = 1; s <= kSlots; ++s)
                if (age_[s] != generation_ && (best == 0 || age_[s] < age_[best])) best = s;
            if (best != 0) return best;
            return scanVictim();
        }
        std::iota(order_.begin(), order_.end(), std::int16_t{1});
        std::stable_sort(order_.begin(), order_.end(), [this](std::int16_t a, std::int16_t b) { return age_[a] < age_[b]; });
        orderNext_ = 0;
        orderGeneration_ = generation_;
        orderStale_ = false;
    }
    while (orderNext_ < kSlots) {
        const int s = order_[orderNext_++];
        if (age_[s] != generation_) return s;
    }
    return scanVictim();  // every slot used by this page: the first of equals
}

void SlotCache::assign(int slot, std::int64_t record, std::size_t columns) {
    if (record_[slot] != 0) indexErase(record_[slot]);
    record_[slot] = record;
    age_[slot] = generation_;
    if (record != 0) indexInsert(record, slot);
    values_[slot].resize(columns);  // the caller fills every entry
}

void SlotCache::release(int slot) {
    if (record_[slot] != 0) indexErase(record_[slot]);
    record_[slot] = 0;
    age_[slot] = 0;
    orderStale_ = true;
}

}  // namespace zaro::grid
