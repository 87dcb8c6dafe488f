// Finds a table file in its folder whatever the case of its name, since the
// suite's tables are often made on Windows with upper-case names.
#pragma once

#include <filesystem>

namespace zaro::dbf {

// `file` when it exists; else the one entry of its folder whose name equals
// file's name ignoring ASCII case; else `file` itself.
std::filesystem::path findTableFile(const std::filesystem::path& file);

}  // namespace zaro::dbf
