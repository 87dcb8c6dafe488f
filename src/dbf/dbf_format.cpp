// DBF header, field descriptors and field values (docs/dbf-format.md).
#include "dbf/dbf_format.h"
#include "dbf/byte_order.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "util/number_format.h"
#include "util/text.h"

namespace zaro::dbf {
namespace {

// Only these version bytes pass parseDbfPrefix; a few known but refused versions are turned away
// before this check, each with its own unsupported reason.
bool isSupportedVersion(std::uint8_t v) {
    return v == 0x03 || v == 0x30 || v == 0x31 || v == 0x32 || v == 0x83 || v == 0x8B || v == 0xF5;
}

// Bytes that isVisualFoxPro headers carry after the descriptor terminator; buildDbfHeader reserves
// them zeroed and counts them in headerLength.
constexpr int kBacklinkSize = 263;

// strchr also finds the string's own terminating NUL, so a zero type byte would match without the
// explicit t != 0 test.
bool validType(char t) { return std::strchr("CNFDLMGPIBYTV0", t) != nullptr && t != 0; }

// Formats a byte such as 3 as "0x03" for the reasons given when a version is rejected.
std::string hex2(std::uint8_t v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", v);
    return buf;
}

}  // namespace

bool isVisualFoxPro(std::uint8_t v) { return v == 0x30 || v == 0x31 || v == 0x32; }

// Maps a version byte to the memo file layout its tables use; any version not listed, including
// 0x03, gets kNone.
MemoKind memoKindOf(std::uint8_t v) {
    switch (v) {
    case 0x30: case 0x31: case 0x32: case 0xF5: return MemoKind::kFpt;
    case 0x83: return MemoKind::kDbt3;
    case 0x8B: return MemoKind::kDbt4;
    default: return MemoKind::kNone;
    }
}

// Fills out as it goes, so after a failure the values read so far stay set; both the span and the
// file must hold the whole prefix before any byte is read.
FormatResult parseDbfPrefix(std::span<const std::uint8_t> p, std::uint64_t fileSize, DbfHeader& out) {
    if (p.size() < kDbfPrefixSize || fileSize < kDbfPrefixSize)
        return FormatResult::damaged("file shorter than a table header");
    out.version = p[0];
    if (out.version == 0x02) return FormatResult::unsupported("FoxBASE table (version 0x02) not supported");
    if (out.version == 0x8C || out.version == 0x04)
        return FormatResult::unsupported("dBASE 7 table (version " + hex2(out.version) + ") not supported");
    if (!isSupportedVersion(out.version))
        return FormatResult::damaged("not a dBASE table (version byte " + hex2(out.version) + ")");
    // Counts are little-endian: records in bytes 4 to 7, header length in 8 and 9, record length
    // in 10 and 11.
    out.recordCount = le32(&p[4]);
    out.headerLength = le16(&p[8]);
    out.recordLength = le16(&p[10]);
    out.tableFlags = p[28];
    out.codePage = p[29];
    // The smallest header is the prefix, one 32-byte descriptor and the terminator byte: 32 + 32 +
    // 1 = 65.
    if (out.headerLength < kDbfPrefixSize + 32 + 1)
        return FormatResult::damaged("header length " + std::to_string(out.headerLength) + " too small");
    if (out.headerLength > fileSize) return FormatResult::damaged("header runs past the end of the file");
    // A record needs at least the deleted flag and one byte of field data.
    if (out.recordLength < 2) return FormatResult::damaged("record length " + std::to_string(out.recordLength));
    return {};
}

FormatResult parseDbfFields(std::span<const std::uint8_t> h, DbfHeader& out) {
    out.fields.clear();
    std::size_t pos = kDbfPrefixSize;
    // Offsets start at 1 because byte 0 of every record is the deleted flag; for C10 then N5 the
    // offsets are 1 and 11, ending at 16, which must equal recordLength.
    int offset = 1;
    bool terminated = false;
    while (pos < h.size()) {
        if (h[pos] == 0x0D) {
            terminated = true;
            break;
        }
        // A descriptor cut short by the end of the span ends the walk with terminated still false,
        // so the header is reported damaged.
        if (pos + 32 > h.size()) break;
        const std::uint8_t* d = &h[pos];
        DbfField f;
        std::size_t n = 0;
        while (n < 11 && d[n] != 0) ++n;
        // The name is the first 11 bytes up to the first NUL, upper-cased; the type is byte 11,
        // length 16, decimals 17 and flags 18.
        f.name = util::upper(std::string_view(reinterpret_cast<const char*>(d), n));
        f.type = util::upperChar(static_cast<char>(d[11]));
        f.length = d[16];
        f.decimals = d[17];
        f.flags = d[18];
        // Checks run in this order, so a descriptor with both an unknown type and no name is
        // reported by its type.
        if (!validType(f.type))
            return FormatResult::damaged("field " + std::to_string(out.fields.size() + 1) + " has unknown type");
        if (f.name.empty()) return FormatResult::damaged("field without a name");
        // isVisualFoxPro versions also allow 4-byte binary memo pointers; other versions need 10.
        if (!fieldLengthSuits(f, isVisualFoxPro(out.version)))
            return FormatResult::damaged("field " + f.name + " of type " + std::string(1, f.type) + " has length " +
                                         std::to_string(f.length) + " and " + std::to_string(f.decimals) +
                                         " decimals, which its type cannot have");
        f.offset = offset;
        offset += f.length;
        out.fields.push_back(std::move(f));
        pos += 32;
        // Past 2048 descriptors the walk stops without seeing the terminator, which then reports
        // the header as damaged.
        if (out.fields.size() > 2048) break;
    }
    if (!terminated) return FormatResult::damaged("field descriptors without their end mark");
    if (out.fields.empty()) return FormatResult::damaged("table without fields");
    if (offset != out.recordLength)
        return FormatResult::damaged("record length " + std::to_string(out.recordLength) +
                                     " differs from the fields' " + std::to_string(offset));
    return {};
}

// Normalises names and types in place, so afterwards the caller's fields hold the trimmed
// upper-case names and forced lengths; recordLength is written only on success.
FormatResult layoutFields(std::vector<DbfField>& fields, std::uint16_t& recordLength) {
    if (fields.empty()) return FormatResult::unsupported("a table needs at least one field");
    int offset = 1;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        DbfField& f = fields[i];
        f.name = util::upper(util::trim(f.name));
        f.type = util::upperChar(f.type);
        if (f.name.empty() || f.name.size() > 10) return FormatResult::unsupported("bad field name \"" + f.name + "\"");
        // Compared after normalising, so "abc" and "ABC " count as the same name.
        for (std::size_t j = 0; j < i; ++j)
            if (fields[j].name == f.name) return FormatResult::unsupported("field " + f.name + " twice");
        switch (f.type) {
        case 'C': if (f.length < 1 || f.length > 254) return FormatResult::unsupported("field " + f.name + ": length 1 to 254"); f.decimals = 0; break;
        case 'N': case 'F':
            // A positive decimal count must leave room for a digit and the point: length 5 allows
            // up to 3 decimals, length 4 allows 2.
            if (f.length < 1 || f.length > 20 || f.decimals < 0 || (f.decimals > 0 && f.decimals > f.length - 2))
                return FormatResult::unsupported("field " + f.name + ": bad length or decimals");
            break;
        // Date, logical and memo lengths are fixed whatever the caller asked; only C, N, F and
        // these types can be created.
        case 'D': f.length = 8; f.decimals = 0; break;
        case 'L': f.length = 1; f.decimals = 0; break;
        case 'M': f.length = 10; f.decimals = 0; break;
        default: return FormatResult::unsupported("field " + f.name + ": type " + std::string(1, f.type) + " cannot be created");
        }
        f.offset = offset;
        offset += f.length;
    }
    // Each field is at most 254 bytes, but the sum over many fields can still exceed what the
    // 16-bit record length holds.
    if (offset > 65535) return FormatResult::unsupported("record too long");
    recordLength = static_cast<std::uint16_t>(offset);
    return {};
}

// Only bytes 0 to 11, 28 and 29 are filled; the rest of the prefix stays zero.
std::vector<std::uint8_t> buildDbfPrefix(const DbfHeader& h) {
    std::vector<std::uint8_t> p(kDbfPrefixSize, 0);
    p[0] = h.version;
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    // localtime_r is the POSIX call; the stored update date follows local time.
    localtime_r(&now, &tm);
    // tm_year counts years since 1900; isVisualFoxPro versions store only its last two digits,
    // others store it whole.
    p[1] = static_cast<std::uint8_t>(isVisualFoxPro(h.version) ? tm.tm_year % 100 : tm.tm_year);
    p[2] = static_cast<std::uint8_t>(tm.tm_mon + 1);
    p[3] = static_cast<std::uint8_t>(tm.tm_mday);
    putLe32(&p[4], h.recordCount);
    putLe16(&p[8], h.headerLength);
    putLe16(&p[10], h.recordLength);
    p[28] = h.tableFlags;
    p[29] = h.codePage;
    return p;
}

std::vector<std::uint8_t> buildDbfHeader(DbfHeader& h) {
    // Prefix, one 32-byte descriptor per field, terminator, then the backlink area: three fields
    // give 32 + 96 + 1 = 129 bytes, or 392 with the 263-byte backlink.
    std::size_t length = kDbfPrefixSize + 32 * h.fields.size() + 1 + (isVisualFoxPro(h.version) ? kBacklinkSize : 0);
    // Set before buildDbfPrefix so that the prefix written next carries this length.
    h.headerLength = static_cast<std::uint16_t>(length);
    std::vector<std::uint8_t> out = buildDbfPrefix(h);
    // Zero fill pads names shorter than 10 bytes with NULs and leaves the backlink area zeroed.
    out.resize(length, 0);
    std::size_t pos = kDbfPrefixSize;
    for (const DbfField& f : h.fields) {
        std::memcpy(&out[pos], f.name.data(), std::min<std::size_t>(f.name.size(), 10));
        out[pos + 11] = static_cast<std::uint8_t>(f.type);
        // The field's record offset goes in bytes 12 to 15 of its descriptor.
        putLe32(&out[pos + 12], static_cast<std::uint32_t>(f.offset));
        out[pos + 16] = static_cast<std::uint8_t>(f.length);
        out[pos + 17] = static_cast<std::uint8_t>(f.decimals);
        out[pos + 18] = f.flags;
        pos += 32;
    }
    // pos now points just past the last descriptor, where parseDbfFields expects the terminator.
    out[pos] = 0x0D;
    return out;
}

// Spaces mark a live record and blank text, number, date and logical fields; binary types and
// isVisualFoxPro memo pointers are zeroed instead.
std::string blankRecord(const DbfHeader& h) {
    std::string r(h.recordLength, ' ');
    for (const DbfField& f : h.fields) {
        bool binary = f.type == 'I' || f.type == 'B' || f.type == 'Y' || f.type == 'T' || f.type == '0' ||
                      (f.isMemo() && isVisualFoxPro(h.version));
        // A field reaching past recordLength is left as spaces rather than written out of bounds.
        if (binary && static_cast<std::size_t>(f.offset + f.length) <= r.size())
            std::memset(&r[static_cast<std::size_t>(f.offset)], 0, static_cast<std::size_t>(f.length));
    }
    return r;
}

namespace {

// Blank or unparsable text gives 0, as does an infinite or NaN result; from_chars stops at the
// first character it cannot use, so text after a number is ignored.
double parseNumber(std::string_view s) {
    s = util::trim(s);
    if (s.empty()) return 0.0;
    // from_chars accepts a leading minus but not a plus, so the plus is dropped first.
    if (s.front() == '+') s.remove_prefix(1);
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || !std::isfinite(v)) return 0.0;
    return v;
}

// Assembles eight little-endian bytes from the last down, so p[0] ends up as the low byte.
std::int64_t le64(const char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(p[i]);
    return static_cast<std::int64_t>(v);
}

}  // namespace

bool fieldLengthSuits(const DbfField& f, bool binaryMemo) {
    switch (f.type) {
    case 'C': case 'V': case '0': return f.length >= 1 && f.length <= 255;
    // Reading accepts up to length - 1 decimals, so N5 with 4 decimals passes here although
    // layoutFields would refuse to create it.
    case 'N': case 'F': return f.length >= 1 && f.length <= kMaxNumberLength && f.decimals >= 0 && f.decimals < f.length;
    case 'D': case 'B': case 'Y': case 'T': return f.length == 8;
    case 'L': return f.length == 1;
    case 'I': return f.length == 4;
    case 'M': case 'G': case 'P': return f.length == 10 || (binaryMemo && f.length == 4);
    default: return false;
    }
}

// Returns 0 both for an empty pointer and for bytes it cannot read: wrong length, a non-digit, or
// a value above 32 bits.
std::uint32_t decodeMemoBlock(const DbfField& f, std::uint8_t version, std::string_view b) {
    if (b.size() != static_cast<std::size_t>(f.length) || !fieldLengthSuits(f, isVisualFoxPro(version))) return 0;
    // 4-byte pointers in isVisualFoxPro versions are little-endian binary; every other memo field
    // holds the number as decimal text.
    if (isVisualFoxPro(version) && f.length == 4) return le32(reinterpret_cast<const std::uint8_t*>(b.data()));
    std::string_view s = util::trim(b);
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return 0;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
        // Checked after every digit, so v never exceeds 0xFFFFFFFF * 10 + 9 and cannot overflow 64
        // bits.
        if (v > 0xFFFFFFFFu) return 0;
    }
    return static_cast<std::uint32_t>(v);
}

// Writes nothing when the length does not suit the type; otherwise out must hold f.length bytes.
void encodeMemoBlock(const DbfField& f, std::uint8_t version, std::uint32_t block, char* out) {
    if (!fieldLengthSuits(f, isVisualFoxPro(version))) return;
    if (isVisualFoxPro(version) && f.length == 4) {
        putLe32(reinterpret_cast<std::uint8_t*>(out), block);
        return;
    }
    std::memset(out, ' ', static_cast<std::size_t>(f.length));
    // Block 0 leaves the field all spaces, which decodeMemoBlock reads back as 0.
    if (block == 0) return;
    char buf[16];
    int n = std::snprintf(buf, sizeof buf, "%u", block);
    // Right-aligned: block 123 in a 10-byte field becomes seven spaces then "123"; a number too
    // long for the field leaves it blank.
    if (n <= f.length) std::memcpy(out + f.length - n, buf, static_cast<std::size_t>(n));
}

util::Value decodeField(const DbfField& f, std::uint8_t version, std::string_view b) {
    using util::Value;
    if (b.size() != static_cast<std::size_t>(f.length) || !fieldLengthSuits(f, isVisualFoxPro(version))) return Value();
    switch (f.type) {
    case 'C': return Value(std::string(b));
    case 'V': {
        std::size_t n = b.size();
        while (n > 0 && b[n - 1] == '\0') --n;
        return Value(std::string(b.substr(0, n)));
    }
    // Unparsable text decodes as 0 rather than nil, keeping the field's decimal count.
    case 'N': case 'F': return Value(util::Float{parseNumber(b), f.decimals});
    case 'D': return Value(util::Date::fromDtos(b));
    // Any other byte, including a blank or '?', reads as false.
    case 'L': return Value(b[0] == 'T' || b[0] == 't' || b[0] == 'Y' || b[0] == 'y');
    case 'I':
        if (b.size() < 4) return Value();
        // Sign-extended from 32 bits, so the bytes FF FF FF FF decode as -1.
        return Value(static_cast<std::int64_t>(static_cast<std::int32_t>(le32(reinterpret_cast<const std::uint8_t*>(b.data())))));
    case 'B': {
        if (b.size() < 8) return Value();
        std::uint64_t bits = static_cast<std::uint64_t>(le64(b.data()));
        double d;
        std::memcpy(&d, &bits, 8);
        // NaN and infinities stored in the file decode as 0.
        if (!std::isfinite(d)) d = 0.0;
        return Value(util::Float{d, f.decimals});
    }
    case 'Y':
        if (b.size() < 8) return Value();
        // Currency is a signed 64-bit count of ten-thousandths: a stored 123456 gives 12.3456 with
        // four decimals.
        return Value(util::Float{static_cast<double>(le64(b.data())) / 10000.0, 4});
    case 'T': {
        if (b.size() < 8) return Value();
        // Only the first four bytes, a day number, are read; the time in bytes 4 to 7 is ignored,
        // and negative days clamp to 0.
        auto day = static_cast<std::int32_t>(le32(reinterpret_cast<const std::uint8_t*>(b.data())));
        return Value(util::Date(day < 0 ? 0 : day));
    }
    // Yields the block number, which is 0 when the field is empty or unreadable.
    case 'M': case 'G': case 'P': return Value(static_cast<std::int64_t>(decodeMemoBlock(f, version, b)));
    default: return Value();
    }
}

EncodeStatus encodeField(const DbfField& f, const util::Value& v, char* out) {
    // Memo fields go through encodeMemoBlock instead; lengths are checked without the binary-memo
    // allowance because memo fields are already refused.
    if (f.isMemo() || !fieldLengthSuits(f, false)) return EncodeStatus::kBadLength;
    const auto len = static_cast<std::size_t>(f.length);
    switch (f.type) {
    case 'C': case 'V': {
        if (!v.isText()) return EncodeStatus::kWrongType;
        const std::string& s = v.text();
        // Text longer than the field is cut at f.length; shorter text is padded with spaces for C
        // and with NULs for V.
        std::memset(out, f.type == 'V' ? 0 : ' ', len);
        std::memcpy(out, s.data(), std::min(len, s.size()));
        return EncodeStatus::kOk;
    }
    case 'N': case 'F': {
        if (!v.isNumber()) return EncodeStatus::kWrongType;
        // Rounded to the field's decimals first, so the width check below sees the digits actually
        // written.
        double x = util::roundHalfAway(v.number(), f.decimals);
        if (!std::isfinite(x) || std::fabs(x) >= 1e20) return EncodeStatus::kTooWide;
        // Negative zero compares equal to 0.0, so this assignment turns it into positive zero.
        if (x == 0.0) x = 0.0;  // no "-0"
        char buf[64];
        // Width f.length pads on the left, so the output is never shorter than the field: N5 with
        // 2 decimals writes 3.14159 as " 3.14", while 1234.5 needs "1234.50", 7 bytes, and is too
        // wide.
        int n = std::snprintf(buf, sizeof buf, "%*.*f", f.length, f.decimals, x);
        if (n < 0 || static_cast<std::size_t>(n) > len || static_cast<std::size_t>(n) >= sizeof buf) return EncodeStatus::kTooWide;
        // n equals len here, since the width made it at least len and the check above made it at
        // most len.
        std::memcpy(out, buf, len);
        return EncodeStatus::kOk;
    }
    case 'D': {
        if (!v.isDate()) return EncodeStatus::kWrongType;
        std::string s = v.date().toDtos();
        std::memcpy(out, s.data(), std::min<std::size_t>(8, s.size()));
        return EncodeStatus::kOk;
    }
    case 'L':
        if (!v.isLogical()) return EncodeStatus::kWrongType;
        // 'T' and 'F' are both among the bytes decodeField reads back.
        out[0] = v.logical() ? 'T' : 'F';
        return EncodeStatus::kOk;
    case 'I': {
        if (!v.isNumber()) return EncodeStatus::kWrongType;
        double x = std::round(v.number());
        // Rounded first, so 2147483647.4 still fits while 2147483647.6 rounds out of range.
        if (x < -2147483648.0 || x > 2147483647.0) return EncodeStatus::kTooWide;
        putLe32(reinterpret_cast<std::uint8_t*>(out), static_cast<std::uint32_t>(static_cast<std::int32_t>(x)));
        return EncodeStatus::kOk;
    }
    case 'B': {
        if (!v.isNumber()) return EncodeStatus::kWrongType;
        double d = v.number();
        std::memcpy(out, &d, 8);
        return EncodeStatus::kOk;
    }
    case 'Y': {
        if (!v.isNumber()) return EncodeStatus::kWrongType;
        // Scaled to ten-thousandths: 12.3456 becomes 123456.
        double x = std::round(v.number() * 10000.0);
        // Written as a negated comparison so NaN fails too; 9.2e18 stays under the signed 64-bit
        // limit.
        if (!(std::fabs(x) < 9.2e18)) return EncodeStatus::kTooWide;
        auto i = static_cast<std::uint64_t>(static_cast<std::int64_t>(x));
        // Little-endian, low byte first, matching le64 on the way back.
        for (int k = 0; k < 8; ++k) out[k] = static_cast<char>(i >> (8 * k));
        return EncodeStatus::kOk;
    }
    case 'T': {
        if (!v.isDate()) return EncodeStatus::kWrongType;
        // Day number in the first four bytes and a zero time in the last four.
        putLe32(reinterpret_cast<std::uint8_t*>(out), static_cast<std::uint32_t>(v.date().dayNumber()));
        putLe32(reinterpret_cast<std::uint8_t*>(out) + 4, 0);
        return EncodeStatus::kOk;
    }
    default: return EncodeStatus::kWrongType;
    }
}

}  // namespace zaro::dbf
