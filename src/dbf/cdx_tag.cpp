// One tag of a compound index, read page by page.
#include "dbf/cdx_tag.h"

#include <algorithm>
#include <cstring>

#include "dbf/byte_order.h"

namespace zaro::dbf {
namespace {

constexpr int kMaxDepth = 16;            // a deeper tree is a loop or damage
constexpr std::uint32_t kFirstPage = 1024;  // the file header comes first
constexpr std::uint16_t kLeafBit = 0x02;
constexpr std::uint32_t kMaxLeafEntries = 488;  // one byte each at the least

// As KeyList: a short key compares as a prefix; equal full keys by record.
int compareEntry(std::string_view entry, std::uint32_t entryRecord, std::string_view key, std::uint32_t record,
                 bool prefix) {
    const std::size_t n = std::min(key.size(), entry.size());
    int r = std::memcmp(entry.data(), key.data(), n);
    if (r != 0 || prefix || n < entry.size()) return r;
    return entryRecord < record ? -1 : (entryRecord > record ? 1 : 0);
}

// Strictly ascending (key, record): what the leaf level must hold across pages.
bool ascends(const CdxNode& a, const CdxNode& b) {
    int c = a.key(a.count() - 1).compare(b.key(0));
    return c < 0 || (c == 0 && a.records.back() < b.records.front());
}

std::string pageName(std::uint32_t offset) { return "index page " + std::to_string(offset); }

}  // namespace

CdxTag::CdxTag(File& file, PageCache& cache, std::uint64_t fileSize, std::uint32_t root, int keyLength, char fill)
    : file_(file), cache_(cache), fileSize_(fileSize), root_(root), keyLength_(keyLength), fill_(fill) {}

bool CdxTag::damage(std::string why) const {
    if (damage_.ok()) damage_ = FormatResult::damaged(std::move(why));
    return false;
}

FormatResult CdxTag::takeDamage() const {
    FormatResult r = std::move(damage_);
    damage_ = {};
    return r;
}

void CdxTag::pin(const Node& node) const {
    pinned_[nextPin_] = node;
    nextPin_ = (nextPin_ + 1) % pinned_.size();
}

CdxTag::Node CdxTag::load(std::uint32_t offset) const {
    if (offset % kCdxPageSize != 0 || offset < kFirstPage || std::uint64_t{offset} + kCdxPageSize > fileSize_) {
        damage(pageName(offset) + " outside the file");
        return nullptr;
    }
    if (Node cached = cache_.find(offset); cached && cached->keyLength == keyLength_) return cached;
    std::uint8_t page[kCdxPageSize];
    if (!file_.readAt(offset, page, sizeof page)) {
        damage(pageName(offset) + " cannot be read");
        return nullptr;
    }
    auto node = std::make_shared<CdxNode>();
    FormatResult r = decodeNode(page, keyLength_, fill_, *node);
    if (!r.ok()) {
        damage(r.reason + " at " + pageName(offset));
        return nullptr;
    }
    cache_.insert(offset, node);
    return node;
}

template <class Before>
CdxTag::Pos CdxTag::descend(Before before, bool toLast) const {
    if (damaged()) return end();
    std::uint32_t path[kMaxDepth];
    int depth = 0;
    std::uint32_t offset = root_;
    for (;;) {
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
            if (lo == count) return end();  // every key is before the one asked for
            offset = node->children[lo];
            continue;
        }
        pin(node);
        if (count == 0) {
            if (!isNoPage(node->right) || !isNoPage(node->left)) damage(pageName(offset) + ": an empty leaf beside others");
            return end();
        }
        if (lo < count) return {offset, static_cast<std::uint32_t>(lo)};
        return next({offset, static_cast<std::uint32_t>(count - 1)});
    }
}

CdxTag::Pos CdxTag::begin() const {
    return descend([](std::string_view, std::uint32_t) { return false; }, false);
}

CdxTag::Pos CdxTag::lowerBound(std::string_view key, std::uint32_t record) const {
    return descend([&](std::string_view k, std::uint32_t r) { return compareEntry(k, r, key, record, false) < 0; }, false);
}

CdxTag::Pos CdxTag::upperBound(std::string_view key) const {
    return descend([&](std::string_view k, std::uint32_t r) { return compareEntry(k, r, key, 0, true) <= 0; }, false);
}

CdxTag::Node CdxTag::leafAt(Pos p) const {
    Node node = load(p.leaf);
    if (!node) return nullptr;
    if (!node->leaf || p.index >= node->count()) {
        damage(pageName(p.leaf) + ": no leaf entry " + std::to_string(p.index));
        return nullptr;
    }
    pin(node);
    return node;
}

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
    return node ? node->records[p.index] : 0;
}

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
    const std::uint64_t pages = fileSize_ / kCdxPageSize;
    std::uint32_t previous = 0;
    for (;;) {
        if (leafIndex_.count(offset) != 0) return fail(pageName(offset) + " reached twice (a loop)");
        if (leaves_.size() > pages) return fail("more leaf pages than the file holds");
        if (offset % kCdxPageSize != 0 || offset < kFirstPage || std::uint64_t{offset} + kCdxPageSize > fileSize_)
            return fail(pageName(offset) + " outside the file");
        std::uint8_t h[12];
        if (!file_.readAt(offset, h, sizeof h)) return fail(pageName(offset) + " cannot be read");
        const std::uint32_t n = le16(h + 2), left = le32(h + 4), right = le32(h + 8);
        if (!(le16(h) & kLeafBit) || n > kMaxLeafEntries) return fail(pageName(offset) + " is not a sound leaf");
        if (previous != 0 ? left != previous : !isNoPage(left))
            return fail(pageName(offset) + " with broken sibling links");
        leafIndex_.emplace(offset, leaves_.size());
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
    return leaves_[it->second].second + p.index;
}

CdxTag::Pos CdxTag::at(std::size_t rank) const {
    if (!leafDirectory() || rank >= size_) return end();
    auto it = std::upper_bound(leaves_.begin(), leaves_.end(), rank,
                               [](std::size_t r, const std::pair<std::uint32_t, std::size_t>& leaf) { return r < leaf.second; });
    --it;  // leaves_[0] starts at rank 0
    return {it->first, static_cast<std::uint32_t>(rank - it->second)};
}

}  // namespace zaro::dbf
