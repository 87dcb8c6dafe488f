// A bounded cache of decoded index pages, least recently used out first.
// Pages are shared: one handed out stays valid after it leaves the cache.
// A changed (dirty) page is written through the writer when it leaves the
// cache or at flush(); a page whose write fails stays cached (over the
// budget) for flush() to try again and report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <unordered_map>

#include "dbf/cdx_format.h"

namespace zaro::dbf {

class PageCache {
public:
    // Writes a page; false when it could not be stored.
    using Writer = std::function<bool(std::uint32_t offset, const CdxNode& node)>;

    explicit PageCache(std::size_t budgetBytes) : budget_(budgetBytes) {}
    void setWriter(Writer writer) { writer_ = std::move(writer); }
    // The page at this offset when cached (and now the most recent), else null.
    std::shared_ptr<const CdxNode> find(std::uint32_t offset);
    // Keeps the page (a changed one marked dirty), writing out and dropping the least recently used ones over the budget.
    void insert(std::uint32_t offset, std::shared_ptr<const CdxNode> node, bool dirty = false);
    // Forgets the page (a freed one), changed or not.
    void erase(std::uint32_t offset);
    // Writes every changed page; false when one was not stored.
    [[nodiscard]] bool flush();
    bool hasDirty() const { return dirtyCount_ > 0; }
    // Forgets every page, changed ones too.
    void clear();
    std::size_t bytesUsed() const { return used_; }
    std::size_t budget() const { return budget_; }

private:
    struct Entry {
        std::uint32_t offset;
        std::shared_ptr<const CdxNode> node;
        std::size_t bytes;
        bool dirty;
    };
    bool writeOut(Entry& e);

    std::size_t budget_;
    std::size_t used_ = 0;
    std::size_t dirtyCount_ = 0;
    Writer writer_;
    std::list<Entry> recent_;  // most recent first
    std::unordered_map<std::uint32_t, std::list<Entry>::iterator> byOffset_;
};

}  // namespace zaro::dbf
