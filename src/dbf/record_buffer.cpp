// Records waiting to be written to the table file.
#include "dbf/record_buffer.h"

#include "dbf/dbf_format.h"

namespace zaro::dbf {
namespace {
// The map's node around each record, counted against the limit.
constexpr std::size_t kEntryOverhead = 64;
}  // namespace

const std::string* RecordBuffer::find(std::uint32_t n) const {
    auto it = records_.find(n);
    return it == records_.end() ? nullptr : &it->second;
}

void RecordBuffer::put(std::uint32_t n, std::string_view bytes) {
    auto [it, added] = records_.try_emplace(n);
    if (added) bytes_ += bytes.size() + kEntryOverhead;
    it->second.assign(bytes);
}

void RecordBuffer::clear() {
    records_.clear();
    bytes_ = 0;
}

bool RecordBuffer::writeTo(File& file, std::uint64_t dataStart, std::size_t length, std::uint32_t lastRecord) {
    std::string run;
    while (!records_.empty()) {
        auto first = records_.begin(), it = first;
        const std::uint32_t start = first->first;
        run.clear();
        std::uint32_t next = start;
        for (; it != records_.end() && it->first == next; ++it, ++next) run += it->second;
        if (next - 1 == lastRecord) run.push_back(static_cast<char>(kEndOfFile));
        if (!file.writeAt(dataStart + std::uint64_t{start - 1} * length, run.data(), run.size())) return false;
        bytes_ -= (next - start) * (length + kEntryOverhead);
        records_.erase(first, it);
    }
    bytes_ = 0;
    return true;
}

}  // namespace zaro::dbf
