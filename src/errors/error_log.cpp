#include "errors/error_log.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace zaro::errors {
namespace {

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

LogWrite appendErrorLog(const std::filesystem::path& workingFolder, std::string_view entry) {
    const std::filesystem::path name = workingFolder / kErrorLogName;
    std::string bytes;
    int fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd >= 0) {
        bytes = "\r\n";  // an empty line between entries
    } else {
        fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) return errno == ENOENT ? LogWrite::kPathMissing : LogWrite::kNotOpened;
    }
    bytes += entry;
    // One write, so that the entries of two processes do not interleave.
    const bool written = writeAll(fd, bytes);
    const bool closed = ::close(fd) == 0;
    return written && closed ? LogWrite::kWritten : LogWrite::kWriteFailed;
}

}  // namespace zaro::errors
