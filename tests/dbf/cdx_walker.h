// A test-only walker that checks a CDX file page by page against the
// invariants of docs/cdx-format.md, written apart from the engine's reader.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zaro::dbf::testing {

struct WalkedTag {
    std::string name;
    int keyLength = 0;
    bool descending = false;
    std::string keyExpression;
    std::string forExpression;
    std::vector<std::pair<std::string, std::uint32_t>> keys;  // leaf order
    int levels = 0;
    std::size_t pages = 0;
};

// Empty error text when every invariant holds.
std::string walkCdx(const std::filesystem::path& file, char fill, std::vector<WalkedTag>& tags);
// The same with each tag's fill byte by its name.
std::string walkCdx(const std::filesystem::path& file, const std::function<char(const std::string&)>& fillOf,
                    std::vector<WalkedTag>& tags);

}  // namespace zaro::dbf::testing
