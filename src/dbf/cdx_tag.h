// One tag of a compound index read page by page: lookups descend its B-tree,
// walks follow the leaf level's sibling links, and every page comes through
// a bounded PageCache. A page that breaks the format (a loop, a pointer
// outside the file, impossible counts, keys out of order) makes the call
// answer as at the end and leaves the reason in damage(); nothing here
// throws, faults or walks without end.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dbf/cdx_format.h"
#include "dbf/file.h"
#include "dbf/page_cache.h"

namespace zaro::dbf {

// The pages of one index file: read through a bounded cache, changed pages
// written back when they leave it or at flush(), new pages taken from the
// free list (docs/cdx-format.md) or the end of the file.
class CdxPages {
public:
    CdxPages(File& file, std::size_t cacheBytes);
    // Reads the size and the free list of the file now open.
    [[nodiscard]] bool reset();
    File& file() { return file_; }
    PageCache& cache() { return cache_; }
    std::uint64_t size() const { return size_; }
    // Null with *damage when the offset is no page of the file or the page is unsound.
    std::shared_ptr<const CdxNode> load(std::uint32_t offset, int keyLength, char fill, FormatResult& damage);
    void put(std::uint32_t offset, std::shared_ptr<const CdxNode> node) { cache_.insert(offset, std::move(node), true); }
    // 0 with *damage when the free list leads to a page in use.
    std::uint32_t allocate(FormatResult& damage);
    [[nodiscard]] bool release(std::uint32_t offset);
    [[nodiscard]] bool writeRoot(std::uint32_t tagHeader, std::uint32_t root);
    bool hasChanges() const { return cache_.hasDirty() || freeListChanged_; }
    // Writes every changed page and the free list; false with file().lastErrno().
    [[nodiscard]] bool flush();

private:
    File& file_;
    PageCache cache_;
    std::uint64_t size_ = 0;
    std::uint32_t freeList_ = kCdxNoPage;
    bool freeListChanged_ = false;
};

class CdxTag {
public:
    // A key's place: its leaf page and index there; leaf 0 is past the end.
    struct Pos {
        std::uint32_t leaf = 0;
        std::uint32_t index = 0;
        friend bool operator==(const Pos&, const Pos&) = default;
    };

    CdxTag(CdxPages& pages, std::uint32_t tagHeader, std::uint32_t root, int keyLength, char fill);

    int keyLength() const { return keyLength_; }
    char fill() const { return fill_; }
    Pos begin() const;
    Pos end() const { return {}; }
    bool isEnd(Pos p) const { return p.leaf == 0; }
    Pos next(Pos p) const;  // end() after the last
    Pos prev(Pos p) const;  // the last for end(); p itself for the first
    // As KeyList: the first entry not before (key, record), a short key
    // comparing as a prefix; upperBound: the first whose prefix is greater.
    Pos lowerBound(std::string_view key, std::uint32_t record = 0) const;
    Pos upperBound(std::string_view key) const;
    // The key stays valid for the next few calls on this tag (pages in use are kept).
    std::string_view key(Pos p) const;
    std::uint32_t record(Pos p) const;
    // Ranks walk the leaf level once (page headers only) and keep a small table.
    std::size_t size() const;
    std::size_t rank(Pos p) const;  // 0-based; size() for end()
    Pos at(std::size_t rank) const;

    // Changes (keys of keyLength() bytes): the leaf takes or loses entries,
    // a full page splits, an emptied one goes to the free list, one that
    // fits one page with its neighbour joins it, and the interior nodes
    // follow. False on damage (damage()) or when erase finds no such entry
    // (no damage then).
    bool erase(std::string_view key, std::uint32_t record);
    // Inserts entries sorted by (key, record), each of keyLength() bytes:
    // each leaf they enter is changed once, whatever their number.
    struct Entry {
        std::string_view key;
        std::uint32_t record;
    };
    bool insertSorted(const std::vector<Entry>& entries);

    bool damaged() const { return !damage_.ok(); }
    // The first damage met since the last call, which clears it.
    FormatResult takeDamage() const;

private:
    using Node = std::shared_ptr<const CdxNode>;
    struct Step {
        std::uint32_t offset;
        Node node;
        std::size_t index;  // the entry taken (interior) or found (leaf)
    };
    struct Part {
        std::uint32_t offset;
        std::shared_ptr<CdxNode> node;
    };
    Node load(std::uint32_t offset) const;
    bool pathTo(std::string_view key, std::uint32_t record, std::vector<Step>& path);
    // Stores a changed node at its page, split over as many pages as it needs
    // (the first keeps the node's page); parts gets each page with its node.
    bool place(std::uint32_t offset, std::shared_ptr<CdxNode> node, bool appending, std::vector<Part>& parts);
    // Carries the replacement of the node at the path's end (its parts, none when it was freed) up to the root.
    bool carryUp(std::vector<Step>& path, std::vector<Part> parts);
    bool unlink(std::uint32_t offset, const CdxNode& node);
    // Joins the leaf at the path's end (its entry erased) with a neighbour
    // under the same parent when the two fit one page: the right page of the
    // pair takes every entry and the left one is freed; the path's parent
    // step then names the freed page's entry. joined says whether it did.
    bool join(std::vector<Step>& path, const std::shared_ptr<CdxNode>& leaf, bool& joined);
    void changed() const;
    Node leafAt(Pos p) const;
    bool damage(std::string why) const;
    // Descends to the first entry for which `before` is false, or to the last entry.
    template <class Before>
    Pos descend(Before before, bool toLast) const;
    bool leafDirectory() const;
    void pin(const Node& node) const;

    CdxPages& pages_;
    std::uint32_t tagHeader_;
    std::uint32_t root_;
    int keyLength_;
    char fill_;
    mutable FormatResult damage_;
    mutable std::array<Node, 4> pinned_;
    // The leaf last read, kept until this tag changes a page: a walk reads
    // its key and record without a cache lookup each.
    mutable std::uint32_t hotOffset_ = 0;
    mutable Node hot_;
    mutable std::size_t nextPin_ = 0;
    // Leaf pages in walk order with the rank of their first entry.
    mutable bool haveDirectory_ = false;
    mutable std::vector<std::pair<std::uint32_t, std::size_t>> leaves_;
    mutable std::unordered_map<std::uint32_t, std::size_t> leafIndex_;
    mutable std::size_t size_ = 0;
};

}  // namespace zaro::dbf
