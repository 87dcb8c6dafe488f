// DBF table format (docs/dbf-format.md): the header and field descriptors,
// and the conversion of field bytes to values and back. No file access here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "util/value.h"

namespace zaro::dbf {

enum class FormatStatus { kOk, kDamaged, kUnsupported };

struct FormatResult {
    FormatStatus status = FormatStatus::kOk;
    std::string reason;
    bool ok() const { return status == FormatStatus::kOk; }
    static FormatResult damaged(std::string why) { return {FormatStatus::kDamaged, std::move(why)}; }
    static FormatResult unsupported(std::string why) { return {FormatStatus::kUnsupported, std::move(why)}; }
};

enum class MemoKind { kNone, kFpt, kDbt3, kDbt4 };

struct DbfField {
    std::string name;  // upper case
    char type = 'C';
    int length = 0;
    int decimals = 0;
    int offset = 0;  // in the record, after the deleted flag
    std::uint8_t flags = 0;
    bool isSystem() const { return (flags & 0x01) != 0; }
    bool isMemo() const { return type == 'M' || type == 'G' || type == 'P'; }
};

struct DbfHeader {
    std::uint8_t version = 0x03;
    std::uint32_t recordCount = 0;
    std::uint16_t headerLength = 0;
    std::uint16_t recordLength = 0;
    std::uint8_t tableFlags = 0;
    std::uint8_t codePage = 0;
    std::vector<DbfField> fields;
};

inline constexpr std::size_t kDbfPrefixSize = 32;
inline constexpr std::uint8_t kEndOfFile = 0x1A;

bool isVisualFoxPro(std::uint8_t version);  // 0x30, 0x31, 0x32: binary memo pointers, backlink
MemoKind memoKindOf(std::uint8_t version);

// Reads the 32-byte prefix: version, counts and lengths. Checks the version
// and that the header lies inside a file of fileSize bytes.
FormatResult parseDbfPrefix(std::span<const std::uint8_t> prefix, std::uint64_t fileSize,
                            DbfHeader& out);
// Reads the field descriptors from the whole header (headerLength bytes) and
// checks them against the record length; a field whose length its type
// cannot have (fieldLengthSuits) is damage, named in the reason.
FormatResult parseDbfFields(std::span<const std::uint8_t> header, DbfHeader& out);

// Checks a structure for creation and lays it out (offsets, record length).
FormatResult layoutFields(std::vector<DbfField>& fields, std::uint16_t& recordLength);
// The whole header (prefix, descriptors, terminator, backlink) for `h`;
// sets h.headerLength.
std::vector<std::uint8_t> buildDbfHeader(DbfHeader& h);
// The 32-byte prefix alone, with today's date, for rewriting counts.
std::vector<std::uint8_t> buildDbfPrefix(const DbfHeader& h);

// A blank record: a live flag, then every field empty.
std::string blankRecord(const DbfHeader& h);

// Field bytes to a value; memo fields give their block number as an integer.
// Nil when the bytes are not f.length long or the length does not suit the type.
util::Value decodeField(const DbfField& f, std::uint8_t version, std::string_view bytes);
std::uint32_t decodeMemoBlock(const DbfField& f, std::uint8_t version, std::string_view bytes);
void encodeMemoBlock(const DbfField& f, std::uint8_t version, std::uint32_t block, char* out);

// The widest number field this engine reads or writes.
inline constexpr int kMaxNumberLength = 20;
// Whether a field of this type can have this length (and these decimals):
// C, V and the null flags 1 to 255; N and F 1 to kMaxNumberLength with
// fewer decimals than the length; D, B, Y and T 8; L 1; I 4; memo fields 10
// (4 in Visual FoxPro tables, where `binaryMemo`). Every byte the field
// conversions touch lies inside such a length.
bool fieldLengthSuits(const DbfField& f, bool binaryMemo);

enum class EncodeStatus { kOk, kWrongType, kTooWide, kBadLength };
// Value to field bytes (not for memo fields); `out` holds f.length bytes.
// kBadLength, with nothing written, for a field whose length does not suit its type.
[[nodiscard]] EncodeStatus encodeField(const DbfField& f, const util::Value& value, char* out);

}  // namespace zaro::dbf
