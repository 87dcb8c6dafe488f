// An order's keys, on pages or in memory.
#include "dbf/order_keys.h"

#include <algorithm>
#include <cstring>

namespace zaro::dbf {

void OrderKeys::readPages(std::unique_ptr<CdxTag> tag) {
    memory_ = KeyList(tag->keyLength());
    tag_ = std::move(tag);
    batchKeys_.clear();
    batchRecords_.clear();
    lost_ = false;
    version_ += 1u << 20;
}

void OrderKeys::hold(KeyList keys) {
    tag_.reset();
    memory_ = std::move(keys);
    batchKeys_.clear();
    batchRecords_.clear();
    lost_ = false;
    version_ += 1u << 20;
}

bool OrderKeys::insert(std::string_view key, std::uint32_t record) {
    ++version_;
    if (!tag_) {
        memory_.insert(key, record);
        return true;
    }
    const auto L = static_cast<std::size_t>(tag_->keyLength());
    const std::size_t k = std::min(key.size(), L);
    batchKeys_.append(key.data(), k).append(L - k, tag_->fill());
    batchRecords_.push_back(record);
    return batchKeys_.size() + 4 * batchRecords_.size() < batchLimit_ || settle();
}

bool OrderKeys::settle() const {
    if (batchRecords_.empty()) return true;
    const auto L = static_cast<std::size_t>(tag_->keyLength());
    // Sorted by the keys' first 16 bytes held beside each entry, the rest
    // of the key looked at only on a tie: far fewer visits to the keys.
    struct Sortable {
        std::uint64_t high, low;
        std::uint32_t index;
    };
    auto word = [&](const char* key, std::size_t from) {
        std::uint64_t w = 0;
        for (std::size_t i = from; i < from + 8; ++i) w = (w << 8) | (i < L ? static_cast<unsigned char>(key[i]) : 0u);
        return w;
    };
    std::vector<Sortable> order(batchRecords_.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) {
        const char* key = batchKeys_.data() + i * L;
        order[i] = {word(key, 0), word(key, 8), i};
    }
    std::sort(order.begin(), order.end(), [&](const Sortable& a, const Sortable& b) {
        if (a.high != b.high) return a.high < b.high;
        if (a.low != b.low) return a.low < b.low;
        const int c = L > 16 ? std::memcmp(batchKeys_.data() + a.index * L + 16, batchKeys_.data() + b.index * L + 16, L - 16) : 0;
        return c < 0 || (c == 0 && batchRecords_[a.index] < batchRecords_[b.index]);
    });
    std::vector<CdxTag::Entry> entries;
    entries.reserve(order.size());
    for (const Sortable& e : order) entries.push_back({std::string_view(batchKeys_).substr(e.index * L, L), batchRecords_[e.index]});
    const bool ok = tag_->insertSorted(entries);
    batchKeys_.clear();
    batchRecords_.clear();
    if (!ok) lost_ = true;
    return ok;
}

bool OrderKeys::erase(std::string_view key, std::uint32_t record) {
    ++version_;
    if (!tag_) return memory_.erase(key, record);
    if (!settle()) return false;
    return tag_->erase(key, record);
}
void OrderKeys::clear() { hold(KeyList(tag_ ? tag_->keyLength() : memory_.keyLength())); }

OrderKeys::Pos OrderKeys::lowerBound(std::string_view key, std::uint32_t record) const {
    ready();
    return tag_ ? fromTag(tag_->lowerBound(key, record)) : memory_.lowerBound(key, record);
}
OrderKeys::Pos OrderKeys::upperBound(std::string_view key) const {
    ready();
    return tag_ ? fromTag(tag_->upperBound(key)) : memory_.upperBound(key);
}
OrderKeys::Pos OrderKeys::begin() const {
    ready();
    return tag_ ? fromTag(tag_->begin()) : memory_.begin();
}
OrderKeys::Pos OrderKeys::end() const { return tag_ ? fromTag(tag_->end()) : memory_.end(); }
bool OrderKeys::isEnd(Pos p) const { return tag_ ? tag_->isEnd(toTag(p)) : memory_.isEnd(p); }
OrderKeys::Pos OrderKeys::next(Pos p) const {
    ready();
    return tag_ ? fromTag(tag_->next(toTag(p))) : memory_.next(p);
}
OrderKeys::Pos OrderKeys::prev(Pos p) const {
    ready();
    return tag_ ? fromTag(tag_->prev(toTag(p))) : memory_.prev(p);
}
std::string_view OrderKeys::key(Pos p) const {
    ready();
    return tag_ ? tag_->key(toTag(p)) : memory_.key(p);
}
std::uint32_t OrderKeys::record(Pos p) const {
    ready();
    return tag_ ? tag_->record(toTag(p)) : memory_.record(p);
}
std::size_t OrderKeys::size() const {
    ready();
    return tag_ ? tag_->size() : memory_.size();
}
std::size_t OrderKeys::rank(Pos p) const {
    ready();
    return tag_ ? tag_->rank(toTag(p)) : memory_.rank(p);
}
OrderKeys::Pos OrderKeys::at(std::size_t rank) const {
    ready();
    return tag_ ? fromTag(tag_->at(rank)) : memory_.at(rank);
}

}  // namespace zaro::dbf
