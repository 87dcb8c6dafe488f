#include "errors/log_file.h"

#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <thread>
#include <unistd.h>

#include "errors/def_error.h"
#include "errors/error_text.h"
#include "errors/run_time.h"

namespace zaro::errors {
namespace {

namespace fs = std::filesystem;

constexpr int kInUse = -2;  // the lock is held by another writer

// Opens the file and takes its write lock: the descriptor, kInUse, or -1.
int openLocked(const std::string& name, int flags) {
    // Emptied only once the lock is ours: another writer's file is left alone.
    const int fd = ::open(name.c_str(), (flags & ~O_TRUNC) | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    struct flock lock{};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) {
        if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    const int e = errno;
    ::close(fd);
    return e == EAGAIN || e == EACCES ? kInUse : -1;
}

// Up to kLogOpenAttempts attempts, 1 ms apart while the file is in use.
int openWithRetry(const std::string& name, int flags, bool* inUse = nullptr) {
    for (int attempt = 1;; ++attempt) {
        const int fd = openLocked(name, flags);
        if (inUse) *inUse = fd == kInUse;
        if (fd != kInUse) return fd;
        if (attempt == kLogOpenAttempts) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool writeAndClose(int fd, std::string_view bytes) {
    bool ok = true;
    while (ok && !bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return ::close(fd) == 0 && ok;
}

std::size_t fileNameStart(std::string_view name) {
    const auto slash = name.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

}  // namespace

std::string webServerLogFolder() { return {}; }

std::string replaceExtension(std::string_view name, std::string_view extension) {
    // Only a "." in the file name starts an extension, not one in a folder's name.
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot < fileNameStart(name)) return std::string(name) + "." + std::string(extension);
    return std::string(name.substr(0, dot + 1)) + std::string(extension);
}

LogFile::LogFile(std::optional<std::string> name, bool useServerFolder, bool append) {
    init(executablePath(), std::move(name), useServerFolder, append);
}

LogFile::LogFile(const fs::path& executable, std::optional<std::string> name, bool useServerFolder, bool append) {
    init(executable, std::move(name), useServerFolder, append);
}

void LogFile::init(const fs::path& executable, std::optional<std::string> name, bool useServerFolder, bool append) {
    const std::string exe = executable.string();
    serverPath_ = exe.substr(0, fileNameStart(exe));
    std::string base;
    if (name && !name->empty()) base = name->find('/') != std::string::npos ? *name : serverPath_ + *name;
    else base = exe;

    if (useServerFolder) {
        std::string folder = webServerLogFolder();
        if (folder.empty()) folder = serverPath_;  // no web server here: beside the program
        if (!folder.empty() && folder.back() == '/') folder.pop_back();
        const std::size_t start = fileNameStart(base);
        const std::string stem = replaceExtension(base.substr(start), "");
        fName_ = folder + "/" + stem.substr(0, stem.size() - 1) + ".log";
    } else {
        fName_ = replaceExtension(base, "log");
    }
    append_ = append;

    std::error_code ec;
    int fd = -1;
    bool inUse = false;
    if (fs::exists(fName_, ec)) {
        if (append_) {
            fd = openWithRetry(fName_, O_RDWR, &inUse);
        } else {
            if (backupName_.empty()) backupName_ = replaceExtension(fName_, "bak");
            // Without its backup the old log is kept, and written on.
            const bool copied = fs::copy_file(fName_, backupName_, fs::copy_options::overwrite_existing, ec);
            fd = openWithRetry(fName_, copied && !ec ? O_RDWR | O_CREAT | O_TRUNC : O_RDWR, &inUse);
        }
    } else {
        fd = openWithRetry(fName_, O_RDWR | O_CREAT, &inUse);
    }
    log2File_ = fd >= 0 || inUse;
    if (fd >= 0) ::close(fd);
}

bool LogFile::debugMsg(std::string_view text) {
    if (!log2File_) {
        debugOutput(text);
        return !text.empty();
    }
    const int fd = openWithRetry(fName_, O_RDWR | O_APPEND);
    if (fd < 0) return false;
    std::string line(text);
    line += "\r\n";
    return writeAndClose(fd, line);
}

LogFile& LogFile::dumpError(const Error& error) {
    const int fd = openWithRetry(fName_, O_RDWR | O_APPEND);
    if (fd < 0) return *this;
    const auto& context = defErrorSettings().context;
    (void)writeAndClose(fd, dumpErrorEntry(error, context ? context() : currentLogContext()));
    return *this;
}

}  // namespace zaro::errors
