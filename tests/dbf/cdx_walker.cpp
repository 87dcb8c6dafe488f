// Test-only CDX walker: level by level, checking links, counts and order.
#include "cdx_walker.h"

#include "dbf/byte_order.h"

#include <fstream>
#include <iterator>
#include <set>

namespace zaro::dbf::testing {
namespace {

using Bytes = std::vector<unsigned char>;

std::uint32_t u16(const Bytes& b, std::size_t at) { return le16(b.data() + at); }
std::uint32_t u32(const Bytes& b, std::size_t at) { return le32(b.data() + at); }
std::uint32_t b32(const Bytes& b, std::size_t at) { return be32(b.data() + at); }

struct Node {
    bool leaf = false;
    std::uint32_t left = 0, right = 0;
    std::vector<std::pair<std::string, std::uint32_t>> keys;  // leaf: record; interior: child
    std::vector<std::uint32_t> records;                       // interior: record of each key
};

std::string readNode(const Bytes& f, std::uint32_t at, int keyLength, char fill, Node& n) {
    if (at % 512 != 0 || at < 1024 || at + 512 > f.size()) return "page offset " + std::to_string(at) + " outside the file";
    std::uint32_t type = u16(f, at), count = u16(f, at + 2);
    n.leaf = (type & 2) != 0;
    n.left = u32(f, at + 4);
    n.right = u32(f, at + 8);
    if (!n.leaf) {
        const auto keyBytes = static_cast<std::uint32_t>(keyLength);
        if (count < 1 || count > 500u / (keyBytes + 8u)) return "interior count " + std::to_string(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::size_t e = at + 12 + i * (keyBytes + 8);
            const char* key = reinterpret_cast<const char*>(f.data()) + e;
            n.keys.emplace_back(std::string(key, keyBytes), b32(f, e + keyBytes + 4));
            n.records.push_back(b32(f, e + keyBytes));
        }
        return {};
    }
    unsigned k = f[at + 23], rb = f[at + 20], db = f[at + 21], tb = f[at + 22];
    if (count > 0 && (k < 1 || k > 8 || rb + db + tb != 8 * k)) return "leaf layout";
    std::uint64_t recMask = u32(f, at + 14), dupMask = f[at + 18], trailMask = f[at + 19];
    if (dupMask != (1u << db) - 1 || trailMask != (1u << tb) - 1) return "leaf masks";
    int pos = 512, stored = 0;
    std::string prev;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint64_t v = 0;
        for (int b = static_cast<int>(k) - 1; b >= 0; --b) v = (v << 8) | f[at + 24 + i * k + static_cast<unsigned>(b)];
        std::uint32_t rec = static_cast<std::uint32_t>(v & recMask);
        int dup = static_cast<int>((v >> rb) & dupMask), trail = static_cast<int>((v >> (rb + db)) & trailMask);
        if ((i == 0 && dup) || dup + trail > keyLength) return "leaf counts";
        int s = keyLength - dup - trail;
        pos -= s;
        stored += s;
        if (pos < static_cast<int>(24 + count * k)) return "leaf overflow";
        std::string key = prev.substr(0, static_cast<std::size_t>(dup)) +
                          std::string(f.begin() + at + pos, f.begin() + at + pos + s) +
                          std::string(static_cast<std::size_t>(trail), fill);
        n.keys.emplace_back(key, rec);
        prev = key;
    }
    if (u16(f, at + 12) != 488 - count * k - static_cast<std::uint32_t>(stored)) return "leaf free space";
    return {};
}

std::string walkTree(const Bytes& f, std::uint32_t root, int keyLength, char fill, WalkedTag& out) {
    std::vector<std::uint32_t> level{root};
    std::set<std::uint32_t> seen;
    bool first = true;
    for (int depth = 0; depth < 20; ++depth) {
        std::vector<std::uint32_t> below;
        std::vector<std::pair<std::string, std::uint32_t>> uppers;  // expected last key of each child
        bool leaves = false;
        for (std::size_t i = 0; i < level.size(); ++i) {
            if (!seen.insert(level[i]).second) return "page visited twice";
            Node n;
            std::string e = readNode(f, level[i], keyLength, fill, n);
            if (!e.empty()) return e;
            ++out.pages;
            std::uint32_t none = 0xFFFFFFFFu;
            if (n.left != (i == 0 ? none : level[i - 1]) || n.right != (i + 1 == level.size() ? none : level[i + 1]))
                return "sibling links at depth " + std::to_string(depth);
            if (first && !(u16(f, level[i]) & 1)) return "root not marked";
            leaves = n.leaf;
            if (n.leaf) {
                for (auto& kv : n.keys) out.keys.push_back(kv);
            } else {
                for (std::size_t j = 0; j < n.keys.size(); ++j) {
                    below.push_back(n.keys[j].second);
                    uppers.emplace_back(n.keys[j].first, n.records[j]);
                }
            }
        }
        first = false;
        out.levels = depth + 1;
        if (leaves) break;
        // Each interior key must be the last key of its child.
        for (std::size_t c = 0; c < below.size(); ++c) {
            Node child;
            std::string e = readNode(f, below[c], keyLength, fill, child);
            if (!e.empty()) return e;
            if (child.keys.empty()) return "empty child";
            std::string last = child.keys.back().first;
            if (last != uppers[c].first) return "interior key is not its child's last key";
        }
        level = below;
    }
    for (std::size_t i = 1; i < out.keys.size(); ++i) {
        const auto& a = out.keys[i - 1];
        const auto& b = out.keys[i];
        if (a.first > b.first || (a.first == b.first && a.second >= b.second)) return "keys out of order";
    }
    return {};
}

}  // namespace

std::string walkCdx(const std::filesystem::path& file, char fill, std::vector<WalkedTag>& tags) {
    return walkCdx(file, [fill](const std::string&) { return fill; }, tags);
}

std::string walkCdx(const std::filesystem::path& file, const std::function<char(const std::string&)>& fillOf,
                    std::vector<WalkedTag>& tags) {
    std::ifstream in(file, std::ios::binary);
    Bytes f{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (f.size() < 1536 || f.size() % 512 != 0) return "file size";
    WalkedTag directory;
    std::string e = walkTree(f, u32(f, 0), static_cast<int>(u16(f, 12)), ' ', directory);
    if (!e.empty()) return "directory: " + e;
    for (auto& [name, offset] : directory.keys) {
        if (offset + 1024 > f.size()) return "tag header outside the file";
        WalkedTag tag;
        tag.name = name.substr(0, name.find_last_not_of(' ') + 1);
        tag.keyLength = static_cast<int>(u16(f, offset + 12));
        tag.descending = u16(f, offset + 502) != 0;
        auto expr = [&](std::size_t at, std::size_t len) {
            std::string s(reinterpret_cast<const char*>(f.data()) + offset + 512 + at, len);
            return s.substr(0, s.find('\0'));
        };
        tag.keyExpression = expr(u16(f, offset + 508), u16(f, offset + 510));
        if (u16(f, offset + 506)) tag.forExpression = expr(u16(f, offset + 504), u16(f, offset + 506));
        e = walkTree(f, u32(f, offset), tag.keyLength, fillOf(tag.name), tag);
        if (!e.empty()) return tag.name + ": " + e;
        tags.push_back(std::move(tag));
    }
    return {};
}

}  // namespace zaro::dbf::testing
