// Memo files: FPT (docs/fpt-format.md) and DBT (docs/dbt-format.md). Each
// read is checked against the file's size before any byte is trusted.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "dbf/dbf_format.h"
#include "dbf/file.h"

namespace zaro::dbf {

class MemoFile {
public:
    // Opens an existing memo file and checks its header.
    // REQUIRES: kind != MemoKind::kNone.
    static std::unique_ptr<MemoFile> open(const std::filesystem::path& path, MemoKind kind, bool readOnly,
                                          FormatResult& status, int& osError);
    // Creates an empty memo file (FPT blocks of 64 bytes, DBT blocks of 512).
    static bool create(const std::filesystem::path& path, MemoKind kind, int& osError);

    // The memo text starting at `block`; block 0 is the empty memo.
    FormatResult read(std::uint32_t block, std::string& out);
    // Stores text at the next free block; empty text gives block 0.
    // False with lastErrno() on a write failure; the next free block then
    // stays where it was.
    [[nodiscard]] bool write(const std::string& text, std::uint32_t& block);
    // Empties the file (ZAP).
    [[nodiscard]] bool clear();
    // Stores the next free block in the header and syncs the file. Until
    // then an opening finds it from the file's size, so a crash loses no
    // memo. False with lastErrno() when either failed; it is tried again
    // at the next flush.
    [[nodiscard]] bool flush();
    void setBuffered(bool buffered) { file_.setBuffered(buffered); }
    // Reads the header and the file's size again, for memos another program added.
    FormatResult reload() { return readHeader(); }
    File& file() { return file_; }

    int lastErrno() const { return errno_ ? errno_ : file_.lastErrno(); }
    const std::filesystem::path& path() const { return file_.path(); }

private:
    MemoFile(File file, MemoKind kind) : file_(std::move(file)), kind_(kind) {}
    FormatResult readHeader();
    bool writeHeader(bool whole);
    bool failWith(int e) {
        errno_ = e;
        return false;
    }

    File file_;
    MemoKind kind_;
    std::uint32_t blockSize_ = 512;
    std::uint32_t nextFree_ = 1;
    std::uint64_t size_ = 0;
    bool headerStale_ = false;
    bool unsynced_ = false;  // written since the last sync
    int errno_ = 0;          // a failure of this class's own (EFBIG); else the file's
};

}  // namespace zaro::dbf
