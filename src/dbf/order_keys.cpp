// An order's keys, on pages or in memory.
#include "dbf/order_keys.h"

#include <string>
#include <vector>

namespace zaro::dbf {

void OrderKeys::readPages(std::unique_ptr<CdxTag> tag) {
    memory_ = KeyList(tag->keyLength());
    tag_ = std::move(tag);
    version_ += 1u << 20;
}

void OrderKeys::hold(KeyList keys) {
    tag_.reset();
    memory_ = std::move(keys);
    version_ += 1u << 20;
}

FormatResult OrderKeys::loadIntoMemory(std::uint32_t maxRecord) {
    if (!tag_) return {};
    const auto L = static_cast<std::size_t>(tag_->keyLength());
    std::string keys;
    std::vector<std::uint32_t> records;
    for (CdxTag::Pos p = tag_->begin(); !tag_->isEnd(p); p = tag_->next(p)) {
        const std::uint32_t record = tag_->record(p);
        std::string_view key = tag_->key(p);
        if (key.size() != L) break;  // damage, reported below
        if (record < 1 || record > maxRecord)
            return FormatResult::damaged("key of record " + std::to_string(record) + " outside the table");
        keys.append(key);
        records.push_back(record);
    }
    FormatResult r = tag_->takeDamage();
    if (!r.ok()) return r;
    KeyList list(tag_->keyLength());
    list.assignSorted(keys, records);
    hold(std::move(list));
    return {};
}

void OrderKeys::insert(std::string_view key, std::uint32_t record) { memory_.insert(key, record); }
bool OrderKeys::erase(std::string_view key, std::uint32_t record) { return memory_.erase(key, record); }
void OrderKeys::clear() { hold(KeyList(tag_ ? tag_->keyLength() : memory_.keyLength())); }

OrderKeys::Pos OrderKeys::lowerBound(std::string_view key, std::uint32_t record) const {
    return tag_ ? fromTag(tag_->lowerBound(key, record)) : memory_.lowerBound(key, record);
}
OrderKeys::Pos OrderKeys::upperBound(std::string_view key) const {
    return tag_ ? fromTag(tag_->upperBound(key)) : memory_.upperBound(key);
}
OrderKeys::Pos OrderKeys::begin() const { return tag_ ? fromTag(tag_->begin()) : memory_.begin(); }
OrderKeys::Pos OrderKeys::end() const { return tag_ ? fromTag(tag_->end()) : memory_.end(); }
bool OrderKeys::isEnd(Pos p) const { return tag_ ? tag_->isEnd(toTag(p)) : memory_.isEnd(p); }
OrderKeys::Pos OrderKeys::next(Pos p) const { return tag_ ? fromTag(tag_->next(toTag(p))) : memory_.next(p); }
OrderKeys::Pos OrderKeys::prev(Pos p) const { return tag_ ? fromTag(tag_->prev(toTag(p))) : memory_.prev(p); }
std::string_view OrderKeys::key(Pos p) const { return tag_ ? tag_->key(toTag(p)) : memory_.key(p); }
std::uint32_t OrderKeys::record(Pos p) const { return tag_ ? tag_->record(toTag(p)) : memory_.record(p); }
std::size_t OrderKeys::size() const { return tag_ ? tag_->size() : memory_.size(); }
std::size_t OrderKeys::rank(Pos p) const { return tag_ ? tag_->rank(toTag(p)) : memory_.rank(p); }
OrderKeys::Pos OrderKeys::at(std::size_t rank) const { return tag_ ? fromTag(tag_->at(rank)) : memory_.at(rank); }

}  // namespace zaro::dbf
