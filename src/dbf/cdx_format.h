// CDX compound index pages (docs/cdx-format.md): reading the tag directory and
// a tag's keys with every page checked, key encoding, and writing a whole
// file from sorted keys. File access goes through File.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/dbf_format.h"
#include "dbf/file.h"
#include "util/value.h"

namespace zaro::dbf {

inline constexpr std::uint32_t kCdxPageSize = 512;
inline constexpr std::uint32_t kCdxHeaderSize = 1024;
inline constexpr int kCdxMaxKeyLength = 240;         // the longest key an index page holds
inline constexpr std::size_t kCdxMaxExpressionLength = 255;  // a key or FOR expression in a tag header

struct CdxTagInfo {
    std::string name;  // upper case, no padding
    std::uint32_t headerOffset = 0;
    std::uint32_t root = 0;
    int keyLength = 0;
    std::uint8_t options = 0;  // kCdxUnique is kept when written; the rest follows from the tag
    bool descending = false;
    std::string keyExpression;
    std::string forExpression;
};

// What a walk found, for checks of the page invariants.
struct CdxWalkStats {
    std::size_t leafPages = 0;
    std::size_t interiorPages = 0;
    int depth = 0;
};

// Reads a compound index. Every page is validated before it is used.
class CdxReader {
public:
    explicit CdxReader(File& file) : file_(file) {}
    // Reads the file header and the tag directory.
    FormatResult open();
    const std::vector<CdxTagInfo>& tags() const { return tags_; }
    // The file header's update counter; odd while a writer has changes not yet written.
    std::uint32_t updateCounter() const { return updateCounter_; }
    // Calls `entry` for every key of the tag in ascending order. `fill` is
    // the byte of trailing fill (blank for character keys, 0 otherwise).
    FormatResult readKeys(const CdxTagInfo& tag, char fill,
                          const std::function<void(std::string_view key, std::uint32_t record)>& entry,
                          CdxWalkStats* stats = nullptr);

private:
    FormatResult readTagHeader(std::uint32_t offset, CdxTagInfo& tag);
    FormatResult walk(std::uint32_t root, int keyLength, char fill,
                      const std::function<void(std::string_view, std::uint32_t)>& entry, CdxWalkStats* stats);
    FormatResult readPage(std::uint32_t offset, std::uint8_t* page);

    File& file_;
    std::uint64_t size_ = 0;
    std::vector<CdxTagInfo> tags_;
    std::uint32_t updateCounter_ = 0;
};

// Leaf-page entry decoding, shared by the reader and the test walker.
struct CdxLeafEntry {
    std::string key;
    std::uint32_t record = 0;
};
// Damage when the page's bit widths do not fit (a record number of more than
// 32 bits, counts of more than 16, or entries wider than their bytes).
FormatResult decodeLeafPage(const std::uint8_t* page, int keyLength, char fill, std::vector<CdxLeafEntry>& out);

// One index page decoded and checked: a leaf's keys (each keyLength bytes,
// fill restored) with their records, or an interior node's keys, records
// and child pages (key i is the last key of child i).
struct CdxNode {
    bool leaf = false;
    bool root = false;
    int keyLength = 0;
    char fill = ' ';
    std::uint32_t left = 0;   // sibling pages; 0 or 0xFFFFFFFF for none
    std::uint32_t right = 0;
    std::string keys;
    std::vector<std::uint32_t> records;
    std::vector<std::uint32_t> children;  // interior nodes only
    std::size_t count() const { return records.size(); }
    std::string_view key(std::size_t i) const {
        return std::string_view(keys).substr(i * static_cast<std::size_t>(keyLength), static_cast<std::size_t>(keyLength));
    }
    std::size_t bytes() const { return sizeof(CdxNode) + keys.capacity() + 4 * (records.capacity() + children.capacity()); }
};
// Damage when the page breaks an invariant of docs/cdx-format.md that can be
// seen on the page alone (entry layout, counts, keys out of order).
FormatResult decodeNode(const std::uint8_t* page, int keyLength, char fill, CdxNode& out);
// The page of a node; false when its entries do not fit one page (a leaf's
// compressed keys, or more interior keys than cdxInteriorCapacity).
bool encodeNode(const CdxNode& node, std::uint8_t* page);
int cdxInteriorCapacity(int keyLength);
// Whether encodeNode would take the node, without encoding it.
bool cdxNodeFits(const CdxNode& node);
// The end of the longest run of the node's entries from `from` (up to
// `limit`) that one page holds as a node of its own.
std::size_t cdxPageEnd(const CdxNode& node, std::size_t from, std::size_t limit);
inline constexpr std::uint32_t kCdxNoPage = 0xFFFFFFFFu;
// A freed page: this type word, then at offset 4 the next free page (kCdxNoPage for none).
inline constexpr std::uint16_t kCdxFreePageType = 0xFFFF;
inline constexpr std::uint64_t kCdxFreeListOffset = 4;
inline bool isNoPage(std::uint32_t link) { return link == 0 || link == 0xFFFFFFFFu; }

// Key kinds and their byte encodings.
enum class KeyKind { kCharacter, kNumber, kInteger, kLogical };
char fillByteOf(KeyKind kind);
// The key bytes of a value, or false when the value does not suit the kind.
bool encodeKey(const util::Value& value, KeyKind kind, int keyLength, std::string& out);
std::string encodeDouble(double d);  // 8 bytes, ordered as the numbers

// One tag to write: its description and its keys in ascending order.
struct CdxTagSource {
    CdxTagInfo info;  // name, keyLength, options, descending, expressions
    char fill = ' ';
    std::uint32_t maxRecord = 0;
    // Fills key (keyLength bytes) and record with the next entry; false past the last.
    std::function<bool(std::string_view& key, std::uint32_t& record)> next;
};

// The whole index file for these tags.
// `updateCounter` goes into the file header.
std::vector<std::uint8_t> buildCdx(std::vector<CdxTagSource>& tags, std::uint32_t updateCounter);

inline constexpr std::uint64_t kCdxCounterOffset = 8;
inline constexpr std::uint8_t kCdxUnique = 0x01;  // the tag header's option bit of a unique tag

}  // namespace zaro::dbf
