#include "calc/tape_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>

#include "util/number_format.h"
#include "util/number_helpers.h"
#include "util/text.h"

namespace zaro::calc {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

int integerOf(std::string_view text) {
    const double v = util::textToNumber(text);
    if (!(v > std::numeric_limits<int>::min())) return v < 0 ? std::numeric_limits<int>::min() : 0;
    if (v >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    return static_cast<int>(v);  // toward zero
}

std::string_view trimSpacesRight(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}

}  // namespace

TapeRow parseTapeLine(std::string_view line) {
    TapeRow row;
    std::string* pieces[3] = {&row.operacion, &row.importe, &row.total};
    std::size_t start = 0;
    for (std::string* piece : pieces) {
        if (start > line.size()) break;
        const std::size_t at = line.find(kTapeSeparator, start);
        *piece = std::string(line.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        start = at == std::string_view::npos ? line.size() + 1 : at + 1;
    }
    return row;
}

std::optional<TapeFileContent> parseTapeFile(std::string_view text, std::size_t maxRows) {
    if (util::isEmptyText(text)) return std::nullopt;
    // The lines' bounds first, so that only the rows kept are copied.
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        const std::size_t at = text.find(kLineEnd, start);
        if (at == std::string_view::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, at - start));
        start = at + kLineEnd.size();
    }
    if (lines.size() < 7) return std::nullopt;
    TapeFileContent content;
    content.numDecimales = integerOf(lines[0]);
    content.valorMemoria = util::textToNumber(lines[1]);
    for (std::size_t i = 0; i < 5; ++i) content.formulas[i] = std::string(lines[2 + i]);
    const std::size_t rowLines = lines.size() - 7;
    const std::size_t first = 7 + (rowLines > maxRows ? rowLines - maxRows : 0);
    content.rows.reserve(lines.size() - first);
    for (std::size_t i = first; i < lines.size(); ++i) content.rows.push_back(parseTapeLine(lines[i]));
    return content;
}

std::string memoryText(double value) {
    std::string text = util::nTrimInterno(value);
    if (text.empty()) return "0";
    for (char& c : text)
        if (c == '.') c = ',';
    return text;
}

std::string formatTapeFile(const TapeFileContent& content) {
    std::string text = std::to_string(content.numDecimales);
    text += kLineEnd;
    text += memoryText(content.valorMemoria);
    text += kLineEnd;
    for (std::size_t i = 0; i < content.formulas.size(); ++i) {
        text += content.formulas[i];
        if (i + 1 < content.formulas.size()) text += kLineEnd;
    }
    if (!content.rows.empty()) text += kLineEnd;
    for (std::size_t i = 0; i < content.rows.size(); ++i) {
        const TapeRow& row = content.rows[i];
        text += row.operacion;
        text += kTapeSeparator;
        text += trimSpacesRight(row.importe);
        text += kTapeSeparator;
        text += trimSpacesRight(row.total);
        if (i + 1 < content.rows.size()) text += kLineEnd;
    }
    return text;
}

namespace {
// Up to `count` bytes from `offset`; fewer at the end of the file.
bool readRange(std::ifstream& in, std::uintmax_t offset, std::uintmax_t count, std::string& out) {
    out.resize(static_cast<std::size_t>(count));
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(out.data(), static_cast<std::streamsize>(count));
    if (in.bad()) return false;
    out.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}
}  // namespace

std::optional<std::string> readTapeFileText(const std::filesystem::path& path, std::uintmax_t maxBytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string head;
    if (!readRange(in, 0, std::min(size, maxBytes), head)) return std::nullopt;
    if (size <= maxBytes) return head;

    // The settings and formulas: up to the end of the seventh line.
    std::size_t headEnd = 0;
    for (int line = 0; line < 7 && headEnd != std::string::npos; ++line) {
        headEnd = head.find('\n', headEnd);
        if (headEnd != std::string::npos) ++headEnd;
    }
    if (headEnd == std::string::npos) return head;  // no seven lines within the limit
    head.resize(headEnd);

    // The newest rows: the last whole lines that fit beside the head.
    std::string tail;
    const std::uintmax_t room = maxBytes - headEnd;
    if (!readRange(in, size - room, room, tail)) return std::nullopt;
    const std::size_t firstWhole = tail.find('\n');
    tail.erase(0, firstWhole == std::string::npos ? tail.size() : firstWhole + 1);
    return head + tail;
}

namespace {

// A new file beside `path` for its next contents, made with the mode the
// user's umask gives; -1 when none can be made. Its name goes in `temp`.
int createTemporaryBeside(const std::filesystem::path& folder, const std::filesystem::path& path, std::string& temp) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto stamp = static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
        temp = (folder / ("." + path.filename().string() + "." + std::to_string(::getpid()) + "." +
                          std::to_string(counter++) + "." + std::to_string(stamp % 1000000)))
                   .string();
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    std::string temp;
    const int fd = createTemporaryBeside(folder, path, temp);
    if (fd < 0) return false;
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += static_cast<std::size_t>(n);
    }
    // A file that is there keeps its own permissions, as an editor keeps
    // them; a new one has what the user's umask gave it.
    struct stat old {};
    if (ok && ::stat(path.c_str(), &old) == 0) ok = ::fchmod(fd, old.st_mode & 07777) == 0;
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder's entry.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace zaro::calc
