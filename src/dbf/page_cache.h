// A bounded cache of decoded index pages, least recently used out first.
// Pages are shared: one handed out stays valid after it leaves the cache.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "dbf/cdx_format.h"

namespace zaro::dbf {

class PageCache {
public:
    explicit PageCache(std::size_t budgetBytes) : budget_(budgetBytes) {}
    // The page at this offset when cached (and now the most recent), else null.
    std::shared_ptr<const CdxNode> find(std::uint32_t offset);
    // Keeps the page, dropping the least recently used ones over the budget.
    void insert(std::uint32_t offset, std::shared_ptr<const CdxNode> node);
    void clear();
    std::size_t bytesUsed() const { return used_; }
    std::size_t budget() const { return budget_; }

private:
    struct Entry {
        std::uint32_t offset;
        std::shared_ptr<const CdxNode> node;
        std::size_t bytes;
    };
    std::size_t budget_;
    std::size_t used_ = 0;
    std::list<Entry> recent_;  // most recent first
    std::unordered_map<std::uint32_t, std::list<Entry>::iterator> byOffset_;
};

}  // namespace zaro::dbf
