#include "calc/tape_export.h"

#include <algorithm>

#include "util/ansi.h"

namespace zaro::calc {
namespace {

std::string_view trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool isResultRow(const TapeRow& row) {
    return trimmed(row.operacion).empty() && trimmed(row.total).empty() && !trimmed(row.importe).empty();
}

void padLeft(std::string& out, std::string_view text, std::size_t width) {
    out.append(width > text.size() ? width - text.size() : 0, ' ');
    out += text;
}

void csvField(std::string& out, std::string_view ansi) {
    const std::string text = util::ansiToUtf8(trimmed(ansi));
    if (text.find_first_of(";\"\r\n") == std::string::npos) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

std::string tapeText(std::span<const TapeRow> rows) {
    std::size_t amountWidth = 1, letterWidth = kResultMark.size(), totalWidth = 1;
    for (const TapeRow& row : rows) {
        amountWidth = std::max(amountWidth, trimmed(row.importe).size());
        letterWidth = std::max(letterWidth, trimmed(row.operacion).size());
        totalWidth = std::max(totalWidth, trimmed(row.total).size());
    }
    std::string out;
    out.reserve(rows.size() * (amountWidth + letterWidth + totalWidth + 3));
    for (const TapeRow& row : rows) {
        const std::string_view letter = isResultRow(row) ? kResultMark : trimmed(row.operacion);
        const std::size_t start = out.size();
        padLeft(out, trimmed(row.importe), amountWidth);
        out += ' ';
        out += letter;
        out.append(letterWidth - letter.size(), ' ');
        out += ' ';
        padLeft(out, trimmed(row.total), totalWidth);
        const std::size_t end = out.find_last_not_of(' ');
        out.resize(end == std::string::npos || end < start ? start : end + 1);
        out += '\n';
    }
    return out;
}

std::string tapeCsv(std::span<const TapeRow> rows) {
    std::string out = "\xEF\xBB\xBF" "importe;operaci\xC3\xB3n;total\r\n";
    out.reserve(out.size() + rows.size() * 24);
    for (const TapeRow& row : rows) {
        csvField(out, row.importe);
        out += ';';
        csvField(out, row.operacion);
        out += ';';
        csvField(out, row.total);
        out += "\r\n";
    }
    return out;
}

}  // namespace zaro::calc
