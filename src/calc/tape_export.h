// The tape as text for the clipboard and ".txt" files, and as ".csv" for
// spreadsheets. Pure functions over the tape's rows (lead rows left out).
//
// Text (Windows-1252 as the tape holds it; files take it as UTF-8): one line
// per row, each ended by "\n". The amount right-aligned to the widest amount,
// a blank, the operation letter (a result row shows "*" there), a blank, the
// total right-aligned to the widest total; trailing blanks removed, so a
// blank row is an empty line:
//        12 + 12
//         3 = 15
//        15 *
//
// CSV (UTF-8 with a byte-order mark, what Spanish spreadsheets open
// directly): the line "importe;operación;total", then one line per row with
// those three columns, ";" between them and the tape's own "," as decimal
// sign; every line ended by "\r\n". A field holding ";", '"' or a line break
// is quoted, its '"' doubled.
#pragma once

#include <span>
#include <string>

#include "calc/tape_file.h"

namespace zaro::calc {

inline constexpr std::string_view kResultMark = "*";

std::string tapeText(std::span<const TapeRow> rows);
std::string tapeCsv(std::span<const TapeRow> rows);

}  // namespace zaro::calc
