// The keys of one order: on the index file's pages (CdxTag), or held whole
// in memory (KeyList) from a bulk build until the index file is written
// again. Both answer and change through the same positions.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "dbf/cdx_tag.h"
#include "dbf/key_list.h"

namespace zaro::dbf {

class OrderKeys {
public:
    using Pos = KeyList::Pos;

    explicit OrderKeys(int keyLength = 1) : memory_(keyLength) {}
    // Reads from these pages from now on; keys held in memory are dropped.
    void readPages(std::unique_ptr<CdxTag> tag);
    // Holds these keys in memory from now on.
    void hold(KeyList keys);
    bool inMemory() const { return !tag_; }
    // False on damaged pages (takeDamage()); erase also when there is no such entry.
    bool insert(std::string_view key, std::uint32_t record);
    bool erase(std::string_view key, std::uint32_t record);
    void clear();

    std::uint64_t version() const { return version_ + memory_.version(); }
    Pos lowerBound(std::string_view key, std::uint32_t record = 0) const;
    Pos upperBound(std::string_view key) const;
    Pos begin() const;
    Pos end() const;
    bool isEnd(Pos p) const;
    Pos next(Pos p) const;
    Pos prev(Pos p) const;  // p itself at the first; the last for end()
    std::string_view key(Pos p) const;  // valid until the next few calls
    std::uint32_t record(Pos p) const;
    std::size_t size() const;
    std::size_t rank(Pos p) const;
    Pos at(std::size_t rank) const;
    // Damage met on the pages since the last call (cleared by it).
    FormatResult takeDamage() const { return tag_ ? tag_->takeDamage() : FormatResult{}; }

private:
    static Pos fromTag(CdxTag::Pos p) { return {p.leaf, p.index}; }
    static CdxTag::Pos toTag(Pos p) { return {static_cast<std::uint32_t>(p.chunk), static_cast<std::uint32_t>(p.index)}; }

    KeyList memory_;
    std::unique_ptr<CdxTag> tag_;
    std::uint64_t version_ = 0;  // moves with every change of source
};

}  // namespace zaro::dbf
