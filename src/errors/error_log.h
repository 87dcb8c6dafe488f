// The error log "QXERROR.LOG" in the working folder: each entry is appended
// in one write, after an empty line when the file already held entries.
#pragma once

#include <filesystem>
#include <string_view>

namespace zaro::errors {

inline constexpr std::string_view kErrorLogName = "QXERROR.LOG";

enum class LogWrite {
    kWritten,
    kPathMissing,  // the working folder does not exist
    kNotOpened,    // the log could be neither opened nor created (a folder, no rights)
    kWriteFailed,  // opened, but the entry did not go whole to the file
};

// Appends `entry` (its lines already ended by CR LF) to the log of `workingFolder`.
[[nodiscard]] LogWrite appendErrorLog(const std::filesystem::path& workingFolder, std::string_view entry);

}  // namespace zaro::errors
