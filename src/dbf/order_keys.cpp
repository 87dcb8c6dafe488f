// An order's keys, on pages or in memory.
#include "dbf/order_keys.h"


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

bool OrderKeys::insert(std::string_view key, std::uint32_t record) {
    ++version_;
    if (tag_) return tag_->insert(key, record);
    memory_.insert(key, record);
    return true;
}

bool OrderKeys::erase(std::string_view key, std::uint32_t record) {
    ++version_;
    return tag_ ? tag_->erase(key, record) : memory_.erase(key, record);
}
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
