// Whole records changed or appended and not yet in the table file. Records
// wait here, keyed by number, until the engine writes them out: at a flush,
// at close, or when the buffer has grown past its limit. They reach the file
// in runs of consecutive numbers, one write each; a run that ends at the
// table's last record carries the end-of-file mark with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "dbf/file.h"

namespace zaro::dbf {

class RecordBuffer {
public:
    // Records held past this many bytes ask to be written (0: at every change).
    explicit RecordBuffer(std::size_t limitBytes = 0) : limit_(limitBytes) {}
    void setLimit(std::size_t bytes) { limit_ = bytes; }

    // The pending bytes of record n, or null when it has none.
    const std::string* find(std::uint32_t n) const;
    void put(std::uint32_t n, std::string_view bytes);
    bool empty() const { return records_.empty(); }
    bool full() const { return !records_.empty() && bytes_ >= limit_; }
    // Forgets every pending record (the table was emptied).
    void clear();

    // Writes every pending record, record n at dataStart + (n - 1) * length,
    // and the end-of-file mark after lastRecord. Runs written leave the
    // buffer; on a failure the rest stays, and the result is false with
    // file.lastErrno().
    [[nodiscard]] bool writeTo(File& file, std::uint64_t dataStart, std::size_t length, std::uint32_t lastRecord);

private:
    std::map<std::uint32_t, std::string> records_;
    std::size_t bytes_ = 0;
    std::size_t limit_;
};

}  // namespace zaro::dbf
