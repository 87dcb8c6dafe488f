// The tape file "Calcu.dat": its text format and its atomic writing.
//
// An 8-bit text file; lines are separated by CR LF and the last line has no
// separator after it:
//   1      the decimals setting (-1 free, 0..4 fixed)
//   2      the memory as decimal text with "," (see memoryText)
//   3..7   the formulas of F2..F6, an empty line for a key without one
//   8..    one line per tape row, oldest first: OPERACION "·" IMPORTE "·" TOTAL
//          ("·" is the byte 0xB7; IMPORTE and TOTAL without trailing blanks)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zaro::calc {

constexpr char kTapeSeparator = '\xB7';
constexpr std::size_t kTapeFileMaxRows = 1024;  // newest rows written

struct TapeRow {
    std::string operacion, importe, total;
    friend bool operator==(const TapeRow&, const TapeRow&) = default;
};

struct TapeFileContent {
    int numDecimales = -1;
    double valorMemoria = 0.0;
    std::array<std::string, 5> formulas;  // F2..F6
    std::vector<TapeRow> rows;            // lines 8 and after
};

// Reads a file's text. Nullopt when it holds fewer than seven lines (an empty
// file, one of blanks only, a short one): nothing of it is used. Lines that
// do not read are taken as they come: a missing piece is empty, a number that
// does not read is 0. At most `maxRows` rows are kept: the newest.
std::optional<TapeFileContent> parseTapeFile(std::string_view text, std::size_t maxRows);

// One tape line's three pieces; missing pieces are empty.
TapeRow parseTapeLine(std::string_view line);

// The whole file's text for the content, rows as given (the caller picks
// which rows to write).
std::string formatTapeFile(const TapeFileContent& content);

// The memory as decimal text that reads back as the same number: the shortest
// such text, fixed notation, "," as the decimal sign, "0" for zero or for a
// value that is not finite.
std::string memoryText(double value);

// The most of a tape file that is read: the program writes at most 1,024 rows
// of about 50 bytes, so this is far more than any file it made, and far less
// than a damaged file may hold (a 2 GB file is not read whole).
constexpr std::uintmax_t kTapeFileMaxBytes = 16u << 20;

// The file's text, or nullopt when it cannot be read (missing, a folder). A
// file larger than `maxBytes` gives its first seven lines (the settings and
// formulas) followed by as many of its last whole lines (the newest rows) as
// fit, so that what is read stays within `maxBytes`.
std::optional<std::string> readTapeFileText(const std::filesystem::path& path,
                                            std::uintmax_t maxBytes = kTapeFileMaxBytes);

// Writes through a temporary file in the same folder, flushed and synced,
// then renamed over `path`. On any failure the temporary file is removed,
// the old file is left whole and false is returned. A new file gets the
// mode the user's umask gives; a file replaced keeps its own.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace zaro::calc
