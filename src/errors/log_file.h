// LogFile: writes log entries (lines, or error records) to a file of one's
// choice. It decides at creation where it writes and whether it starts a new
// file (keeping the old one as a backup); every write opens and closes the
// file. A file that cannot be made sends the lines to the debug output.
//
// Writers take a write lock on the file for the time of one write; a file
// whose lock another holds is "in use" (a sharing failure), and the opening
// is tried again after 1 ms, up to 10 times.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "errors/error.h"

namespace zaro::errors {

inline constexpr int kLogOpenAttempts = 10;

class LogFile {
public:
    // name: a text with "/" is taken as is, another is put in the
    // executable's folder; none takes the executable's path. The file is the
    // name with its extension replaced by "log" (or ".log" added). With
    // useServerFolder the file goes to the web server's log folder, which
    // does not exist here, so to the executable's folder.
    explicit LogFile(std::optional<std::string> name = {}, bool useServerFolder = false, bool append = true);
    // The same with another executable's path (for tests).
    LogFile(const std::filesystem::path& executable, std::optional<std::string> name, bool useServerFolder,
            bool append);

    // Writes `text` as one line; true when it was written (to the file, or a
    // non-empty text to the debug output).
    bool debugMsg(std::string_view text);
    // Writes the entry of an error record (without the application line and
    // the message); nothing happens when the file cannot be opened.
    LogFile& dumpError(const Error& error);

    const std::string& fName() const { return fName_; }
    void setFName(std::string name) { fName_ = std::move(name); }
    const std::string& backupName() const { return backupName_; }
    void setBackupName(std::string name) { backupName_ = std::move(name); }
    const std::string& serverPath() const { return serverPath_; }
    bool log2File() const { return log2File_; }
    void setLog2File(bool value) { log2File_ = value; }
    bool append() const { return append_; }
    void setAppend(bool value) { append_ = value; }

private:
    void init(const std::filesystem::path& executable, std::optional<std::string> name, bool useServerFolder,
              bool append);

    std::string fName_;
    std::string backupName_;
    std::string serverPath_;
    bool log2File_ = false;
    bool append_ = true;
};

// The web server's log folder: empty here (there is no such setting).
std::string webServerLogFolder();

// The name with its extension (after the last "." of the file name) replaced
// by `extension`, or "." and `extension` appended when it has none.
std::string replaceExtension(std::string_view name, std::string_view extension);

}  // namespace zaro::errors
