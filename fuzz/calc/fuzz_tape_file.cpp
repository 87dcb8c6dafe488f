// The tape-file reader on any bytes: it must not crash, and what it reads
// must write out and read back as the same content.
#include <cstdlib>
#include <string_view>

#include "calc/tape_file.h"
#include "table/jtabla.h"

namespace {

using zaro::calc::TapeFileContent;
using zaro::calc::TapeRow;

// Returns a copy with only the trailing blanks dropped; leading and inner spaces stay, and an
// empty or all-blank string comes back empty.
std::string withoutTrailingSpaces(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

bool sameContent(const TapeFileContent& a, const TapeFileContent& b) {
    if (a.numDecimales != b.numDecimales || a.valorMemoria != b.valorMemoria || a.formulas != b.formulas ||
        a.rows.size() != b.rows.size())
        return false;
    for (std::size_t i = 0; i < a.rows.size(); ++i) {
        const TapeRow& x = a.rows[i];
        const TapeRow& y = b.rows[i];
        // The operation must match exactly, but the first read's amount and total are compared
        // without trailing blanks against the second read as it stands, so padding lost in
        // formatting still counts as the same content.
        if (x.operacion != y.operacion || withoutTrailingSpaces(x.importe) != y.importe ||
            withoutTrailingSpaces(x.total) != y.total)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // Both parses get the same row limit, so content accepted once is not refused for size when it
    // is read back.
    constexpr std::size_t kMaxRows = zaro::table::JTabla::kMaxRows - 9;
    const auto content = zaro::calc::parseTapeFile(text, kMaxRows);
    // Input the reader refuses ends the run without fault; only accepted content is written out
    // and read again.
    if (!content) return 0;
    const auto again = zaro::calc::parseTapeFile(zaro::calc::formatTapeFile(*content), kMaxRows);
    if (!again || !sameContent(*content, *again)) std::abort();
    return 0;
}
