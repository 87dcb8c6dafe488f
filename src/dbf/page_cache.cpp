// Bounded cache of decoded index pages.
#include "dbf/page_cache.h"

namespace zaro::dbf {

std::shared_ptr<const CdxNode> PageCache::find(std::uint32_t offset) {
    auto it = byOffset_.find(offset);
    if (it == byOffset_.end()) return nullptr;
    recent_.splice(recent_.begin(), recent_, it->second);
    return it->second->node;
}

void PageCache::insert(std::uint32_t offset, std::shared_ptr<const CdxNode> node) {
    auto it = byOffset_.find(offset);
    if (it != byOffset_.end()) {
        used_ -= it->second->bytes;
        recent_.erase(it->second);
        byOffset_.erase(it);
    }
    const std::size_t bytes = node->bytes() + sizeof(Entry) + 32;  // with the list and map entries
    recent_.push_front({offset, std::move(node), bytes});
    byOffset_.emplace(offset, recent_.begin());
    used_ += bytes;
    while (used_ > budget_ && recent_.size() > 1) {
        const Entry& last = recent_.back();
        used_ -= last.bytes;
        byOffset_.erase(last.offset);
        recent_.pop_back();
    }
}

void PageCache::clear() {
    recent_.clear();
    byOffset_.clear();
    used_ = 0;
}

}  // namespace zaro::dbf
