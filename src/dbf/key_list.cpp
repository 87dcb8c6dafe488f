// Chunked sorted key list.
#include "dbf/key_list.h"

#include <algorithm>
#include <cstring>

namespace zaro::dbf {
namespace {
// kChunkFill is how many entries assignSorted puts in each chunk, and kChunkMax is the size at
// which an insert splits a chunk. For example, a chunk that grows to 1024 entries becomes two
// chunks of 512.
constexpr std::size_t kChunkFill = 512;
constexpr std::size_t kChunkMax = 1024;
}  // namespace

// Every change to the list increments version_, so a caller that saved version() can detect that a
// Pos it holds may now point at a different entry.
void KeyList::clear() {
    chunks_.clear();
    size_ = 0;
    ++version_;
}

// Cuts the sorted input into chunks of kChunkFill entries. For example, 1300 records give chunks
// of 512, 512 and 276. `keys` must hold records.size() * keyLength bytes.
void KeyList::assignSorted(std::string_view keys, const std::vector<std::uint32_t>& records) {
    clear();
    for (std::size_t first = 0; first < records.size(); first += kChunkFill) {
        std::size_t n = std::min(kChunkFill, records.size() - first);
        Chunk c;
        c.keys.assign(keys.substr(first * keyLength_, n * keyLength_));
        c.records.assign(records.begin() + static_cast<std::ptrdiff_t>(first),
                         records.begin() + static_cast<std::ptrdiff_t>(first + n));
        chunks_.push_back(std::move(c));
    }
    size_ = records.size();
}

// Compares only the first min(key.size(), keyLength) bytes. A shorter key, or prefix mode, stops
// there, so it equals every entry it prefixes: with keyLength 4, "AB" equals "ABCD". Only a
// full-length key goes on to use the record number as a tie-breaker.
int KeyList::compare(const Chunk& c, std::size_t i, std::string_view key, std::uint32_t record, bool prefix) const {
    std::size_t n = std::min(key.size(), keyLength_);
    int r = std::memcmp(c.keys.data() + i * keyLength_, key.data(), n);
    if (r != 0 || prefix || n < keyLength_) return r;
    std::uint32_t mine = c.records[i];
    return mine < record ? -1 : (mine > record ? 1 : 0);
}

// Erase removes any chunk that becomes empty, so every chunk has at least one entry and
// records.size() - 1 is always valid here. The search first finds the chunk by its last entry,
// then finds the entry inside that chunk.
KeyList::Pos KeyList::lowerBound(std::string_view key, std::uint32_t record) const {
    // The first chunk whose last entry is not before the key.
    std::size_t lo = 0, hi = chunks_.size();
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        const Chunk& c = chunks_[mid];
        if (compare(c, c.records.size() - 1, key, record, false) < 0) lo = mid + 1;
        else hi = mid;
    }
    // The key sorts after the last entry of every chunk.
    if (lo == chunks_.size()) return end();
    const Chunk& c = chunks_[lo];
    std::size_t a = 0, b = c.records.size();
    while (a < b) {
        std::size_t mid = (a + b) / 2;
        if (compare(c, mid, key, record, false) < 0) a = mid + 1;
        else b = mid;
    }
    return {lo, a};
}

// In prefix mode with <= 0, the search steps past every entry whose prefix equals the key. For
// example, "AB" passes "ABCD" and "ABZZ" and stops at the first "AC..." entry.
KeyList::Pos KeyList::upperBound(std::string_view key) const {
    std::size_t lo = 0, hi = chunks_.size();
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        const Chunk& c = chunks_[mid];
        if (compare(c, c.records.size() - 1, key, 0, true) <= 0) lo = mid + 1;
        else hi = mid;
    }
    if (lo == chunks_.size()) return end();
    const Chunk& c = chunks_[lo];
    std::size_t a = 0, b = c.records.size();
    while (a < b) {
        std::size_t mid = (a + b) / 2;
        if (compare(c, mid, key, 0, true) <= 0) a = mid + 1;
        else b = mid;
    }
    return {lo, a};
}

// A chunk that reaches kChunkMax keeps its lower half, and the upper half becomes a new chunk
// placed right after it. This keeps the order across chunks intact.
void KeyList::splitIfFull(std::size_t chunk) {
    Chunk& c = chunks_[chunk];
    if (c.records.size() < kChunkMax) return;
    std::size_t half = c.records.size() / 2;
    Chunk upper;
    upper.keys.assign(c.keys, half * keyLength_, std::string::npos);
    upper.records.assign(c.records.begin() + static_cast<std::ptrdiff_t>(half), c.records.end());
    c.keys.resize(half * keyLength_);
    c.records.resize(half);
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(chunk) + 1, std::move(upper));
}

void KeyList::insert(std::string_view key, std::uint32_t record) {
    ++version_;
    ++size_;
    // The key is cut or zero-padded to keyLength, so every stored key has full length and compare
    // always breaks ties by record number.
    std::string padded(key.substr(0, keyLength_));
    padded.resize(keyLength_, '\0');
    if (chunks_.empty()) {
        chunks_.push_back({padded, {record}});
        return;
    }
    Pos p = lowerBound(padded, record);
    // When the new entry sorts after all others, lowerBound returns end(), so the entry is
    // appended to the last chunk instead.
    if (isEnd(p)) p = {chunks_.size() - 1, chunks_.back().records.size()};
    Chunk& c = chunks_[p.chunk];
    c.keys.insert(p.index * keyLength_, padded);
    c.records.insert(c.records.begin() + static_cast<std::ptrdiff_t>(p.index), record);
    splitIfFull(p.chunk);
}

bool KeyList::erase(std::string_view key, std::uint32_t rec) {
    // An entry is removed only when both the record number and the key's leading bytes match. On
    // no match, the method returns false and leaves version_ unchanged.
    Pos p = lowerBound(key, rec);
    if (isEnd(p) || record(p) != rec || std::memcmp(this->key(p).data(), key.data(), std::min(key.size(), keyLength_)) != 0)
        return false;
    ++version_;
    --size_;
    Chunk& c = chunks_[p.chunk];
    c.keys.erase(p.index * keyLength_, keyLength_);
    c.records.erase(c.records.begin() + static_cast<std::ptrdiff_t>(p.index));
    // Removing an emptied chunk keeps the rule that the searches depend on: no chunk is ever
    // empty.
    if (c.records.empty()) chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(p.chunk));
    return true;
}

KeyList::Pos KeyList::next(Pos p) const {
    if (isEnd(p)) return p;
    // Past the last entry of the last chunk, the result is {chunks_.size(), 0}, which equals
    // end().
    if (++p.index >= chunks_[p.chunk].records.size()) p = {p.chunk + 1, 0};
    return p;
}

// From end() = {n, 0}, index is 0 and chunk is above 0, so this steps to the last entry of chunk
// n-1. From begin(), it returns begin() unchanged.
KeyList::Pos KeyList::prev(Pos p) const {
    if (p.index > 0) return {p.chunk, p.index - 1};
    if (p.chunk == 0) return p;
    return {p.chunk - 1, chunks_[p.chunk - 1].records.size() - 1};
}

std::string_view KeyList::key(Pos p) const {
    return std::string_view(chunks_[p.chunk].keys).substr(p.index * keyLength_, keyLength_);
}

std::uint32_t KeyList::record(Pos p) const { return chunks_[p.chunk].records[p.index]; }

// Sums the sizes of the chunks before p, so the cost grows with the number of chunks.
std::size_t KeyList::rank(Pos p) const {
    if (isEnd(p)) return size_;
    std::size_t r = 0;
    for (std::size_t i = 0; i < p.chunk; ++i) r += chunks_[i].records.size();
    return r + p.index;
}

// Subtracts each chunk's size in turn. For example, with chunks of 512 and 300, rank 600 gives {1,
// 88}. A rank of size() or more gives end().
KeyList::Pos KeyList::at(std::size_t rank) const {
    for (std::size_t i = 0; i < chunks_.size(); ++i) {
        if (rank < chunks_[i].records.size()) return {i, rank};
        rank -= chunks_[i].records.size();
    }
    return end();
}

}  // namespace zaro::dbf
