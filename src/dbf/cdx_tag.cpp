// One tag of a compound index, read page by page.
#include "dbf/cdx_tag.h"

#include <algorithm>
#include <cstring>

#include "dbf/byte_order.h"

namespace zaro::dbf {
namespace {

// Bound on tree depth: descend, leafDirectory and pathTo stop with damage once a path reaches this
// many pages, so a cyclic or corrupt tree cannot keep them walking; descend also sizes its
// visited-page array by it.
constexpr int kMaxDepth = 16;            // a deeper tree is a loop or damage
// isPage rejects every offset below this, so no node is read from, or written over, the region
// before the first page.
constexpr std::uint32_t kFirstPage = 1024;  // the file header comes first
constexpr std::uint16_t kLeafBit = 0x02;
// Upper limit on the entry count read from a raw leaf header in leafDirectory; a larger count
// marks that page as unsound.
constexpr std::uint32_t kMaxLeafEntries = 488;  // one byte each at the least

// As KeyList: a short key compares as a prefix; equal full keys by record.
int compareEntry(std::string_view entry, std::uint32_t entryRecord, std::string_view key, std::uint32_t record,
                 bool prefix) {
    // Negative means the entry sorts before the key. Example: entry "ABC" with record 7 against
    // key "AB" gives n=2 and equal bytes; n is shorter than the entry, so 0 is returned and the
    // record is not looked at. Against the full key "ABC" with record 9, it falls through to the
    // record test and gives -1.
    const std::size_t n = std::min(key.size(), entry.size());
    int r = std::memcmp(entry.data(), key.data(), n);
    if (r != 0 || prefix || n < entry.size()) return r;
    return entryRecord < record ? -1 : (entryRecord > record ? 1 : 0);
}

// Strictly ascending (key, record): what the leaf level must hold across pages.
bool ascends(const CdxNode& a, const CdxNode& b) {
    // Both nodes must be non-empty: next and prev only call this after checking that the neighbour
    // has entries and that the current leaf holds p.index.
    int c = a.key(a.count() - 1).compare(b.key(0));
    return c < 0 || (c == 0 && a.records.back() < b.records.front());
}

std::string pageName(std::uint32_t offset) { return "index page " + std::to_string(offset); }


}  // namespace

namespace {
// A page must sit on a kCdxPageSize boundary at or after kFirstPage and end inside size. The sum
// is taken in 64 bits so an offset near the 32-bit limit cannot wrap past the check.
bool isPage(std::uint32_t offset, std::uint64_t size) {
    return offset % kCdxPageSize == 0 && offset >= kFirstPage && std::uint64_t{offset} + kCdxPageSize <= size;
}
}  // namespace

CdxPages::CdxPages(File& file, std::size_t cacheBytes) : file_(file), cache_(cacheBytes) {
    // The cache calls this for each changed page it writes back. An encode failure returns false
    // to the cache instead of writing a partial page.
    cache_.setWriter([this](std::uint32_t offset, const CdxNode& node) {
        std::uint8_t page[kCdxPageSize];
        if (!encodeNode(node, page)) return false;  // CdxTag::place splits every node that would not fit
        return file_.writeAt(offset, page, sizeof page);
    });
}

// Must run after the file is opened and before any load: size_ starts at 0, so until then isPage
// fails for every offset. The free-list head is read fresh and counts as unchanged.
bool CdxPages::reset() {
    cache_.clear();
    size_ = file_.size();
    std::uint8_t link[4];
    if (!file_.readAt(kCdxFreeListOffset, link, sizeof link)) return false;
    freeList_ = le32(link);
    freeListChanged_ = false;
    return true;
}

// Pages already in memory are used first. A cached node decoded with another key length, as
// another tag on the same file might have it, is read and decoded again, and the new result
// replaces it in the cache.
std::shared_ptr<const CdxNode> CdxPages::load(std::uint32_t offset, int keyLength, char fill, FormatResult& damage) {
    if (!isPage(offset, size_)) {
        damage = FormatResult::damaged(pageName(offset) + " outside the file");
        return nullptr;
    }
    if (auto cached = cache_.find(offset); cached && cached->keyLength == keyLength) return cached;
    std::uint8_t page[kCdxPageSize];
    if (!file_.readAt(offset, page, sizeof page)) {
        damage = FormatResult::damaged(pageName(offset) + " cannot be read");
        return nullptr;
    }
    auto node = std::make_shared<CdxNode>();
    FormatResult r = decodeNode(page, keyLength, fill, *node);
    if (!r.ok()) {
        damage = FormatResult::damaged(r.reason + " at " + pageName(offset));
        return nullptr;
    }
    cache_.insert(offset, node);
    return node;
}

// Offset 0 can never be a page because kFirstPage is above it, so 0 serves as the failure value.
// With an empty free list the page comes from the end of the file: only size_ grows here, and the
// bytes reach the disk when the new node is written back from the cache.
std::uint32_t CdxPages::allocate(FormatResult& damage) {
    if (isNoPage(freeList_)) {
        if (size_ + kCdxPageSize > 0xFFFFFFFFu) {
            damage = FormatResult::damaged("index file full");
            return 0;
        }
        auto offset = static_cast<std::uint32_t>(size_);
        size_ += kCdxPageSize;
        return offset;
    }
    std::uint8_t h[8];
    const std::uint32_t offset = freeList_;
    // The free-list head is checked before reuse. It must be a page, must not be in the cache (a
    // cached page is live), must carry the free-page type, and its onward link must be either none
    // or another page. Any failure means the list points into live data.
    if (!isPage(offset, size_) || cache_.find(offset) || !file_.readAt(offset, h, sizeof h) ||
        le16(h) != kCdxFreePageType || !(isNoPage(le32(h + 4)) || isPage(le32(h + 4), size_))) {
        damage = FormatResult::damaged("the free page list leads to " + pageName(offset) + ", a page in use");
        return 0;
    }
    // Only the in-memory head moves; flush writes it to the file header.
    freeList_ = le32(h + 4);
    freeListChanged_ = true;
    return offset;
}

// The page leaves the cache first, so a later write-back of its old node cannot overwrite the
// free-page marker written here. The page goes to disk at once and becomes the new head, linking
// to the old one.
bool CdxPages::release(std::uint32_t offset) {
    cache_.erase(offset);
    std::uint8_t page[kCdxPageSize] = {};
    putLe16(page, kCdxFreePageType);
    // Any no-page value is stored as kCdxNoPage.
    putLe32(page + 4, isNoPage(freeList_) ? kCdxNoPage : freeList_);
    if (!file_.writeAt(offset, page, sizeof page)) return false;
    freeList_ = offset;
    freeListChanged_ = true;
    return true;
}

// Goes straight to the file, not through the cache, at the tag header offset.
bool CdxPages::writeRoot(std::uint32_t tagHeader, std::uint32_t root) {
    std::uint8_t b[4];
    putLe32(b, root);
    return file_.writeAt(tagHeader, b, sizeof b);
}

// Pages are written first. If that fails, the free-list head is not written and freeListChanged_
// stays set, so the next flush writes it again.
bool CdxPages::flush() {
    if (!cache_.flush()) return false;
    if (freeListChanged_) {
        std::uint8_t b[4];
        putLe32(b, isNoPage(freeList_) ? kCdxNoPage : freeList_);
        if (!file_.writeAt(kCdxFreeListOffset, b, sizeof b)) return false;
        freeListChanged_ = false;
    }
    return true;
}

CdxTag::CdxTag(CdxPages& pages, std::uint32_t tagHeader, std::uint32_t root, int keyLength, char fill)
    : pages_(pages), tagHeader_(tagHeader), root_(root), keyLength_(keyLength), fill_(fill) {}

// Only the first reason is kept. It returns false so callers can write "return damage(...)".
bool CdxTag::damage(std::string why) const {
    if (damage_.ok()) damage_ = FormatResult::damaged(std::move(why));
    return false;
}

FormatResult CdxTag::takeDamage() const {
    FormatResult r = std::move(damage_);
    damage_ = {};
    return r;
}

// A ring of the four most recently used nodes keeps them alive even after the cache drops them. A
// view from key() therefore outlives a few more calls; the fifth pin reuses the oldest slot.
void CdxTag::pin(const Node& node) const {
    pinned_[nextPin_] = node;
    nextPin_ = (nextPin_ + 1) % pinned_.size();
}

CdxTag::Node CdxTag::load(std::uint32_t offset) const {
    FormatResult r;
    Node node = pages_.load(offset, keyLength_, fill_, r);
    if (!node) damage(r.reason);
    return node;
}

// In each node, the binary search finds the first entry for which `before` is false. An interior
// entry holds its child's last key and record, as carryUp sets them, so the child at that index
// holds the first match.
template <class Before>
CdxTag::Pos CdxTag::descend(Before before, bool toLast) const {
    if (damaged()) return end();
    std::uint32_t path[kMaxDepth];
    int depth = 0;
    std::uint32_t offset = root_;
    for (;;) {
        // Each visited offset is remembered, so a page met again on one descent is reported as a
        // loop rather than followed.
        if (std::find(path, path + depth, offset) != path + depth) {
            damage(pageName(offset) + " reached twice (a loop)");
            return end();
        }
        if (depth == kMaxDepth) {
            damage("index tree deeper than " + std::to_string(kMaxDepth) + " levels");
            return end();
        }
        path[depth++] = offset;
        Node node = load(offset);
        if (!node) return end();
        const std::size_t count = node->count();
        std::size_t lo = 0, hi = count;
        // The last entry at each level leads to the rightmost leaf; prev(end()) uses this.
        if (toLast) {
            lo = count == 0 ? 0 : count - 1;
        } else {
            while (lo < hi) {
                std::size_t mid = (lo + hi) / 2;
                if (before(node->key(mid), node->records[mid])) lo = mid + 1;
                else hi = mid;
            }
        }
        if (!node->leaf) {
            // Past every key of the root or an interior node: no entry in the tree is at or after
            // the one asked for.
            if (lo == count) return end();  // every key is before the one asked for
            offset = node->children[lo];
            continue;
        }
        pin(node);
        // An empty leaf is sound only as the sole leaf of an empty tree, so it must have no
        // siblings.
        if (count == 0) {
            if (!isNoPage(node->right) || !isNoPage(node->left)) damage(pageName(offset) + ": an empty leaf beside others");
            return end();
        }
        if (lo < count) return {offset, static_cast<std::uint32_t>(lo)};
        // Every entry on this leaf is before the key, but the right sibling's first entry may not
        // be; next steps there, or gives end().
        return next({offset, static_cast<std::uint32_t>(count - 1)});
    }
}

// `before` is never true, so index 0 is taken at each level: the first entry of the leftmost leaf.
CdxTag::Pos CdxTag::begin() const {
    return descend([](std::string_view, std::uint32_t) { return false; }, false);
}

CdxTag::Pos CdxTag::lowerBound(std::string_view key, std::uint32_t record) const {
    return descend([&](std::string_view k, std::uint32_t r) { return compareEntry(k, r, key, record, false) < 0; }, false);
}

// `before` stays true while an entry's prefix is at most the key. Example: for key "AB", the
// entries "ABA" and "ABZ" compare 0 and are passed, and the walk stops at "AC".
CdxTag::Pos CdxTag::upperBound(std::string_view key) const {
    return descend([&](std::string_view k, std::uint32_t r) { return compareEntry(k, r, key, 0, true) <= 0; }, false);
}

CdxTag::Node CdxTag::leafAt(Pos p) const {
    // Reading the same leaf again skips the cache lookup; the index is still checked against its
    // count.
    if (p.leaf == hotOffset_ && hot_ && hot_->leaf && p.index < hot_->count()) return hot_;
    Node node = load(p.leaf);
    if (!node) return nullptr;
    if (!node->leaf || p.index >= node->count()) {
        damage(pageName(p.leaf) + ": no leaf entry " + std::to_string(p.index));
        return nullptr;
    }
    pin(node);
    hotOffset_ = p.leaf;
    hot_ = node;
    return node;
}

// Before stepping to the right sibling, it checks that the sibling points back, is a non-empty
// leaf, and that keys still ascend across the boundary. Any break ends the walk with damage.
CdxTag::Pos CdxTag::next(Pos p) const {
    if (isEnd(p) || damaged()) return end();
    Node node = leafAt(p);
    if (!node) return end();
    if (p.index + 1 < node->count()) return {p.leaf, p.index + 1};
    if (isNoPage(node->right)) return end();
    Node right = load(node->right);
    if (!right) return end();
    if (!right->leaf || right->left != p.leaf || right->count() == 0) {
        damage(pageName(node->right) + " with broken sibling links");
        return end();
    }
    if (!ascends(*node, *right)) {
        damage("index keys out of order between pages " + std::to_string(p.leaf) + " and " + std::to_string(node->right));
        return end();
    }
    pin(right);
    return {node->right, 0};
}

CdxTag::Pos CdxTag::prev(Pos p) const {
    if (damaged()) return end();
    if (isEnd(p)) return descend([](std::string_view, std::uint32_t) { return true; }, true);
    Node node = leafAt(p);
    if (!node) return end();
    if (p.index > 0) return {p.leaf, p.index - 1};
    // At the very first entry the same position comes back, so a caller can tell the start by
    // comparing the result with p.
    if (isNoPage(node->left)) return p;
    Node left = load(node->left);
    if (!left) return end();
    if (!left->leaf || left->right != p.leaf || left->count() == 0) {
        damage(pageName(node->left) + " with broken sibling links");
        return end();
    }
    if (!ascends(*left, *node)) {
        damage("index keys out of order between pages " + std::to_string(node->left) + " and " + std::to_string(p.leaf));
        return end();
    }
    pin(left);
    return {node->left, static_cast<std::uint32_t>(left->count() - 1)};
}

std::string_view CdxTag::key(Pos p) const {
    Node node = isEnd(p) ? nullptr : leafAt(p);
    return node ? node->key(p.index) : std::string_view();
}

std::uint32_t CdxTag::record(Pos p) const {
    Node node = isEnd(p) ? nullptr : leafAt(p);
    // Gives 0 both for end() and when the leaf cannot be used.
    return node ? node->records[p.index] : 0;
}

// Builds leaves_ (each leaf's offset and the rank of its first entry) and leafIndex_ (offset to
// slot in leaves_). It follows the leftmost children down, then the right links along the leaf
// level, reading only each page's 12-byte header. The result is kept until changed().
bool CdxTag::leafDirectory() const {
    if (haveDirectory_) return true;
    if (damaged()) return false;
    leaves_.clear();
    leafIndex_.clear();
    size_ = 0;
    auto fail = [&](std::string why) {
        leaves_.clear();
        leafIndex_.clear();
        size_ = 0;
        return damage(std::move(why));
    };
    // The leftmost leaf, even an empty one.
    std::uint32_t offset = root_;
    for (int depth = 0;; ++depth) {
        if (depth == kMaxDepth) return fail("index tree deeper than " + std::to_string(kMaxDepth) + " levels");
        Node node = load(offset);
        if (!node) return fail(damage_.reason);
        if (node->leaf) break;
        offset = node->children.front();
    }
    // A chain of more leaves than the file has pages can only come from damage. Comparing against
    // this stops a long chain that never repeats.
    const std::uint64_t pages = pages_.size() / kCdxPageSize;
    std::uint32_t previous = 0;
    for (;;) {
        if (leafIndex_.count(offset) != 0) return fail(pageName(offset) + " reached twice (a loop)");
        if (leaves_.size() > pages) return fail("more leaf pages than the file holds");
        if (!isPage(offset, pages_.size())) return fail(pageName(offset) + " outside the file");
        std::uint32_t n = 0, left = 0, right = 0;
        // A cached node is preferred because a changed page may differ from what is on disk.
        if (Node cached = pages_.cache().find(offset); cached && cached->keyLength == keyLength_) {
            // A changed page may not be on the disk yet.
            if (!cached->leaf) return fail(pageName(offset) + " is not a sound leaf");
            n = static_cast<std::uint32_t>(cached->count());
            left = cached->left;
            right = cached->right;
        } else {
            std::uint8_t h[12];
            if (!pages_.file().readAt(offset, h, sizeof h)) return fail(pageName(offset) + " cannot be read");
            n = le16(h + 2);
            left = le32(h + 4);
            right = le32(h + 8);
            if (!(le16(h) & kLeafBit) || n > kMaxLeafEntries) return fail(pageName(offset) + " is not a sound leaf");
        }
        // The first leaf must have no left link, and each later one must point back at the leaf
        // before it.
        if (previous != 0 ? left != previous : !isNoPage(left))
            return fail(pageName(offset) + " with broken sibling links");
        leafIndex_.emplace(offset, leaves_.size());
        // Example: leaves holding 3, 5 and 2 entries are stored with ranks 0, 3 and 8, and size_
        // ends at 10.
        leaves_.emplace_back(offset, size_);
        size_ += n;
        if (isNoPage(right)) break;
        previous = offset;
        offset = right;
    }
    haveDirectory_ = true;
    return true;
}

std::size_t CdxTag::size() const { return leafDirectory() ? size_ : 0; }

std::size_t CdxTag::rank(Pos p) const {
    if (!leafDirectory()) return 0;
    if (isEnd(p)) return size_;
    auto it = leafIndex_.find(p.leaf);
    if (it == leafIndex_.end()) {
        damage(pageName(p.leaf) + " is not on the leaf level");
        return 0;
    }
    // Rank is the leaf's starting rank plus the index within it.
    return leaves_[it->second].second + p.index;
}

CdxTag::Pos CdxTag::at(std::size_t rank) const {
    if (!leafDirectory() || rank >= size_) return end();
    // Finds the first leaf starting after rank, then steps back one. With starts 0, 3 and 8, rank
    // 4 lands on the leaf starting at 3, index 1. An empty leaf shares its start with the next
    // leaf, and the step back picks the later of the two.
    auto it = std::upper_bound(leaves_.begin(), leaves_.end(), rank,
                               [](std::size_t r, const std::pair<std::uint32_t, std::size_t>& leaf) { return r < leaf.second; });
    --it;  // leaves_[0] starts at rank 0
    return {it->first, static_cast<std::uint32_t>(rank - it->second)};
}

// Runs before any change, since changes can move entries between pages and alter counts. The hot
// leaf and the rank table would otherwise describe old pages. Pinned nodes are left alone.
void CdxTag::changed() const {
    hotOffset_ = 0;
    hot_.reset();
    haveDirectory_ = false;
    leaves_.clear();
    leafIndex_.clear();
    size_ = 0;
}

// Records, for each level, the page, its node and the index taken. insertSorted, erase, join and
// carryUp work on this path from the leaf upward.
bool CdxTag::pathTo(std::string_view key, std::uint32_t record, std::vector<Step>& path) {
    path.clear();
    std::uint32_t offset = root_;
    for (;;) {
        for (const Step& s : path)
            if (s.offset == offset) return damage(pageName(offset) + " reached twice (a loop)");
        if (path.size() == static_cast<std::size_t>(kMaxDepth)) return damage("index tree deeper than " + std::to_string(kMaxDepth) + " levels");
        Node node = load(offset);
        if (!node) return false;
        std::size_t lo = 0, hi = node->count();
        while (lo < hi) {
            std::size_t mid = (lo + hi) / 2;
            if (compareEntry(node->key(mid), node->records[mid], key, record, false) < 0) lo = mid + 1;
            else hi = mid;
        }
        if (node->leaf) {
            path.push_back({offset, node, lo});
            return true;
        }
        // Example: an interior node with entries "B" and "D" for its two children, given "E",
        // finds lo=2. The last child is taken, whose last key then grows, and carryUp updates the
        // entry.
        if (lo == node->count()) lo = node->count() - 1;  // past every key: the last child grows
        path.push_back({offset, node, lo});
        offset = node->children[lo];
    }
}

namespace {

// Where a node too big for one page is cut: from the first entry, each page
// filled (for entries added after the last of the last page, so that appends
// in key order fill their pages), else into the fewest pages of about equal
// counts. Empty when an entry fits no page.
std::vector<std::size_t> cutPoints(const CdxNode& node, bool appending) {
    // First the entries are cut greedily from the start, each page ending where cdxPageEnd allows.
    // This gives the fewest pages. Unless appending, even splits are then tried with that page
    // count and upward, and the first that fits wins.
    const std::size_t n = node.count();
    std::vector<std::size_t> cuts{0};
    while (cuts.back() < n) {
        const std::size_t to = cdxPageEnd(node, cuts.back(), n);
        // cdxPageEnd giving back its own start means the next entry fits no page, and the empty
        // result reports that.
        if (to == cuts.back()) return {};
        cuts.push_back(to);
    }
    if (appending) return cuts;
    for (std::size_t pages = cuts.size() - 1; pages <= n; ++pages) {
        std::vector<std::size_t> even{0};
        bool fits = true;
        for (std::size_t p = 1; p <= pages && fits; ++p) {
            // Example: n=10 with two pages tried gives cuts 0, 5 and 10. This is kept only if both
            // halves fit.
            const std::size_t to = n * p / pages;
            fits = to > even.back() && cdxPageEnd(node, even.back(), to) == to;
            even.push_back(to);
        }
        if (fits) return even;
    }
    return cuts;
}

}  // namespace

bool CdxTag::place(std::uint32_t offset, std::shared_ptr<CdxNode> node, bool appending, std::vector<Part>& parts) {
    parts.clear();
    // A node that fits stays on its page as a changed cache entry, with no allocation.
    if (cdxNodeFits(*node)) {
        pages_.put(offset, node);
        parts.push_back({offset, std::move(node)});
        return true;
    }
    const std::vector<std::size_t> cuts = cutPoints(*node, appending);
    // A node that does not fit needs at least two pages, so fewer than three cuts can only be the
    // empty result.
    if (cuts.size() < 3) return damage("an index entry that fits no page");
    const auto L = static_cast<std::size_t>(keyLength_);
    for (std::size_t p = 0; p + 1 < cuts.size(); ++p) {
        const std::size_t from = cuts[p], to = cuts[p + 1];
        auto h = std::make_shared<CdxNode>();
        h->leaf = node->leaf;
        h->keyLength = node->keyLength;
        h->fill = node->fill;
        // Keys are stored back to back, L bytes each, so entry i starts at byte i*L.
        h->keys.assign(node->keys, from * L, (to - from) * L);
        h->records.assign(node->records.begin() + static_cast<std::ptrdiff_t>(from), node->records.begin() + static_cast<std::ptrdiff_t>(to));
        if (!node->leaf)
            h->children.assign(node->children.begin() + static_cast<std::ptrdiff_t>(from), node->children.begin() + static_cast<std::ptrdiff_t>(to));
        std::uint32_t at = offset;
        if (p > 0) {
            FormatResult r;
            at = pages_.allocate(r);
            if (at == 0) return damage(r.reason);
            // The previous part is linked to the new page through the shared node before it is
            // put, so the link is in the stored node.
            parts.back().node->right = at;
            h->left = parts.back().offset;
        } else {
            h->left = node->left;
        }
        parts.push_back({at, std::move(h)});
    }
    parts.back().node->right = isNoPage(node->right) ? kCdxNoPage : node->right;
    // The old right neighbour now sits beside the last part. A changed copy with the new left link
    // is stored, because cached nodes are shared and const.
    if (!isNoPage(node->right)) {
        Node next = load(node->right);
        if (!next) return false;
        auto linked = std::make_shared<CdxNode>(*next);
        linked->left = parts.back().offset;
        pages_.put(node->right, linked);
    }
    for (const Part& part : parts) pages_.put(part.offset, part.node);
    return true;
}

// The neighbours are linked past the page through changed copies before the page is freed, so the
// leaf chain never names a free page.
bool CdxTag::unlink(std::uint32_t offset, const CdxNode& node) {
    if (!isNoPage(node.left)) {
        Node l = load(node.left);
        if (!l) return false;
        auto c = std::make_shared<CdxNode>(*l);
        c->right = isNoPage(node.right) ? kCdxNoPage : node.right;
        pages_.put(node.left, c);
    }
    if (!isNoPage(node.right)) {
        Node r = load(node.right);
        if (!r) return false;
        auto c = std::make_shared<CdxNode>(*r);
        c->left = isNoPage(node.left) ? kCdxNoPage : node.left;
        pages_.put(node.right, c);
    }
    if (!pages_.release(offset)) return damage(pageName(offset) + " cannot be freed: " + std::to_string(pages_.file().lastErrno()));
    return true;
}

bool CdxTag::carryUp(std::vector<Step>& path, std::vector<Part> parts) {
    const auto L = static_cast<std::size_t>(keyLength_);
    // Goes from the changed node's parent up to the root. At each level the parent's entry for the
    // child is replaced, or dropped when the child was freed, and the new parts' entries are
    // inserted after it.
    for (std::size_t d = path.size() - 1; d > 0; --d) {
        const Step& up = path[d - 1];
        const std::size_t ci = up.index;
        if (parts.size() == 1) {
            // The parent's entry for this child stays as it was: nothing above changes.
            const CdxNode& only = *parts[0].node;
            // A single part whose last key and record match the parent's entry leaves every level
            // above unchanged, so the walk stops early.
            if (only.count() == 0 || (up.node->key(ci) == only.key(only.count() - 1) && up.node->records[ci] == only.records.back()))
                return true;
        }
        auto parent = std::make_shared<CdxNode>(*up.node);
        if (parts.empty()) {
            parent->keys.erase(ci * L, L);
            parent->records.erase(parent->records.begin() + static_cast<std::ptrdiff_t>(ci));
            parent->children.erase(parent->children.begin() + static_cast<std::ptrdiff_t>(ci));
        } else {
            const CdxNode& first = *parts[0].node;
            // Each entry holds the last key and record of its child, matching what descend and
            // pathTo search on.
            parent->keys.replace(ci * L, L, first.key(first.count() - 1));
            parent->records[ci] = first.records.back();
            std::string keys;
            std::vector<std::uint32_t> records, children;
            for (std::size_t p = 1; p < parts.size(); ++p) {
                const CdxNode& part = *parts[p].node;
                keys.append(part.key(part.count() - 1));
                records.push_back(part.records.back());
                children.push_back(parts[p].offset);
            }
            const auto at = static_cast<std::ptrdiff_t>(ci + 1);
            parent->keys.insert((ci + 1) * L, keys);
            parent->records.insert(parent->records.begin() + at, records.begin(), records.end());
            parent->children.insert(parent->children.begin() + at, children.begin(), children.end());
        }
        // A non-root parent left with no entries is freed, and its own removal is carried up with
        // no parts. The root instead becomes an empty leaf.
        if (parent->count() == 0) {
            if (d - 1 > 0) {
                if (!unlink(up.offset, *up.node)) return false;
                parts.clear();
                continue;
            }
            // The root lost its last child: an empty leaf.
            parent->leaf = true;
            parent->children.clear();
            parent->left = parent->right = kCdxNoPage;
        }
        // New parts placed at the end of the rightmost node are cut with full pages, like leaf
        // appends.
        const bool appending = parts.size() > 1 && isNoPage(parent->right) && ci + parts.size() == parent->count();
        if (!place(up.offset, parent, appending, parts)) return false;
    }
    // The root split: a new root above its parts, itself split while it does not fit.
    while (parts.size() > 1) {
        FormatResult r;
        const std::uint32_t top = pages_.allocate(r);
        if (top == 0) return damage(r.reason);
        auto root = std::make_shared<CdxNode>();
        root->root = true;
        root->keyLength = keyLength_;
        root->fill = fill_;
        root->left = root->right = kCdxNoPage;
        for (const Part& p : parts) {
            // The old root's flag is cleared in its shared node, which is then stored again as
            // changed.
            if (p.node->root) {
                p.node->root = false;
                pages_.put(p.offset, p.node);
            }
            root->keys.append(p.node->key(p.node->count() - 1));
            root->records.push_back(p.node->records.back());
            root->children.push_back(p.offset);
        }
        if (!place(top, root, true, parts)) return false;
        if (parts.size() == 1) {
            // The tag header is written directly once a new root fits one page; root_ follows only
            // if that write succeeds.
            if (!pages_.writeRoot(tagHeader_, top)) return damage("the tag header cannot be written");
            root_ = top;
        }
    }
    return true;
}

bool CdxTag::insertSorted(const std::vector<Entry>& entries) {
    if (damaged()) return false;
    if (entries.empty()) return true;
    changed();
    const auto L = static_cast<std::size_t>(keyLength_);
    std::vector<Step> path;
    std::vector<Part> parts;
    // Each pass finds the leaf for entries[i], takes every entry up to that leaf's last key (the
    // last leaf takes all that remain), merges them in one rewrite, and carries the result up. i
    // then jumps to the first entry not taken.
    for (std::size_t i = 0; i < entries.size();) {
        if (!pathTo(entries[i].key, entries[i].record, path)) return false;
        const Step& at = path.back();
        const CdxNode& old = *at.node;
        const std::size_t n = old.count();
        // The leaf takes every entry up to its last one; the last leaf takes the rest.
        std::size_t j = i + 1;
        if (n == 0 || isNoPage(old.right)) {
            j = entries.size();
        } else {
            // An entry not after the leaf's last (key, record) belongs on this leaf.
            while (j < entries.size() && compareEntry(old.key(n - 1), old.records.back(), entries[j].key, entries[j].record, false) >= 0)
                ++j;
        }
        auto leaf = std::make_shared<CdxNode>();
        leaf->leaf = old.leaf;
        leaf->root = old.root;
        leaf->keyLength = old.keyLength;
        leaf->fill = old.fill;
        leaf->left = old.left;
        leaf->right = old.right;
        leaf->keys.reserve(old.keys.size() + (j - i) * L);
        leaf->records.reserve(n + (j - i));
        for (std::size_t a = 0, b = i; a < n || b < j;) {
            // When entries compare equal, the old one is taken first. New entries go in only when
            // strictly before the current old entry, and equal pairs are both kept.
            if (a == n || (b < j && compareEntry(old.key(a), old.records[a], entries[b].key, entries[b].record, false) > 0)) {
                leaf->keys.append(entries[b].key);
                leaf->records.push_back(entries[b].record);
                ++b;
            } else {
                leaf->keys.append(old.key(a));
                leaf->records.push_back(old.records[a]);
                ++a;
            }
        }
        // The rightmost leaf with every new entry after its old last counts as appending, so
        // key-ordered loads fill their pages.
        const bool appending = isNoPage(leaf->right) &&
                               (n == 0 || compareEntry(old.key(n - 1), old.records.back(), entries[i].key, entries[i].record, false) < 0);
        if (!place(at.offset, leaf, appending, parts) || !carryUp(path, std::move(parts))) return false;
        i = j;
    }
    return true;
}

bool CdxTag::erase(std::string_view key, std::uint32_t record) {
    if (damaged()) return false;
    std::vector<Step> path;
    if (!pathTo(key, record, path)) return false;
    const Step& at = path.back();
    // Without an exact (key, record) match, erase gives false with no damage recorded.
    if (at.index >= at.node->count() || compareEntry(at.node->key(at.index), at.node->records[at.index], key, record, false) != 0)
        return false;
    changed();
    auto leaf = std::make_shared<CdxNode>(*at.node);
    const auto L = static_cast<std::size_t>(keyLength_);
    leaf->keys.erase(at.index * L, L);
    leaf->records.erase(leaf->records.begin() + static_cast<std::ptrdiff_t>(at.index));
    std::vector<Part> parts;
    // An emptied leaf that is not the root is freed. The root may stay as an empty leaf.
    if (leaf->count() == 0 && path.size() > 1) {
        if (!unlink(at.offset, *at.node)) return false;
    } else {
        bool joined = false;
        if (!join(path, leaf, joined)) return false;
        if (!joined && !place(at.offset, leaf, false, parts)) return false;
    }
    return carryUp(path, std::move(parts));
}

bool CdxTag::join(std::vector<Step>& path, const std::shared_ptr<CdxNode>& leaf, bool& joined) {
    joined = false;
    if (path.size() < 2) return true;
    Step& up = path[path.size() - 2];
    const Step& at = path.back();
    const std::size_t ci = up.index;
    // The right page of the pair keeps its parent entry, so its last key must stay.
    const bool lastKept = at.index < leaf->count();
    for (const bool rightward : {true, false}) {
        if (rightward ? ci + 1 >= up.node->count() : ci == 0 || !lastKept) continue;
        const std::uint32_t other = up.node->children[rightward ? ci + 1 : ci - 1];
        // The neighbour must be both the parent's adjacent child and the leaf's own sibling link;
        // otherwise the pair is not joined.
        if (other != (rightward ? leaf->right : leaf->left)) continue;
        Node neighbour = load(other);
        if (!neighbour) return false;
        if (!neighbour->leaf) continue;
        const CdxNode& a = rightward ? *leaf : *neighbour;
        const CdxNode& b = rightward ? *neighbour : *leaf;
        auto both = std::make_shared<CdxNode>(b);
        both->keys = a.keys + b.keys;
        both->records = a.records;
        both->records.insert(both->records.end(), b.records.begin(), b.records.end());
        // A pair too big for one page is left alone, and the other side is tried.
        if (!cdxNodeFits(*both)) continue;
        const std::uint32_t aOffset = rightward ? at.offset : other;
        if (!unlink(aOffset, a)) return false;
        // unlink has already stored the right page with a changed left link. The merged node
        // written next replaces that entry, so it sets the same link itself.
        both->left = isNoPage(a.left) ? kCdxNoPage : a.left;
        pages_.put(rightward ? other : at.offset, both);
        // carryUp then removes the parent entry at up.index, which is the freed left page's. For a
        // rightward join that is ci, already in place.
        if (!rightward) up.index = ci - 1;  // the parent loses the left page's entry
        joined = true;
        return true;
    }
    return true;
}

}  // namespace zaro::dbf
