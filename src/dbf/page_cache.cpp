// Bounded cache of decoded index pages.
#include "dbf/page_cache.h"

namespace zaro::dbf {

std::shared_ptr<const CdxNode> PageCache::find(std::uint32_t offset) {
    auto it = byOffset_.find(offset);
    if (it == byOffset_.end()) return nullptr;
    recent_.splice(recent_.begin(), recent_, it->second);
    return it->second->node;
}

bool PageCache::writeOut(Entry& e) {
    if (!e.dirty) return true;
    if (!writer_ || !writer_(e.offset, *e.node)) return false;
    e.dirty = false;
    --dirtyCount_;
    return true;
}

void PageCache::insert(std::uint32_t offset, std::shared_ptr<const CdxNode> node, bool dirty) {
    auto it = byOffset_.find(offset);
    if (it != byOffset_.end()) {
        dirty = dirty || it->second->dirty;
        if (it->second->dirty) --dirtyCount_;
        used_ -= it->second->bytes;
        recent_.erase(it->second);
        byOffset_.erase(it);
    }
    const std::size_t bytes = node->bytes() + sizeof(Entry) + 32;  // with the list and map entries
    recent_.push_front({offset, std::move(node), bytes, dirty});
    byOffset_.emplace(offset, recent_.begin());
    used_ += bytes;
    if (dirty) ++dirtyCount_;
    while (used_ > budget_ && recent_.size() > 1) {
        Entry& last = recent_.back();
        if (!writeOut(last)) break;  // kept, over the budget, for flush() to try again and report
        used_ -= last.bytes;
        byOffset_.erase(last.offset);
        recent_.pop_back();
    }
}

void PageCache::erase(std::uint32_t offset) {
    auto it = byOffset_.find(offset);
    if (it == byOffset_.end()) return;
    if (it->second->dirty) --dirtyCount_;
    used_ -= it->second->bytes;
    recent_.erase(it->second);
    byOffset_.erase(it);
}

bool PageCache::flush() {
    for (Entry& e : recent_)
        if (!writeOut(e)) return false;
    return true;
}

void PageCache::clear() {
    recent_.clear();
    byOffset_.clear();
    used_ = 0;
    dirtyCount_ = 0;
}

}  // namespace zaro::dbf
