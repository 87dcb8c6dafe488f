#include "edit/national_texts.h"

#include <array>

namespace zaro::edit {
namespace {

constexpr int kCount = kNatLast - kNatFirst + 1;
// Entries filled from the national texts; the rest keep what was set.
constexpr int kFilledFromTable = kNatNoWord - kNatFirst + 1;

// Spanish, the language of this suite's users. True and false are
// "VERDADERO" and "FALSO", so their letters are V and F; yes and no are
// "SÍ" (S, then I with an acute accent, byte 0xCD) and "NO", so their
// letters are S and N, and S and N are the letters a yes/no field takes.
// 8201 has no text in this system.
std::array<std::string, kCount> spanish() {
    return {"V", "F", "VERDADERO", "FALSO", "S", "N", "S\xCD", "NO", "", "SN"};
}

struct NationalTable {
    std::array<std::string, kCount> texts = spanish();
    unsigned generation = 1;  // changes whenever a text does
};

NationalTable& table() {
    static NationalTable t;
    return t;
}

struct LiteralCache {
    std::array<std::string, kCount> entries;
    unsigned readGeneration = 0;  // 0: never read
};

LiteralCache& cache() {
    static LiteralCache c;
    return c;
}

bool inRange(int number) { return number >= kNatFirst && number <= kNatLast; }
std::size_t slot(int number) { return static_cast<std::size_t>(number - kNatFirst); }

}  // namespace

std::string nationalString(int number) { return inRange(number) ? table().texts[slot(number)] : std::string(); }

void setNationalString(int number, std::string_view text) {
    if (!inRange(number)) return;
    table().texts[slot(number)] = std::string(text);
    ++table().generation;
}

void resetNationalStrings() {
    table().texts = spanish();
    ++table().generation;
}

std::string setLiteral(int number, std::optional<std::string_view> newText, bool force) {
    LiteralCache& c = cache();
    if (c.readGeneration != table().generation) {
        for (std::size_t i = 0; i < static_cast<std::size_t>(kFilledFromTable); ++i) c.entries[i] = table().texts[i];
        c.readGeneration = table().generation;
    }
    if (!inRange(number)) return {};
    std::string& entry = c.entries[slot(number)];
    std::string old = entry;
    if (newText || force) entry = std::string(newText.value_or(std::string_view()));
    return old;
}

}  // namespace zaro::edit
