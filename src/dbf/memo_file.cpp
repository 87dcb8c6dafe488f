// FPT and DBT memo files.
#include "dbf/memo_file.h"
#include "dbf/byte_order.h"

#include <cerrno>
#include <vector>

namespace zaro::dbf {
namespace {

// New FPT files use 64-byte blocks and DBT files use 512-byte blocks. kDbt3ScanLimit caps how far
// a dBASE III read looks for its end mark.
constexpr std::uint32_t kHeaderSize = 512;
constexpr std::uint32_t kFptBlockSize = 64;
constexpr std::uint32_t kMaxMemo = 64u << 20;  // a larger length is damage, not a memo
constexpr std::uint32_t kDbt3ScanLimit = 1u << 20;

}  // namespace

// If the open fails, both osError and status are set. If the header is bad, only status is set. In
// both cases the result is null.
std::unique_ptr<MemoFile> MemoFile::open(const std::filesystem::path& path, MemoKind kind, bool readOnly,
                                         FormatResult& status, int& osError) {
    File f;
    if (!f.open(path, readOnly ? File::Mode::kRead : File::Mode::kReadWrite)) {
        osError = f.lastErrno();
        status = FormatResult::damaged("memo file cannot be opened");
        return nullptr;
    }
    std::unique_ptr<MemoFile> m(new MemoFile(std::move(f), kind));
    status = m->readHeader();
    if (!status.ok()) return nullptr;
    return m;
}

// The file is created or truncated, and then the whole header is written and synced. The first
// free block is 512 / blockSize: 8 for FPT, 1 for DBT.
bool MemoFile::create(const std::filesystem::path& path, MemoKind kind, int& osError) {
    File f;
    if (!f.open(path, File::Mode::kCreate)) {
        osError = f.lastErrno();
        return false;
    }
    MemoFile m(std::move(f), kind);
    m.blockSize_ = kind == MemoKind::kFpt ? kFptBlockSize : 512;
    m.nextFree_ = kHeaderSize / m.blockSize_;
    if (!m.writeHeader(true) || !m.file_.sync()) {
        osError = m.lastErrno();
        return false;
    }
    return true;
}

// Reads up to 512 bytes into a zeroed buffer, so a file shorter than the header leaves the missing
// fields as 0. FPT stores the next free block in big-endian order at offset 0 and the block size
// at bytes 6-7. DBT stores the next free block in little-endian order. dBASE IV keeps its block
// size at bytes 20-21, and 0 there means 512.
FormatResult MemoFile::readHeader() {
    size_ = file_.size();
    std::uint8_t h[kHeaderSize] = {};
    if (size_ < 24 || !file_.readAt(0, h, static_cast<std::size_t>(std::min<std::uint64_t>(size_, kHeaderSize))))
        return FormatResult::damaged("memo file shorter than its header");
    if (kind_ == MemoKind::kFpt) {
        nextFree_ = be32(h);
        blockSize_ = static_cast<std::uint32_t>((h[6] << 8) | h[7]);
        if (blockSize_ == 0) return FormatResult::damaged("memo block size 0");
    } else {
        nextFree_ = le32(h);
        blockSize_ = 512;
        if (kind_ == MemoKind::kDbt4) {
            std::uint32_t bs = static_cast<std::uint32_t>(h[20] | (h[21] << 8));
            if (bs != 0) blockSize_ = bs;
        }
    }
    // A next-free block short of the end of the file would overwrite memos.
    std::uint64_t endBlock = (size_ + blockSize_ - 1) / blockSize_;
    std::uint64_t first = (kHeaderSize + blockSize_ - 1) / blockSize_;
    // Example: with 64-byte blocks, the first block after the header is 8. A 1000-byte file ends
    // at block 16, so a stored next free block of 10 is raised to 16.
    if (nextFree_ < endBlock || nextFree_ < first) nextFree_ = static_cast<std::uint32_t>(std::max(endBlock, first));
    return {};
}

bool MemoFile::writeHeader(bool whole) {
    // Writes the 4 next-free bytes in the byte order the memo kind uses.
    if (!whole) {  // only the next free block: other header bytes belong to whoever wrote them
        std::uint8_t p[4];
        kind_ == MemoKind::kFpt ? putBe32(p, nextFree_) : putLe32(p, nextFree_);
        return file_.writeAt(0, p, 4);
    }
    std::vector<std::uint8_t> h(kHeaderSize, 0);
    if (kind_ == MemoKind::kFpt) {
        putBe32(h.data(), nextFree_);
        h[6] = static_cast<std::uint8_t>(blockSize_ >> 8);
        h[7] = static_cast<std::uint8_t>(blockSize_);
    } else {
        putLe32(h.data(), nextFree_);
        if (kind_ == MemoKind::kDbt4) {
            h[16] = 0x03;  // dBASE IV memo file version mark
            h[20] = static_cast<std::uint8_t>(blockSize_);
            h[21] = static_cast<std::uint8_t>(blockSize_ >> 8);
        }
    }
    if (!file_.writeAt(0, h.data(), h.size())) return false;
    if (size_ < kHeaderSize) size_ = kHeaderSize;
    return true;
}

// Block 0 means the field has no memo, so the result is empty text with no error.
FormatResult MemoFile::read(std::uint32_t block, std::string& out) {
    out.clear();
    if (block == 0) return {};
    std::uint64_t offset = static_cast<std::uint64_t>(block) * blockSize_;
    if (offset < kHeaderSize) return FormatResult::damaged("memo block inside the header");
    if (offset >= size_) return FormatResult::damaged("memo block " + std::to_string(block) + " past the end of the file");
    std::uint64_t available = size_ - offset;
    // dBASE III memos carry no length. The text runs to the first 0x1A within 1 MiB. If no mark is
    // found, the memo is damaged only when the 1 MiB limit, rather than the end of the file, cut
    // the search short.
    if (kind_ == MemoKind::kDbt3) {
        std::uint64_t limit = std::min<std::uint64_t>(available, kDbt3ScanLimit);
        std::string buf(static_cast<std::size_t>(limit), '\0');
        if (!file_.readAt(offset, buf.data(), buf.size())) return FormatResult::damaged("memo read failed");
        std::size_t end = buf.find('\x1A');
        if (end == std::string::npos) {
            if (limit < available) return FormatResult::damaged("memo without its end mark");
            end = buf.size();
        }
        buf.resize(end);
        out = std::move(buf);
        return {};
    }
    // One read brings the header and, for most memos, the whole text.
    std::uint8_t first[256];
    const auto firstSize = static_cast<std::size_t>(std::min<std::uint64_t>(available, sizeof first));
    // Every length-prefixed memo starts with an 8-byte block header. This read brings up to 256
    // bytes at once.
    if (available < 8 || !file_.readAt(offset, first, firstSize)) return FormatResult::damaged("memo header past the end of the file");
    const std::uint8_t* h = first;
    std::uint64_t length;
    std::uint64_t dataOffset = offset + 8;
    // The FPT length at bytes 4-7 counts only the text. The dBASE IV length counts the 8 header
    // bytes too: a stored 108 means 100 bytes of text.
    if (kind_ == MemoKind::kFpt) {
        length = be32(h + 4);
    } else {
        if (!(h[0] == 0xFF && h[1] == 0xFF && h[2] == 0x08 && h[3] == 0x00))
            return FormatResult::damaged("memo block without its dBASE IV mark");
        length = le32(h + 4);
        if (length < 8) return FormatResult::damaged("memo length below its header");
        length -= 8;
    }
    if (length > kMaxMemo || length > size_ - dataOffset)
        return FormatResult::damaged("memo of " + std::to_string(length) + " bytes runs past the end of the file");
    // Example: 100 bytes of text fit in the 256 already read and are copied from there. A longer
    // memo needs a second read.
    if (8 + length <= firstSize) {
        out.assign(reinterpret_cast<const char*>(first + 8), static_cast<std::size_t>(length));
        return {};
    }
    out.resize(static_cast<std::size_t>(length));
    if (length > 0 && !file_.readAt(dataOffset, out.data(), out.size())) return FormatResult::damaged("memo read failed");
    return {};
}

// New text always goes at nextFree_; no freed blocks are reused. Empty text stores nothing and
// gives block 0.
bool MemoFile::write(const std::string& text, std::uint32_t& block) {
    block = 0;
    errno_ = 0;
    if (text.empty()) return true;
    if (text.size() > kMaxMemo) return failWith(EFBIG);
    std::vector<std::uint8_t> data;
    if (kind_ == MemoKind::kDbt3) {
        data.assign(text.begin(), text.end());
        // dBASE III marks the end of a memo with two 0x1A bytes.
        data.push_back(0x1A);
        data.push_back(0x1A);
    } else {
        data.resize(8);
        if (kind_ == MemoKind::kFpt) {
            putBe32(data.data(), 1);
            putBe32(data.data() + 4, static_cast<std::uint32_t>(text.size()));
        } else {
            data[0] = 0xFF, data[1] = 0xFF, data[2] = 0x08, data[3] = 0x00;
            putLe32(data.data() + 4, static_cast<std::uint32_t>(text.size() + 8));
        }
        data.insert(data.end(), text.begin(), text.end());
        // dBASE IV ends the text with 0x1F; some readers look for it rather than trust the length.
        if (kind_ == MemoKind::kDbt4) data.push_back(0x1F);
    }
    // The data is rounded up to whole blocks and padded with zeros. For example, 100 bytes of FPT
    // text plus its 8-byte header make 108 bytes, which fill two 64-byte blocks (128 bytes).
    std::uint64_t blocks = (data.size() + blockSize_ - 1) / blockSize_;
    data.resize(static_cast<std::size_t>(blocks * blockSize_), 0);
    std::uint64_t offset = static_cast<std::uint64_t>(nextFree_) * blockSize_;
    // The memo must end at a block number that still fits in the 32-bit next free field.
    if (nextFree_ + blocks > 0xFFFFFFFFull) return failWith(EFBIG);
    // This flag is set before the write, so a write that fails partway still leaves the file
    // marked for the next sync.
    unsynced_ = true;
    if (!file_.writeAt(offset, data.data(), data.size())) return false;
    block = nextFree_;
    nextFree_ += static_cast<std::uint32_t>(blocks);
    size_ = std::max<std::uint64_t>(size_, offset + data.size());
    // The header's next free block on disk is updated only by flush().
    headerStale_ = true;
    return true;
}

// The next free field is written before the sync, so a single sync covers both the memo data and
// the header. Each flag is cleared only after its step succeeds, so a failed flush repeats that
// step next time.
bool MemoFile::flush() {
    errno_ = 0;
    if (headerStale_) {
        unsynced_ = true;
        if (!writeHeader(false)) return false;
        headerStale_ = false;
    }
    if (unsynced_) {
        if (!file_.sync()) return false;
        unsynced_ = false;
    }
    return true;
}

// After the truncation, every block number given out earlier lies past the end of the file, and
// read() reports it as damaged. The next free block goes back to the first block after the header.
bool MemoFile::clear() {
    errno_ = 0;
    unsynced_ = true;
    if (!file_.truncate(kHeaderSize)) return false;
    nextFree_ = (kHeaderSize + blockSize_ - 1) / blockSize_;
    size_ = kHeaderSize;
    headerStale_ = true;
    if (!writeHeader(false)) return false;
    headerStale_ = false;
    return true;
}

}  // namespace zaro::dbf
