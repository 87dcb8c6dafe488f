// CDX compound index pages (docs/cdx-format.md).
#include "dbf/cdx_format.h"
#include "dbf/byte_order.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace zaro::dbf {
namespace {

// Sibling link meaning "no page"; the reader also treats 0 as none (isNone), but the writer always
// puts this value.
constexpr std::uint32_t kNone = 0xFFFFFFFFu;
// The walk stops with damage below this many levels, so a corrupt tree cannot recurse without end.
constexpr int kMaxDepth = 16;
constexpr std::uint16_t kRootBit = 0x01;
constexpr std::uint16_t kLeafBit = 0x02;
// Leaf entries start at byte 24. Bytes 14 to 23 hold the record mask, the duplicate and trailing
// masks, the three bit widths and the entry size in bytes.
constexpr int kLeafHeader = 24;
// Interior entries start at byte 12, after the type word, the key count and the two sibling links.
constexpr int kInteriorHeader = 12;

bool isNone(std::uint32_t link) { return link == kNone || link == 0; }

// Never less than 1, so a zero value still gets a field. For example, bitsFor(0) is 1, bitsFor(10)
// is 4 and bitsFor(1000) is 10.
int bitsFor(std::uint64_t v) {
    int n = 1;
    while (n < 64 && (v >> n) != 0) ++n;
    return n;
}

// Each interior entry is the key plus a 4-byte record and a 4-byte child. With 10-byte keys, (512
// - 12) / 18 gives 27 entries; with 240-byte keys it gives 2.
int interiorCapacity(int keyLength) { return (static_cast<int>(kCdxPageSize) - kInteriorHeader) / (keyLength + 8); }

}  // namespace

FormatResult CdxReader::readPage(std::uint32_t offset, std::uint8_t* page) {
    // The sum is widened to 64 bits so a large offset cannot wrap. Offset 0 is refused, and so is
    // any page that would end past the file.
    if (offset % kCdxPageSize != 0 || offset < kCdxPageSize || std::uint64_t{offset} + kCdxPageSize > size_)
        return FormatResult::damaged("index page offset " + std::to_string(offset) + " outside the file");
    if (!file_.readAt(offset, page, kCdxPageSize)) return FormatResult::damaged("index page read failed");
    return {};
}

// A tag header is 1024 bytes. It holds the root at 0, the key length at 12, the options at 14, the
// descending word at 502, the FOR and key expression offset/length pairs at 504 to 510, and the
// expression pool from 512. Offset 0 is allowed because the tag directory's own header is there.
FormatResult CdxReader::readTagHeader(std::uint32_t offset, CdxTagInfo& tag) {
    if (offset % kCdxPageSize != 0 || std::uint64_t{offset} + kCdxHeaderSize > size_)
        return FormatResult::damaged("tag header offset " + std::to_string(offset) + " outside the file");
    std::uint8_t h[kCdxHeaderSize];
    if (!file_.readAt(offset, h, sizeof h)) return FormatResult::damaged("tag header read failed");
    tag.headerOffset = offset;
    tag.root = le32(h);
    tag.keyLength = le16(h + 12);
    tag.options = h[14];
    tag.descending = le16(h + 502) != 0;
    if (tag.keyLength < 1 || tag.keyLength > kCdxMaxKeyLength)
        return FormatResult::damaged("key length " + std::to_string(tag.keyLength));
    // Each expression is bounded to the 512-byte pool and cut at its first NUL. The writer stores
    // lengths that count the terminator, so the NUL is not copied.
    auto expression = [&](int offsetAt, int lengthAt, std::string& out) {
        std::uint32_t at = le16(h + offsetAt), len = le16(h + lengthAt);
        if (len == 0) return true;
        if (at + len > 512) return false;
        const char* p = reinterpret_cast<const char*>(h + 512 + at);
        out.assign(p, strnlen(p, len));
        return true;
    };
    if (!expression(508, 510, tag.keyExpression) || !expression(504, 506, tag.forExpression))
        return FormatResult::damaged("tag expression outside its header");
    if (tag.keyExpression.empty()) {  // some writers leave the pool offsets at 0
        // Falls back to the pool's text up to its first NUL, at most 512 bytes.
        const char* p = reinterpret_cast<const char*>(h + 512);
        tag.keyExpression.assign(p, strnlen(p, 512));
    }
    return {};
}

// The directory is an index like any tag: its keys are tag names padded with blanks, and its
// records are the offsets of the tag headers. It is fully walked and checked before any tag header
// is read.
FormatResult CdxReader::open() {
    tags_.clear();
    size_ = file_.size();
    // Besides being whole pages, the file must hold at least the 1024-byte file header and one
    // page, the smallest that buildCdx writes.
    if (size_ < kCdxHeaderSize + kCdxPageSize || size_ % kCdxPageSize != 0)
        return FormatResult::damaged("index file size " + std::to_string(size_) + " is not whole pages");
    CdxTagInfo directory;
    FormatResult r = readTagHeader(0, directory);
    if (!r.ok()) return r;
    std::uint8_t counter[4];
    // Read big-endian, matching how writeTagHeader stores it at byte 8.
    if (!file_.readAt(kCdxCounterOffset, counter, 4)) return FormatResult::damaged("index header read failed");
    updateCounter_ = be32(counter);
    std::vector<std::pair<std::string, std::uint32_t>> found;
    r = walk(directory.root, directory.keyLength, ' ',
             [&](std::string_view key, std::uint32_t record) {
                 std::string name(key);
                 while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
                 found.emplace_back(std::move(name), record);
             },
             nullptr);
    if (!r.ok()) return r;
    for (auto& [name, offset] : found) {
        CdxTagInfo tag;
        r = readTagHeader(offset, tag);
        if (!r.ok()) return FormatResult::damaged("tag " + name + ": " + r.reason);
        tag.name = name;
        tags_.push_back(std::move(tag));
    }
    return {};
}

// Entries are k bytes each, little-endian, from byte 24. Key bytes are packed downward from the
// page end in entry order. A key is dup bytes of the previous key, then `stored` bytes from the
// page, then `trail` fill bytes.
FormatResult decodeLeafPage(const std::uint8_t* p, int keyLength, char fill, std::vector<CdxLeafEntry>& out) {
    out.clear();
    const int n = le16(p + 2);
    if (n == 0) return {};
    const int k = p[23], rb = p[20], db = p[21], tb = p[22];
    // Widths within these bounds keep every shift below 64.
    if (k < 1 || k > 8 || rb > 32 || db > 16 || tb > 16 || rb + db + tb > 8 * k || kLeafHeader + n * k > 512)
        return FormatResult::damaged("leaf page with impossible entry layout");
    const std::uint64_t recMask = le32(p + 14), dupMask = p[18], trailMask = p[19];
    int pos = 512;
    const int entriesEnd = kLeafHeader + n * k;
    std::string previous;
    out.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        std::uint64_t v = 0;
        for (int b = k - 1; b >= 0; --b) v = (v << 8) | p[kLeafHeader + i * k + b];
        auto record = static_cast<std::uint32_t>(v & recMask);
        int dup = static_cast<int>((v >> rb) & dupMask);
        int trail = static_cast<int>((v >> (rb + db)) & trailMask);
        // The first entry has no previous key to share with, so its duplicate count must be 0.
        if ((i == 0 && dup != 0) || dup + trail > keyLength)
            return FormatResult::damaged("leaf entry with impossible counts");
        // For example, with keyLength 10, a previous key "SMITH" plus five blanks, and this key
        // "SMYTHE" plus four blanks: dup 2 and trail 4 leave 4 stored bytes, "YTHE".
        int stored = keyLength - dup - trail;
        // The downward key area must never reach down into the entry area that grows upward.
        if (pos - stored < entriesEnd) return FormatResult::damaged("leaf keys overlap their entries");
        pos -= stored;
        std::string key = previous.substr(0, static_cast<std::size_t>(dup));
        key.append(reinterpret_cast<const char*>(p + pos), static_cast<std::size_t>(stored));
        key.append(static_cast<std::size_t>(trail), fill);
        previous = key;
        out.push_back({std::move(key), record});
    }
    return {};
}

// Unlike decodeLeafPage, this also fills the interior pages' children and checks order within the
// page. Leaf keys go into one flat string, keyLength bytes per entry.
FormatResult decodeNode(const std::uint8_t* page, int keyLength, char fill, CdxNode& out) {
    const std::uint16_t type = le16(page);
    const auto L = static_cast<std::size_t>(keyLength);
    out.leaf = (type & kLeafBit) != 0;
    out.root = (type & kRootBit) != 0;
    out.keyLength = keyLength;
    out.fill = fill;
    // The free type word 0xFFFF has both flag bits set, so only a comparison of the whole word
    // tells it from a real node.
    if (type == kCdxFreePageType) return FormatResult::damaged("a freed page in use");
    out.left = le32(page + 4);
    out.right = le32(page + 8);
    out.keys.clear();
    out.records.clear();
    out.children.clear();
    if (out.leaf) {
        // As decodeLeafPage, but each key straight into its place: no string per key.
        const int n = le16(page + 2);
        if (n > 0) {
            const int k = page[23], rb = page[20], db = page[21], tb = page[22];
            if (k < 1 || k > 8 || rb > 32 || db > 16 || tb > 16 || rb + db + tb > 8 * k || kLeafHeader + n * k > 512)
                return FormatResult::damaged("leaf page with impossible entry layout");
            const std::uint64_t recMask = le32(page + 14), dupMask = page[18], trailMask = page[19];
            const int entriesEnd = kLeafHeader + n * k;
            int pos = 512;
            out.keys.resize(static_cast<std::size_t>(n) * L);
            out.records.resize(static_cast<std::size_t>(n));
            char* keys = out.keys.data();
            for (int i = 0; i < n; ++i) {
                std::uint64_t v = 0;
                for (int b = k - 1; b >= 0; --b) v = (v << 8) | page[kLeafHeader + i * k + b];
                const int dup = static_cast<int>((v >> rb) & dupMask);
                const int trail = static_cast<int>((v >> (rb + db)) & trailMask);
                if ((i == 0 && dup != 0) || dup + trail > keyLength)
                    return FormatResult::damaged("leaf entry with impossible counts");
                const int stored = keyLength - dup - trail;
                if (pos - stored < entriesEnd) return FormatResult::damaged("leaf keys overlap their entries");
                pos -= stored;
                char* key = keys + static_cast<std::size_t>(i) * L;
                // The previous key is the slot just before this one in the flat buffer. That is
                // why dup must be 0 for i == 0.
                if (dup > 0) std::memcpy(key, key - L, static_cast<std::size_t>(dup));
                std::memcpy(key + dup, page + pos, static_cast<std::size_t>(stored));
                std::memset(key + dup + stored, fill, static_cast<std::size_t>(trail));
                out.records[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>(v & recMask);
            }
        }
    } else {
        // An interior page needs at least one child, and no more than its key length lets a page
        // hold.
        const int n = le16(page + 2);
        if (n < 1 || n > interiorCapacity(keyLength))
            return FormatResult::damaged("interior page with " + std::to_string(n) + " keys");
        out.keys.reserve(static_cast<std::size_t>(n) * L);
        out.records.reserve(static_cast<std::size_t>(n));
        out.children.reserve(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            // Entries are the key, then the record and the child page, both big-endian, unlike the
            // little-endian leaf entries.
            const std::uint8_t* e = page + kInteriorHeader + static_cast<std::size_t>(i) * (L + 8);
            out.keys.append(reinterpret_cast<const char*>(e), L);
            out.records.push_back(be32(e + L));
            out.children.push_back(be32(e + L + 4));
        }
    }
    // Leaves hold (key, record) strictly ascending: equal keys in record order.
    for (std::size_t i = 1; i < out.count(); ++i) {
        int c = out.key(i - 1).compare(out.key(i));
        // Interior keys may repeat, since two children can end on the same key with different
        // records. Leaf pairs must be strictly ascending.
        if (c > 0 || (out.leaf && c == 0 && out.records[i - 1] >= out.records[i]))
            return FormatResult::damaged("index keys out of order in a page");
    }
    return {};
}

int cdxInteriorCapacity(int keyLength) { return interiorCapacity(keyLength); }

namespace {

// Bytes of a leaf entry's record, duplicate and trailing counts, sized for
// the page's highest record (as writeTree lays a bulk-loaded leaf out).
int leafEntryBytes(const CdxNode& n, int& countBits) {
    // Counts need bits for values up to keyLength. k is the fewest bytes whose remaining bits hold
    // the highest record. For keyLength 10 (4 count bits) and highest record 1000 (10 bits), k is
    // 3, leaving 16 record bits. maxRecord starts at 1, so an empty leaf still gets one byte.
    countBits = bitsFor(static_cast<std::uint64_t>(n.keyLength));
    std::uint32_t maxRecord = 1;
    for (std::uint32_t r : n.records) maxRecord = std::max(maxRecord, r);
    const int recordBits = bitsFor(maxRecord);
    int k = 1;
    while (8 * k - 2 * countBits < recordBits) ++k;
    return k;
}

// The bytes of the leaf's i-th key kept on the page, with its duplicate and
// trailing counts; the first key of a page (i == first) shares nothing.
int storedBytes(const CdxNode& n, std::size_t i, std::size_t& dup, std::size_t& trail, std::size_t first = 0) {
    // The trailing count is found first and then capped so dup + trail never exceeds the key
    // length. A key of all blanks that equals the previous one gives dup 10, trail 0 and stored 0.
    // `first` lets cdxPageEnd treat entry `from` as the start of a new page.
    const auto L = static_cast<std::size_t>(n.keyLength);
    std::string_view key = n.key(i);
    trail = 0;
    dup = 0;
    while (trail < L && key[L - 1 - trail] == n.fill) ++trail;
    if (i > first) {
        std::string_view previous = n.key(i - 1);
        while (dup < L && key[dup] == previous[dup]) ++dup;
    }
    trail = std::min(trail, L - dup);
    return static_cast<int>(L - dup - trail);
}

}  // namespace

// An interior node is limited by its count alone. A leaf is checked with the same entry width and
// byte accounting that encodeNode uses, so the two agree.
bool cdxNodeFits(const CdxNode& n) {
    const int count = static_cast<int>(n.count());
    if (!n.leaf) return count <= interiorCapacity(n.keyLength);
    int countBits = 0;
    const int k = leafEntryBytes(n, countBits);
    // Every key whole still fits: no need to look at them.
    if (kLeafHeader + count * (k + n.keyLength) <= static_cast<int>(kCdxPageSize)) return true;
    int used = 0;
    for (std::size_t i = 0; i < n.count(); ++i) {
        std::size_t dup = 0, trail = 0;
        const int stored = storedBytes(n, i, dup, trail);
        if (kLeafHeader + static_cast<int>(i + 1) * k + used + stored > static_cast<int>(kCdxPageSize)) return false;
        used += stored;
    }
    return true;
}

// Used to split a node. Entries [from, result) fit one page; the result is the first entry that
// does not fit. It is `from` itself when not even one entry fits, and `limit` when all of them
// fit.
std::size_t cdxPageEnd(const CdxNode& n, std::size_t from, std::size_t limit) {
    if (!n.leaf) return std::min(limit, from + static_cast<std::size_t>(interiorCapacity(n.keyLength)));
    const int countBits = bitsFor(static_cast<std::uint64_t>(n.keyLength));
    std::uint32_t maxRecord = 0;
    int used = 0, k = 1;
    for (std::size_t i = from; i < limit; ++i) {
        // The entry width depends on the page's highest record, so k is widened as higher records
        // are met. Every earlier entry then counts at the new width in the check below.
        if (n.records[i] > maxRecord) {
            maxRecord = n.records[i];
            while (8 * k - 2 * countBits < bitsFor(maxRecord)) ++k;
        }
        std::size_t dup = 0, trail = 0;
        const int stored = storedBytes(n, i, dup, trail, from);
        if (kLeafHeader + static_cast<int>(i - from + 1) * k + used + stored > static_cast<int>(kCdxPageSize)) return i;
        used += stored;
    }
    return limit;
}

bool encodeNode(const CdxNode& n, std::uint8_t* p) {
    // Zeroing first leaves the unused middle of the page and any unset header bytes as 0.
    std::memset(p, 0, kCdxPageSize);
    const int count = static_cast<int>(n.count());
    const auto L = static_cast<std::size_t>(n.keyLength);
    putLe16(p, static_cast<std::uint32_t>((n.root ? kRootBit : 0) | (n.leaf ? kLeafBit : 0)));
    putLe16(p + 2, static_cast<std::uint32_t>(count));
    putLe32(p + 4, n.left);
    putLe32(p + 8, n.right);
    if (!n.leaf) {
        if (count > interiorCapacity(n.keyLength)) return false;
        for (std::size_t i = 0; i < n.count(); ++i) {
            std::uint8_t* e = p + kInteriorHeader + i * (L + 8);
            std::memcpy(e, n.keys.data() + i * L, L);
            putBe32(e + L, n.records[i]);
            putBe32(e + L + 4, n.children[i]);
        }
        return true;
    }
    // The same layout as a bulk-loaded leaf (writeTree), sized for this page's highest record.
    int countBits = 0;
    const int k = leafEntryBytes(n, countBits);
    const int rb = 8 * k - 2 * countBits;
    // A 32-bit record field takes the full mask directly, because 1u << 32 would be undefined.
    putLe32(p + 14, rb >= 32 ? 0xFFFFFFFFu : ((1u << rb) - 1));
    // The duplicate and trailing counts share one width, so their masks are the same.
    p[18] = p[19] = static_cast<std::uint8_t>((1u << countBits) - 1);
    p[20] = static_cast<std::uint8_t>(rb);
    p[21] = p[22] = static_cast<std::uint8_t>(countBits);
    p[23] = static_cast<std::uint8_t>(k);
    int used = 0;
    for (std::size_t i = 0; i < n.count(); ++i) {
        std::string_view key = n.key(i);
        std::size_t trail = 0, dup = 0;
        const int stored = storedBytes(n, i, dup, trail);
        if (kLeafHeader + static_cast<int>(i + 1) * k + used + stored > static_cast<int>(kCdxPageSize)) return false;
        // The record takes the low rb bits, the duplicate count the next countBits bits, and the
        // trailing count the bits above those, as decodeNode reads them.
        std::uint64_t v = n.records[i] | (std::uint64_t{dup} << rb) | (std::uint64_t{trail} << (rb + countBits));
        for (int b = 0; b < k; ++b) p[kLeafHeader + static_cast<int>(i) * k + b] = static_cast<std::uint8_t>(v >> (8 * b));
        used += stored;
        std::memcpy(p + kCdxPageSize - used, key.data() + dup, static_cast<std::size_t>(stored));
    }
    // Free bytes: the 488 bytes after the 24-byte header, minus entries and key bytes. For
    // example, 3 entries of 3 bytes with 20 key bytes leave 459.
    putLe16(p + 12, static_cast<std::uint32_t>(488 - count * k - used));
    return true;
}

// A depth-first walk from the root. It checks each page as it is read, the leaf sibling chain
// across the whole level, and the key order across pages. `entry` is called for each leaf entry in
// tree order.
FormatResult CdxReader::walk(std::uint32_t root, int keyLength, char fill,
                             const std::function<void(std::string_view, std::uint32_t)>& entry,
                             CdxWalkStats* stats) {
    // A page reached twice means a loop or a shared child, which is treated as damage.
    std::unordered_set<std::uint32_t> visited;
    std::uint32_t previousLeaf = kNone;
    std::uint32_t previousRight = kNone;
    std::string lastKey;
    bool haveLast = false;
    std::vector<CdxLeafEntry> entries;
    // One page buffer is shared by every level of the recursion, so a visit overwrites its
    // parent's page.
    std::uint8_t page[kCdxPageSize];

    std::function<FormatResult(std::uint32_t, int)> visit = [&](std::uint32_t offset, int depth) -> FormatResult {
        if (depth > kMaxDepth) return FormatResult::damaged("index tree too deep");
        if (!visited.insert(offset).second) return FormatResult::damaged("index page " + std::to_string(offset) + " reached twice (a loop)");
        FormatResult r = readPage(offset, page);
        if (!r.ok()) return r;
        // depth counts levels, so a tree that is a single root leaf has depth 1.
        if (stats) stats->depth = std::max(stats->depth, depth + 1);
        const std::uint16_t type = le16(page);
        if (depth == 0 && !(type & kRootBit)) return FormatResult::damaged("index root page not marked as root");
        const std::uint32_t left = le32(page + 4), right = le32(page + 8);
        if (type & kLeafBit) {
            if (stats) ++stats->leafPages;
            // The first leaf reached must have no left sibling. Each later leaf must point left to
            // the previous leaf, and that leaf must point right to this one.
            bool linked = previousLeaf == kNone ? isNone(left) : (left == previousLeaf && previousRight == offset);
            if (!linked) return FormatResult::damaged("leaf page " + std::to_string(offset) + " with broken sibling links");
            previousLeaf = offset;
            previousRight = right;
            r = decodeLeafPage(page, keyLength, fill, entries);
            if (!r.ok()) return FormatResult::damaged(r.reason + " at page " + std::to_string(offset));
            for (const CdxLeafEntry& e : entries) {
                // Across pages only the keys are compared, so equal keys may run on into the next
                // leaf.
                if (haveLast && e.key < lastKey) return FormatResult::damaged("index keys out of order at page " + std::to_string(offset));
                lastKey = e.key;
                haveLast = true;
                entry(e.key, e.record);
            }
            return {};
        }
        if (stats) ++stats->interiorPages;
        const int n = le16(page + 2);
        if (n < 1 || n > interiorCapacity(keyLength)) return FormatResult::damaged("interior page with " + std::to_string(n) + " keys");
        // The child offsets are copied out before recursing, because the child visits reuse
        // `page`.
        std::vector<std::uint32_t> children;
        for (int i = 0; i < n; ++i) {
            const std::uint8_t* e = page + kInteriorHeader + i * (keyLength + 8);
            children.push_back(be32(e + keyLength + 4));
        }
        for (std::uint32_t child : children) {
            r = visit(child, depth + 1);
            if (!r.ok()) return r;
        }
        return {};
    };
    FormatResult r = visit(root, 0);
    if (!r.ok()) return r;
    // The chain must also end at the last leaf reached.
    if (previousLeaf != kNone && !isNone(previousRight)) return FormatResult::damaged("last leaf page has a right sibling");
    return {};
}

FormatResult CdxReader::readKeys(const CdxTagInfo& tag, char fill,
                                 const std::function<void(std::string_view, std::uint32_t)>& entry,
                                 CdxWalkStats* stats) {
    return walk(tag.root, tag.keyLength, fill, entry, stats);
}

// The fill is the byte that trailing counts stand for.
char fillByteOf(KeyKind kind) { return kind == KeyKind::kCharacter ? ' ' : '\0'; }

std::string encodeDouble(double d) {
    // -0.0 compares equal to 0.0, so this turns it into +0.0 and both get the same key.
    if (d == 0.0) d = 0.0;
    std::uint64_t bits;
    std::memcpy(&bits, &d, 8);
    // A negative value has all its bits inverted, so larger magnitudes sort lower. A positive
    // value gets its sign bit set, so it sorts above every negative. Written big-endian, the bytes
    // compare in numeric order. For example, 1.0 becomes BF F0 00… and -1.0 becomes 40 0F FF….
    bits = (bits >> 63) ? ~bits : (bits | (std::uint64_t{1} << 63));
    std::string out(8, '\0');
    for (int i = 0; i < 8; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>(bits >> (56 - 8 * i));
    return out;
}

bool encodeKey(const util::Value& v, KeyKind kind, int keyLength, std::string& out) {
    switch (kind) {
    case KeyKind::kCharacter:
        if (!v.isText()) return false;
        // Text is cut to keyLength and padded with blanks, the character fill.
        out.assign(v.text(), 0, std::min<std::size_t>(v.text().size(), static_cast<std::size_t>(keyLength)));
        out.resize(static_cast<std::size_t>(keyLength), ' ');
        return true;
    case KeyKind::kNumber:
        if (v.isNumber()) out = encodeDouble(v.number());
        else if (v.isDate()) out = encodeDouble(v.date().dayNumber());
        else return false;
        // Dates are keyed by their day number. `out` is filled even when the length is not 8.
        return keyLength == 8;
    case KeyKind::kInteger: {
        if (!v.isNumber() || keyLength != 4) return false;
        // Adding 0x80000000 maps signed order onto unsigned order: -1 becomes 0x7FFFFFFF and 0
        // becomes 0x80000000. It is then written big-endian so the bytes compare the same way.
        auto u = static_cast<std::uint32_t>(static_cast<std::int32_t>(v.integer())) + 0x80000000u;
        out.assign(4, '\0');
        for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>(u >> (24 - 8 * i));
        return true;
    }
    case KeyKind::kLogical:
        if (!v.isLogical() || keyLength != 1) return false;
        out.assign(1, v.logical() ? 'T' : 'F');
        return true;
    }
    return false;
}

namespace {

// Builds the whole file in memory. Each allocation appends zeroed bytes and returns its offset,
// which is its offset in the finished file.
class PageBuffer {
public:
    std::uint32_t allocate(std::uint32_t size) {
        auto offset = static_cast<std::uint32_t>(bytes.size());
        bytes.resize(bytes.size() + size, 0);
        return offset;
    }
    // The pointer is valid only until the next allocate, which may move the vector.
    std::uint8_t* at(std::uint32_t offset) { return bytes.data() + offset; }
    std::vector<std::uint8_t> bytes;
};

// A page just written, with the last key and record it holds. These become that page's entry in
// the level above.
struct NodeRef {
    std::uint32_t offset;
    std::string lastKey;
    std::uint32_t lastRecord;
};

// The ends of a level get kNone, and pages in between point to their neighbours at bytes 4 and 8.
void linkSiblings(PageBuffer& buf, const std::vector<NodeRef>& level) {
    for (std::size_t i = 0; i < level.size(); ++i) {
        putLe32(buf.at(level[i].offset) + 4, i == 0 ? kNone : level[i - 1].offset);
        putLe32(buf.at(level[i].offset) + 8, i + 1 == level.size() ? kNone : level[i + 1].offset);
    }
}

// Writes a tag's pages after its header; returns the root page.
std::uint32_t writeTree(PageBuffer& buf, int keyLength, char fill, std::uint32_t maxRecord,
                        const std::function<bool(std::string_view&, std::uint32_t&)>& next) {
    const int countBits = bitsFor(static_cast<std::uint64_t>(keyLength));
    const int recordBits = bitsFor(std::max<std::uint32_t>(maxRecord, 1));
    int k = 1;
    while (8 * k - 2 * countBits < recordBits) ++k;
    const int rb = 8 * k - 2 * countBits;
    const std::uint32_t recMask = rb >= 32 ? 0xFFFFFFFFu : ((1u << rb) - 1);
    const auto L = static_cast<std::size_t>(keyLength);

    std::vector<NodeRef> level;
    std::uint32_t page = 0;
    int n = 0, used = 0;
    std::string previous;
    // Every leaf gets the same masks and widths. Its count and free space are filled in by
    // finishLeaf once the page is full.
    auto startLeaf = [&]() {
        page = buf.allocate(kCdxPageSize);
        std::uint8_t* p = buf.at(page);
        putLe16(p, kLeafBit);
        putLe32(p + 14, recMask);
        p[18] = static_cast<std::uint8_t>((1u << countBits) - 1);
        p[19] = static_cast<std::uint8_t>((1u << countBits) - 1);
        p[20] = static_cast<std::uint8_t>(rb);
        p[21] = static_cast<std::uint8_t>(countBits);
        p[22] = static_cast<std::uint8_t>(countBits);
        p[23] = static_cast<std::uint8_t>(k);
        n = 0;
        used = 0;
        level.push_back({page, {}, 0});
    };
    auto finishLeaf = [&]() {
        std::uint8_t* p = buf.at(page);
        putLe16(p + 2, static_cast<std::uint32_t>(n));
        putLe16(p + 12, static_cast<std::uint32_t>(488 - n * k - used));
    };
    // A tag with no keys still gets one empty leaf, which becomes its root.
    startLeaf();
    for (;;) {
        std::string_view key;
        std::uint32_t record = 0;
        if (!next(key, record)) break;
        std::size_t trail = 0;
        while (trail < L && key[L - 1 - trail] == fill) ++trail;
        std::size_t dup = 0;
        if (n > 0)
            while (dup < L && key[dup] == previous[dup]) ++dup;
        trail = std::min(trail, L - dup);
        int stored = static_cast<int>(L - dup - trail);
        // When the entry does not fit, the page is closed. The key is recomputed as the first of a
        // fresh page: it shares nothing with the previous key, and all its non-fill bytes are
        // stored.
        if (kLeafHeader + (n + 1) * k + used + stored > static_cast<int>(kCdxPageSize)) {
            finishLeaf();
            startLeaf();
            dup = 0;
            trail = 0;
            while (trail < L && key[L - 1 - trail] == fill) ++trail;
            stored = static_cast<int>(L - trail);
        }
        // Fetched again because startLeaf's allocate may have moved the buffer.
        std::uint8_t* p = buf.at(page);
        std::uint64_t v = record | (std::uint64_t{dup} << rb) | (std::uint64_t{trail} << (rb + countBits));
        for (int b = 0; b < k; ++b) p[kLeafHeader + n * k + b] = static_cast<std::uint8_t>(v >> (8 * b));
        used += stored;
        std::memcpy(p + kCdxPageSize - used, key.data() + dup, static_cast<std::size_t>(stored));
        ++n;
        previous.assign(key);
        level.back().lastKey = previous;
        level.back().lastRecord = record;
    }
    finishLeaf();
    linkSiblings(buf, level);

    // Each pass groups up to `capacity` pages under one new interior page until only one is left.
    // For example, with 10-byte keys (capacity 27), 100 leaves give interior pages of 27, 27, 27
    // and 19, and then one root over those four.
    const int capacity = interiorCapacity(keyLength);
    while (level.size() > 1) {
        std::vector<NodeRef> upper;
        for (std::size_t first = 0; first < level.size(); first += static_cast<std::size_t>(capacity)) {
            std::size_t last = std::min(level.size(), first + static_cast<std::size_t>(capacity));
            std::uint32_t node = buf.allocate(kCdxPageSize);
            std::uint8_t* p = buf.at(node);
            putLe16(p, 0);
            putLe16(p + 2, static_cast<std::uint32_t>(last - first));
            for (std::size_t c = first; c < last; ++c) {
                std::uint8_t* e = p + kInteriorHeader + (c - first) * (L + 8);
                std::memcpy(e, level[c].lastKey.data(), L);
                putBe32(e + L, level[c].lastRecord);
                putBe32(e + L + 4, level[c].offset);
            }
            upper.push_back({node, level[last - 1].lastKey, level[last - 1].lastRecord});
        }
        linkSiblings(buf, upper);
        level = std::move(upper);
    }
    // Only the top page is marked as root; the walk requires this mark on the page it starts from.
    std::uint8_t* root = buf.at(level.front().offset);
    putLe16(root, le16(root) | kRootBit);
    return level.front().offset;
}

// The counter is stored big-endian at byte 8, as open reads it. The key expression starts the pool
// at 0, with a length that counts its NUL. The FOR expression follows just after that NUL.
void writeTagHeader(PageBuffer& buf, std::uint32_t offset, const CdxTagInfo& info, std::uint32_t root,
                    std::uint32_t counter = 0) {
    std::uint8_t* h = buf.at(offset);
    putLe32(h, root);
    putLe32(h + 4, 0);
    putBe32(h + 8, counter);
    putLe16(h + 12, static_cast<std::uint32_t>(info.keyLength));
    h[14] = info.options;
    h[15] = 1;
    putLe16(h + 502, info.descending ? 1 : 0);
    // createOrder refuses longer expressions; one read from a foreign file fits by construction.
    std::size_t keyLen = std::min(info.keyExpression.size(), kCdxMaxExpressionLength);
    std::size_t forLen = std::min(info.forExpression.size(), kCdxMaxExpressionLength);
    std::memcpy(h + 512, info.keyExpression.data(), keyLen);
    putLe16(h + 508, 0);
    // At most 255 + 1 + 255 + 1 bytes, which exactly fills the 512-byte pool.
    putLe16(h + 510, static_cast<std::uint32_t>(keyLen + 1));
    if (forLen > 0) {
        std::memcpy(h + 512 + keyLen + 1, info.forExpression.data(), forLen);
        putLe16(h + 504, static_cast<std::uint32_t>(keyLen + 1));
        putLe16(h + 506, static_cast<std::uint32_t>(forLen + 1));
    }
}

}  // namespace

// The file's first 1024 bytes are held for the directory's header. Each tag then gets its header
// followed by its own tree pages, so every offset stays a multiple of 512. The directory tree is
// written last, and its header is filled in at offset 0.
std::vector<std::uint8_t> buildCdx(std::vector<CdxTagSource>& tags, std::uint32_t updateCounter) {
    PageBuffer buf;
    buf.allocate(kCdxHeaderSize);
    std::vector<std::pair<std::string, std::uint32_t>> directory;
    for (CdxTagSource& tag : tags) {
        std::uint32_t header = buf.allocate(kCdxHeaderSize);
        std::uint32_t root = writeTree(buf, tag.info.keyLength, tag.fill, tag.maxRecord, tag.next);
        CdxTagInfo info = tag.info;
        // Fixed option bits, plus 0x08 when there is a FOR expression, plus the unique bit from
        // the source. Other source bits are dropped.
        info.options = static_cast<std::uint8_t>(0x60 | (info.forExpression.empty() ? 0 : 0x08) | (info.options & kCdxUnique));
        writeTagHeader(buf, header, info, root);
        // Names are cut or padded with blanks to the directory's 10-byte keys.
        std::string name = tag.info.name.substr(0, 10);
        name.resize(10, ' ');
        directory.emplace_back(std::move(name), header);
    }
    // Sorted so the directory keys reach writeTree in ascending order, as it requires.
    std::sort(directory.begin(), directory.end());
    std::size_t i = 0;
    // The buffer size at this point is above every tag header offset, so it bounds the directory's
    // records.
    std::uint32_t root = writeTree(buf, 10, ' ', static_cast<std::uint32_t>(buf.bytes.size()),
                                   [&](std::string_view& key, std::uint32_t& record) {
                                       if (i == directory.size()) return false;
                                       key = directory[i].first;
                                       record = directory[i].second;
                                       ++i;
                                       return true;
                                   });
    CdxTagInfo fileInfo;
    fileInfo.keyLength = 10;
    fileInfo.options = 0xE0;
    writeTagHeader(buf, 0, fileInfo, root, updateCounter);
    return std::move(buf.bytes);
}

}  // namespace zaro::dbf
