// The keys of one order in memory: fixed-length keys with their record
// numbers in ascending (key, record) order, kept in chunks so that inserts,
// removals and rank queries stay cheap on a million keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zaro::dbf {

class KeyList {
public:
    struct Pos {
        std::size_t chunk = 0;
        std::size_t index = 0;
        friend bool operator==(const Pos&, const Pos&) = default;
    };

    explicit KeyList(int keyLength = 1) : keyLength_(static_cast<std::size_t>(keyLength)) {}
    int keyLength() const { return static_cast<int>(keyLength_); }
    std::size_t size() const { return size_; }
    std::uint64_t version() const { return version_; }
    void clear();

    // REQUIRES: entries sorted ascending; each key keyLength() bytes.
    void assignSorted(std::string_view keys, const std::vector<std::uint32_t>& records);
    void insert(std::string_view key, std::uint32_t record);
    bool erase(std::string_view key, std::uint32_t record);

    // The first entry not before (key, record); a short key compares as a
    // prefix. end() when there is none.
    Pos lowerBound(std::string_view key, std::uint32_t record = 0) const;
    // The first entry whose key prefix is greater than `key`.
    Pos upperBound(std::string_view key) const;
    Pos begin() const { return {0, 0}; }
    Pos end() const { return {chunks_.size(), 0}; }
    bool isEnd(Pos p) const { return p.chunk >= chunks_.size(); }
    Pos next(Pos p) const;
    Pos prev(Pos p) const;  // REQUIRES: p is not begin(); end() gives the last
    std::string_view key(Pos p) const;
    std::uint32_t record(Pos p) const;
    std::size_t rank(Pos p) const;  // 0-based; size() for end()
    Pos at(std::size_t rank) const;

private:
    struct Chunk {
        std::string keys;
        std::vector<std::uint32_t> records;
    };
    int compare(const Chunk& c, std::size_t i, std::string_view key, std::uint32_t record, bool prefix) const;
    void splitIfFull(std::size_t chunk);

    std::size_t keyLength_;
    std::size_t size_ = 0;
    std::uint64_t version_ = 0;
    std::vector<Chunk> chunks_;
};

}  // namespace zaro::dbf
