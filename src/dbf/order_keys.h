// The keys of one order: on the index file's pages (CdxTag), or held whole
// in memory (KeyList) from a bulk build until the index file is written
// again. Both answer and change through the same positions.
//
// Keys inserted into pages wait in a batch of bounded size, sorted and
// merged into the leaves in key order (each leaf changed once) when the
// batch is full, by settle(), and before any read: a read always sees them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
    // Bytes of keys and records the batch holds before it is merged into the pages.
    void setBatchBytes(std::size_t bytes) { batchLimit_ = bytes; }

    // False on damaged pages (takeDamage()); erase also when there is no such entry.
    bool insert(std::string_view key, std::uint32_t record);
    bool erase(std::string_view key, std::uint32_t record);
    void clear();
    // Merges the batch into the pages; false on damaged pages (takeDamage()).
    bool settle() const;
    // Whether a merge met damage since the orders were last built: keys are missing then.
    bool keysLost() const { return lost_; }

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

    // Reads merge the batch first; a failure there is kept in lost_ and the tag's damage.
    void ready() const {
        if (!batchRecords_.empty()) static_cast<void>(settle());
    }

    KeyList memory_;
    std::unique_ptr<CdxTag> tag_;
    mutable std::string batchKeys_;  // keyLength bytes each, in the order inserted
    mutable std::vector<std::uint32_t> batchRecords_;
    mutable bool lost_ = false;
    std::size_t batchLimit_ = std::size_t{16} << 20;
    std::uint64_t version_ = 0;  // moves with every change of source
};

}  // namespace zaro::dbf
