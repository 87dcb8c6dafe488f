#include "dbf/table_file_name.h"

#include <system_error>

#include "util/text.h"

namespace zaro::dbf {

std::filesystem::path findTableFile(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) return file;
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    const std::string wanted = util::upper(file.filename().string());
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (util::upper(it->path().filename().string()) == wanted && it->is_regular_file(ec))
            return file.has_parent_path() ? it->path() : it->path().filename();
    }
    return file;
}

}  // namespace zaro::dbf
